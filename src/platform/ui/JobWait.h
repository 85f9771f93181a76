#pragma once

#include "platform/core/Job.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <exception>
#include <memory>
#include <optional>

class QLabel;
class WaitCursor;

// How a window shows the job it started: a wait cursor over that window only,
// the controls that would start the same work again disabled, the step on a
// status line (when the window has one), Esc cancels, and closing the window
// cancels the job so that its result never reaches a closed window. Everything
// is put back when the job finishes. Owned by the job.
class JobBusy : public QObject {
    Q_OBJECT
public:
    static JobBusy *attach(Job *job, QWidget *window, const QList<QWidget *> &disabled = {},
                           QLabel *status = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    JobBusy(Job *job, QWidget *window, const QList<QWidget *> &disabled, QLabel *status);
    ~JobBusy() override;
    void restore();

    Job *m_job;
    std::unique_ptr<WaitCursor> m_cursor;
    QPointer<QWidget> m_window;
    QList<QPointer<QWidget>> m_disabled;
    QPointer<QLabel> m_status;
    bool m_restored = false;
};

// A small window-modal progress over `window` with the step, the amount done
// where it is known, and "Cancelar" (Esc); it shows up only when the job takes
// more than a moment. For work the window must wait for before it can go on
// (a window that cannot open without the server's answer): everything else
// of the program keeps running meanwhile.
namespace JobWait {

namespace Detail {
// Runs the job's event loop; raises the work's error, or EJobCanceled when the
// user cancelled or the window was closed (the close is carried out after).
void wait(QWidget *window, const QString &step, Job *job, QObject *jobOwner);
QObject *makeOwner(QWidget *window);
} // namespace Detail

template <typename Work>
auto run(QWidget *window, const QString &step, Work work) -> std::invoke_result_t<Work &, JobControl &>
{
    using Result = std::invoke_result_t<Work &, JobControl &>;
    QObject *owner = Detail::makeOwner(window);
    if constexpr (std::is_void_v<Result>) {
        Job *job = Job::start(owner, std::move(work), [] {});
        Detail::wait(window, step, job, owner);
    } else {
        auto result = std::make_shared<std::optional<Result>>();
        Job *job = Job::start(owner, std::move(work), [result](Result r) { *result = std::move(r); });
        Detail::wait(window, step, job, owner);
        return std::move(**result);
    }
}

} // namespace JobWait
