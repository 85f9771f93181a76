#include "ProgramaTeste.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QtTest>

#include <csignal>

// The program itself, started on a database of its own: a logout, a
// shutdown or Ctrl+C ends it cleanly, with exit code 0.
class TestSignals : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void signalClosesTheProgram_data();
    void signalClosesTheProgram();
    void signalDuringAStartUpErrorBox();

private:
    static bool catches(qint64 pid, int signal);
};

// The signal is in the process's set of caught signals (SigCgt of /proc).
bool TestSignals::catches(qint64 pid, int signal)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1;
    return false;
}

void TestSignals::signalClosesTheProgram_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGHUP") << SIGHUP;
}

void TestSignals::signalClosesTheProgram()
{
    QFETCH(int, signal);
    ProgramaTeste teste;
    const QString programa = teste.programa();
    const QString db = teste.banco();
    QVERIFY(!programa.isEmpty());

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(programa, {});
    QVERIFY2(p.waitForStarted(10000), qPrintable(p.errorString()));

    // running: the database attached and the signal taken
    QElapsedTimer espera;
    espera.start();
    while (!(ProgramaTeste::bancoAberto(p.processId(), db) && catches(p.processId(), signal)) && espera.elapsed() < 30000
           && p.state() == QProcess::Running)
        QThread::msleep(50);
    QVERIFY2(p.state() == QProcess::Running, p.readAllStandardError().constData());
    QVERIFY2(ProgramaTeste::bancoAberto(p.processId(), db), "the program did not open its database");
    QThread::msleep(500); // idle in its event loop

    ::kill(pid_t(p.processId()), signal);
    // generous for a loaded machine; the program itself reacts at once
    const bool ended = p.waitForFinished(15000);
    if (!ended) {
        p.kill();
        p.waitForFinished();
    }
    QVERIFY2(ended, "the program kept running after the signal");
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
}

// No database configured: start-up shows its error box (more than once) and
// waits for an answer; the signal still ends the program.
void TestSignals::signalDuringAStartUpErrorBox()
{
    ProgramaTeste teste;
    QVERIFY(!teste.programa().isEmpty());
    QFile configuracao(QFileInfo(teste.programa()).absolutePath() + QStringLiteral("/Parametros.ini"));
    QVERIFY(configuracao.open(QIODevice::WriteOnly | QIODevice::Truncate));
    configuracao.close();

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(teste.programa(), {});
    QVERIFY2(p.waitForStarted(10000), qPrintable(p.errorString()));
    QElapsedTimer espera;
    espera.start();
    while (!catches(p.processId(), SIGTERM) && espera.elapsed() < 30000 && p.state() == QProcess::Running)
        QThread::msleep(50);
    QThread::msleep(1500); // the box is up
    QVERIFY2(p.state() == QProcess::Running, "the program ended by itself");

    ::kill(pid_t(p.processId()), SIGTERM);
    const bool ended = p.waitForFinished(15000);
    if (!ended) {
        p.kill();
        p.waitForFinished();
    }
    QVERIFY2(ended, "the program kept waiting in its start-up box");
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestSignals)
#include "tst_signals.moc"
