/*
 * Converts, compares and formats the loose values that dataset fields hold. coerce turns an
 * incoming value into the form a field type keeps. It relies on TField for numeric conversions and
 * on local parsers for Brazilian-style text, dates and decimals. compare orders two values by
 * picking the most exact kind both share: strings and ints first, then exact decimals, integers
 * and doubles, and finally text. formatFloat and formatDateTime render values through the suite's
 * masks. The text parsers throw EConvertError on input they cannot read.
 */
#include "platform/db/FieldValues.h"

#include "platform/core/Conversions.h"
#include "platform/core/Exception.h"
#include "platform/db/Decimal.h"
#include "platform/db/Field.h"

#include <QDateTime>
#include <cmath>

namespace FieldValues {

namespace {

// Covers TDecimal, the integer kinds, Bool and both floating kinds; these are the types compare
// treats as numbers.
bool isNumber(int typeId)
{
    if (typeId == TDecimal::metaTypeId())
        return true;
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// Integers are the numeric kinds that carry no fraction. Bool counts as one here, so true is
// compared as 1.
bool isInteger(int typeId)
{
    return isNumber(typeId) && typeId != QMetaType::Double && typeId != QMetaType::Float
        && typeId != TDecimal::metaTypeId();
}

QDateTime parseDateTime(const QString &text)
{
    // Day-first Brazilian forms are tried before ISO ones, and the first valid parse wins. The
    // full form with seconds comes before the minutes-only form because fromString needs the whole
    // text to fit the format.
    static const char *const formats[] = {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "dd/MM/yyyy",
                                          "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd"};
    for (const char *f : formats) {
        const QDateTime dt = QDateTime::fromString(text.trimmed(), QString::fromLatin1(f));
        if (dt.isValid())
            return dt;
    }
    // An invalid QDateTime tells the caller that no format matched.
    return QDateTime();
}

// When a comma is present, dots are taken as thousands separators. For example, "1.234,56" becomes
// "1234,56" and then "1234.56", which reads as 1234.56. Without a comma, "1.5" is read as written.
double parseFloat(const QString &text)
{
    QString t = text.trimmed();
    // Brazilian writing first ("1.234,56"), then the plain form.
    if (t.contains(QLatin1Char(',')))
        t = t.remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' não é um valor de ponto flutuante válido").arg(text));
    return d;
}

// Fixed-point fields keep four decimals (the currency precision) unless the
// value already is an exact number of its own.
constexpr int FixedDecimals = 4;

// Thousands dots are stripped when a comma is present, and TDecimal is asked for an exact reading
// first. If that fails, the original text goes through parseFloat, which either throws or gives a
// double kept at four decimals.
TDecimal parseDecimal(const QString &text)
{
    QString t = text.trimmed();
    if (t.contains(QLatin1Char(',')))
        t = t.remove(QLatin1Char('.'));
    TDecimal exact;
    if (TDecimal::fromString(t, exact))
        return exact;
    return TDecimal::fromDouble(parseFloat(text), FixedDecimals);
}

QVariant toDecimal(const QVariant &value, bool text)
{
    if (TDecimal::isDecimal(value))
        return value;
    if (text)
        return TDecimal::variant(parseDecimal(value.toString()));
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Bool:
        return TDecimal::variant(TDecimal(value.toLongLong(), 0));
    default:
        return TDecimal::variant(TDecimal::fromDouble(value.toDouble(), FixedDecimals));
    }
}

} // namespace

// An invalid date, time or date-time counts as null even when the QVariant itself holds a value.
bool isNull(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDate:
        return !value.toDate().isValid();
    case QMetaType::QDateTime:
        return !value.toDateTime().isValid();
    case QMetaType::QTime:
        return !value.toTime().isValid();
    default:
        return value.isNull() || !value.isValid();
    }
}

