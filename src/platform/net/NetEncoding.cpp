/*
 * Thin wrappers over Qt's percent-encoding, Base64 and MD5, plus a builder of form bodies.
 */
#include "platform/net/NetEncoding.h"

#include <QCryptographicHash>
#include <QUrl>

namespace NetEncoding {

QByteArray urlEncode(const QString &value) { return QUrl::toPercentEncoding(value); }

QString urlDecode(const QByteArray &value) { return QUrl::fromPercentEncoding(value); }

// Names go as given, only values are encoded: {"a","x y"},{"b","1&2"} gives "a=x%20y&b=1%262"; no
// fields give an empty body.
QByteArray formBody(std::initializer_list<std::pair<const char *, QString>> fields)
{
    QByteArray body;
    for (const auto &[name, value] : fields) {
        if (!body.isEmpty())
            body += '&';
        body += QByteArray(name) + '=' + urlEncode(value);
    }
    return body;
}

QByteArray base64Encode(const QByteArray &data) { return data.toBase64(); }

QString md5Hex(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}

} // namespace NetEncoding
