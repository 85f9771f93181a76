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

namespace {

void iniciar(QProcess &p, const QString &programa)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(programa, {});
    QVERIFY2(p.waitForStarted(10000), qPrintable(p.errorString()));
}

// Waits until ready() holds (or 30 s pass), while the program runs.
template <typename Ready>
void esperar(const QProcess &p, Ready ready)
{
    QElapsedTimer espera;
    espera.start();
    while (!ready() && espera.elapsed() < 30000 && p.state() == QProcess::Running)
        QThread::msleep(50);
}

// Sends the signal; the program must end by itself, with exit code 0.
void terminaLimpo(QProcess &p, int signal)
{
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

} // namespace

void TestSignals::signalClosesTheProgram()
{
    QFETCH(int, signal);
    ProgramaTeste teste;
    const QString db = teste.banco();
    QVERIFY(!teste.programa().isEmpty());
    QProcess p;
    iniciar(p, teste.programa());
    // running: the database attached and the signal taken
    esperar(p, [&] { return ProgramaTeste::bancoAberto(p.processId(), db) && catches(p.processId(), signal); });
    QVERIFY2(p.state() == QProcess::Running, p.readAllStandardError().constData());
    QVERIFY2(ProgramaTeste::bancoAberto(p.processId(), db), "the program did not open its database");
    QThread::msleep(500); // idle in its event loop
    terminaLimpo(p, signal);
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
    iniciar(p, teste.programa());
    esperar(p, [&] { return catches(p.processId(), SIGTERM); });
    QThread::msleep(1500); // the box is up
    QVERIFY2(p.state() == QProcess::Running, "the program ended by itself");
    terminaLimpo(p, SIGTERM);
}

QTEST_GUILESS_MAIN(TestSignals)
#include "tst_signals.moc"
