/*
 * Turns values into memo text. format() dispatches on the display kind (number, date, datetime,
 * boolean) and falls back to plain(), which picks a form by the value's type. Patterned numbers go
 * through number(), which takes the pattern apart in parsed() and reuses that result while the
 * same pattern repeats. Two locales are kept: the report's own, and a copy without group
 * separators that is used when the pattern does not group.
 */
#include "reports/engine/ValueFormatter.h"

#include <QDateTime>
#include <QStringList>
#include <cmath>
#include <iterator>

namespace rpt {

// Only the listed arithmetic types count, so a number held as text is not a number here.
bool isNumberValue(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Long: case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

namespace {

// What QString::number gives for a whole number, without its general
// number conversion: ids and quantities fill most memos.
QString wholeNumber(qint64 n)
{
    // Digits are filled from the end; 24 slots fit the sign and the at most 19 digits of any
    // qint64.
    char16_t digits[24];
    qsizetype i = std::size(digits);
    // The negation is done in unsigned arithmetic, so the smallest qint64 still gives its
    // magnitude.
    quint64 rest = n < 0 ? 0 - quint64(n) : quint64(n);
    do {
        digits[--i] = char16_t(u'0' + rest % 10);
        rest /= 10;
    } while (rest);
    if (n < 0)
        digits[--i] = u'-';
    return QString(reinterpret_cast<const QChar *>(digits + i), qsizetype(std::size(digits)) - i);
}

QDateTime toDateTime(const QVariant &v)
{
    // A date alone becomes midnight of that day, so date and datetime patterns both apply to it.
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate().startOfDay();
    return v.toDateTime();
}

} // namespace

// m_ungrouped copies m_locale, which works because m_locale is declared first and so is
// initialised first.
ValueFormatter::ValueFormatter(QLocale locale) : m_locale(std::move(locale)), m_ungrouped(m_locale)
{
    m_ungrouped.setNumberOptions(QLocale::OmitGroupSeparator);
}

QString ValueFormatter::format(const QVariant &value, const QString &kind, const QString &pattern) const
{
    // Invalid and null values show as empty text, whatever the kind.
    if (!value.isValid() || value.isNull())
        return {};
    if (kind.isEmpty())
        return plain(value);
    if (kind == QLatin1String("number")) {
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (ok && !std::isfinite(d))
            return {};  // a missing value, not "nan" or "inf"
        // A number kind on a value that does not convert falls back to its plain text.
        return ok ? number(d, pattern) : plain(value);
    }
    if (kind == QLatin1String("date") || kind == QLatin1String("datetime")) {
        const QDateTime dt = toDateTime(value);
        if (!dt.isValid())
            return plain(value);
        const QString p = pattern.isEmpty() ? (kind == QLatin1String("date") ? QStringLiteral("dd/MM/yyyy")
                                                                               : QStringLiteral("dd/MM/yyyy hh:mm:ss"))
                                            : pattern;
        return m_locale.toString(dt, p);  // month and day names in the report's language
    }
    if (kind == QLatin1String("boolean")) {
        const QStringList texts = pattern.split(QLatin1Char(','));
        // The pattern "No,Yes" gives "Yes" for true; with "No" alone, true falls back to "True".
        return value.toBool() ? texts.value(1, QStringLiteral("True")) : texts.value(0, QStringLiteral("False"));
    }
    return plain(value);
}

QString ValueFormatter::plain(const QVariant &value) const
{
    const int type = value.metaType().id();
    if (type == QMetaType::QString)  // as it is, without a conversion
        return *static_cast<const QString *>(value.constData());
    if (type == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (type == QMetaType::Int)  // the most common number, shown whole
        return wholeNumber(*static_cast<const int *>(value.constData()));
    if (isNumberValue(value)) {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            return {};  // a missing value (0/0, a failed conversion), not "nan" or "inf"
        // Whole values under 1e15 print with no fraction or exponent (3.0 gives "3"); the rest get
        // up to 15 significant digits, ungrouped.
        if (d == std::floor(d) && std::fabs(d) < 1e15)
            return wholeNumber(qint64(d));
        return m_ungrouped.toString(d, 'g', 15);
    }
    if (type == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    if (type == QMetaType::QDateTime) {
        const QDateTime dt = value.toDateTime();
        // A midnight time is dropped, so the date is shown alone.
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("dd/MM/yyyy"))
                                        : dt.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    if (type == QMetaType::QTime)
        return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    return value.toString();
}

// "#,##0.00" style: grouping when the pattern has ",", as many decimals as
// characters after "."; text before and after the number part is kept.
QString ValueFormatter::number(double value, const QString &pattern) const
{
    if (pattern.isEmpty())
        return plain(value);
    const NumberPattern &p = parsed(pattern);
    // The chosen locale supplies the separators; "#,##0.00" takes the grouped locale with 2
    // decimals.
    const QString digits = (p.grouping ? m_locale : m_ungrouped).toString(value, 'f', p.decimals);
    return p.prefix.isEmpty() && p.suffix.isEmpty() ? digits : p.prefix + digits + p.suffix;
}

const ValueFormatter::NumberPattern &ValueFormatter::parsed(const QString &pattern) const
{
    // Only the last pattern is kept, so a run of values with one pattern skips the parsing.
    if (m_hasPattern && pattern == m_lastPattern.pattern)
        return m_lastPattern;
    const QString numberChars = QStringLiteral("#0,.");
    qsizetype first = 0;
    while (first < pattern.size() && !numberChars.contains(pattern[first]))
        ++first;
    qsizetype last = pattern.size();
    while (last > first && !numberChars.contains(pattern[last - 1]))
        --last;
    // Traced: "Total: #,##0.00 kg" gives prefix "Total: ", core "#,##0.00", suffix " kg", 2
    // decimals and grouping on.
    const QString core = pattern.mid(first, last - first);
    const qsizetype dot = core.indexOf(QLatin1Char('.'));
    m_hasPattern = true;
    m_lastPattern.pattern = pattern;
    m_lastPattern.prefix = pattern.left(first);
    m_lastPattern.suffix = pattern.mid(last);
    m_lastPattern.decimals = dot < 0 ? 0 : int(core.size() - dot - 1);
    m_lastPattern.grouping = core.contains(QLatin1Char(','));
    return m_lastPattern;
}

} // namespace rpt
