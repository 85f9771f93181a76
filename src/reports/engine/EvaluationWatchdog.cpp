#include "reports/engine/EvaluationWatchdog.h"

#include <QJSEngine>
#include <chrono>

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

void EvaluationWatchdog::arm(int milliseconds)
{
    m_deadline.store(nowMs() + milliseconds, std::memory_order_release);
}

// A deadline of -1 means the watchdog took it and interrupted the engine; it
// does so holding the mutex, so taking the mutex here waits for it to finish
// before the interruption is lifted.
bool EvaluationWatchdog::disarm()
{
    if (m_deadline.exchange(0, std::memory_order_acq_rel) != -1)
        return false;
    std::lock_guard lock(m_mutex);
    m_engine->setInterrupted(false);
    return true;
}

void EvaluationWatchdog::run()
{
    std::unique_lock lock(m_mutex);
    while (!m_stop) {
        m_wake.wait_for(lock, std::chrono::milliseconds(20));
        long long deadline = m_deadline.load(std::memory_order_acquire);
        if (deadline > 0 && nowMs() > deadline && m_deadline.compare_exchange_strong(deadline, -1))
            m_engine->setInterrupted(true);
    }
}

} // namespace rpt
