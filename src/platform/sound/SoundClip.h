#pragma once

#include <QByteArray>
#include <QString>

// A short sound read from a WAV file (PCM, 8 or 16 bits, mono or stereo):
// what a desk without a PC speaker plays instead of the built-in tones.
class SoundClip {
public:
    // Raises Exception naming the file and what is wrong with it.
    static SoundClip load(const QString &fileName);

    const QString &fileName() const { return m_fileName; }
    int sampleRate() const { return m_sampleRate; }
    int channels() const { return m_channels; }
    int bitsPerSample() const { return m_bits; }
    // the samples as stored: little-endian, interleaved
    const QByteArray &samples() const { return m_samples; }

private:
    QString m_fileName;
    int m_sampleRate = 0;
    int m_channels = 0;
    int m_bits = 0;
    QByteArray m_samples;
};
