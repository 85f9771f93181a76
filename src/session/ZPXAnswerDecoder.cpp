/*
 * Turns an encoded answer into text. decodeBytes checks the 8-byte header against the key table
 * size and the text limit. inflateStream then inflates the zlib body with its size capped. The
 * kept bytes are XORed with the key table starting at the header's index, and decode reads the
 * result as Windows-1252. Any failed check gives no value.
 */
#include "session/ZPXAnswerDecoder.h"

#include "session/Windows1252.h"

#include <algorithm>
#include <zlib.h>

namespace {

// Assembles four bytes lowest first, so 01 02 00 00 gives 513; the caller must make sure offset +
// 4 bytes exist, as decodeBytes does with its header size check.
quint32 readLittleEndian32(const QByteArray &data, qsizetype offset)
{
    const auto *p = reinterpret_cast<const unsigned char *>(data.constData() + offset);
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

// Inflates the whole stream (so a damaged tail is noticed), keeping only the
// first `keep` bytes and refusing streams that inflate beyond `limit`.
std::optional<QByteArray> inflateStream(const char *data, qsizetype size, qsizetype keep, qsizetype limit)
{
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return std::nullopt;
    QByteArray kept;
    kept.reserve(std::min<qsizetype>(keep, 64 * 1024)); // the header is not to be trusted
    char chunk[16384];
    qsizetype total = 0;
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
    zs.avail_in = uInt(size);
    int rc = Z_OK;
    while (rc == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef *>(chunk);
        zs.avail_out = sizeof chunk;
        rc = inflate(&zs, Z_NO_FLUSH);
        const qsizetype produced = qsizetype(sizeof chunk - zs.avail_out);
        // Bytes beyond keep are counted but dropped, so a stream longer than the header's length
        // still decodes to its first length bytes.
        if (kept.size() < keep)
            kept.append(chunk, std::min(produced, keep - kept.size()));
        total += produced;
        if (total > limit)
            break;
    }
    inflateEnd(&zs);
    // A stream that stopped without Z_STREAM_END, whether truncated, corrupt or asking for a
    // dictionary, counts as broken.
    if (rc != Z_STREAM_END || total > limit)
        return std::nullopt;
    return kept;
}

} // namespace

namespace ZPXAnswerDecoder {

std::optional<QByteArray> decodeBytes(const QByteArray &answer, const QByteArray &keyTable)
{
    constexpr qsizetype headerSize = 8;
    if (keyTable.size() != KeyTableSize || answer.size() < headerSize)
        return std::nullopt;
    const quint32 start = readLittleEndian32(answer, 0);
    const quint32 length = readLittleEndian32(answer, 4);
    // Limits the compressed input to twice the text limit before anything is inflated, and
    // requires the start index to fall inside the table.
    if (answer.size() > 2 * MaxTextSize || start >= quint32(KeyTableSize) || length > quint32(MaxTextSize))
        return std::nullopt;
    std::optional<QByteArray> text = inflateStream(answer.constData() + headerSize, answer.size() - headerSize,
                                                   qsizetype(length), MaxTextSize);
    if (!text || text->size() != qsizetype(length))
        return std::nullopt; // the stream is shorter than the header claims
    qsizetype key = start;
    // Example: start 4095 XORs the first byte with keyTable[4095] and the second with keyTable[0].
    for (char &c : *text) {
        c = char(c ^ keyTable[key]);
        key = (key + 1) % KeyTableSize;
    }
    return text;
}

std::optional<QString> decode(const QByteArray &answer, const QByteArray &keyTable)
{
    const std::optional<QByteArray> bytes = decodeBytes(answer, keyTable);
    if (!bytes)
        return std::nullopt;
    return Windows1252::toUnicode(*bytes);
}

} // namespace ZPXAnswerDecoder
