/*
 * Builds a finder statement from configured SQL lines. MontarPesquisa copies the lines and turns
 * the typed text into one condition on the chosen field, according to the field's type (INT, STR,
 * COT or TIM). It inserts that condition before any GROUP BY line and appends the ORDER BY. The
 * helpers map field names to columns and find where the condition fits.
 */
#include "finders/MontagemPesquisa.h"

#include "finders/FiltroTexto.h"

#include <QRegularExpression>

namespace {

QString coluna(const TCampoPesquisa &campo)
{
    // COT fields filter on a qualified nome_re: b.nome_re when the field itself is nome_re (in any
    // case), d.nome_re otherwise. DESCLINHATP filters on T.DESC_TA.
    if (campo.Tipo == QLatin1String("COT"))
        return campo.Campo.compare(QLatin1String("nome_re"), Qt::CaseInsensitive) == 0 ? QStringLiteral("b.nome_re")
                                                                                         : QStringLiteral("d.nome_re");
    if (campo.Campo == QLatin1String("DESCLINHATP"))
        return QStringLiteral("T.DESC_TA");
    return campo.Campo;
}

QString ordem(const TCampoPesquisa &campo)
{
    // Only Ordem "0" together with DESCLINHATP orders by T.DESC_TA; every other field orders by
    // its Campo as written.
    if (campo.Ordem == QLatin1String("0") && campo.Campo == QLatin1String("DESCLINHATP"))
        return QStringLiteral("ORDER BY T.DESC_TA");
    return QStringLiteral("ORDER BY ") + campo.Campo;
}

bool temWhere(const QStringList &linhas)
{
    // Matches only the whole word, in any line, so a column such as WHEREABOUTS does not count.
    static const QRegularExpression where(QStringLiteral("\\bWHERE\\b"), QRegularExpression::CaseInsensitiveOption);
    for (const QString &l : linhas)
        if (where.match(l).hasMatch())
            return true;
    return false;
}

// Line before which a condition goes: a grouping line, else the end.
qsizetype posicaoCondicao(const QStringList &linhas)
{
    static const QRegularExpression group(QStringLiteral("^\\s*GROUP\\s+BY\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    // Example: the lines SELECT, FROM, GROUP BY give 2, so the condition lands after FROM.
    for (qsizetype i = 0; i < linhas.size(); ++i)
        if (group.match(linhas[i]).hasMatch())
            return i;
    return linhas.size();
}

} // namespace

QDate LerData(const QString &texto, const QLocale &locale)
{
    const QString t = texto.trimmed();
    // The first try uses the locale's short format as it is, e.g. dd/MM/yy. The retry below turns
    // that into d/M/yyyy, which reads one- and two-digit days and months.
    QString formato = locale.dateFormat(QLocale::ShortFormat);
    QDate d = locale.toDate(t, formato);
    if (d.isValid())
        return d;
    // the workstation's order with one-digit days and months and a full year
    formato.replace(QStringLiteral("dd"), QStringLiteral("d")).replace(QStringLiteral("MM"), QStringLiteral("M"));
    if (!formato.contains(QLatin1String("yyyy")))
        formato.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return locale.toDate(t, formato);
}

TMontagemPesquisa MontarPesquisa(const TArrStr &configuracao, const TCampoPesquisa *campo, const QString &texto,
                                 bool subProcura, bool condicaoExistente, const QLocale &locale)
{
    TMontagemPesquisa m;
    // Element 0 of the configuration is not part of the statement. With fewer than two elements,
    // or no field, the lines come back with no condition and no order.
    m.Linhas = configuracao.mid(1);
    if (configuracao.size() < 2 || !campo)
        return m;

    const QString conjuncao = (condicaoExistente || temWhere(m.Linhas)) ? QStringLiteral("AND") : QStringLiteral("WHERE");
    const QString param = QLatin1Char(':') + ParametroProcura;
    QString condicao;
    // Empty text adds no condition and leaves Valor invalid, so UsaParametro is false. A type
    // other than these four gets only the order.
    if (campo->Tipo == QLatin1String("INT")) {
        if (!texto.isEmpty()) {
            bool ok = false;
            const int numero = texto.toInt(&ok);
            if (!ok) {
                m.Falha = TMontagemPesquisa::NumeroInvalido;
                return m; // neither condition nor order
            }
            condicao = QStringLiteral("%1 %2 = %3").arg(conjuncao, campo->Campo, param);
            m.Valor = numero;
        }
    } else if (campo->Tipo == QLatin1String("STR") || campo->Tipo == QLatin1String("COT")) {
        if (!texto.isEmpty()) {
            const FiltroTexto::TCondicaoTexto c =
                FiltroTexto::CondicaoTexto(coluna(*campo), ParametroProcura, texto, subProcura, true);
            condicao = conjuncao + QLatin1Char(' ') + c.Condicao;
            m.Valor = c.Valor;
        }
    } else if (campo->Tipo == QLatin1String("TIM")) {
        if (!texto.isEmpty()) {
            const QDate data = LerData(texto, locale);
            if (data.isValid()) {
                condicao = QStringLiteral("%1 %2 = %3").arg(conjuncao, campo->Campo, param);
                m.Valor = data;
            } else {
                // An unreadable date still gets the ORDER BY, unlike a bad number, which returns
                // before it.
                m.Falha = TMontagemPesquisa::DataInvalida;
            }
        }
    }
    if (!condicao.isEmpty())
        m.Linhas.insert(posicaoCondicao(m.Linhas), condicao);
    m.Linhas << ordem(*campo);
    return m;
}
