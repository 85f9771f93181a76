/*
 * Window-side handling of background jobs. JobBusy attaches to a running job and keeps a wait
 * cursor, disabled controls, an Esc shortcut and a status line tied to it until Job::finished or
 * its own destruction. JobWait's wait() instead spins a local event loop until the job finishes or
 * is destroyed. Meanwhile a delayed progress dialog runs and a CloseHolder swallows close
 * requests. Afterwards wait() tears these down in order and rethrows the job's error or raises
 * EJobCanceled. WaitCursor serves both, putting back the window's own cursor once.
 */
#include "platform/ui/JobWait.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QLabel>
#include <QProgressDialog>
#include <QShortcut>
#include <QTimer>

#include <limits>

// Sets a wait cursor over one window and puts its own cursor back after.
class WaitCursor {
public:
    // Remembers whether the window had a cursor of its own (WA_SetCursor), so restore() can unset
    // it instead of pinning the inherited cursor on the window.
    explicit WaitCursor(QWidget *window)
        : m_window(window), m_hadCursor(window->testAttribute(Qt::WA_SetCursor)), m_cursor(window->cursor())
    {
        window->setCursor(Qt::WaitCursor);
    }
    void restore()
    {
        if (!m_window)
            return;
        if (m_hadCursor)
            m_window->setCursor(m_cursor);
        else
            m_window->unsetCursor();
        // Nulling the pointer makes restore() act once; a destroyed window also leaves it null, so
        // nothing is touched then.
        m_window = nullptr;
    }

private:
    QPointer<QWidget> m_window;
    bool m_hadCursor;
    QCursor m_cursor;
};

namespace {

constexpr int ShowProgressAfterMs = 400;

// Holds back the closing of a window while a job waits and remembers it, so
// that the window never goes away under the code waiting for the job.
class CloseHolder : public QObject {
public:
    CloseHolder(QWidget *window, Job *job) : m_job(job)
    {
        // Both the widget and its top-level window are watched; when window is itself top-level
        // both entries are the same widget.
        for (QWidget *w : {window, window->window()}) {
            w->installEventFilter(this);
            m_watched.append(w);
        }
    }
    ~CloseHolder() override
    {
        for (const QPointer<QWidget> &w : m_watched)
            if (w)
                w->removeEventFilter(this);
    }
    bool closeRequested() const { return m_closeRequested; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::Close)
            return false;
        // The close is ignored and swallowed here; wait() replays it with a queued close() once
        // the loop is over.
        event->ignore();
        m_closeRequested = true;
        if (m_job)
            m_job->cancel();
        return true;
    }

private:
    QPointer<Job> m_job;
    QList<QPointer<QWidget>> m_watched;
    bool m_closeRequested = false;
};

void showProgress(QProgressDialog *dialog, const QString &step, qint64 done, qint64 total)
{
    if (!step.isEmpty())
        dialog->setLabelText(step);
    if (total > 0 && done >= 0) {
        // the bar counts in thousandths so that byte counts fit an int
        dialog->setRange(0, 1000);
        // Example: 5,000,000 of 10,000,000 bytes gives 500; done equal to total gives 999, the
        // clamp keeping the bar below its 1000 maximum.
        dialog->setValue(int(qBound<qint64>(qint64(0), done * 1000 / total, qint64(999))));
    }
}

} // namespace

JobBusy *JobBusy::attach(Job *job, QWidget *window, const QList<QWidget *> &disabled, QLabel *status)
{
    // The object's parent is the job, so it is deleted together with the job.
    return new JobBusy(job, window, disabled, status);
}

