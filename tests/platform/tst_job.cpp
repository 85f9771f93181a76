/*
 * Checks Job, which runs a work function on another thread and hands its result or error back on
 * the owner's thread, together with JobWait and JobBusy. JobWait blocks the caller behind a
 * progress dialog, and JobBusy disables controls while a job runs. Job::start takes an owner, a
 * work function that receives a JobControl for cancel checks and progress reports, and a done
 * callback. onFailed receives errors. Cancelling emits finished and canceled at once, and any
 * later result or error is dropped. The cleanup slot waits for all works after every test, so no
 * worker thread outlives the locals it captured. StallMeter records the longest gap in the test
 * thread's event handling, to prove the window thread kept serving events.
 */
#include "platform/core/Job.h"
#include "platform/ui/ErrorDisplay.h"
#include "platform/ui/JobWait.h"
#include "platform/ui/MessageBox.h"

#include "StallMeter.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <chrono>
#include <thread>

namespace {

// Work that runs until cancelled (or for at most maxMs), as a stalled transfer does.
int waitForCancel(JobControl &control, int maxMs = 10000)
{
    // Polls every 5 ms, so the default 10000 ms allows at most 2000 checks. It returns -1 only if
    // no cancel came in that time.
    for (int waited = 0; waited < maxMs; waited += 5) {
        // Throwing EJobCanceled is how the work reports that it saw the cancel.
        if (control.isCanceled())
            throw EJobCanceled();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return -1;
}

void waitForWorks()
{
    QVERIFY(Job::waitForAll(3000));
    // waitForAll covers up to 3 s. QTRY_COMPARE then keeps processing events until the active
    // count is zero.
    QTRY_COMPARE(Job::activeWorks(), 0);
}

} // namespace

class TestJob : public QObject {
    Q_OBJECT
private slots:
    void resultArrivesOnTheOwnersThread();
    void errorKeepsItsTypeAndText();
    void cancelDropsTheResultAtOnce();
    void ownerGoneMidJobDropsEverything();
    void windowThreadKeepsServingEvents();
    void progressReachesTheWindow();
    void waitReturnsTheResult();
    void waitRaisesTheWorksError();
    void waitCancelledFromItsProgress();
    void windowClosedDuringWaitClosesAfter();
    void busyDisablesAndRestores();
    void busyCancelsOnEscAndOnClose();
    void cancelledJobIsSilentInTheErrorBox();
    // Runs after each test function. Work functions capture test locals such as workSawCancel by
    // reference, so they must have ended before those locals go out of scope.
    void cleanup() { waitForWorks(); }
};

void TestJob::resultArrivesOnTheOwnersThread()
{
    QObject owner;
    QThread *workerThread = nullptr;
    QThread *doneThread = nullptr;
    int value = 0;
    Job *job = Job::start(
        &owner,
        [&workerThread](JobControl &) {
            workerThread = QThread::currentThread();
            return 42;
        },
        [&](int v) {
            value = v;
            doneThread = QThread::currentThread();
        });
    // The spy is connected after start. finished.wait runs this thread's event loop, and that loop
    // is where the done callback and finished are expected to arrive.
    QSignalSpy finished(job, &Job::finished);
    QVERIFY(finished.wait(3000));
    QCOMPARE(value, 42);
    // The done callback runs on the test thread, while the work ran on some other thread.
    QCOMPARE(doneThread, QThread::currentThread());
    QVERIFY(workerThread != QThread::currentThread());
    QVERIFY(!job->isRunning());
}

void TestJob::errorKeepsItsTypeAndText()
{
    QObject owner;
    bool done = false;
    QString message;
    bool wasDatabaseError = false;
    // The work throws, so the done callback must not run. onFailed gets the exception with its
    // dynamic type intact.
    Job *job = Job::start(
        &owner, [](JobControl &) -> int { throw EDatabaseError(QStringLiteral("Tabela bloqueada")); },
        [&](int) { done = true; });
    job->onFailed([&](const std::exception &e) {
        wasDatabaseError = dynamic_cast<const EDatabaseError *>(&e) != nullptr;
        // textOf adds a full stop: "Tabela bloqueada" becomes "Tabela bloqueada.".
        message = ErrorDisplay::textOf(e);
    });
    QSignalSpy finished(job, &Job::finished);
    QVERIFY(finished.wait(3000));
    QVERIFY(!done);
    QVERIFY(wasDatabaseError);
    QCOMPARE(message, QStringLiteral("Tabela bloqueada."));
    QCOMPARE(finished.count(), 1);
}

void TestJob::cancelDropsTheResultAtOnce()
{
    QObject owner;
    std::atomic_bool workSawCancel{false};
    bool delivered = false, failed = false;
    Job *job = Job::start(
        &owner,
        [&workSawCancel](JobControl &c) {
            try {
                return waitForCancel(c);
            } catch (const EJobCanceled &) {
                workSawCancel = true;
                throw;
            }
        },
        [&](int) { delivered = true; });
    job->onFailed([&](const std::exception &) { failed = true; });
    QSignalSpy finished(job, &Job::finished);
    QSignalSpy canceled(job, &Job::canceled);
    // Gives the work time to start polling before the cancel.
    QTest::qWait(50);
    job->cancel();
    // the window hears of the cancel at once, not when the work notices it
    QCOMPARE(finished.count(), 1);
    QCOMPARE(canceled.count(), 1);
    QVERIFY(!job->isRunning());
    // The work sees the cancel within one 5 ms poll and rethrows EJobCanceled.
    QTRY_VERIFY_WITH_TIMEOUT(workSawCancel, 1000);
    waitForWorks();
    // After the work has ended with EJobCanceled, neither the done callback nor onFailed may run,
    // and finished must not be emitted a second time.
    QTest::qWait(20);
    QVERIFY(!delivered);
    QVERIFY(!failed);
    QCOMPARE(finished.count(), 1);
}

void TestJob::ownerGoneMidJobDropsEverything()
{
    auto *owner = new QObject;
    std::atomic_bool workSawCancel{false};
    bool delivered = false;
    Job::start(
        owner,
        [&workSawCancel](JobControl &c) {
            // Runs at most 2000 iterations of 1 ms, about 2 s, and stops early once the job is
            // cancelled.
            for (int i = 0; i < 2000 && !c.isCanceled(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            workSawCancel = c.isCanceled();
            return 1; // a result that must not reach anybody
        },
        [&delivered](int) { delivered = true; });
    QTest::qWait(30);
    // Deleting the owner must cancel the job. workSawCancel shows the work saw the cancel, and
    // delivered staying false shows the returned 1 was dropped.
    delete owner;
    waitForWorks();
    QTest::qWait(20);
    QVERIFY(workSawCancel);
    QVERIFY(!delivered);
}

void TestJob::windowThreadKeepsServingEvents()
{
    QObject owner;
    StallMeter meter;
    Job *job = Job::start(
        &owner, [](JobControl &) { std::this_thread::sleep_for(std::chrono::milliseconds(600)); }, [] {});
    QSignalSpy finished(job, &Job::finished);
    QVERIFY(finished.wait(3000));
    QVERIFY2(meter.longestGapMs() < 1000, qPrintable(QString::number(meter.longestGapMs())));
}

void TestJob::progressReachesTheWindow()
{
    QObject owner;
    Job *job = Job::start(
        &owner,
        [](JobControl &c) {
            // The reports go out as (text, done, total). The test accepts two or more progressed
            // signals but requires the last one to be the 10 of 10 report.
            c.report(QStringLiteral("Enviando"), 0, 10);
            std::this_thread::sleep_for(std::chrono::milliseconds(80));
            c.report(QStringLiteral("Enviando"), 10, 10);
        },
        [] {});
    QSignalSpy progress(job, &Job::progressed);
    QSignalSpy finished(job, &Job::finished);
    QVERIFY(finished.wait(3000));
    QVERIFY(progress.count() >= 2);
    QCOMPARE(progress.last().at(0).toString(), QStringLiteral("Enviando"));
    QCOMPARE(progress.last().at(1).toLongLong(), 10);
    QCOMPARE(progress.last().at(2).toLongLong(), 10);
}

void TestJob::waitReturnsTheResult()
{
    QWidget window;
    window.show();
    // run blocks until the work ends and returns its value. Afterwards the window must have no
    // progress dialog child and its cursor must be the arrow again.
    const QString text = JobWait::run(&window, QStringLiteral("Consultando"), [](JobControl &) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return QStringLiteral("pronto");
    });
    QCOMPARE(text, QStringLiteral("pronto"));
    QVERIFY(window.findChildren<QProgressDialog *>().isEmpty());
    QCOMPARE(window.cursor().shape(), Qt::ArrowCursor);
}

void TestJob::waitRaisesTheWorksError()
{
    QWidget window;
    window.show();
    try {
        // run must rethrow the work's exception with its own type on the calling thread. QFAIL
        // marks a normal return as a failure.
        JobWait::run(&window, QStringLiteral("Consultando"),
                     [](JobControl &) -> int { throw EConvertError(QStringLiteral("Valor inválido")); });
        QFAIL("no error raised");
    } catch (const EConvertError &e) {
        QCOMPARE(e.message(), QStringLiteral("Valor inválido"));
    }
}

void TestJob::waitCancelledFromItsProgress()
{
    QWidget window;
    window.show();
    StallMeter meter;
    QElapsedTimer clock;
    // the user presses "Cancelar" once the progress shows up
    QTimer::singleShot(700, &window, [&window, &clock] {
        auto *dialog = window.findChild<QProgressDialog *>(QStringLiteral("progressoJob"));
        QVERIFY(dialog && dialog->isVisible());
        QVERIFY(dialog->labelText().contains(QStringLiteral("Consultando")));
        auto *button = dialog->findChild<QPushButton *>();
        QCOMPARE(button->text(), QStringLiteral("Cancelar"));
        clock.start();
        button->click();
    });
    bool canceled = false;
    try {
        JobWait::run(&window, QStringLiteral("Consultando"), [](JobControl &c) { return waitForCancel(c); });
    } catch (const EJobCanceled &) {
        canceled = true;
    }
    QVERIFY(canceled);
    QVERIFY(clock.elapsed() < 1000);
    QVERIFY2(meter.longestGapMs() < 1000, qPrintable(QString::number(meter.longestGapMs())));
}

void TestJob::windowClosedDuringWaitClosesAfter()
{
    auto *window = new QWidget;
    // WA_DeleteOnClose makes the close at 100 ms delete the window, and the close also cancels the
    // wait.
    window->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QWidget> alive(window);
    window->show();
    QTimer::singleShot(100, window, [window] { window->close(); });
    bool canceled = false;
    try {
        JobWait::run(window, QStringLiteral("Consultando"), [](JobControl &c) { return waitForCancel(c); });
    } catch (const EJobCanceled &) {
        canceled = true;
    }
    QVERIFY(canceled);
    // the window was still there when the wait returned, and goes right after
    QVERIFY(alive);
    QTRY_VERIFY_WITH_TIMEOUT(!alive, 1000);
}

void TestJob::busyDisablesAndRestores()
{
    QWidget window;
    auto *button = new QPushButton(QStringLiteral("Pesquisar"), &window);
    auto *status = new QLabel(&window);
    window.show();
    Job *job = Job::start(
        &window,
        [](JobControl &c) {
            c.report(QStringLiteral("Buscando tickets"), 5, 10);
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
        },
        [] {});
    // attach disables the given button, sets the wait cursor and shows the report in the status
    // label with a percentage: 5 of 10 becomes "Buscando tickets (50%)". After finished, the
    // button and the arrow cursor must be back.
    JobBusy::attach(job, &window, {button}, status);
    QVERIFY(!button->isEnabled());
    QCOMPARE(window.cursor().shape(), Qt::WaitCursor);
    QTRY_COMPARE(status->text(), QStringLiteral("Buscando tickets (50%)"));
    QSignalSpy finished(job, &Job::finished);
    QVERIFY(finished.wait(3000));
    QVERIFY(button->isEnabled());
    QCOMPARE(window.cursor().shape(), Qt::ArrowCursor);
}

void TestJob::busyCancelsOnEscAndOnClose()
{
    // Runs twice: first with Escape in the focused line edit, then with the window closed. In both
    // cases canceled must already have been emitted when the count is checked, with no event wait
    // in between.
    for (const bool byClose : {false, true}) {
        QWidget window;
        auto *edit = new QLineEdit(&window);
        window.show();
        // The window is made active and the edit focused so the key click reaches a widget inside
        // the busy window.
        QApplication::setActiveWindow(&window);
        edit->setFocus();
        bool delivered = false;
        Job *job = Job::start(&window, [](JobControl &c) { return waitForCancel(c); },
                              [&delivered](int) { delivered = true; });
        JobBusy::attach(job, &window);
        QSignalSpy canceled(job, &Job::canceled);
        if (byClose)
            window.close();
        else
            QTest::keyClick(edit, Qt::Key_Escape);
        QCOMPARE(canceled.count(), 1);
        QVERIFY(!delivered);
        // Waits inside the loop, before this pass's window is destroyed at the end of the
        // iteration.
        waitForWorks();
    }
}

void TestJob::cancelledJobIsSilentInTheErrorBox()
{
    // With recording on, boxes are captured instead of shown. EJobCanceled must produce no box,
    // while a plain Exception produces exactly one.
    MessageBox::startRecording();
    MessageBox::clearRecorded();
    ErrorDisplay::guarded([] { throw EJobCanceled(); });
    QVERIFY(MessageBox::recorded().isEmpty());
    ErrorDisplay::guarded([] { throw Exception(QStringLiteral("Falhou")); });
    QCOMPARE(MessageBox::recorded().size(), 1);
    MessageBox::stopRecording();
    MessageBox::clearRecorded();
}

QTEST_MAIN(TestJob)
#include "tst_job.moc"
