/*
 * Works in 128-bit intermediates: values are widened before scaling or adding, then checked with
 * fits before narrowing back to 64 bits. Texts are read digit by digit, and doubles go through
 * their shortest decimal text, so no binary rounding enters. The QVariant conversions are
 * registered once, on the first call of metaTypeId.
 */
#include "platform/db/Decimal.h"

#include "platform/core/Exception.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace {

using Wide = __int128;

// Multiplies 1 by ten n times; a zero or negative n gives 1.
Wide powerOfTen(int n)
{
    Wide p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

bool fits(Wide v)
{
    return v <= std::numeric_limits<qint64>::max() && v >= std::numeric_limits<qint64>::min();
}

// v scaled from one number of decimals to another, rounded half away from zero.
Wide rescale(Wide v, int from, int to)
{
    if (to >= from)
        return v * powerOfTen(to - from);
    // Half the divisor is added to the magnitude before dividing. 12.345 (12345 at 3 decimals) to
    // one decimal gives (12345+50)/100 = 123, which is 12.3. 1.5 to no decimals gives 2, and -1.5
    // gives -2.
    const Wide divisor = powerOfTen(from - to);
    const Wide half = divisor / 2;
    return v >= 0 ? (v + half) / divisor : -((-v + half) / divisor);
}

bool registerConversions()
{
    QMetaType::registerConverter<TDecimal, double>(&TDecimal::toDouble);
    QMetaType::registerConverter<TDecimal, QString>(&TDecimal::toString);
    QMetaType::registerConverter<TDecimal, qlonglong>([](const TDecimal &d) { return qlonglong(d.rounded()); });
    QMetaType::registerConverter<TDecimal, int>([](const TDecimal &d) { return int(d.rounded()); });
    return true;
}

} // namespace

TDecimal TDecimal::fromDouble(double value, int scale)
{
    // Rounded from the shortest decimal that reads back as the same double
    // (the number as written): 1.005 is 1.01 at two decimals, not the 1.00 a
    // product by 100 in binary would give.
    TDecimal exact;
    // NaN or infinity gives an empty text, which fromString rejects, so the call throws
    // EConvertError.
    QString text = std::isfinite(value) ? QString::number(value, 'f', QLocale::FloatingPointShortest) : QString();
    // digits past the thirtieth decimal cannot change a value of at most 18 decimals
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    // 1e-40 prints with forty decimals, which fromString would refuse. Cut to thirty decimals, it
    // reads as zero.
    if (point >= 0 && text.size() - point - 1 > 30)
        text.truncate(point + 31);
    if (!fromString(text, exact, scale))
        throw EConvertError(QStringLiteral("'%1' não cabe em um número de %2 decimais").arg(value).arg(scale));
    return exact;
}

// Accepts one sign, digits and at most one separator, dot or comma; a second separator or any
// other character fails. "0,25" reads as 25 at 2 decimals. With scale 1 it becomes (25+5)/10 = 3,
// which is 0.3.
bool TDecimal::fromString(const QString &text, TDecimal &out, int scale)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        negative = t[i++] == QLatin1Char('-');
    Wide value = 0;
    int decimals = 0;
    bool point = false, digits = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if ((c == QLatin1Char('.') || c == QLatin1Char(',')) && !point) {
            point = true;
            continue;
        }
        if (!c.isDigit() || decimals > 30)
            return false;
        digits = true;
        value = value * 10 + c.digitValue();
        if (point)
            ++decimals;
        // The cap at 10^36 keeps the next value*10+digit within the 128-bit range.
        if (value > powerOfTen(36))
            return false;
    }
    if (!digits)
        return false;
    if (negative)
        value = -value;
    const int target = scale >= 0 ? scale : decimals;
    value = rescale(value, decimals, target);
    if (!fits(value))
        return false;
    out = TDecimal(qint64(value), target);
    return true;
}

double TDecimal::toDouble() const
{
    // Dividing by an exact power of ten rounds once: 0.1 stays 0.1.
    return double(m_scaled) / double(powerOfTen(m_scale));
}

qint64 TDecimal::rounded() const
{
    return qint64(rescale(m_scaled, m_scale, 0));
}

QString TDecimal::toString() const
{
    const bool negative = m_scaled < 0;
    Wide magnitude = negative ? -Wide(m_scaled) : Wide(m_scaled);
    QString digits;
    do {
        digits.prepend(QChar(u'0' + int(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude > 0);
    // Pads so at least one digit comes before the point: 5 at scale 3 becomes "0005", then
    // "0.005".
    while (digits.size() <= m_scale)
        digits.prepend(QLatin1Char('0'));
    if (m_scale > 0)
        digits.insert(digits.size() - m_scale, QLatin1Char('.'));
    return negative ? QLatin1Char('-') + digits : digits;
}

QString TDecimal::toShortString(QChar decimalPoint) const
{
    QString text = toString();
    // Zeros are stripped only when there are decimals, so 100 at scale 0 keeps its zeros.
    if (m_scale > 0) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    text.replace(QLatin1Char('.'), decimalPoint);
    return text;
}

bool TDecimal::rescaled(int scale, TDecimal &out) const
{
    const Wide v = rescale(m_scaled, m_scale, scale);
    if (!fits(v))
        return false;
    out = TDecimal(qint64(v), scale);
    return true;
}

int TDecimal::compare(const TDecimal &other) const
{
    // Both sides are brought to the larger scale in 128 bits, so 1.50 (150, 2) and 1.5 (15, 1)
    // compare equal.
    const int scale = qMax(m_scale, other.m_scale);
    const Wide a = Wide(m_scaled) * powerOfTen(scale - m_scale);
    const Wide b = Wide(other.m_scaled) * powerOfTen(scale - other.m_scale);
    return a < b ? -1 : (a > b ? 1 : 0);
}

TDecimal TDecimal::operator+(const TDecimal &other) const
{
    const int scale = qMax(m_scale, other.m_scale);
    const Wide sum = Wide(m_scaled) * powerOfTen(scale - m_scale) + Wide(other.m_scaled) * powerOfTen(scale - other.m_scale);
    // The sum keeps the larger scale, and a result beyond the qint64 range throws instead of
    // wrapping.
    if (!fits(sum))
        throw EConvertError(QStringLiteral("estouro na soma de %1 e %2").arg(toString(), other.toString()));
    return TDecimal(qint64(sum), scale);
}

int TDecimal::metaTypeId()
{
    static const bool registered = registerConversions();
    Q_UNUSED(registered)
    return qMetaTypeId<TDecimal>();
}

QVariant TDecimal::variant(const TDecimal &value)
{
    // Called only for its side effect: the conversions are registered before the value is wrapped.
    metaTypeId();
    return QVariant::fromValue(value);
}

bool TDecimal::isDecimal(const QVariant &value)
{
    return value.typeId() == metaTypeId();
}
