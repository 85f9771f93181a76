/*
 * Loads issued invoices that have no shipment row, groups them for the pending-shipment window,
 * and fetches one invoice's items. Ler runs one query on the connection it is given and turns each
 * row into a Nota, giving it a carrier name even when the join finds none. Agrupar sorts its own
 * copy of that list and folds it into carriers, each holding its days and totals. Atrasada checks
 * one issue date against a limit, and Itens reads the lines of one invoice by its branch, number
 * and series.
 */
#include "app/NotasPendentes.h"

#include "platform/db/SQLQuery.h"

#include <algorithm>
#include <tuple>

namespace NotasPendentes {

QString Nota::Codigo() const
{
    // Example: docto "1234", serie "1" and filial 2 give "1234-1-2".
    return docto + QLatin1Char('-') + serie + QLatin1Char('-') + QString::number(filial);
}

QVector<Nota> Ler(TCRSQLConnection *conexao)
{
    TSQLQuery q;
    q.SQLConnection = conexao;
    // The not-exists subquery keeps only invoices with no NOTASAI_EMBARQUE row for the same
    // branch, number and series. The left join keeps invoices whose carrier code has no FORNECEDOR
    // row, and NOME is then null.
    q.SQL << QStringLiteral("select N.FILIAL_NS, N.DOCTO_NS, N.SERIE_NS, N.DATA_NS, N.CODIGO_NS, N.NOME_NS,")
          << QStringLiteral("  coalesce(N.TRANSP_NS, 0) as TRANSP_NS, F.NOME, coalesce(N.QTVOLUME_NS, 0) as VOLUMES")
          << QStringLiteral("from NOTASAI N")
          << QStringLiteral("left join FORNECEDOR F on F.CODIGO = N.TRANSP_NS")
          << QStringLiteral("where not exists (select 1 from NOTASAI_EMBARQUE E where E.FILIAL_EM = N.FILIAL_NS")
          << QStringLiteral("  and E.DOCTO_EM = N.DOCTO_NS and E.SERIE_EM = N.SERIE_NS)");
    q.Open();
    QVector<Nota> notas;
    for (; !q.Eof(); q.Next()) {
        Nota n;
        n.filial = q.FieldByName(QStringLiteral("FILIAL_NS")).AsInteger();
        n.docto = q.FieldByName(QStringLiteral("DOCTO_NS")).AsString();
        n.serie = q.FieldByName(QStringLiteral("SERIE_NS")).AsString();
        n.emissao = q.FieldByName(QStringLiteral("DATA_NS")).AsDateTime().date();
        n.cliente = q.FieldByName(QStringLiteral("CODIGO_NS")).AsInteger();
        n.nomeCliente = q.FieldByName(QStringLiteral("NOME_NS")).AsString();
        n.transp = q.FieldByName(QStringLiteral("TRANSP_NS")).AsInteger();
        n.transportadora = q.FieldByName(QStringLiteral("NOME")).AsString();
        // When there is no carrier name, code 0 gets the SemTransportadora label and any other
        // code gets its own number as text, so an unknown carrier 57 is named "57".
        if (n.transportadora.isEmpty())
            n.transportadora = n.transp == 0 ? SemTransportadora : QString::number(n.transp);
        n.volumes = q.FieldByName(QStringLiteral("VOLUMES")).AsLargeInt();
        notas.append(std::move(n));
    }
    return notas;
}

// The list is taken by value because it is sorted in place and its invoices are moved out into the
// days.
QVector<Transportadora> Agrupar(QVector<Nota> notas)
{
    // invoice numbers are digits kept as text: shorter numbers come first
    std::sort(notas.begin(), notas.end(), [](const Nota &a, const Nota &b) {
        // Comparing length before text puts "99" ahead of "100", which plain text order would
        // reverse. Comparing the code after the name keeps apart carriers that share a name.
        return std::make_tuple(a.transportadora, a.transp, a.emissao, a.filial, a.docto.size(), a.docto, a.serie)
               < std::make_tuple(b.transportadora, b.transp, b.emissao, b.filial, b.docto.size(), b.docto, b.serie);
    });
    QVector<Transportadora> grupos;
    for (Nota &n : notas) {
        // The sort has put each carrier's invoices side by side, so a new group starts only when
        // the code or the name differs from the last group's.
        if (grupos.isEmpty() || grupos.last().codigo != n.transp || grupos.last().nome != n.transportadora) {
            Transportadora t;
            t.codigo = n.transp;
            t.nome = n.transportadora;
            grupos.append(t);
        }
        Transportadora &t = grupos.last();
        // Within a carrier the invoices are sorted by issue date, so equal dates are adjacent and
        // each date opens exactly one Dia.
        if (t.dias.isEmpty() || t.dias.last().data != n.emissao)
            t.dias.append(Dia{n.emissao, 0, {}});
        // Totals are kept both per carrier and per day; notas counts invoices, and volumes adds up
        // their volumes.
        t.notas += 1;
        t.volumes += n.volumes;
        t.dias.last().volumes += n.volumes;
        t.dias.last().notas.append(std::move(n));
    }
    return grupos;
}

// The limit must be strictly exceeded. With diasAlerta 3, an invoice issued on the 1st is overdue
// on the 5th (4 days) but not on the 4th (3 days).
bool Atrasada(const QDate &emissao, int diasAlerta, const QDate &hoje)
{
    // an invoice without an issue date cannot be told old: it is not flagged
    return emissao.isValid() && emissao.daysTo(hoje) > diasAlerta;
}

QVector<Item> Itens(TCRSQLConnection *conexao, int filial, const QString &docto, const QString &serie)
{
    TSQLQuery q;
    q.SQLConnection = conexao;
    // The three key parts are bound as parameters, and the lines come back in item order.
    q.SQL << QStringLiteral("select ITEM_SA, PRODUTO_SA, QTDE_SA from ITENSNS")
          << QStringLiteral("where FILIAL_SA = :FILIAL and DOCTO_SA = :DOCTO and SERIE_SA = :SERIE order by ITEM_SA");
    q.ParamByName(QStringLiteral("FILIAL")).setAsInteger(filial);
    q.ParamByName(QStringLiteral("DOCTO")).setAsString(docto);
    q.ParamByName(QStringLiteral("SERIE")).setAsString(serie);
    q.Open();
    QVector<Item> itens;
    for (; !q.Eof(); q.Next())
        itens.append({q.FieldByName(QStringLiteral("ITEM_SA")).AsInteger(),
                      q.FieldByName(QStringLiteral("PRODUTO_SA")).AsString(),
                      q.FieldByName(QStringLiteral("QTDE_SA")).AsLargeInt()});
    return itens;
}

} // namespace NotasPendentes
