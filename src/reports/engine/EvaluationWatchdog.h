#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

class QJSEngine;

namespace rpt {

// Stops a script evaluation that runs past its time limit, past the end of
// the whole run, or while the process's memory grows past a limit. A thread
// of its own looks now and then and interrupts the engine; arming and
// disarming are two atomic stores, cheap enough for every evaluation.
class EvaluationWatchdog {
public:
    enum class Stop { None, EvaluationTime, TotalTime, Memory };

    explicit EvaluationWatchdog(QJSEngine *engine);
    ~EvaluationWatchdog();
    EvaluationWatchdog(const EvaluationWatchdog &) = delete;
    EvaluationWatchdog &operator=(const EvaluationWatchdog &) = delete;

    // The whole run ends this many milliseconds from now (0 = never).
    void setTotalLimit(int milliseconds);
    // How much the resident memory may grow from now while scripts run (0 = any).
    void setMemoryLimit(long long bytes);

    void arm(int milliseconds);
    // Why the evaluation that just ended was interrupted (None: it was not).
    Stop disarm();
    // The whole run's time is over; read before every evaluation.
    bool totalExpired() const { return m_totalExpired.load(std::memory_order_relaxed); }

    static long long residentBytes();

private:
    void run();

    QJSEngine *m_engine;
    std::atomic<long long> m_deadline{0};
    std::atomic<long long> m_total{0};
    std::atomic<long long> m_memoryCeiling{0};
    std::atomic<bool> m_totalExpired{false};
    Stop m_reason = Stop::None;  // written and read under the mutex
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
};

} // namespace rpt
