/*
 * Undoes a recorded shipment in three steps. Executar checks the user's right and asks for a
 * reason. Estornar then opens its own transaction on the connection, where Remover reads the
 * shipment's time and user and deletes the row, and two audit entries are written before the
 * commit. Any failure rolls back and reaches the caller as an exception, whose text Executar shows
 * in a box. Only a committed undo emits the estornado notice that other windows listen to.
 */
#include "app/EstornoEmbarque.h"

#include "app/LoginOperador.h"
#include "data/DmLog.h"
#include "platform/core/Exception.h"
#include "platform/db/SQLConnection.h"
#include "platform/db/SQLQuery.h"
#include "platform/ui/ErrorDisplay.h"
#include "session/OpcoesAcesso.h"
#include "session/Sistema.h"

#include <QInputDialog>
#include <QSysInfo>

namespace EstornoEmbarque {

namespace {

const QString Tabela = QStringLiteral("NOTASAI_EMBARQUE");

// The read and the delete bind the same three key parameters here, so both address the same row by
// branch, number and series.
void Vincular(TSQLQuery &q, const TEmbarque &e)
{
    q.ParamByName(QStringLiteral("FIL")).setAsInteger(e.filial);
    q.ParamByName(QStringLiteral("DOCTO")).setAsString(e.docto);
    q.ParamByName(QStringLiteral("SERIE")).setAsString(e.serie);
}

QString NaoEmbarcada(const TEmbarque &e)
{
    return QStringLiteral("A Nota Fiscal %1 não está embarcada (o embarque já foi estornado).").arg(e.Nome());
}

// Runs inside the caller's transaction: the shipment as it was, then the delete.
QString Remover(TCRSQLConnection *conexao, const TEmbarque &e)
{
    TSQLQuery atual;
    atual.SQLConnection = conexao;
    atual.SQL << QStringLiteral("select DT_EMBARQUE_EM, USUARIO_EM from NOTASAI_EMBARQUE")
              << QStringLiteral("where FILIAL_EM = :FIL and DOCTO_EM = :DOCTO and SERIE_EM = :SERIE");
    Vincular(atual, e);
    atual.Open();
    if (atual.Eof())
        throw Exception(NaoEmbarcada(e));
    // The audit's "before" value is the shipment time as day/month/year hours:minutes:seconds,
    // then " por " and the user who recorded it.
    const QString antes = atual.FieldByName(QStringLiteral("DT_EMBARQUE_EM"))
                              .AsDateTime()
                              .toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"))
                          + QStringLiteral(" por ") + atual.FieldByName(QStringLiteral("USUARIO_EM")).AsString();
    atual.Close();

    TSQLQuery apagar;
    apagar.SQLConnection = conexao;
    apagar.SQL << QStringLiteral("delete from NOTASAI_EMBARQUE")
               << QStringLiteral("where FILIAL_EM = :FIL and DOCTO_EM = :DOCTO and SERIE_EM = :SERIE");
    Vincular(apagar, e);
    // another station's undo, committed since the read above
    if (apagar.ExecSQL() != 1)
        throw Exception(NaoEmbarcada(e));
    return antes;
}

} // namespace

// True when the user holds the undo-shipment option of the shipping group, checked on the
// connection LoginOperador provides for access rights.
bool Permitido(const QString &usuario)
{
    return OpcoesAcesso::UsuarioTemOpcao(LoginOperador::ConexaoAcesso(), usuario, OpcoesAcesso::GrupoExpedora,
                                         OpcoesAcesso::EstornarEmbarque);
}

void Estornar(TCRSQLConnection *conexao, const TEmbarque &embarque, const QString &usuario, const QString &estacao,
              const QString &motivo)
{
    // An undo that joined a transaction already open would commit or roll back someone else's
    // pending writes along with its own, so it refuses instead.
    if (conexao->InTransaction())
        throw Exception(QStringLiteral("Estorno não realizado: há outra gravação em andamento."));
    conexao->StartTransaction();
    // Rollback errors are swallowed here, so the caller gets the original failure and not the
    // rollback's.
    auto desfazer = [conexao] {
        try {
            conexao->Rollback();
        } catch (const std::exception &) {
            // the link is gone: the server drops the transaction with it
        }
    };
    try {
        const QString antes = Remover(conexao, embarque);
        // The audit writer shares this connection, so its entries belong to the delete's
        // transaction and disappear with it on rollback.
        TdmLog log(nullptr, usuario, conexao);
        log.GravarLog(embarque.ChaveLog(), Tabela, CampoExcluido, antes, QStringLiteral("Estação: ") + estacao);
        log.GravarLog(embarque.ChaveLog(), Tabela, CampoMotivo, QString(), motivo);
        conexao->Commit();
    } catch (const EDatabaseError &e) {
        desfazer();
        throw Exception(QStringLiteral("Estorno da Nota Fiscal %1 não realizado; nada foi alterado.\n%2")
                            .arg(embarque.Nome(), ErrorDisplay::textOf(e)));
    } catch (...) {
        desfazer();
        throw;
    }
}

bool Executar(QWidget *parent, const TEmbarque &embarque)
{
    TSistema *s = Sistema();
    const QString titulo = QStringLiteral("Estornar embarque");
    if (!Permitido(s->Usuario)) {
        s->Alerta(QStringLiteral("Você não tem permissão para estornar embarques."));
        return false;
    }
    // Cancelling the prompt leaves ok false and returns quietly; a blank reason is refused in a
    // box, because the audit requires one.
    bool ok = false;
    const QString motivo =
        QInputDialog::getText(parent, titulo, QStringLiteral("Motivo do estorno da Nota Fiscal %1").arg(embarque.Nome()),
                              QLineEdit::Normal, QString(), &ok)
            .trimmed();
    if (!ok)
        return false;
    if (motivo.isEmpty()) {
        s->Alerta(QStringLiteral("Informe o motivo do estorno. Nada foi alterado."));
        return false;
    }
    try {
        // The station written to the audit is this machine's host name.
        Estornar(s->ConexaoDB, embarque, s->Usuario, QSysInfo::machineHostName(), motivo);
    } catch (const std::exception &e) {
        s->Erro(ErrorDisplay::textOf(e));
        return false;
    }
    // This is emitted only after Estornar returned normally, so listeners adjust only for an undo
    // that was committed.
    emit AvisosEmbarque::instancia().estornado(embarque);
    return true;
}

} // namespace EstornoEmbarque
