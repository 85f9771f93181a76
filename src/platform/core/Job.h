#pragma once

#include "platform/core/Exception.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>

// A job that the user stopped (or whose window went away). Error displays
// stay quiet about it: the user already knows.
class EJobCanceled : public Exception {
public:
    EJobCanceled();
};

namespace JobDetail {
struct State;
}

// What the work of a job sees on its worker thread: the cancel flag (read it
// often; the HTTP and SMTP progress hooks do) and a way to tell the window
// which step it is at.
class JobControl {
public:
    explicit JobControl(std::shared_ptr<JobDetail::State> state);
    bool isCanceled() const;
    // Raises EJobCanceled when the job was cancelled.
    void checkCanceled() const;
    // done/total: the amount done where it is known (-1: not known).
    void report(const QString &step, qint64 done = -1, qint64 total = -1) const;
    // A progress hook for HttpClient / the SMTP client: false cancels the transfer.
    std::function<bool(qint64, qint64, qint64, qint64)> transferHook() const;

private:
    std::shared_ptr<JobDetail::State> m_state;
};

// Runs a blocking function on a worker thread and hands its result or error
// back to the thread of its owner (the window) through a queued call. The job
// is a child of its owner: when the window goes, the job is cancelled and its
// result is dropped, so the work must never refer to the window; it gets what
// it needs by value. A Firebird attachment is never shared with the work: the
// database stays on the window's thread (or the work opens its own).
//
//   auto *job = Job::start(this, [url](JobControl &c) { return fetch(url, c); },
//                          [this](QByteArray body) { show(body); });
//   job->onFailed([](const std::exception &e) { ErrorDisplay::show(e); });
class Job : public QObject {
    Q_OBJECT
public:
    using FailureHandler = std::function<void(const std::exception &)>;

    ~Job() override;

    template <typename Work, typename Done>
    static Job *start(QObject *owner, Work work, Done done);

    // Handler for an error the work raised (not called for a cancelled job).
    // Without one the error goes to the default handler (setDefaultFailureHandler).
    void onFailed(FailureHandler handler) { m_failed = std::move(handler); }

    // Stops the job at once as far as the owner is concerned: finished() is
    // emitted now, the result will be dropped; the work ends on its own once
    // it reads the flag.
    void cancel();
    bool isRunning() const { return m_running; }
    bool wasCanceled() const;

    // The worker threads of every job; waits (up to msecs) for works still
    // ending after their jobs were cancelled. Called once at program exit.
    static bool waitForAll(int msecs = 5000);
    // Cancels every running job (program exit).
    static void cancelAll();
    // How many works are still on a worker thread (tests).
    static int activeWorks();
    // Where errors go when a job has no handler of its own (the UI layer sets
    // the standard error box at start).
    static void setDefaultFailureHandler(FailureHandler handler);

signals:
    void progressed(const QString &step, qint64 done, qint64 total);
    // Always emitted once: after the result, the error, or on cancel.
    void finished();
    void canceled();

private:
    explicit Job(QObject *owner);
    void launch(std::function<std::function<void()>(JobControl &)> work);
    void deliver(const std::function<void()> &onOwnerThread, const std::exception_ptr &error);
    void finish();
    friend struct JobDetail::State;

    std::shared_ptr<JobDetail::State> m_state;
    FailureHandler m_failed;
    bool m_running = false;
};

template <typename Work, typename Done>
Job *Job::start(QObject *owner, Work work, Done done)
{
    using Result = std::invoke_result_t<Work &, JobControl &>;
    auto *job = new Job(owner);
    job->launch([work = std::move(work), done = std::move(done)](JobControl &control) mutable
                -> std::function<void()> {
        if constexpr (std::is_void_v<Result>) {
            work(control);
            return [done]() mutable { done(); };
        } else {
            auto result = std::make_shared<Result>(work(control));
            return [done, result]() mutable { done(std::move(*result)); };
        }
    });
    return job;
}
