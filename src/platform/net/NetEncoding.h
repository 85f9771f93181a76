#pragma once

#include <QByteArray>
#include <QString>

// Small encodings the web services speak.
namespace NetEncoding {

// Percent-encoding of a query value (UTF-8; only unreserved characters stay).
QByteArray urlEncode(const QString &value);
QString urlDecode(const QByteArray &value);
QByteArray base64Encode(const QByteArray &data);
// Lower-case hexadecimal MD5 digest.
QString md5Hex(const QByteArray &data);

} // namespace NetEncoding
