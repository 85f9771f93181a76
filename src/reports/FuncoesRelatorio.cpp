/*
 * Lists the suite's expression functions, each with a name, declared signature, description,
 * category and a callable that reads its arguments from a QVariantList. The small readers tolerate
 * missing arguments, so a call with too few gets empty text, zero or an invalid date instead of
 * failing.
 */
#include "reports/FuncoesRelatorio.h"

#include "session/Sistema.h"
#include "textutil/Documento.h"

namespace FuncoesRelatorio {

namespace {

// An argument past the end reads as empty text here, and as 0 in numero.
QString texto(const QVariantList &a, int i) { return i < a.size() ? a.at(i).toString() : QString(); }
double numero(const QVariantList &a, int i) { return i < a.size() ? a.at(i).toDouble() : 0.0; }

QDate data(const QVariantList &a)
{
    if (a.isEmpty())
        return {};
    const QVariant &v = a.first();
    // A date-time is first taken to local time, so its calendar day is the local one.
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().toLocalTime().date();
    return v.toDate();
}

} // namespace

QDate ProximoDiaUtil(const QDate &data)
{
    switch (data.dayOfWeek()) {
    case Qt::Saturday: return data.addDays(2);
    case Qt::Sunday: return data.addDays(1);
    // Monday to Friday come back unchanged; Saturday gains two days and Sunday one, so both land
    // on Monday.
    default: return data;
    }
}

QVector<rpt::UserFunction> Todas()
{
    // ExtensoMoeda and Extenso differ only in the first argument they pass to TSistema::Extenso.
    return {
        {QStringLiteral("ExtensoMoeda"), QStringLiteral("function ExtensoMoeda(xValor: Currency): string"),
         QStringLiteral("Valor por Extenso - Moeda"), Categoria,
         [](const QVariantList &a) { return QVariant(TSistema::Extenso(QStringLiteral("M"), numero(a, 0))); }},
        {QStringLiteral("Extenso"), QStringLiteral("function Extenso(xValor: Currency): string"),
         QStringLiteral("Valor por Extenso"), Categoria,
         [](const QVariantList &a) { return QVariant(TSistema::Extenso(QString(), numero(a, 0))); }},
        {QStringLiteral("RemoveCaracterString"),
         QStringLiteral("function RemoveCaracterString(xValor, xCaracter: String): string"),
         QStringLiteral("Remove caractere de String"), Categoria,
         [](const QVariantList &a) {
             QString v = texto(a, 0);
             const QString c = texto(a, 1);
             // Removes every case-sensitive occurrence: "1.234.567" with "." gives "1234567". An
             // empty character returns the value as it is.
             return QVariant(c.isEmpty() ? v : v.remove(c, Qt::CaseSensitive));
         }},
        {QStringLiteral("SubstituiCaracterString"),
         QStringLiteral("function SubstituiCaracterString(xValor, xCaracter, xSubstituto: String): string"),
         QStringLiteral("Substitui um caractere por outro caractere dentro da String"), Categoria,
         [](const QVariantList &a) {
             QString v = texto(a, 0);
             const QString c = texto(a, 1);
             // Replaces every occurrence, case-sensitive: "a-b-c" with "-" and "/" gives "a/b/c".
             return QVariant(c.isEmpty() ? v : v.replace(c, texto(a, 2), Qt::CaseSensitive));
         }},
        {QStringLiteral("ProximoDiaUtil"), QStringLiteral("function ProximoDiaUtil(xData: Date): Date"),
         QStringLiteral("Retorna o próximo dia útil da data informada"), Categoria,
         [](const QVariantList &a) { return QVariant(ProximoDiaUtil(data(a))); }},
        {QStringLiteral("FormatarCpfCnpj"), QStringLiteral("function FormatarCpfCnpj(xCpfCnpj: String): string"),
         QStringLiteral("Formatar CPF/CNPJ"), Categoria,
         [](const QVariantList &a) { return QVariant(formataCGCCPF(texto(a, 0))); }},
    };
}

} // namespace FuncoesRelatorio
