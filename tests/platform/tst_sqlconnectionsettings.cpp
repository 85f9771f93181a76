/*
 * Checks, against a real Firebird database, how a TCRSQLConnection applies its Charset,
 * LegacyCodePage and ConnectTimeout parameters. initTestCase builds one database with no default
 * character set through isql-fb. connectNone opens that database, and setRow writes raw bytes into
 * row 1 of table T, so each read test first plants bytes and then reads them through a chosen code
 * page. The timeout tests need no database. They aim a connection at a local port held either by
 * FullListener, whose backlog is full, or by a silent MisbehavingPeer, and they time how long the
 * attach takes to fail.
 */
#include "MisbehavingPeer.h"
#include "TestDatabase.h"
#include "TestFolder.h"
#include "platform/core/Exception.h"
#include "platform/db/SQLConnection.h"
#include "platform/db/SQLQuery.h"
#include "platform/db/firebird/FbError.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QtTest>
#include <memory>

#include <fcntl.h>

// What a connection takes from its parameters: the character set it talks
// in, the code page of text kept in character set NONE, and how long it
// waits for a server that does not answer.
class TestSqlConnectionSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void noneTextReadInLegacyCodePage_data();
    void noneTextReadInLegacyCodePage();
    void noneTextWrittenInLegacyCodePage();
    void invalidBytesAreRefused_data();
    void invalidBytesAreRefused();
    void characterOutsideTheCodePageIsRefused();
    void connectionCharsetFromParameters();
    void unknownCharsetIsRefused();
    void connectTimeoutDefaultsToTenSeconds();
    void serverThatDoesNotAnswerFailsWithinTheTimeout_data();
    void serverThatDoesNotAnswerFailsWithinTheTimeout();

private:
    // Opens a new attachment to the NONE database. An empty code page leaves LegacyCodePage unset,
    // and the tests that pass none expect Windows-1252 reads, so they depend on that default.
    std::unique_ptr<TCRSQLConnection> connectNone(const QString &codePage = {}) const;
    static void setRow(TCRSQLConnection *c, const QByteArray &bytes);
    // Kept for the whole run so that none.fdb stays on disk between test functions; it is released
    // in cleanupTestCase.
    std::unique_ptr<TestFolder> m_folder;
    QString m_nonePath;
};

void TestSqlConnectionSettings::initTestCase()
{
    m_folder = std::make_unique<TestFolder>();
    // An older suite database: no default character set (NONE), its texts
    // written as Windows-1252 bytes.
    m_nonePath = QDir(m_folder->path()).filePath("none.fdb");
    // The script has no default character set clause, so C, V and B are in character set NONE and
    // keep whatever bytes are written to them.
    const QString script = QDir(m_folder->path()).filePath("none.sql");
    QFile f(script);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("create database '%1' user 'SYSDBA' password 'masterkey';\n"
                           "create table T (ID integer not null primary key, C char(6), V varchar(10), "
                           "B blob sub_type text);\ncommit;\n")
                .arg(m_nonePath)
                .toUtf8());
    f.close();
    QProcess isql;
    // Merged channels put isql's error output into readAll, so a failed script shows its own
    // message in the QVERIFY2 below.
    isql.setProcessChannelMode(QProcess::MergedChannels);
    isql.start(QStringLiteral("isql-fb"), {"-q", "-b", "-i", script});
    // Allows up to 60 seconds for isql-fb to create the database; failing here fails initTestCase
    // before any test function runs.
    QVERIFY(isql.waitForFinished(60000));
    QVERIFY2(isql.exitCode() == 0, isql.readAll().constData());
}

void TestSqlConnectionSettings::cleanupTestCase()
{
    m_folder.reset();
}

std::unique_ptr<TCRSQLConnection> TestSqlConnectionSettings::connectNone(const QString &codePage) const
{
    std::unique_ptr<TCRSQLConnection> c(TestDatabase::openConnection(m_nonePath));
    if (!codePage.isEmpty())
        c->setParamValue("LegacyCodePage", codePage);
    return c;
}

