/*
 * Plays tones and WAV clips on the ALSA "default" device, blocking until each sound has drained.
 * Beep keeps one lazily opened device for the whole process, while Play opens and closes one per
 * clip in the clip's own format. When a recorder list is set, calls are appended to it and nothing
 * is played. A device that cannot be opened or set up leaves the call silent.
 */
#include "platform/sound/ToneGenerator.h"

#include "platform/sound/SoundClip.h"

#include <alsa/asoundlib.h>
#include <cmath>
#include <vector>

namespace {

// When non-null, Beep appends here and plays nothing; setRecorder sets it and nullptr restores
// playback. The list is not owned.
QVector<Tone> *g_recorder = nullptr;
QStringList *g_clipRecorder = nullptr;

// Handler that discards ALSA's library messages.
void quietAlsa(const char *, int, const char *, int, const char *, ...) {}

constexpr unsigned SampleRate = 44100;

// Mono 16-bit output at 44100 Hz for Beep; the device stays open until static destruction at exit.
class AlsaOutput {
public:
    ~AlsaOutput()
    {
        if (m_pcm)
            snd_pcm_close(m_pcm);
    }

    void play(int frequency, int milliseconds)
    {
        if (!open())
            return;
        // Example: 200 ms gives 44100 × 200 / 1000 = 8820 frames of a sine with peak 12000.
        const size_t frames = size_t(SampleRate) * size_t(milliseconds) / 1000;
        std::vector<short> samples(frames);
        const double step = 2.0 * M_PI * frequency / SampleRate;
        for (size_t i = 0; i < frames; ++i)
            samples[i] = short(std::sin(step * double(i)) * 12000.0);
        // Puts the device back into a playable state after the previous drain.
        snd_pcm_prepare(m_pcm);
        size_t written = 0;
        while (written < frames) {
            const snd_pcm_sframes_t n = snd_pcm_writei(m_pcm, samples.data() + written, frames - written);
            if (n < 0) {
                // A write error such as an underrun is recovered silently and the write retried;
                // when recovery fails the rest of the tone is dropped.
                if (snd_pcm_recover(m_pcm, int(n), 1) < 0)
                    return;
                continue;
            }
            written += size_t(n);
        }
        snd_pcm_drain(m_pcm);
    }

private:
    bool open()
    {
        if (m_pcm)
            return true;
        // A failed open is remembered, so later beeps return at once instead of trying the device
        // again.
        if (m_failed)
            return false;
        // ALSA prints its own complaints to stderr when there is no card.
        snd_lib_error_set_handler(quietAlsa);
        // Soft resampling is allowed and the latency is 50000 µs, that is 50 ms.
        if (snd_pcm_open(&m_pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0
            || snd_pcm_set_params(m_pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1, SampleRate, 1,
                                  50000) < 0) {
            if (m_pcm)
                snd_pcm_close(m_pcm);
            m_pcm = nullptr;
            m_failed = true;
            return false;
        }
        return true;
    }

    snd_pcm_t *m_pcm = nullptr;
    bool m_failed = false;
};

} // namespace

namespace ToneGenerator {

void Beep(int frequency, int milliseconds)
{
    // Recording comes before the argument check, so zero or negative values are recorded too.
    if (g_recorder) {
        g_recorder->append(Tone{frequency, milliseconds});
        return;
    }
    if (frequency <= 0 || milliseconds <= 0)
        return;
    static AlsaOutput output;
    output.play(frequency, milliseconds);
}

void Play(const SoundClip &clip)
{
    if (g_clipRecorder) {
        g_clipRecorder->append(clip.fileName());
        return;
    }
    snd_lib_error_set_handler(quietAlsa);
    snd_pcm_t *pcm = nullptr;
    const snd_pcm_format_t format = clip.bitsPerSample() == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
    if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0)
        return;
    if (snd_pcm_set_params(pcm, format, SND_PCM_ACCESS_RW_INTERLEAVED, unsigned(clip.channels()),
                           unsigned(clip.sampleRate()), 1, 50000) == 0) {
        // Example: stereo 16-bit gives 4 bytes per frame; trailing bytes short of a whole frame
        // are not played.
        const int frameBytes = clip.channels() * clip.bitsPerSample() / 8;
        const char *data = clip.samples().constData();
        const snd_pcm_uframes_t frames = snd_pcm_uframes_t(clip.samples().size() / frameBytes);
        snd_pcm_uframes_t written = 0;
        while (written < frames) {
            const snd_pcm_sframes_t n = snd_pcm_writei(pcm, data + written * frameBytes, frames - written);
            if (n < 0) {
                if (snd_pcm_recover(pcm, int(n), 1) < 0)
                    break;
                continue;
            }
            written += snd_pcm_uframes_t(n);
        }
        snd_pcm_drain(pcm);
    }
    // Reached whenever the open succeeded, so a failed setup still closes the device.
    snd_pcm_close(pcm);
}

void setRecorder(QVector<Tone> *recorder) { g_recorder = recorder; }

void setClipRecorder(QStringList *recorder) { g_clipRecorder = recorder; }

} // namespace ToneGenerator
