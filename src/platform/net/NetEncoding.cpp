#include "platform/net/NetEncoding.h"

#include <QCryptographicHash>
#include <QUrl>

namespace NetEncoding {

QByteArray urlEncode(const QString &value) { return QUrl::toPercentEncoding(value); }

QString urlDecode(const QByteArray &value) { return QUrl::fromPercentEncoding(value); }

QByteArray base64Encode(const QByteArray &data) { return data.toBase64(); }

QString md5Hex(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}

} // namespace NetEncoding