QVariant coerce(const QVariant &value, TFieldType type)
{
    // Null in gives null out for every target type, so the switch below never sees a null.
    if (isNull(value))
        return QVariant();
    const int id = value.typeId();
    // Both QString and QByteArray are treated as typed text and go through the parsers instead of
    // QVariant conversions.
    const bool text = id == QMetaType::QString || id == QMetaType::QByteArray;
    switch (type) {
    case ftString:
    case ftMemo:
        if (id == QMetaType::QString)
            return value;
        if (id == QMetaType::QByteArray)
            return QString::fromUtf8(value.toByteArray());
        return FieldText::fromVariant(value);
    case ftSmallint:
    case ftInteger:
        if (id == QMetaType::Int)
            return value;
        // Text must be a whole number, or AsInteger throws. Other values go through AsLargeInt
        // first.
        return text ? QVariant(TField(QString(), value.toString()).AsInteger())
                    : QVariant(int(TField(QString(), value).AsLargeInt()));
    case ftLargeint:
        if (text) {
            qint64 v = 0;
            // EConvertError is thrown when Conversions::tryStrToInt reports failure.
            if (!Conversions::tryStrToInt(value.toString(), v))
                throw EConvertError(QStringLiteral("'%1' não é um valor inteiro válido").arg(value.toString()));
            return QVariant(qlonglong(v));
        }
        return QVariant(qlonglong(TField(QString(), value).AsLargeInt()));
    case ftBoolean:
        if (text) {
            // After trimming and upper-casing, only "TRUE", "S" and "1" are true. Any other text
            // is false, and no error is raised.
            const QString t = value.toString().trimmed().toUpper();
            return QVariant(t == QLatin1String("TRUE") || t == QLatin1String("S") || t == QLatin1String("1"));
        }
        return QVariant(value.toBool());
    case ftFloat:
        if (id == QMetaType::Double)
            return value;
        return QVariant(text ? parseFloat(value.toString()) : TField(QString(), value).AsFloat());
    case ftCurrency:
    case ftBCD:
        return toDecimal(value, text);
    case ftDate:
        if (id == QMetaType::QDate)
            return value;
        if (id == QMetaType::QDateTime)
            return value.toDateTime().date();
        if (text) {
            const QDateTime dt = parseDateTime(value.toString());
            if (!dt.isValid())
                throw EConvertError(QStringLiteral("'%1' não é uma data válida").arg(value.toString()));
            return dt.date();
        }
        // A non-text value of another kind drops to the final return and is kept as it came. The
        // same holds for the time, date-time and blob cases.
        break;
    case ftTime:
        if (id == QMetaType::QTime)
            return value;
        if (id == QMetaType::QDateTime)
            return value.toDateTime().time();
        if (text) {
            // The format with seconds is tried first, then hours and minutes only.
            const QTime t = QTime::fromString(value.toString().trimmed(), QStringLiteral("HH:mm:ss"));
            const QTime t2 = t.isValid() ? t : QTime::fromString(value.toString().trimmed(), QStringLiteral("HH:mm"));
            if (!t2.isValid())
                throw EConvertError(QStringLiteral("'%1' não é uma hora válida").arg(value.toString()));
            return t2;
        }
        break;
    case ftDateTime:
        if (id == QMetaType::QDateTime)
            return value;
        // A plain date becomes a date-time at the start of that day.
        if (id == QMetaType::QDate)
            return value.toDate().startOfDay();
        if (text) {
            const QDateTime dt = parseDateTime(value.toString());
            if (!dt.isValid())
                throw EConvertError(QStringLiteral("'%1' não é uma data e hora válida").arg(value.toString()));
            return dt;
        }
        break;
    case ftBlob:
        if (id == QMetaType::QByteArray)
            return value;
        if (id == QMetaType::QString)
            return value.toString().toUtf8();
        break;
    case ftDataSet:
    case ftUnknown:
        // These kinds have no stored form of their own, so the value is returned unchanged.
        return value;
    }
    return value;
}

