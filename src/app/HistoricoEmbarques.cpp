/*
 * Feeds the scan history grid. Carregar runs the day's shipment query with optional branch and
 * user conditions, loads the result into the client dataset through a provider, then sets each
 * column's label, width, alignment and format. ExpressaoFiltro turns the filter text into a
 * dataset filter over four of those columns, and Usuarios lists the day's users for the user
 * choice.
 */
#include "app/HistoricoEmbarques.h"

#include "platform/db/ClientDataSet.h"
#include "platform/db/DataField.h"
#include "platform/db/DataSetProvider.h"
#include "platform/db/SQLQuery.h"

#include <QDateTime>

namespace HistoricoEmbarques {

namespace {

// Binds the half-open range from midnight of the day to midnight of the next; the query must
// declare :INICIO and :FIM.
void Periodo(TSQLQuery &q, const QDate &dia)
{
    // a range on the timestamp keeps its index usable
    q.ParamByName(QStringLiteral("INICIO")).setAsDateTime(QDateTime(dia, QTime(0, 0)));
    q.ParamByName(QStringLiteral("FIM")).setAsDateTime(QDateTime(dia.addDays(1), QTime(0, 0)));
}

// The default left alignment and empty format overwrite whatever the field had, so every call sets
// all four properties. The field must already exist, which is why Carregar calls this only after
// setData.
void Rotular(TClientDataSet *ds, const char *campo, const QString &rotulo, int largura,
             Qt::Alignment alinhamento = Qt::AlignLeft, const QString &formato = QString())
{
    TDataField *f = ds->FieldByName(QString::fromLatin1(campo));
    f->DisplayLabel = rotulo;
    f->DisplayWidth = largura;
    f->Alignment = alinhamento;
    f->DisplayFormat = formato;
}

} // namespace

void Carregar(TCRSQLConnection *conexao, TClientDataSet *dataSet, const TSelecao &selecao)
{
    TSQLQuery q;
    q.SQLConnection = conexao;
    // Code and ' - ' appear only when the code is not null, and a carrier missing from the left
    // join leaves just its code part.
    q.SQL << QStringLiteral("select E.DT_EMBARQUE_EM, N.DOCTO_NS, N.SERIE_NS, N.FILIAL_NS,")
          << QStringLiteral("  coalesce(N.CODIGO_NS || ' - ', '') || coalesce(N.NOME_NS, '') as CLIENTE,")
          << QStringLiteral("  coalesce(N.TRANSP_NS || ' - ', '') || coalesce(F.NOME, '') as TRANSPORTADORA,")
          << QStringLiteral("  coalesce(N.QTVOLUME_NS, 0) as VOLUMES, coalesce(E.USUARIO_EM, '') as USUARIO_EM")
          << QStringLiteral("from NOTASAI_EMBARQUE E")
          << QStringLiteral("inner join NOTASAI N on N.FILIAL_NS = E.FILIAL_EM and N.DOCTO_NS = E.DOCTO_EM and "
                            "N.SERIE_NS = E.SERIE_EM")
          << QStringLiteral("left join FORNECEDOR F on F.CODIGO = N.TRANSP_NS")
          << QStringLiteral("where E.DT_EMBARQUE_EM >= :INICIO and E.DT_EMBARQUE_EM < :FIM");
    // The same tests decide both the SQL text and the parameters, so every parameter bound below
    // exists in the statement. Branch 0 or an empty user leaves its condition out.
    if (selecao.filial != 0)
        q.SQL << QStringLiteral("and E.FILIAL_EM = :FILIAL");
    if (!selecao.usuario.isEmpty())
        q.SQL << QStringLiteral("and E.USUARIO_EM = :USUARIO");
    q.SQL << QStringLiteral("order by E.DT_EMBARQUE_EM desc, E.FILIAL_EM, E.DOCTO_EM, E.SERIE_EM");
    Periodo(q, selecao.dia);
    if (selecao.filial != 0)
        q.ParamByName(QStringLiteral("FILIAL")).setAsInteger(selecao.filial);
    if (!selecao.usuario.isEmpty())
        q.ParamByName(QStringLiteral("USUARIO")).setAsString(selecao.usuario);
    TDataSetProvider provider;
    provider.setDataSet(&q);
    dataSet->setData(provider.GetData());
    Rotular(dataSet, "DT_EMBARQUE_EM", QStringLiteral("Hora"), 9, Qt::AlignLeft, QStringLiteral("hh:nn:ss"));
    Rotular(dataSet, "DOCTO_NS", QStringLiteral("Nota Fiscal"), 10);
    Rotular(dataSet, "SERIE_NS", QStringLiteral("Série"), 5);
    Rotular(dataSet, "FILIAL_NS", QStringLiteral("Filial"), 5, Qt::AlignRight);
    Rotular(dataSet, "CLIENTE", QStringLiteral("Cliente"), 40);
    Rotular(dataSet, "TRANSPORTADORA", QStringLiteral("Transportadora"), 30);
    Rotular(dataSet, "VOLUMES", QStringLiteral("Volumes"), 7, Qt::AlignRight, QStringLiteral("###,##0"));
    Rotular(dataSet, "USUARIO_EM", QStringLiteral("Usuário"), 12);
}

QString ExpressaoFiltro(const QString &texto)
{
    // Upper-cased once here and compared with UPPER of each column, so case is ignored. Quotes are
    // doubled inside the literal; e.g. o'brien becomes '%O''BRIEN%'.
    const QString t = texto.trimmed().toUpper();
    if (t.isEmpty())
        return QString();
    QString literal = t;
    literal.replace(QLatin1Char('\''), QStringLiteral("''"));
    literal = QStringLiteral("'%") + literal + QStringLiteral("%'");
    QStringList partes;
    // DOCTO_NS is compared through UPPER as well, so it is matched as text.
    for (const char *campo : {"DOCTO_NS", "CLIENTE", "TRANSPORTADORA", "USUARIO_EM"})
        partes << QStringLiteral("UPPER(%1) LIKE %2").arg(QString::fromLatin1(campo), literal);
    return partes.join(QStringLiteral(" OR "));
}

QStringList Usuarios(TCRSQLConnection *conexao, const QDate &dia)
{
    TSQLQuery q;
    q.SQLConnection = conexao;
    // coalesce turns a null user into the empty string, which the loop skips, so the list is
    // distinct, sorted and holds no empty name.
    q.SQL << QStringLiteral("select distinct coalesce(USUARIO_EM, '') as USUARIO_EM from NOTASAI_EMBARQUE")
          << QStringLiteral("where DT_EMBARQUE_EM >= :INICIO and DT_EMBARQUE_EM < :FIM order by 1");
    Periodo(q, dia);
    QStringList nomes;
    for (q.Open(); !q.Eof(); q.Next()) {
        const QString nome = q.FieldByName(QStringLiteral("USUARIO_EM")).AsString();
        if (!nome.isEmpty())
            nomes << nome;
    }
    return nomes;
}

} // namespace HistoricoEmbarques
