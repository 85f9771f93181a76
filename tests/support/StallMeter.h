#pragma once

// Measures how long the window thread goes without serving its event loop: a
// 10 ms timer notes the longest gap between two of its ticks.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class StallMeter : public QObject {
public:
    StallMeter()
    {
        m_timer.setInterval(10);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
        m_clock.start();
        m_timer.start();
    }
    // the longest gap seen so far, in milliseconds
    qint64 longestGapMs() const { return m_longest; }
    void restart()
    {
        m_longest = 0;
        m_clock.restart();
    }

private:
    void tick()
    {
        const qint64 gap = m_clock.restart();
        if (gap > m_longest)
            m_longest = gap;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};
