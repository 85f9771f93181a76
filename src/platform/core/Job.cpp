#include "platform/core/Job.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QRunnable>
#include <QThreadPool>

#include <QSet>

namespace JobDetail {

// Shared by a job and its work. The work posts to the job only under the
// mutex and only while the job is there: the job's destructor clears the
// pointer under the same mutex, and Qt drops calls already posted to it.
struct State {
    std::mutex mutex;
    Job *job = nullptr;
    std::atomic_bool canceled{false};
    QElapsedTimer sinceReport;
    QString lastStep;
};

} // namespace JobDetail

namespace {

QThreadPool &pool()
{
    // network jobs mostly wait: more threads than cores
    static QThreadPool *threads = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(16);
        p->setExpiryTimeout(10000);
        return p;
    }();
    return *threads;
}

std::atomic_int g_activeWorks{0};
std::mutex g_runningMutex;
QSet<Job *> g_running; // jobs of the main thread still running (for cancelAll)
Job::FailureHandler g_defaultFailure;

constexpr int ReportIntervalMs = 50;

} // namespace

EJobCanceled::EJobCanceled() : Exception(QStringLiteral("Operação cancelada.")) {}

JobControl::JobControl(std::shared_ptr<JobDetail::State> state) : m_state(std::move(state)) {}

bool JobControl::isCanceled() const { return m_state->canceled.load(); }

void JobControl::checkCanceled() const
{
    if (isCanceled())
        throw EJobCanceled();
}

void JobControl::report(const QString &step, qint64 done, qint64 total) const
{
    std::lock_guard lock(m_state->mutex);
    if (!m_state->job || m_state->canceled)
        return;
    // a flood of byte counts is thinned out; a new step always goes through
    const bool newStep = step != m_state->lastStep;
    if (!newStep && m_state->sinceReport.isValid() && m_state->sinceReport.elapsed() < ReportIntervalMs
        && done != total)
        return;
    m_state->lastStep = step;
    m_state->sinceReport.start();
    Job *job = m_state->job;
    QMetaObject::invokeMethod(
        job, [job, step, done, total] { emit job->progressed(step, done, total); }, Qt::QueuedConnection);
}

std::function<bool(qint64, qint64, qint64, qint64)> JobControl::transferHook() const
{
    auto state = m_state;
    return [state](qint64, qint64, qint64, qint64) { return !state->canceled.load(); };
}

Job::Job(QObject *owner) : QObject(owner), m_state(std::make_shared<JobDetail::State>())
{
    m_state->job = this;
}

Job::~Job()
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->job = nullptr;
        m_state->canceled = true;
    }
    std::lock_guard lock(g_runningMutex);
    g_running.remove(this);
}

void Job::launch(std::function<std::function<void()>(JobControl &)> work)
{
    m_running = true;
    {
        std::lock_guard lock(g_runningMutex);
        g_running.insert(this);
    }
    auto state = m_state;
    ++g_activeWorks;
    pool().start([state, work = std::move(work)]() mutable {
        std::function<void()> onOwnerThread;
        std::exception_ptr error;
        JobControl control(state);
        try {
            onOwnerThread = work(control);
        } catch (...) {
            error = std::current_exception();
        }
        work = nullptr; // what the work captured goes here, not on the window's thread
        {
            std::lock_guard lock(state->mutex);
            if (Job *job = state->job; job && !state->canceled) {
                QMetaObject::invokeMethod(
                    job, [job, onOwnerThread, error] { job->deliver(onOwnerThread, error); }, Qt::QueuedConnection);
            }
        }
        --g_activeWorks;
    });
}

void Job::deliver(const std::function<void()> &onOwnerThread, const std::exception_ptr &error)
{
    if (!m_running || wasCanceled())
        return;
    {
        std::lock_guard lock(g_runningMutex);
        g_running.remove(this);
    }
    m_running = false;
    try {
        if (error)
            std::rethrow_exception(error);
        onOwnerThread();
    } catch (const EJobCanceled &) {
        // the work stopped itself on the flag
    } catch (const std::exception &e) {
        if (m_failed)
            m_failed(e);
        else if (g_defaultFailure)
            g_defaultFailure(e);
        else
            qWarning("Job failed: %s", e.what());
    }
    emit finished();
}

void Job::cancel()
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->canceled = true;
    }
    {
        std::lock_guard lock(g_runningMutex);
        g_running.remove(this);
    }
    if (!m_running)
        return;
    m_running = false;
    emit canceled();
    emit finished();
}

bool Job::wasCanceled() const { return m_state->canceled.load(); }

bool Job::waitForAll(int msecs) { return pool().waitForDone(msecs); }

void Job::cancelAll()
{
    QList<Job *> running;
    {
        std::lock_guard lock(g_runningMutex);
        running = g_running.values();
    }
    for (Job *job : running)
        job->cancel();
}

int Job::activeWorks() { return g_activeWorks.load(); }

void Job::setDefaultFailureHandler(FailureHandler handler) { g_defaultFailure = std::move(handler); }
