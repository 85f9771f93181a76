/*
 * Prints the day's shipments through the stored layouts of one form. The statement is built, run
 * into a client dataset through a provider, and handed to TdmFastReport as its main dataset,
 * together with a title, the layout group, a date variable and an e-mail subject. Abrir asks for
 * the day first.
 */
#include "reports/RomaneioEmbarque.h"

#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSetProvider.h"
#include "platform/db/SQLQuery.h"
#include "reports/FDataRomaneio.h"
#include "reports/TdmFastReport.h"
#include "session/Sistema.h"

namespace RomaneioEmbarque {

QStringList SqlEmbarques(bool porFilial)
{
    QStringList sql;
    // PARES sums each invoice's items in a subquery and gives 0 for an invoice without items. An
    // invoice with no matching carrier row still shows, under a fixed name.
    sql << QStringLiteral("select E.DT_EMBARQUE_EM, coalesce(E.USUARIO_EM, '') as USUARIO_EM,")
        << QStringLiteral("  N.FILIAL_NS, N.DOCTO_NS, N.SERIE_NS, N.CODIGO_NS, N.NOME_NS, N.TRANSP_NS,")
        << QStringLiteral("  coalesce(F.NOME, 'SEM TRANSPORTADORA') as TRANSPORTADORA,")
        << QStringLiteral("  coalesce(N.QTVOLUME_NS, 0) as VOLUMES,")
        << QStringLiteral("  (select coalesce(sum(I.QTDE_SA), 0) from ITENSNS I where I.FILIAL_SA = N.FILIAL_NS")
        << QStringLiteral("     and I.DOCTO_SA = N.DOCTO_NS and I.SERIE_SA = N.SERIE_NS) as PARES")
        << QStringLiteral("from NOTASAI_EMBARQUE E")
        << QStringLiteral("inner join NOTASAI N on N.FILIAL_NS = E.FILIAL_EM and N.DOCTO_NS = E.DOCTO_EM and "
                          "N.SERIE_NS = E.SERIE_EM")
        << QStringLiteral("left join FORNECEDOR F on F.CODIGO = N.TRANSP_NS")
        // a range on the timestamp keeps the index on it usable
        << QStringLiteral("where E.DT_EMBARQUE_EM >= :INICIO and E.DT_EMBARQUE_EM < :FIM");
    if (porFilial)
        sql << QStringLiteral("  and E.FILIAL_EM = :FILIAL");
    // The order is by position, not by name: 9 is TRANSPORTADORA, followed by FILIAL_NS, DOCTO_NS
    // and SERIE_NS, so a column added ahead of them shifts the order.
    sql << QStringLiteral("order by 9, 3, 4, 5");
    return sql;
}

void CarregarEmbarques(TClientDataSet *dataSet, const QDate &dia)
{
    TSQLQuery query;
    query.SQLConnection = Sistema()->ConexaoDB;
    query.SQL = SqlEmbarques(false);
    // The bounds are half-open: for the 10th they run from the 10th at 00:00 to just before the
    // 11th at 00:00, so 23:59:59 counts and midnight of the next day does not.
    query.ParamByName(QStringLiteral("INICIO")).setAsDateTime(QDateTime(dia, QTime(0, 0)));
    query.ParamByName(QStringLiteral("FIM")).setAsDateTime(QDateTime(dia.addDays(1), QTime(0, 0)));
    TDataSetProvider provider;
    provider.setDataSet(&query);
    dataSet->setData(provider.GetData());
}

void Imprimir(QWidget *janela, const QDate &dia)
{
    // Locals are enough here, since ImprimirRelatorio keeps its manager open until the user leaves
    // it.
    TClientDataSet embarques;
    embarques.setObjectName(QStringLiteral("cdsEmbarques"));
    CarregarEmbarques(&embarques, dia);
    TdmFastReport runner(janela);
    runner.setDataSetPrincipal(&embarques);
    runner.Titulo = QStringLiteral("Embarques do Dia");
    runner.Formulario = Formulario;
    runner.VariaveisExtras = {{QStringLiteral("DATA_EMBARQUE"), dia.toString(QStringLiteral("dd/MM/yyyy"))}};
    runner.AssuntoEmail = QStringLiteral("Romaneio de Embarque de %1").arg(dia.toString(QStringLiteral("dd/MM/yyyy")));
    runner.ImprimirRelatorio();
}

void Abrir(QWidget *janela)
{
    TfrmDataRomaneio data(janela);
    if (data.exec() != QDialog::Accepted)
        return;
    Imprimir(janela, data.Data());
}

} // namespace RomaneioEmbarque