// Stores the very bytes in every column of row 1 (bytes pass untouched).
void TestSqlConnectionSettings::setRow(TCRSQLConnection *c, const QByteArray &bytes)
{
    TSQLQuery q;
    q.SQLConnection = c;
    // update or insert ... matching (ID) overwrites row 1 when it already exists, so every data
    // row of a test can call setRow again without a key violation.
    q.SQL << "update or insert into T (ID, C, V, B) values (1, :C, :V, :B) matching (ID)";
    q.ParamByName("C").setValue(bytes);
    q.ParamByName("V").setValue(bytes);
    q.ParamByName("B").setValue(bytes);
    q.ExecSQL();
}

void TestSqlConnectionSettings::noneTextReadInLegacyCodePage_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("text");
    // C is char(6), so five stored bytes come back with one pad space; the size check in the test
    // catches any extra or missing character.
    QTest::newRow("char") << "C" << QString("JOÃO€ ");
    QTest::newRow("varchar") << "V" << QString("JOÃO€");
    QTest::newRow("text blob") << "B" << QString("JOÃO€");
}

void TestSqlConnectionSettings::noneTextReadInLegacyCodePage()
{
    QFETCH(QString, column);
    QFETCH(QString, text);
    auto c = connectNone();
    // Five bytes, one for each character of the expected text. Read through the default code page,
    // each byte must become exactly one character.
    setRow(c.get(), QByteArray("JO\xC3O\x80"));
    TSQLQuery q;
    q.SQLConnection = c.get();
    q.SQL << "select " + column + " from T where ID = 1";
    q.Open();
    QCOMPARE(q.Fields(0).AsString(), text);
    QCOMPARE(q.Fields(0).AsString().size(), text.size());
}

void TestSqlConnectionSettings::noneTextWrittenInLegacyCodePage()
{
    auto c = connectNone();
    TSQLQuery w;
    w.SQLConnection = c.get();
    // One parameter feeds both V and B, so the varchar path and the blob path encode the same
    // string.
    w.SQL << "update or insert into T (ID, V, B) values (2, :V, :V) matching (ID)";
    w.ParamByName("V").setAsString("JOSÉ Ç€");
    w.ExecSQL();
    TSQLQuery q;
    q.SQLConnection = c.get();
    // octet_length and ascii_val inspect the stored bytes on the server, so they show the encoding
    // that was used, not what the client decodes back.
    q.SQL << "select octet_length(V), ascii_val(substring(V from 4 for 1)), V, B from T where ID = 2";
    q.Open();
    QCOMPARE(q.Fields(0).AsInteger(), 7);   // one byte a character
    QCOMPARE(q.Fields(1).AsInteger(), 0xC9); // É in Windows-1252
    QCOMPARE(q.Fields(2).AsString(), QString("JOSÉ Ç€"));
    QCOMPARE(q.Fields(3).AsString(), QString("JOSÉ Ç€"));
}

void TestSqlConnectionSettings::invalidBytesAreRefused_data()
{
    QTest::addColumn<QString>("codePage");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("column");
    // As the row name says, this byte has no Windows-1252 character, so even the default code page
    // must refuse it rather than make one up.
    QTest::newRow("byte Windows-1252 leaves unassigned") << "WIN1252" << QByteArray("JO\x81O") << "V";
    // Here the bytes form a valid Windows-1252 string but not valid UTF-8, tried in each of the
    // three column kinds.
    QTest::newRow("Windows-1252 bytes read as UTF-8, varchar") << "UTF8" << QByteArray("JO\xC3O") << "V";
    QTest::newRow("Windows-1252 bytes read as UTF-8, char") << "UTF8" << QByteArray("JO\xC3O") << "C";
    QTest::newRow("Windows-1252 bytes read as UTF-8, blob") << "UTF8" << QByteArray("JO\xC3O") << "B";
    QTest::newRow("accented byte read as ASCII") << "ASCII" << QByteArray("JO\xC3O") << "V";
}

