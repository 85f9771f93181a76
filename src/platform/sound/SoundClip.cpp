/*
 * Reads a whole WAV file and walks its RIFF chunks, taking the format from the "fmt " chunk and
 * the samples from the "data" chunk. Every failure throws Exception through fail, naming the file.
 */
#include "platform/sound/SoundClip.h"

#include "platform/core/Exception.h"

#include <QFile>
#include <QtEndian>

namespace {

// a tone, not music: anything longer is not what the desk needs
constexpr qint64 MaxFileSize = 8 * 1024 * 1024;

[[noreturn]] void fail(const QString &fileName, const QString &why)
{
    throw Exception(QStringLiteral("Arquivo de som \"%1\": %2").arg(fileName, why));
}

quint32 u32(const char *p) { return qFromLittleEndian<quint32>(p); }
quint16 u16(const char *p) { return qFromLittleEndian<quint16>(p); }

} // namespace

SoundClip SoundClip::load(const QString &fileName)
{
    QFile file(fileName);
    if (!file.exists())
        fail(fileName, QStringLiteral("não encontrado"));
    if (!file.open(QIODevice::ReadOnly))
        fail(fileName, file.errorString());
    // The size is checked before readAll, so an oversized file is never loaded.
    if (file.size() > MaxFileSize)
        fail(fileName, QStringLiteral("grande demais"));
    const QByteArray data = file.readAll();
    if (data.size() < 12 || !data.startsWith("RIFF") || data.mid(8, 4) != "WAVE")
        fail(fileName, QStringLiteral("não é um arquivo WAV"));

    SoundClip clip;
    clip.m_fileName = fileName;
    bool haveFormat = false;
    qsizetype at = 12;
    // Each chunk is a four-byte id, a little-endian 32-bit size and a body; a size running past
    // the end of the data is rejected, not read.
    while (at + 8 <= data.size()) {
        const QByteArray id = data.mid(at, 4);
        const quint32 size = u32(data.constData() + at + 4);
        const qsizetype body = at + 8;
        if (size > quint32(data.size() - body))
            fail(fileName, QStringLiteral("arquivo incompleto"));
        // Format fields sit at fixed offsets: tag at 0 (1 is PCM), channels at 2, sample rate at
        // 4, bits per sample at 14.
        if (id == "fmt ") {
            if (size < 16)
                fail(fileName, QStringLiteral("formato inválido"));
            const char *f = data.constData() + body;
            if (u16(f) != 1)
                fail(fileName, QStringLiteral("só arquivos WAV PCM sem compressão são aceitos"));
            clip.m_channels = u16(f + 2);
            clip.m_sampleRate = int(u32(f + 4));
            clip.m_bits = u16(f + 14);
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat)
                fail(fileName, QStringLiteral("formato ausente"));
            // A later data chunk replaces an earlier one.
            clip.m_samples = data.mid(body, size);
        }
        // An odd-sized chunk is followed by a pad byte: a body of size 3 starting at 20 puts the
        // next chunk at 24.
        at = body + size + (size & 1);
    }
    // Limits are checked only after the walk; a file with no data chunk, or an empty one, counts
    // as having no audio.
    if (!haveFormat || clip.m_samples.isEmpty())
        fail(fileName, QStringLiteral("sem áudio"));
    if ((clip.m_bits != 8 && clip.m_bits != 16) || clip.m_channels < 1 || clip.m_channels > 2
        || clip.m_sampleRate < 4000 || clip.m_sampleRate > 192000)
        fail(fileName, QStringLiteral("formato não suportado (use PCM de 8 ou 16 bits, mono ou estéreo)"));
    return clip;
}
