/*
 * Runs the built program with --version and no display, and expects it to exit normally with code
 * 0. It must print exactly the program name and the build version, which must have four dotted
 * numbers.
 */
#include "platform/core/AppVersion.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

// The program tells its version without starting its windows.
class TestVersion : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void versionOptionPrintsTheBuildVersion();
};

void TestVersion::versionOptionPrintsTheBuildVersion()
{
    QVERIFY(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$")).match(AppVersion::text()).hasMatch());
    QProcess programa;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    // Both display variables are removed, so the program must answer without any GUI platform.
    ambiente.remove(QStringLiteral("QT_QPA_PLATFORM"));
    ambiente.remove(QStringLiteral("DISPLAY")); // no display is needed for this
    programa.setProcessEnvironment(ambiente);
    programa.start(qEnvironmentVariable("EXPEDORA_BINARY_DIR") + QStringLiteral("/bin/expedora"),
                   {QStringLiteral("--version")});
    QVERIFY(programa.waitForFinished(20000));
    QCOMPARE(programa.exitStatus(), QProcess::NormalExit);
    QCOMPARE(programa.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(programa.readAllStandardOutput()), QStringLiteral("Expedora %1\n").arg(AppVersion::text()));
}

QTEST_GUILESS_MAIN(TestVersion)
#include "tst_version.moc"