void TestSqlConnectionSettings::invalidBytesAreRefused()
{
    QFETCH(QString, codePage);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, column);
    auto c = connectNone(codePage);
    setRow(c.get(), bytes);
    TSQLQuery q;
    q.SQLConnection = c.get();
    q.SQL << "select " + column + " from T where ID = 1";
    try {
        q.Open();
        // Reached only when the read succeeds; printing the decoded text shows what the bad bytes
        // were turned into.
        QFAIL(qPrintable("read as " + q.Fields(0).AsString()));
    } catch (const EDatabaseError &e) {
        // The message must name both the code page and the column, so that whoever reads the error
        // can find the bad data.
        QVERIFY2(e.message().contains(codePage) && e.message().contains(column), qPrintable(e.message()));
    }
}

void TestSqlConnectionSettings::characterOutsideTheCodePageIsRefused()
{
    auto c = connectNone();
    setRow(c.get(), QByteArray("antes"));
    // Neither string can be written in full in Windows-1252, and the second lies outside the Basic
    // Multilingual Plane. Each write must throw instead of storing a substitute.
    for (const QString &text : {QString("Łódź"), QString("😀")}) {
        TSQLQuery w;
        w.SQLConnection = c.get();
        w.SQL << "update T set V = :V where ID = 1";
        w.ParamByName("V").setAsString(text);
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, w.ExecSQL());
    }
    TSQLQuery q;
    q.SQLConnection = c.get();
    q.SQL << "select V from T where ID = 1";
    q.Open();
    // The failed updates left the row untouched, so the value written by setRow is still there.
    QCOMPARE(q.Fields(0).AsString(), QString("antes"));
}

void TestSqlConnectionSettings::connectionCharsetFromParameters()
{
    const QString path = m_folder->createDatabase();
    std::unique_ptr<TCRSQLConnection> c(TestDatabase::openConnection(path));
    // Set before any statement runs on this connection; the monitoring query further down shows
    // whether the server received it.
    c->setParamValue("Charset", "WIN1252");
    TSQLQuery w;
    w.SQLConnection = c.get();
    w.SQL << "insert into PARAM (GRUPO_PA, PARAM_PA, VALOR_PA) values ('G', 'P', :V)";
    w.ParamByName("V").setAsString("Ação €");
    w.ExecSQL();
    TSQLQuery q;
    q.SQLConnection = c.get();
    q.SQL << "select VALOR_PA, current_connection from PARAM where GRUPO_PA = 'G'";
    q.Open();
    QCOMPARE(q.Fields(0).AsString(), QString("Ação €"));
    // current_connection is the id of this attachment, and it is used to pick this attachment's
    // row out of MON$ATTACHMENTS from a second attachment.
    const QString attachment = q.Fields(1).AsString();
    // the server saw the attachment in that character set, and stored the text as text
    std::unique_ptr<TCRSQLConnection> other(TestDatabase::openConnection(path));
    TSQLQuery check;
    check.SQLConnection = other.get();
    // The second attachment has no Charset parameter. Reading the same value back through it shows
    // that the server holds characters, not Windows-1252 bytes passed straight through.
    check.SQL << "select trim(C.RDB$CHARACTER_SET_NAME), P.VALOR_PA from MON$ATTACHMENTS A "
                 "join RDB$CHARACTER_SETS C on C.RDB$CHARACTER_SET_ID = A.MON$CHARACTER_SET_ID "
                 "cross join PARAM P where A.MON$ATTACHMENT_ID = " + attachment;
    check.Open();
    QCOMPARE(check.Fields(0).AsString(), QString("WIN1252"));
    QCOMPARE(check.Fields(1).AsString(), QString("Ação €"));
}

void TestSqlConnectionSettings::unknownCharsetIsRefused()
{
    // Both parameters take a character set name. An unknown name must make Open fail with that
    // name in the message and must leave the connection closed.
    for (const char *name : {"Charset", "LegacyCodePage"}) {
        auto c = connectNone();
        c->setParamValue(name, "KLINGON");
        try {
            c->Open();
            QFAIL(name);
        } catch (const EDatabaseError &e) {
            QVERIFY2(e.message().contains("KLINGON"), qPrintable(e.message()));
        }
        QVERIFY(!c->Connected());
    }
}

