#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

class QJSEngine;

namespace rpt {

// Stops a script evaluation that runs past its time limit. A thread of its own
// looks at the deadline now and then and interrupts the engine; arming and
// disarming are two atomic stores, cheap enough for every evaluation.
class EvaluationWatchdog {
public:
    explicit EvaluationWatchdog(QJSEngine *engine);
    ~EvaluationWatchdog();
    EvaluationWatchdog(const EvaluationWatchdog &) = delete;
    EvaluationWatchdog &operator=(const EvaluationWatchdog &) = delete;

    void arm(int milliseconds);
    // True when the evaluation that just ended was interrupted.
    bool disarm();

private:
    void run();

    QJSEngine *m_engine;
    std::atomic<long long> m_deadline{0};
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
};

} // namespace rpt
