#pragma once

#include <QByteArray>
#include <QString>

// Windows-1252, the character set of the suite's older services and files.
// Qt has no codec for it without ICU; it is Latin-1 except 0x80-0x9F.
namespace Windows1252 {

QString toUnicode(const QByteArray &bytes);

} // namespace Windows1252