JobBusy::JobBusy(Job *job, QWidget *window, const QList<QWidget *> &disabled, QLabel *status)
    : QObject(job), m_job(job), m_window(window), m_status(status)
{
    for (QWidget *w : disabled) {
        // Only controls enabled right now are disabled and recorded, so restore() leaves controls
        // that were already disabled as they were.
        if (w && w->isEnabled()) {
            w->setEnabled(false);
            m_disabled.append(w);
        }
    }
    m_cursor = std::make_unique<WaitCursor>(window);
    window->installEventFilter(this);
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), window, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    esc->setObjectName(QStringLiteral("atalhoCancelarJob"));
    connect(esc, &QShortcut::activated, job, &Job::cancel);
    // The shortcut is parented to the window, not the job, so it is deleted explicitly when the
    // job is destroyed or finishes.
    connect(job, &QObject::destroyed, esc, &QObject::deleteLater);
    connect(job, &Job::progressed, this, [this](const QString &step, qint64 done, qint64 total) {
        if (!m_status)
            return;
        QString text = step;
        if (total > 0 && done >= 0)
            text += QStringLiteral(" (%1%)").arg(done * 100 / total);
        m_status->setText(text);
    });
    connect(job, &Job::finished, this, [this] { restore(); });
    connect(job, &Job::finished, esc, &QObject::deleteLater);
}

void JobBusy::restore()
{
    // Acts once, from Job::finished or from the destructor, whichever comes first.
    if (m_restored)
        return;
    m_restored = true;
    for (const QPointer<QWidget> &w : m_disabled)
        if (w)
            w->setEnabled(true);
    if (m_window)
        m_window->removeEventFilter(this);
    m_cursor->restore();
}

JobBusy::~JobBusy() { restore(); }

bool JobBusy::eventFilter(QObject *, QEvent *event)
{
    // a closed window never gets the result
    if (event->type() == QEvent::Close && !m_restored)
        m_job->cancel();
    // Returning false lets the close go ahead, unlike CloseHolder; the job is cancelled only while
    // the window is still held busy.
    return false;
}

namespace JobWait::Detail {

QObject *makeOwner(QWidget *window) { return new QObject(window); }

void wait(QWidget *window, const QString &step, Job *job, QObject *jobOwner)
{
    std::exception_ptr error;
    // The exception is kept so it can be rethrown here, on the caller's side, after the loop ends.
    job->onFailed([&error](const std::exception &) { error = std::current_exception(); });

    // QPointers because the nested loop may delete the window, the owner or the job meanwhile.
    QPointer<QWidget> alive(window);
    QPointer<QObject> owner(jobOwner);
    QPointer<Job> jobAlive(job);
    WaitCursor cursor(window);
    QPointer<QProgressDialog> dialog = new QProgressDialog(step, QStringLiteral("Cancelar"), 0, 0, window);
    dialog->setObjectName(QStringLiteral("progressoJob"));
    dialog->setWindowTitle(window->windowTitle());
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    // shown only when the job takes more than a moment (QProgressDialog's own
    // timer waits for a first value that a job of unknown length never sends)
    dialog->setMinimumDuration(std::numeric_limits<int>::max());
    // The dialog is the timer's context, so the delayed show is dropped if the dialog is deleted
    // first.
    QTimer::singleShot(ShowProgressAfterMs, dialog, [dialog] { dialog->show(); });
    QObject::connect(dialog, &QProgressDialog::canceled, job, &Job::cancel);
    QObject::connect(job, &Job::progressed, dialog,
                     [dialog](const QString &s, qint64 done, qint64 total) { showProgress(dialog, s, done, total); });
    auto holder = std::make_unique<CloseHolder>(window, job);

    QEventLoop loop;
    QObject::connect(job, &Job::finished, &loop, &QEventLoop::quit);
    QObject::connect(job, &QObject::destroyed, &loop, &QEventLoop::quit);
    // A job that has already finished emits nothing more, so exec() would never return; the loop
    // is skipped then.
    if (job->isRunning())
        loop.exec();

    if (!alive || !jobAlive)
        throw EJobCanceled(); // the window is gone: nothing of it may be touched
    // An error takes precedence over a cancel: a job that failed after being cancelled rethrows
    // its error.
    const bool canceled = job->wasCanceled() && !error;
    const bool closeAfter = holder->closeRequested();
    // The filter goes before the queued close is posted, so the replayed close reaches the window.
    holder.reset();
    cursor.restore();
    delete dialog.data();
    // The owner made by makeOwner() for this run is deleted here; on the early throw above it
    // stays with its window.
    delete owner.data();
    if (closeAfter)
        QMetaObject::invokeMethod(window, "close", Qt::QueuedConnection);
    if (error)
        std::rethrow_exception(error);
    if (canceled)
        throw EJobCanceled();
}

} // namespace JobWait::Detail
