/*
 * Builds lookups from shared statement fragments: A1 to A3 form the select list and K1 to K5 the
 * joins from NOTASAI. The tracking form swaps A3 for T3, because there the order link is aliased
 * NP instead of P, and reaches NOTASAI through E_PEDIDOS and PEDVENDA. DividirCodigo supplies the
 * three parameters of a document code.
 */
#include "app/ConsultaNota.h"

#include "platform/core/Conversions.h"

namespace {

const QString A1 = QStringLiteral(
    "select N.FILIAL_NS, N.DOCTO_NS, N.SERIE_NS, N.NOME_NS, N.CODIGO_NS, N.TRANSP_NS, F.NOME, N.QTVOLUME_NS,");
const QString A2 = QStringLiteral(
    "(select sum(I.QTDE_SA) from ITENSNS I where I.FILIAL_SA = N.FILIAL_NS and I.DOCTO_SA = N.DOCTO_NS and");
const QString A3 =
    QStringLiteral("I.SERIE_SA = N.SERIE_NS) QTDE_PAR, E.DT_EMBARQUE_EM, E.USUARIO_EM, P.NUMPED_NP, PV.NUMPEDCLI_PV");
const QString T3 =
    QStringLiteral("I.SERIE_SA = N.SERIE_NS) QTDE_PAR, E.DT_EMBARQUE_EM, E.USUARIO_EM, NP.NUMPED_NP, PV.NUMPEDCLI_PV");
const QString K1 = QStringLiteral("from NOTASAI N");
const QString K2 = QStringLiteral("left join FORNECEDOR F on F.CODIGO = N.TRANSP_NS");
const QString K3 = QStringLiteral("left join NOTASAI_EMBARQUE E on E.FILIAL_EM = N.FILIAL_NS and E.DOCTO_EM = "
                                  "N.DOCTO_NS and E.SERIE_EM = N.SERIE_NS");
const QString K4 = QStringLiteral("left join NOTASAI_PEDVEND P on P.FILIAL_NP = N.FILIAL_NS and P.NUMNOTA_NP = "
                                  "N.DOCTO_NS and P.SERIENOTA_NP = N.SERIE_NS");
const QString K5 = QStringLiteral("left join PEDVENDA PV on PV.NUM_PV = P.NUMPED_NP");

} // namespace

// Cuts at each hyphen, drops the hyphen, trims and skips empty pieces. Trace for "1234--1 - 2":
// "1234-" gives "1234", "-" gives an empty piece that is skipped, "1 -" gives "1", and " 2" gives
// "2".
QStringList ConsultaNota::DividirCodigo(const QString &codigo)
{
    QStringList pecas;
    QString resto = codigo;
    while (!resto.isEmpty()) {
        const qsizetype hifen = resto.indexOf(QLatin1Char('-'));
        const qsizetype tamanho = hifen < 0 ? resto.size() : hifen + 1;
        QString peca = resto.left(tamanho);
        if (peca.endsWith(QLatin1Char('-')))
            peca.chop(1);
        peca = peca.trimmed();
        if (!peca.isEmpty())
            pecas << peca;
        resto.remove(0, tamanho);
    }
    return pecas;
}

ConsultaNota ConsultaNota::Montar(const QString &codigo)
{
    ConsultaNota c;
    // Length is tested first, so a code of 44 characters or more is an access key even if it
    // contains hyphens.
    if (codigo.size() >= 44) {
        c.forma = Forma::ChaveAcesso;
        c.sql = {A1, A2, A3, K1, K2, K3, K4, K5, QStringLiteral("where N.CHAVE_NFE_NS = :CHAVE")};
        c.parametros = {{QStringLiteral("CHAVE"), codigo}};
    } else if (codigo.contains(QLatin1Char('-'))) {
        c.forma = Forma::CodigoDocumento;
        c.sql = {A1, A2, A3, K1, K2, K3, K4, K5,
                 QStringLiteral("where N.FILIAL_NS = :FILIAL and N.DOCTO_NS = :DOCTO and N.SERIE_NS = :SERIE")};
        const QStringList pecas = DividirCodigo(codigo);
        // The pieces are document, series, branch: "1234-1-2" binds DOCTO "1234", SERIE "1",
        // FILIAL 2. Any other count still binds all three, as 0 and empty strings.
        if (pecas.size() == 3)
            c.parametros = {{QStringLiteral("FILIAL"), Conversions::StrToInt(pecas[2])},
                            {QStringLiteral("DOCTO"), pecas[0]},
                            {QStringLiteral("SERIE"), pecas[1]}};
        else
            c.parametros = {{QStringLiteral("FILIAL"), 0},
                            {QStringLiteral("DOCTO"), QString()},
                            {QStringLiteral("SERIE"), QString()}};
    } else {
        c.forma = Forma::Rastreio;
        c.sql = {A1,
                 A2,
                 T3,
                 QStringLiteral("from E_PEDIDOS EP"),
                 QStringLiteral("inner join PEDVENDA PV on PV.NUM_PV = EP.NUM_PEDVENDA_PE"),
                 QStringLiteral("inner join NOTASAI_PEDVEND NP on NP.NUMPED_NP = PV.NUM_PV"),
                 QStringLiteral("inner join NOTASAI N on N.FILIAL_NS = NP.FILIAL_NP and N.DOCTO_NS = NP.NUMNOTA_NP "
                                "and N.SERIE_NS = NP.SERIENOTA_NP"),
                 K2,
                 K3,
                 QStringLiteral("where EP.TRACKING_NUMBER_PE = :COD_RASTREIO")};
        // The tracking code is uppercased before binding, so a lowercase scan matches an uppercase
        // stored number.
        c.parametros = {{QStringLiteral("COD_RASTREIO"), codigo.toUpper()}};
    }
    return c;
}