// Cases run from the most specific to the most general: nulls, two strings, two ints, exact
// decimals mixed with integers, wider integers, any numbers as doubles, same-typed values through
// QVariant, and finally text.
int compare(const QVariant &a, const QVariant &b, bool caseInsensitive)
{
    const bool an = a.isNull(), bn = b.isNull();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    const int ta = a.typeId(), tb = b.typeId();
    if (ta == QMetaType::QString && tb == QMetaType::QString) {
        // The stored strings are read in place through constData, with no conversion.
        const QString &sa = *static_cast<const QString *>(a.constData());
        const QString &sb = *static_cast<const QString *>(b.constData());
        return sa.compare(sb, caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
    }
    if (ta == QMetaType::Int && tb == QMetaType::Int) {
        const int ia = *static_cast<const int *>(a.constData());
        const int ib = *static_cast<const int *>(b.constData());
        return ia < ib ? -1 : (ia > ib ? 1 : 0);
    }
    const int decimal = TDecimal::metaTypeId();
    // This applies only when at least one side is a TDecimal and the other is a TDecimal or an
    // integer. Integers become TDecimal at scale 0, so the comparison stays exact and never goes
    // through double.
    if ((ta == decimal || isInteger(ta)) && (tb == decimal || isInteger(tb)) && (ta == decimal || tb == decimal)) {
        const auto exact = [decimal](const QVariant &v) {
            return v.typeId() == decimal ? v.value<TDecimal>() : TDecimal(v.toLongLong(), 0);
        };
        return exact(a).compare(exact(b));
    }
    if (isInteger(ta) && isInteger(tb)) {
        const qlonglong ia = a.toLongLong(), ib = b.toLongLong();
        return ia < ib ? -1 : (ia > ib ? 1 : 0);
    }
    // All remaining numeric pairs are compared as doubles, for example a double against a decimal
    // or an int.
    if (isNumber(ta) && isNumber(tb)) {
        const double da = TField(QString(), a).AsFloat(), db = TField(QString(), b).AsFloat();
        return da < db ? -1 : (da > db ? 1 : 0);
    }
    if (ta == tb) {
        // An Unordered result from QVariant::compare falls through to the text comparison below.
        const QPartialOrdering o = QVariant::compare(a, b);
        if (o == QPartialOrdering::Less)
            return -1;
        if (o == QPartialOrdering::Greater)
            return 1;
        if (o == QPartialOrdering::Equivalent)
            return 0;
    }
    // Mixed kinds (a text typed into a numeric filter, for instance): by text.
    return FieldText::fromVariant(a).compare(FieldText::fromVariant(b),
                                             caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
}

bool equal(const QVariant &a, const QVariant &b, bool caseInsensitive)
{
    // Nulls are equal only to each other, so a null never equals a non-null value.
    return compare(a, b, caseInsensitive) == 0;
}

// For "#,##0.00" with 1234.5: intPart is "#,##0" and fracPart is "00", so decimals is 2,
// minDecimals is 2, minInt is 1 and grouping is on. The scaled value is 123450, giving whole
// "1234" and frac "50". A dot is inserted at position 1, and the result is "1.234,50".
QString formatFloat(const QString &mask, double value)
{
    const qsizetype dot = mask.indexOf(QLatin1Char('.'));
    const QString intPart = dot < 0 ? mask : mask.left(dot);
    const QString fracPart = dot < 0 ? QString() : mask.mid(dot + 1);
    const int decimals = int(fracPart.count(QLatin1Char('0')) + fracPart.count(QLatin1Char('#')));
    const int minDecimals = int(fracPart.count(QLatin1Char('0')));
    const bool grouping = intPart.contains(QLatin1Char(','));
    const int minInt = int(intPart.count(QLatin1Char('0')));

    // Rounding works on the magnitude, halves away from zero, and the sign is added back at the
    // end.
    const double scaled = std::round(std::fabs(value) * std::pow(10.0, decimals));
    QString digits = QString::number(scaled, 'f', 0);
    // Left padding keeps at least one whole digit. For example, 0.05 with two decimals scales to
    // "5", which becomes "005", giving whole "0" and frac "05".
    while (digits.size() <= decimals)
        digits.prepend(QLatin1Char('0'));
    QString whole = digits.left(digits.size() - decimals);
    QString frac = digits.right(decimals);
    // Trailing zeros are dropped only from the optional '#' places. For example, "0.0#" with 1.5
    // gives frac "50", which is trimmed to "5".
    while (frac.size() > minDecimals && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')) && whole.size() > minInt)
        whole.remove(0, 1);
    // When the integer mask has no '0', a lone zero is dropped before a fraction. For example,
    // "#.00" with 0.5 gives ",50".
    if (minInt == 0 && whole == QLatin1String("0") && !frac.isEmpty())
        whole.clear();
    while (whole.size() < minInt)
        whole.prepend(QLatin1Char('0'));
    if (grouping)
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
            whole.insert(i, QLatin1Char('.'));
    QString result = whole;
    if (!frac.isEmpty())
        result += QLatin1Char(',') + frac;
    // The sign is shown only when the rounded value is nonzero. For example, -0.001 with "0.00"
    // gives "0,00", not "-0,00".
    const bool zero = scaled == 0;
    return (value < 0 && !zero) ? QLatin1Char('-') + result : result;
}

// "dd/mm/yyyy hh:nn:ss" becomes "dd/MM/yyyy HH:mm:ss", and "hh:mm" becomes "HH:mm".
QString formatDateTime(const QString &mask, const QDateTime &value)
{
    // Translate the suite's letters to Qt's: m after h means minutes, n is minutes.
    QString qt;
    bool afterHour = false;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        qsizetype run = 1;
        // A run groups the same letter regardless of case, so "Dd" is one run. Each run is handled
        // as a single unit.
        while (i + run < mask.size() && mask[i + run].toLower() == c.toLower())
            ++run;
        const QChar lc = c.toLower();
        if (lc == QLatin1Char('d') || lc == QLatin1Char('y')) {
            // Only d, y and m clear afterHour. Separators, n and s leave it set, so the "mm" in
            // "hh:mm" still reads as minutes.
            qt += QString(run, lc);
            afterHour = false;
        } else if (lc == QLatin1Char('m')) {
            qt += QString(run, afterHour ? QLatin1Char('m') : QLatin1Char('M'));
            afterHour = false;
        } else if (lc == QLatin1Char('n')) {
            qt += QString(run, QLatin1Char('m'));
        } else if (lc == QLatin1Char('h')) {
            qt += QString(run, QLatin1Char('H'));
            afterHour = true;
        } else if (lc == QLatin1Char('s')) {
            qt += QString(run, QLatin1Char('s'));
        } else if (c.isLetter()) {
            // Other letters are quoted so that Qt prints them literally instead of reading them as
            // format codes.
            qt += QLatin1Char('\'') + QString(run, c) + QLatin1Char('\'');
        } else {
            qt += QString(run, c);
        }
        i += run - 1;
    }
    return value.toString(qt);
}

} // namespace FieldValues
