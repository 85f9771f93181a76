#pragma once

#include <QByteArray>
#include <QString>
#include <initializer_list>
#include <utility>

// Small encodings the web services speak.
namespace NetEncoding {

// Percent-encoding of a query value (UTF-8; only unreserved characters stay).
QByteArray urlEncode(const QString &value);
QString urlDecode(const QByteArray &value);
// A URL-encoded form body: name=value pairs joined by "&", every value
// percent-encoded so that none can add or change a field.
QByteArray formBody(std::initializer_list<std::pair<const char *, QString>> fields);
inline constexpr const char *FormContentType = "application/x-www-form-urlencoded";
QByteArray base64Encode(const QByteArray &data);
// Lower-case hexadecimal MD5 digest.
QString md5Hex(const QByteArray &data);

} // namespace NetEncoding
