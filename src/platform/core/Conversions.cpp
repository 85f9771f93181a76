/*
 * Parses whole numbers by hand into the int range. StrToInt and StrToIntDef differ only in
 * throwing or falling back when parsing fails.
 */
#include "platform/core/Conversions.h"

#include "platform/core/Exception.h"

#include <limits>

namespace Conversions {

bool tryStrToInt(const QString &text, qint64 &value)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    int i = 0;
    bool negative = false;
    if (t[0] == QLatin1Char('+') || t[0] == QLatin1Char('-')) {
        negative = t[0] == QLatin1Char('-');
        i = 1;
    }
    if (i >= t.size())
        return false;
    qint64 result = 0;
    // Only ASCII digits pass, so "1 000", "12a" and "0x10" all fail.
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        result = result * 10 + (c.unicode() - '0');
        // Stopping at INT_MAX+1 rather than INT_MAX lets "-2147483648" through, and it keeps
        // qint64 from overflowing on long inputs.
        if (result > std::numeric_limits<int>::max() + qint64(1))
            return false;
    }
    result = negative ? -result : result;
    // "2147483648" passes the loop but fails here; value is left untouched on any failure.
    if (result > std::numeric_limits<int>::max() || result < std::numeric_limits<int>::min())
        return false;
    value = result;
    return true;
}

int StrToInt(const QString &text)
{
    qint64 v = 0;
    if (!tryStrToInt(text, v))
        throw EConvertError(QStringLiteral("'%1' não é um valor inteiro válido").arg(text));
    return int(v);
}

int StrToIntDef(const QString &text, int defaultValue)
{
    qint64 v = 0;
    return tryStrToInt(text, v) ? int(v) : defaultValue;
}

} // namespace Conversions
