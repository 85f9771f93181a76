#include "TestDatabase.h"
#include "platform/core/Exception.h"
#include "platform/db/SQLConnection.h"
#include "platform/db/SQLQuery.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QtTest>
#include <memory>

// Runs scripts/firebird-server with the command and fails the test with its output when it fails.
#define SERVER(command)                                                                                       \
    do {                                                                                                       \
        const QByteArray failure = controlServer(QStringLiteral(command));                                    \
        QVERIFY2(failure.isEmpty(), failure.constData());                                                      \
    } while (false)

// Several stations share one database through a Firebird server. These tests
// run against the loopback server of scripts/firebird-server, whose address,
// database folder and credentials come from its "env" command.
class TestServerConnection : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void shipmentRecordedByOneStationIsSeenByAnother();
    void selectFailsWhileServerIsDownAndRecoversAfterRestart();
    void selectAfterServerRestartReconnectsByItself();
    void shipmentWriteOnLostConnectionIsNotRetried_data();
    void shipmentWriteOnLostConnectionIsNotRetried();
    void lockConflictWaitsForTheTimeOutThenFails();

private:
    std::unique_ptr<TCRSQLConnection> connect() const;
    // Empty on success, else what the script said.
    static QByteArray controlServer(const QString &command);
    static void recordShipment(TCRSQLConnection *c, const QString &docto);
    static int shipments(TCRSQLConnection *c, const QString &docto);

    QString m_server;
    QString m_folder;
    QString m_path;
};

void TestServerConnection::initTestCase()
{
    m_server = qEnvironmentVariable("EXPEDORA_FB_SERVER");
    m_folder = qEnvironmentVariable("EXPEDORA_FB_SERVER_DIR");
    if (m_server.isEmpty() || m_folder.isEmpty())
        QSKIP("No Firebird server for tests: run scripts/firebird-server start and export its "
              "scripts/firebird-server env (EXPEDORA_FB_SERVER, EXPEDORA_FB_SERVER_DIR, ISC_USER, ISC_PASSWORD).");
}

void TestServerConnection::init()
{
    // A test that failed half-way may have left the server stopped.
    SERVER("start");
    if (m_path.isEmpty()) {
        // One database for the whole program: building it costs seconds.
        m_path = QDir(m_folder).filePath(
            QStringLiteral("servertest-%1.fdb").arg(QCoreApplication::applicationPid()));
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(TestDatabase::sourceDir() + QStringLiteral("/scripts/create-db"),
                {m_server + QLatin1Char(':') + m_path});
        QVERIFY(p.waitForFinished(120000));
        QVERIFY2(p.exitCode() == 0, p.readAll().constData());
    }
    auto c = connect();
    TSQLQuery q;
    q.SQLConnection = c.get();
    q.SQL << "delete from NOTASAI_EMBARQUE";
    q.ExecSQL();
}

void TestServerConnection::cleanupTestCase()
{
    // The file belongs to the server; once nobody is attached it is just a file.
    if (!m_path.isEmpty())
        QFile::remove(m_path);
}

std::unique_ptr<TCRSQLConnection> TestServerConnection::connect() const
{
    auto c = std::make_unique<TCRSQLConnection>();
    c->DriverName = QStringLiteral("DevartInterBase");
    c->LoginPrompt = false;
    c->Params << QStringLiteral("Database=") + m_server + QLatin1Char(':') + m_path
              << QStringLiteral("User_Name=") + qEnvironmentVariable("ISC_USER", QStringLiteral("SYSDBA"))
              << QStringLiteral("Password=") + qEnvironmentVariable("ISC_PASSWORD")
              << QStringLiteral("SQLDialect=3");
    return c;
}

