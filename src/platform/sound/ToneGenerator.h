#pragma once

#include <QVector>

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

// While a recorder is set, tones are appended to it instead of being played.
void setRecorder(QVector<Tone> *recorder);

} // namespace ToneGenerator
