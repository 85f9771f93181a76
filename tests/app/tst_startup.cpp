/*
 * Checks the program's start-up and shut-down through ScanFixture, using message boxes recorded
 * rather than shown. Normal start must show the scan window maximised, with the session pointing
 * at both windows. Empty or wrong database settings must report their error and still bring the
 * windows up, with scan errors told by message line and tones. The closing tests run the real
 * event loop through runUntilQuit and pass only if closing a window makes the application quit by
 * itself.
 */
#include "ScanFixture.h"
#include "app/FExpedora.h"
#include "app/FPrincExpedora.h"
#include "platform/db/SQLQuery.h"
#include "platform/ui/MessageBox.h"
#include "session/Sistema.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <QtTest>

// Start-up and shut-down of the program as a whole.
class TestStartup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void normalStartShowsScanWindowMaximised();
    void emptySettingsReportedAndWindowsComeUp();
    void missingDatabaseReportedAndNothingRecorded();
    void closingScanWindowEndsProgram();
    void closingMainWindowEndsProgram();

private:
    static int boxesWith(const QString &text);
    // Runs the event loop until the program quits (or fails after a while).
    static bool runUntilQuit(const std::function<void()> &action);
};

int TestStartup::boxesWith(const QString &text)
{
    // Counts recorded boxes whose text contains the given text, so longer messages still match.
    int n = 0;
    for (const auto &b : MessageBox::recorded())
        if (b.text.contains(text))
            ++n;
    return n;
}

bool TestStartup::runUntilQuit(const std::function<void()> &action)
{
    bool timedOut = false;
    // The action is queued so it runs inside exec() below; a quit it causes then ends this loop.
    QTimer::singleShot(0, action);
    QTimer guard;
    guard.setSingleShot(true);
    // If the program has not quit after 15 s, the guard quits the loop itself and marks the
    // timeout, so the method returns false.
    QObject::connect(&guard, &QTimer::timeout, [&timedOut] {
        timedOut = true;
        QCoreApplication::quit();
    });
    guard.start(15000);
    QApplication::exec();
    return !timedOut;
}

void TestStartup::normalStartShowsScanWindowMaximised()
{
    ScanFixture f;
    f.start();
    QVERIFY(MessageBox::recorded().isEmpty());
    QVERIFY(f.principal->windowState() & Qt::WindowMaximized);
    QCOMPARE(f.principal->mdiArea()->subWindowList().size(), 1);
    QVERIFY(f.janela());
    QCOMPARE(Sistema()->FormPrincipal.data(), static_cast<QWidget *>(f.principal));
    QCOMPARE(Sistema()->FormAtivo.data(), static_cast<QWidget *>(f.janela()));
    QVERIFY(f.janela()->sqlCod->SQLConnection == Sistema()->ConexaoDB);
    QVERIFY(!QApplication::overrideCursor());
}

void TestStartup::emptySettingsReportedAndWindowsComeUp()
{
    // Empty settings, so no database is configured.
    ScanFixture f("");
    f.start();
    // each later use of the session tries again and reports again
    QVERIFY(boxesWith("Banco de dados não configurado no arquivo INI") >= 2);
    QVERIFY(f.janela());
    QVERIFY(f.principal->isVisible());
    // the scan's error is told on the message line, by ear, without a box
    MessageBox::clearRecorded();
    f.scan("12345-1-1");
    QVERIFY(MessageBox::recorded().isEmpty());
    QVERIFY(!f.message()->isHidden());
    QVERIFY(!f.message()->text().isEmpty());
    // The scan fails with the error tones, and the barcode field is cleared for the next read.
    QCOMPARE(f.tones, ScanFixture::ErroTons);
    QCOMPARE(f.text("edCodBar"), QString());
}

void TestStartup::missingDatabaseReportedAndNothingRecorded()
{
    // Settings point at a database file that this test does not provide.
    ScanFixture f("[Banco]\nBanco=DevartFireBird\n[Paths]\nDB=MONO:outro.fdb\n");
    f.start();
    // The failure is reported exactly once, at start-up.
    QCOMPARE(boxesWith("Erro ao abrir a tabela PARAM\rVerifique a Conexão com o Banco de Dados."), 1);
    QVERIFY(f.janela());
    MessageBox::clearRecorded();
    f.scan("12345-1-1");
    QVERIFY(MessageBox::recorded().isEmpty());
    QVERIFY(!f.message()->isHidden());
    QVERIFY(!f.message()->text().isEmpty());
    // The failed scan leaves the volume total at 0 and records no shipment.
    QCOMPARE(f.text("ceTotVol"), QString("0"));
    QCOMPARE(f.tones, ScanFixture::ErroTons);
    QVERIFY(f.shipments().isEmpty());
}

void TestStartup::closingScanWindowEndsProgram()
{
    ScanFixture f;
    f.start();
    // QPointer turns null once the frame is deleted, which the check below relies on.
    QPointer<QMdiSubWindow> moldura = f.janela()->subWindow();
    QVERIFY(runUntilQuit([&] { moldura->close(); }));
    // Deletions queued with deleteLater are only carried out here, after the loop has ended.
    // Without this, both pointers would still be set.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The global pointer to the scan window is cleared when that window goes.
    QVERIFY(!frmExpedora);
    QVERIFY(moldura.isNull());
}

void TestStartup::closingMainWindowEndsProgram()
{
    ScanFixture f;
    f.start();
    QVERIFY(runUntilQuit([&] { f.principal->close(); }));
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
