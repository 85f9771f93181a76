#include "reports/engine/PdfSyntax.h"

#include <cmath>
#include <zlib.h>

namespace rpt::pdf {

void appendNumber(QByteArray &out, double value)
{
    // hundredths as an integer: the pages hold thousands of numbers, and the
    // general conversions cost more than the rest of a text's drawing
    qint64 n = qint64(std::llround(value * 100.0));
    if (n < 0) {
        out.append('-');
        n = -n;
    }
    char digits[24];
    int length = 0;
    qint64 whole = n / 100;
    do {
        digits[length++] = char('0' + whole % 10);
        whole /= 10;
    } while (whole > 0);
    while (length > 0)
        out.append(digits[--length]);
    const int cents = int(n % 100);
    if (cents != 0) {
        out.append('.');
        out.append(char('0' + cents / 10));
        if (cents % 10 != 0)
            out.append(char('0' + cents % 10));
    }
}

QByteArray stream(const QByteArray &data, const QByteArray &extraEntries)
{
    // the fastest level: page contents are many and repetitive, and the
    // higher levels cost several times as much for a few percent less
    uLongf size = compressBound(uLong(data.size()));
    QByteArray packed(qsizetype(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef *>(packed.data()), &size, reinterpret_cast<const Bytef *>(data.constData()),
                  uLong(data.size()), 1) != Z_OK)
        return "<< /Length " + QByteArray::number(data.size()) + ' ' + extraEntries + " >>\nstream\n" + data + "\nendstream";
    packed.truncate(qsizetype(size));
    return "<< /Length " + QByteArray::number(packed.size()) + " /Filter /FlateDecode " + extraEntries + " >>\nstream\n" +
           packed + "\nendstream";
}

QByteArray textString(const QString &text)
{
    QByteArray out = "<FEFF";
    for (const QChar c : text)
        out += QByteArray::number(c.unicode() | 0x10000, 16).mid(1).toUpper();
    return out + '>';
}

} // namespace rpt::pdf