QByteArray TestServerConnection::controlServer(const QString &command)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(TestDatabase::sourceDir() + QStringLiteral("/scripts/firebird-server"), {command});
    if (p.waitForFinished(90000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return QByteArray();
    return "firebird-server " + command.toUtf8() + " failed: " + p.readAll();
}

void TestServerConnection::recordShipment(TCRSQLConnection *c, const QString &docto)
{
    TSQLQuery q;
    q.SQLConnection = c;
    q.SQL << "insert into NOTASAI_EMBARQUE (FILIAL_EM, DOCTO_EM, SERIE_EM, DT_EMBARQUE_EM, USUARIO_EM)"
          << "values (1, :DOCTO, '1', cast('NOW' as timestamp), :USUARIO)";
    q.ParamByName("DOCTO").setAsString(docto);
    q.ParamByName("USUARIO").setAsString(QStringLiteral("Estação São João"));
    q.ExecSQL();
}

int TestServerConnection::shipments(TCRSQLConnection *c, const QString &docto)
{
    TSQLQuery q;
    q.SQLConnection = c;
    q.SQL << "select count(*) N from NOTASAI_EMBARQUE where FILIAL_EM = 1 and DOCTO_EM = :DOCTO and SERIE_EM = '1'";
    q.ParamByName("DOCTO").setAsString(docto);
    q.Open();
    return q.FieldByName("N").AsInteger();
}

void TestServerConnection::shipmentRecordedByOneStationIsSeenByAnother()
{
    auto first = connect();
    auto second = connect();
    QCOMPARE(shipments(second.get(), "1001"), 0);
    recordShipment(first.get(), "1001");

    TSQLQuery q;
    q.SQLConnection = second.get();
    q.SQL << "select USUARIO_EM from NOTASAI_EMBARQUE where DOCTO_EM = :DOCTO";
    q.ParamByName("DOCTO").setAsString("1001");
    q.Open();
    QVERIFY(!q.Eof());
    QCOMPARE(q.FieldByName("USUARIO_EM").AsString(), QString("Estação São João"));
    q.Next();
    QVERIFY(q.Eof());

    // Both stations at once on one invoice: the key lets only one record it.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, recordShipment(second.get(), "1001"));
    QCOMPARE(shipments(first.get(), "1001"), 1);
}

void TestServerConnection::selectFailsWhileServerIsDownAndRecoversAfterRestart()
{
    auto c = connect();
    recordShipment(c.get(), "2001");
    QVERIFY(c->Connected());

    SERVER("stop");
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, shipments(c.get(), "2001"));
    QVERIFY(!c->Connected());

    SERVER("start");
    QCOMPARE(shipments(c.get(), "2001"), 1);
    QVERIFY(c->Connected());
}

void TestServerConnection::selectAfterServerRestartReconnectsByItself()
{
    auto c = connect();
    recordShipment(c.get(), "3001");

    // The handle died with the old server; the select runs again on a fresh one.
    SERVER("stop");
    SERVER("start");
    QCOMPARE(shipments(c.get(), "3001"), 1);
    QVERIFY(c->Connected());
}

void TestServerConnection::shipmentWriteOnLostConnectionIsNotRetried_data()
{
    QTest::addColumn<bool>("serverBackBeforeWrite");
    QTest::newRow("server down") << false;
    QTest::newRow("server restarted") << true;
}

void TestServerConnection::shipmentWriteOnLostConnectionIsNotRetried()
{
    QFETCH(bool, serverBackBeforeWrite);
    auto c = connect();
    QCOMPARE(shipments(c.get(), "4001"), 0);

    SERVER("stop");
    if (serverBackBeforeWrite)
        SERVER("start");
    // The program cannot know whether a write on a dead link reached the
    // database, so it reports the failure instead of writing again.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, recordShipment(c.get(), "4001"));
    QVERIFY(!c->Connected());
    if (!serverBackBeforeWrite)
        SERVER("start");

    auto other = connect();
    QCOMPARE(shipments(other.get(), "4001"), 0);
    recordShipment(c.get(), "4002");
    QCOMPARE(shipments(other.get(), "4002"), 1);
}

void TestServerConnection::lockConflictWaitsForTheTimeOutThenFails()
{
    auto holder = connect();
    auto waiter = connect();
    waiter->Params << QStringLiteral("WaitOnLocks=True") << QStringLiteral("WaitOnLocksTimeout=3");
    recordShipment(holder.get(), "5001");
    auto touch = [](TCRSQLConnection *c, const QString &user) {
        TSQLQuery q;
        q.SQLConnection = c;
        q.SQL << "update NOTASAI_EMBARQUE set USUARIO_EM = :U where DOCTO_EM = '5001'";
        q.ParamByName("U").setAsString(user);
        return q.ExecSQL();
    };
    holder->StartTransaction();
    QCOMPARE(touch(holder.get(), "A"), 1);

    // The other station waits for the lock as long as its time-out, then gives up.
    QElapsedTimer clock;
    clock.start();
    try {
        touch(waiter.get(), "B");
        QFAIL("the update did not meet the lock");
    } catch (const EDatabaseError &e) {
        // Firebird reports a record lock that was not released in time as an update conflict.
        QVERIFY2(e.message().contains("update conflicts with concurrent update")
                     || e.message().contains("lock time-out", Qt::CaseInsensitive),
                 qPrintable(e.message()));
    }
    QVERIFY2(clock.elapsed() >= 2000, // the lock manager counts whole seconds
             qPrintable(QString::number(clock.elapsed())));
    QVERIFY2(clock.elapsed() < 30000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!waiter->InTransaction());

    // Once the lock is released the same update goes through.
    holder->Rollback();
    QCOMPARE(touch(waiter.get(), "B"), 1);
}

QTEST_GUILESS_MAIN(TestServerConnection)
#include "tst_serverconnection.moc"
