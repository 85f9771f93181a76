#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The connection service's encoded answer: a little-endian header (start
// index into the shared key table, length of the text), then a zlib stream
// whose inflated bytes are XORed with the key table from that index on,
// wrapping after its last byte. The text is Windows-1252.
//
// Pure: nothing but the two inputs decides the result, and every malformed
// answer (short header, index outside the table, wrong length, broken or
// oversized stream, key table of the wrong size) gives no text.
namespace ZPXAnswerDecoder {

constexpr qsizetype KeyTableSize = 4096;
// An answer larger than this is not a database list.
constexpr qsizetype MaxTextSize = 16 * 1024 * 1024;

std::optional<QByteArray> decodeBytes(const QByteArray &answer, const QByteArray &keyTable);
std::optional<QString> decode(const QByteArray &answer, const QByteArray &keyTable);

} // namespace ZPXAnswerDecoder
