/*
 * Keeps the per-carrier record of dispatch-day closes. GarantirTabela creates the table when it is
 * missing, and Linhas reads the rows of one day and branch. FechadoEm reduces those rows to the
 * latest close time and caches it per day and branch, so DepoisDoFechamento can be asked for every
 * shipment of a history without a query per row.
 */
#include "app/FechamentosDia.h"

#include "platform/db/SQLQuery.h"
#include "platform/db/ScriptRunner.h"

namespace {

// The primary key on day, branch and carrier gives each carrier at most one row per day and
// branch, the same key the close's upsert matches on.
const char *const ScriptTabela =
    "CREATE TABLE EXPEDICAO_FECHAMENTO (\n"
    "    DATA_FE            DATE NOT NULL,\n"
    "    FILIAL_FE          INTEGER NOT NULL,\n"
    "    TRANSP_FE          INTEGER NOT NULL,\n"
    "    TRANSPORTADORA_FE  VARCHAR(60),\n"
    "    NOTAS_FE           INTEGER NOT NULL,\n"
    "    VOLUMES_FE         INTEGER NOT NULL,\n"
    "    ULTIMO_EMBARQUE_FE TIMESTAMP,\n"
    "    USUARIO_FE         VARCHAR(20),\n"
    "    DT_FECHAMENTO_FE   TIMESTAMP NOT NULL,\n"
    "    CONSTRAINT PK_EXPEDICAO_FECHAMENTO PRIMARY KEY (DATA_FE, FILIAL_FE, TRANSP_FE)\n"
    ");\n";

} // namespace

TFechamentosDia::TFechamentosDia(TCRSQLConnection *conexao) : m_conexao(conexao) {}

void TFechamentosDia::GarantirTabela(TCRSQLConnection *conexao)
{
    TSQLQuery existe;
    existe.SQLConnection = conexao;
    // The table is looked up by its upper-case name in the database's system catalogue.
    existe.SQL << QStringLiteral("select 1 from RDB$RELATIONS where RDB$RELATION_NAME = 'EXPEDICAO_FECHAMENTO'");
    existe.Open();
    const bool temTabela = !existe.Eof();
    existe.Close();
    if (!temTabela)
        TScriptRunner::run(conexao, QString::fromLatin1(ScriptTabela), false);
}

QVector<TFechamentosDia::Linha> TFechamentosDia::Linhas(const QDate &dia, int filial) const
{
    TSQLQuery q;
    q.SQLConnection = m_conexao;
    q.SQL << QStringLiteral("select TRANSP_FE, TRANSPORTADORA_FE, NOTAS_FE, VOLUMES_FE, ULTIMO_EMBARQUE_FE,")
          << QStringLiteral("  USUARIO_FE, DT_FECHAMENTO_FE from EXPEDICAO_FECHAMENTO")
          << QStringLiteral("where DATA_FE = :DIA and FILIAL_FE = :FILIAL order by TRANSPORTADORA_FE, TRANSP_FE");
    // DATA_FE is a DATE column, so the day is bound as its midnight.
    q.ParamByName(QStringLiteral("DIA")).setAsDateTime(QDateTime(dia, QTime(0, 0)));
    q.ParamByName(QStringLiteral("FILIAL")).setAsInteger(filial);
    q.Open();
    QVector<Linha> linhas;
    for (; !q.Eof(); q.Next()) {
        Linha l;
        l.transp = q.FieldByName(QStringLiteral("TRANSP_FE")).AsInteger();
        l.transportadora = q.FieldByName(QStringLiteral("TRANSPORTADORA_FE")).AsString();
        l.notas = q.FieldByName(QStringLiteral("NOTAS_FE")).AsInteger();
        l.volumes = q.FieldByName(QStringLiteral("VOLUMES_FE")).AsLargeInt();
        l.ultimoEmbarque = q.FieldByName(QStringLiteral("ULTIMO_EMBARQUE_FE")).AsDateTime();
        l.usuario = q.FieldByName(QStringLiteral("USUARIO_FE")).AsString();
        l.fechadoEm = q.FieldByName(QStringLiteral("DT_FECHAMENTO_FE")).AsDateTime();
        linhas.append(l);
    }
    return linhas;
}

std::optional<QDateTime> TFechamentosDia::FechadoEm(int filial, const QDateTime &embarque)
{
    const QDate dia = embarque.date();
    // The key is the Julian day number and the branch, so all shipments of one day and branch
    // share one entry. A day without rows caches an empty optional, and a close recorded after the
    // first lookup is not seen by this object.
    const QPair<qint64, int> chave(dia.toJulianDay(), filial);
    const auto guardado = m_cache.constFind(chave);
    if (guardado != m_cache.constEnd())
        return *guardado;
    // a re-close rewrites every carrier's row, so the latest time is the close
    std::optional<QDateTime> fechado;
    // Linhas returns rows sorted by carrier name, so the latest close time is found by comparing
    // every row.
    for (const Linha &l : Linhas(dia, filial))
        if (!fechado || l.fechadoEm > *fechado)
            fechado = l.fechadoEm;
    m_cache.insert(chave, fechado);
    return fechado;
}

bool TFechamentosDia::DepoisDoFechamento(int filial, const QDateTime &embarque)
{
    const std::optional<QDateTime> fechado = FechadoEm(filial, embarque);
    // A shipment exactly at the close time counts as before it, and a day not yet closed gives
    // false.
    return fechado && embarque > *fechado;
}
