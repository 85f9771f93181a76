// The dispatch desk's list windows on the database of 1 000 000 invoices
// (scripts/make-bench-db 1m): 995 000 of them shipped over the last 200 days
// (4 975 a day, today's the newest, five users), the last 5 000 still to ship.
//   open scan-history: N ms   the scan history of today, from the menu item
//                             to the window shown with its list and totals
//   open pending: N ms        the invoices still to ship, from the menu item
//                             to the window shown with its list read
#include "DispatchPending.h"
#include "ScanBench.h"
#include "app/FExpedora.h"
#include "app/FHistoricoEmbarques.h"
#include "platform/core/Localidade.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/SQLConnection.h"
#include "session/Sistema.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int Embarcadas = 995000;
constexpr int DiasDeHistorico = 200;

qint64 contar(TCRSQLConnection *conexao, const QString &sql)
{
    return conexao->Execute(sql, {}, true).rows.value(0).value(0).toLongLong();
}

// The shipments hang on today's date: built again on another day. As at a
// real desk, the oldest invoices were shipped first and each day's shipments
// were recorded together: invoices 990 026-995 000 went today.
void prepararHistorico(TCRSQLConnection *conexao)
{
    const int porDia = Embarcadas / DiasDeHistorico;
    const QString primeiraDeHoje = QString::number(Embarcadas - porDia + 1);
    if (contar(conexao, QStringLiteral("select count(*) from NOTASAI_EMBARQUE")) == Embarcadas
        && contar(conexao, QStringLiteral("select count(*) from NOTASAI_EMBARQUE where DT_EMBARQUE_EM >= 'TODAY'"))
               == porDia
        && contar(conexao, QStringLiteral("select count(*) from NOTASAI_EMBARQUE where DOCTO_EM = '%1' and "
                                          "DT_EMBARQUE_EM >= 'TODAY'")
                               .arg(primeiraDeHoje))
               == 1)
        return;
    std::fprintf(stderr, "recording %d shipments over %d days\n", Embarcadas, DiasDeHistorico);
    conexao->StartTransaction();
    conexao->Execute(QStringLiteral("delete from NOTASAI_EMBARQUE"), {}, false);
    // NOTASAI is read in the order it was written: invoice 1 first
    conexao->Execute(QStringLiteral("insert into NOTASAI_EMBARQUE (FILIAL_EM, DOCTO_EM, SERIE_EM, DT_EMBARQUE_EM, "
                                    "USUARIO_EM) select FILIAL_NS, DOCTO_NS, SERIE_NS, "
                                    "dateadd(-((%2 - cast(DOCTO_NS as integer)) / %1) day to dateadd(mod(cast(DOCTO_NS "
                                    "as integer), 36000) second to cast('TODAY' as timestamp))), "
                                    "'OPER' || mod(cast(DOCTO_NS as integer), 5) from NOTASAI where "
                                    "cast(DOCTO_NS as integer) <= %2")
                         .arg(porDia)
                         .arg(Embarcadas),
                     {}, false);
    conexao->Commit();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Expedora"));
    Localidade::AplicarPadrao();

    const QString banco = ScanBench::arquivoBanco(QStringLiteral("1m"));
    ScanBench bancada(banco);
    if (!bancada.ok()) {
        std::fprintf(stderr, "the scan window did not open on %s\n", qPrintable(banco));
        return 1;
    }
    prepararHistorico(Sistema()->ConexaoDB);

    QAction *abrir = bancada.janela()->findChild<QAction *>(QStringLiteral("acHistoricoEmbarques"));
    QList<qint64> tempos;
    int linhas = 0;
    for (int i = 0; i < 7; ++i) {
        QElapsedTimer relogio;
        relogio.start();
        abrir->trigger();
        auto *historico = bancada.janela()->parentWidget()->window()->findChild<TfrmHistoricoEmbarques *>();
        if (!historico) {
            std::fprintf(stderr, "the scan history did not open\n");
            return 1;
        }
        QApplication::processEvents(); // its first paint
        tempos << relogio.elapsed();
        linhas = historico->cdsEmbarques->RecordCount();
        historico->close();
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    const qint64 primeiro = tempos.first();
    std::sort(tempos.begin(), tempos.end());
    std::printf("scan-history rows: %d (first open %lld ms)\n", linhas, primeiro);
    std::printf("open scan-history: %lld ms\n", tempos[tempos.size() / 2]);
    return medirAberturaPendentes(bancada.janela());
}