void TestSqlConnectionSettings::connectTimeoutDefaultsToTenSeconds()
{
    TCRSQLConnection c;
    // A new connection that was never opened already reports the default.
    QCOMPARE(c.ConnectTimeout(), 10);
    c.setParamValue("ConnectTimeout", "3");
    QCOMPARE(c.ConnectTimeout(), 3);
    // A value that is not a number falls back to the default, not to zero.
    c.setParamValue("ConnectTimeout", "x");
    QCOMPARE(c.ConnectTimeout(), 10);
}

namespace {

// A port whose queue of pending connections is full: new connection
// attempts go unanswered, as with a host that is switched off.
class FullListener {
public:
    // sin_port stays zero from the value-initialisation, so bind lets the system choose a free
    // loopback port, which getsockname then reads back.
    FullListener()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(m_listener, 0);
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
        // Four non-blocking connects that are never accepted fill the zero-length backlog. They
        // are non-blocking so that the constructor does not wait on them.
        for (int i = 0; i < 4; ++i) {
            const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(s, reinterpret_cast<sockaddr *>(&address), sizeof address);
            m_fillers.push_back(s);
        }
        // Gives the filler handshakes time to settle before the port is handed out.
        QThread::msleep(200);
    }
    // Closing the fillers and then the listener frees the port when the data row's test ends.
    ~FullListener()
    {
        for (int s : m_fillers)
            ::close(s);
        ::close(m_listener);
    }
    int port() const { return m_port; }

private:
    int m_listener = -1;
    int m_port = 0;
    // Sockets of the unaccepted connects; they must stay open for as long as the port is meant to
    // look dead.
    std::vector<int> m_fillers;
};

} // namespace

void TestSqlConnectionSettings::serverThatDoesNotAnswerFailsWithinTheTimeout_data()
{
    QTest::addColumn<bool>("silentServer");
    QTest::newRow("host that does not answer") << false;
    QTest::newRow("server that accepts and stays silent") << true;
}

void TestSqlConnectionSettings::serverThatDoesNotAnswerFailsWithinTheTimeout()
{
    QFETCH(bool, silentServer);
    // Only one of the two is created for each data row and the other stays null. Whichever exists
    // keeps its port alive until the function returns.
    std::unique_ptr<MisbehavingPeer> silent;
    std::unique_ptr<FullListener> full;
    int port = 0;
    if (silentServer) {
        silent = std::make_unique<MisbehavingPeer>(MisbehavingPeer::Mode::Silent);
        port = silent->port();
    } else {
        full = std::make_unique<FullListener>();
        port = full->port();
    }
    TCRSQLConnection c;
    c.DriverName = "DevartInterBase";
    // The Database value names host/port:path. ConnectTimeout=1 asks for a one-second limit, well
    // below the 15-second bound checked after the failure.
    c.Params << QStringLiteral("Database=127.0.0.1/%1:/dados/base.fdb").arg(port) << "User_Name=SYSDBA"
             << "Password=masterkey" << "ConnectTimeout=1";
    QElapsedTimer timer;
    timer.start();
    try {
        c.Open();
        QFAIL("attached to a server that does not answer");
    } catch (const EFbError &e) {
        // Either form of the failure is accepted: an error marked as a lost connection, or one
        // carrying that SQL code.
        QVERIFY2(e.ConnectionLost() || e.SQLCode() == -923, qPrintable(e.message()));
    }
    // the system's own wait is minutes
    QVERIFY2(timer.elapsed() < 15000, qPrintable(QString::number(timer.elapsed())));
    // A failed attach must leave the connection closed.
    QVERIFY(!c.Connected());
}

QTEST_GUILESS_MAIN(TestSqlConnectionSettings)
#include "tst_sqlconnectionsettings.moc"
