/*
 * Runs a background thread that wakes every 20 ms, checks the clock and the resident memory
 * against limits, and interrupts the QJSEngine. arm publishes one evaluation's deadline, capped at
 * the whole run's deadline. The thread claims an expired deadline by swapping it to -1 under the
 * mutex, records the reason and interrupts. disarm clears the deadline and, when it finds -1,
 * lifts the interruption and returns the reason. The destructor sets m_stop and joins the thread,
 * which reads m_engine until then.
 */
#include "reports/engine/EvaluationWatchdog.h"

#include <QJSEngine>
#include <chrono>
#include <cstdio>
#include <unistd.h>

namespace rpt {

namespace {

long long nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

EvaluationWatchdog::EvaluationWatchdog(QJSEngine *engine) : m_engine(engine), m_thread([this] { run(); }) {}

EvaluationWatchdog::~EvaluationWatchdog()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

long long EvaluationWatchdog::residentBytes()
{
    long long pages = 0, resident = 0;
    // Takes the second field of /proc/self/statm, the resident page count, times the page size; a
    // file that fails to open or parse gives 0.
    if (std::FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%lld %lld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

void EvaluationWatchdog::setTotalLimit(int milliseconds)
{
    m_totalExpired = false;
    // Stored as an absolute time in steady-clock milliseconds; 0 turns the limit off.
    m_total = milliseconds > 0 ? nowMs() + milliseconds : 0;
}

void EvaluationWatchdog::setMemoryLimit(long long bytes)
{
    // The ceiling is measured from the memory in use now, not from zero.
    m_memoryCeiling = bytes > 0 ? residentBytes() + bytes : 0;
}

void EvaluationWatchdog::arm(int milliseconds)
{
    // Armed for 500 ms with 200 ms left in the run, the deadline becomes the run's end.
    long long deadline = nowMs() + milliseconds;
    const long long total = m_total.load(std::memory_order_relaxed);
    if (total > 0 && total < deadline)
        deadline = total;
    m_deadline.store(deadline, std::memory_order_release);
}

// A deadline of -1 means the watchdog took it and interrupted the engine; it
// does so holding the mutex, so taking the mutex here waits for it to finish
// before the interruption is lifted.
EvaluationWatchdog::Stop EvaluationWatchdog::disarm()
{
    // Swapping in 0 means the thread can no longer claim this deadline once the evaluation has
    // ended.
    if (m_deadline.exchange(0, std::memory_order_acq_rel) != -1)
        return Stop::None;
    std::lock_guard lock(m_mutex);
    m_engine->setInterrupted(false);
    return m_reason;
}

void EvaluationWatchdog::run()
{
    std::unique_lock lock(m_mutex);
    while (!m_stop) {
        // Only the destructor notifies; otherwise the loop wakes on the 20 ms timeout.
        m_wake.wait_for(lock, std::chrono::milliseconds(20));
        const long long now = nowMs();
        const long long total = m_total.load(std::memory_order_relaxed);
        // Set even when no evaluation is armed, so totalExpired turns true between evaluations
        // too.
        if (total > 0 && now > total)
            m_totalExpired.store(true, std::memory_order_relaxed);
        long long deadline = m_deadline.load(std::memory_order_acquire);
        if (deadline <= 0)
            continue;
        Stop why = Stop::None;
        if (now > deadline)
            why = total > 0 && now > total ? Stop::TotalTime : Stop::EvaluationTime;
        else if (const long long ceiling = m_memoryCeiling.load(std::memory_order_relaxed);
                 ceiling > 0 && residentBytes() > ceiling)
            why = Stop::Memory;
        // The swap fails when disarm has already changed the deadline, so an evaluation that has
        // just ended is not interrupted.
        if (why != Stop::None && m_deadline.compare_exchange_strong(deadline, -1)) {
            m_reason = why;
            m_engine->setInterrupted(true);
        }
    }
}

} // namespace rpt
