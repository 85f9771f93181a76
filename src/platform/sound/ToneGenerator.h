#pragma once

#include <QStringList>
#include <QVector>

class SoundClip;

// The simple tone generator: a sine of the given frequency and duration on the
// default sound device. Each call returns when its tone has ended. Where no
// sound device exists the call is silent and returns at once.
struct Tone {
    int frequency = 0;
    int milliseconds = 0;
    bool operator==(const Tone &o) const { return frequency == o.frequency && milliseconds == o.milliseconds; }
};

namespace ToneGenerator {

void Beep(int frequency, int milliseconds);

// Plays a sound file's samples; returns when it has been played. Silent where
// no sound device exists.
void Play(const SoundClip &clip);

// While a recorder is set, tones are appended to it instead of being played.
void setRecorder(QVector<Tone> *recorder);
// While set, the file names of the clips played are appended to it instead.
void setClipRecorder(QStringList *recorder);

} // namespace ToneGenerator
