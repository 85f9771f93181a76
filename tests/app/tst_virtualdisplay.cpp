#include "ProgramaTeste.h"
#include "TestDatabase.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <csignal>

// Without a display ./run.sh starts the program on a virtual display and
// takes a screenshot; the program keeps running there, and the user is told
// so and how to stop it.
class TestVirtualDisplay : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void tellsTheProgramKeepsRunningAndHowToStopIt();
};

void TestVirtualDisplay::initTestCase()
{
    for (const char *tool : {"Xvfb", "xdotool", "import", "xdpyinfo"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            QSKIP(qPrintable(QStringLiteral("%1 is not installed (scripts/install-deps)").arg(tool)));
}

void TestVirtualDisplay::tellsTheProgramKeepsRunningAndHowToStopIt()
{
    ProgramaTeste teste;
    QVERIFY(!teste.programa().isEmpty());
    QTemporaryDir pasta;
    const QString foto = pasta.filePath(QStringLiteral("tela.png"));

    QProcess script;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM")); // the real X platform, on the virtual display
    script.setProcessEnvironment(env);
    script.setProcessChannelMode(QProcess::MergedChannels);
    // a display of its own, apart from the one ./run.sh uses
    const QString display = QStringLiteral(":%1").arg(180 + QCoreApplication::applicationPid() % 60);
    script.start(TestDatabase::sourceDir() + QStringLiteral("/scripts/with-virtual-display"),
                 {teste.programa(), foto, display});
    QVERIFY(script.waitForStarted());

    QByteArray saida;
    const QRegularExpression comoParar(QStringLiteral("kill (\\d+)"));
    QRegularExpressionMatch achado;
    QElapsedTimer espera;
    espera.start();
    while (!(achado = comoParar.match(QString::fromUtf8(saida))).hasMatch() && espera.elapsed() < 60000
           && script.state() == QProcess::Running) {
        script.waitForReadyRead(200);
        saida += script.readAll();
    }
    if (!achado.hasMatch()) {
        script.terminate(); // its clean-up closes the virtual display, and the program with it
        script.waitForFinished(30000);
    }
    QVERIFY2(achado.hasMatch(), saida.constData());
    QVERIFY2(saida.contains("keeps running on the virtual display " + display.toUtf8()), saida.constData());
    QVERIFY(QFileInfo(foto).size() > 0);

    // the way out it names ends the program, and the script with it
    const qint64 pid = achado.captured(1).toLongLong();
    QVERIFY(ProgramaTeste::bancoAberto(pid, teste.banco()));
    QCOMPARE(::kill(pid_t(pid), SIGTERM), 0);
    QVERIFY2(script.waitForFinished(30000), "the script kept waiting");
    QCOMPARE(script.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestVirtualDisplay)
#include "tst_virtualdisplay.moc"
