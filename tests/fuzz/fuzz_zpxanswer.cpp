// The connection service's answer decoder on any bytes: it never crashes,
// anything it accepts has the length its header claims, and whatever the
// service encodes comes back unchanged.
#include "session/Windows1252.h"
#include "session/ZPXAnswerDecoder.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <zlib.h>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// Any table will do: the fuzzer checks the format, not the secret.
const QByteArray &keyTable()
{
    // Built once, on the first call, and filled from each position's index, so every input is
    // decoded against the same table.
    static const QByteArray table = [] {
        QByteArray t(ZPXAnswerDecoder::KeyTableSize, '\0');
        for (int i = 0; i < t.size(); ++i)
            t[i] = char((i * 131 + 17) ^ (i >> 4));
        return t;
    }();
    return table;
}

// Reads four bytes at offset as an unsigned little-endian integer; the caller must make sure the
// four bytes exist. For example, the bytes 01 02 00 00 give 513.
quint32 littleEndian32(const QByteArray &data, int offset)
{
    const auto *p = reinterpret_cast<const unsigned char *>(data.constData() + offset);
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

// Builds an answer in the form the decoder reads. Each byte is XORed with the table entry at start
// plus its position, wrapping at the table size. The result is zlib-compressed and preceded by an
// eight-byte header: start, then the text length, both little-endian.
QByteArray encode(const QByteArray &text, quint32 start)
{
    QByteArray xored = text;
    for (qsizetype k = 0; k < xored.size(); ++k)
        xored[k] = char(xored[k] ^ keyTable()[(start + k) % ZPXAnswerDecoder::KeyTableSize]);
    uLongf size = compressBound(uLong(xored.size()));
    QByteArray stream(qsizetype(size), '\0');
    check(compress(reinterpret_cast<Bytef *>(stream.data()), &size, reinterpret_cast<const Bytef *>(xored.constData()),
                   uLong(xored.size())) == Z_OK);
    stream.resize(qsizetype(size));
    QByteArray answer;
    for (quint32 v : {start, quint32(text.size())})
        for (int b = 0; b < 4; ++b)
            answer.append(char((v >> (8 * b)) & 0xFF));
    return answer + stream;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));

    // An accepted answer must have a full header, a start offset inside the table, and exactly the
    // length its header claims. The text decoder must then agree with the byte decoder read
    // through Windows-1252.
    const std::optional<QByteArray> bytes = ZPXAnswerDecoder::decodeBytes(input, keyTable());
    if (bytes) {
        check(input.size() >= 8);
        check(littleEndian32(input, 0) < quint32(ZPXAnswerDecoder::KeyTableSize));
        check(bytes->size() == qsizetype(littleEndian32(input, 4)));
        const std::optional<QString> text = ZPXAnswerDecoder::decode(input, keyTable());
        check(text && text->size() == bytes->size());
        check(*text == Windows1252::toUnicode(*bytes));
    }
    // A table cut to 100 entries is refused, whatever the input.
    check(!ZPXAnswerDecoder::decodeBytes(input, keyTable().left(100)));

    // The start offset varies with the input size but stays below the table size, so wrapping
    // happens at different points.
    const quint32 start = quint32(size * 7919 % ZPXAnswerDecoder::KeyTableSize);
    const std::optional<QByteArray> roundTrip = ZPXAnswerDecoder::decodeBytes(encode(input, start), keyTable());
    check(roundTrip && *roundTrip == input);
    return 0;
}
