#include "TestDatabase.h"
#include "TestFolder.h"
#include "platform/core/Exception.h"
#include "platform/db/SQLConnection.h"
#include "platform/db/SQLQuery.h"
#include "platform/db/SQLStoredProc.h"
#include "platform/db/ScriptRunner.h"

#include <QtTest>
#include <memory>

// Transactions of the data layer on a real database: checked automatic
// commits, the shared read transaction, reuse of prepared statements.
class TestSqlTransactions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void refusedCommitRaisesAndLeavesNothingOpen_data();
    void refusedCommitRaisesAndLeavesNothingOpen();
    void readTransactionSeesOtherCommitsAndHoldsNothingBack();
    void repeatedStatementIsPreparedOnce();
    void metadataChangeAfterUseOfTheTable();

private:
    static qint64 scalar(TCRSQLConnection *c, const QString &select);
    std::unique_ptr<TestFolder> m_folder;
    QString m_path;
};

void TestSqlTransactions::init()
{
    m_folder = std::make_unique<TestFolder>();
    m_path = m_folder->createDatabase();
    TestDatabase::exec(m_path, TestDatabase::commitFailureSql());
}

void TestSqlTransactions::cleanup()
{
    m_folder.reset();
}

qint64 TestSqlTransactions::scalar(TCRSQLConnection *c, const QString &select)
{
    TSQLQuery q;
    q.SQLConnection = c;
    q.SQL << select;
    q.Open();
    return q.Fields(0).AsLargeInt();
}

void TestSqlTransactions::refusedCommitRaisesAndLeavesNothingOpen_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("statement") << "statement";
    QTest::newRow("stored procedure") << "procedure";
    QTest::newRow("script") << "script";
    QTest::newRow("explicit transaction") << "explicit";
}

void TestSqlTransactions::refusedCommitRaisesAndLeavesNothingOpen()
{
    QFETCH(QString, way);
    std::unique_ptr<TCRSQLConnection> c(TestDatabase::openConnection(m_path));
    const int before = TestDatabase::openTransactions(c.get());
    TestDatabase::refuseCommits(c.get(), true);

    auto write = [&]() {
        if (way == "statement") {
            TSQLQuery q;
            q.SQLConnection = c.get();
            q.SQL << "insert into PARAM (GRUPO_PA, PARAM_PA, VALOR_PA) values ('G', 'P', :V)";
            q.ParamByName("V").setAsString("escrito");
            q.ExecSQL();
        } else if (way == "procedure") {
            TSQLStoredProc p;
            p.SQLConnection = c.get();
            p.StoredProcName = "GRAVALOG";
            for (const char *name : {"CHAVE", "ARQ", "CAMPO", "USUARIO"})
                p.AddParam(name).setAsString("x");
            p.AddParam("DATA").setAsDateTime(QDateTime::currentDateTime());
            p.AddParam("VRANT").setAsString("antes");
            p.AddParam("VRATU").setAsString("depois");
            p.ExecProc();
        } else if (way == "script") {
            TScriptRunner::run(c.get(), "insert into PARAM (GRUPO_PA, PARAM_PA, VALOR_PA) values ('G', 'P', 'escrito');",
                               false);
        } else {
            c->StartTransaction();
            TSQLQuery q;
            q.SQLConnection = c.get();
            q.SQL << "insert into PARAM (GRUPO_PA, PARAM_PA, VALOR_PA) values ('G', 'P', 'escrito')";
            q.ExecSQL();
            c->Commit();
        }
    };
    try {
        write();
        QFAIL("a refused commit was reported as success");
    } catch (const EDatabaseError &e) {
        QVERIFY2(e.message().contains("commit recusado"), qPrintable(e.message()));
    }
    QVERIFY(!c->InTransaction());
    QCOMPARE(TestDatabase::openTransactions(c.get()), before);

    // Nothing was written, and the connection goes on working.
    TestDatabase::refuseCommits(c.get(), false);
    const QString written = way == "procedure" ? "select count(*) from LOG_ALTERACOES"
                                               : "select count(*) from PARAM where GRUPO_PA = 'G'";
    QCOMPARE(scalar(c.get(), written), 0);
    write();
    QCOMPARE(scalar(c.get(), written), 1);
}

void TestSqlTransactions::readTransactionSeesOtherCommitsAndHoldsNothingBack()
{
    std::unique_ptr<TCRSQLConnection> reader(TestDatabase::openConnection(m_path));
    std::unique_ptr<TCRSQLConnection> writer(TestDatabase::openConnection(m_path));
    const qint64 readTransaction = scalar(reader.get(), "select current_transaction from RDB$DATABASE");
    QCOMPARE(scalar(reader.get(), "select count(*) from PARAM"), 0);

    TSQLQuery insert;
    insert.SQLConnection = writer.get();
    insert.SQL << "insert into PARAM (GRUPO_PA, PARAM_PA, VALOR_PA) values ('G', :P, 'v')";
    for (int i = 0; i < 5; ++i) {
        insert.ParamByName("P").setAsString(QString::number(i));
        insert.ExecSQL();
    }
    // The same transaction, still open, sees what the other attachment committed.
    QCOMPARE(scalar(reader.get(), "select current_transaction from RDB$DATABASE"), readTransaction);
    QCOMPARE(scalar(reader.get(), "select count(*) from PARAM"), 5);
    QCOMPARE(TestDatabase::openTransactions(reader.get()), 1);

    // ... and does not hold the oldest active transaction of the database back.
    std::unique_ptr<TCRSQLConnection> monitor(TestDatabase::openConnection(m_path));
    const qint64 oldestActive = scalar(monitor.get(), "select MON$OLDEST_ACTIVE from MON$DATABASE");
    QVERIFY2(oldestActive > readTransaction,
             qPrintable(QStringLiteral("oldest active %1, read transaction %2").arg(oldestActive).arg(readTransaction)));
}

void TestSqlTransactions::repeatedStatementIsPreparedOnce()
{
    std::unique_ptr<TCRSQLConnection> c(TestDatabase::openConnection(m_path));
    TSQLQuery q;
    q.SQLConnection = c.get();
    q.SQL << "select count(*) from PARAM where GRUPO_PA = :G";
    q.ParamByName("G").setAsString("A");
    q.Open();
    const int prepared = c->PreparedStatements();
    for (int i = 0; i < 10; ++i) {
        TSQLQuery again;
        again.SQLConnection = c.get();
        again.SQL << "select count(*) from PARAM where GRUPO_PA = :G";
        again.ParamByName("G").setAsString(QString::number(i));
        again.Open();
        QCOMPARE(again.Fields(0).AsInteger(), 0);
    }
    QCOMPARE(c->PreparedStatements(), prepared);
    // The cache is bounded: many different texts do not grow it without end.
    for (int i = 0; i < 200; ++i) {
        TSQLQuery other;
        other.SQLConnection = c.get();
        other.SQL << QStringLiteral("select %1 from RDB$DATABASE").arg(i);
        other.Open();
        QCOMPARE(other.Fields(0).AsInteger(), i);
    }
    QVERIFY(c->PreparedStatements() < 200);
}

void TestSqlTransactions::metadataChangeAfterUseOfTheTable()
{
    // A prepared statement kept for reuse must not stop the table it reads
    // from being changed or dropped by the same connection.
    std::unique_ptr<TCRSQLConnection> c(TestDatabase::openConnection(m_path));
    TScriptRunner::run(c.get(), "create table T_TEMP (A integer); insert into T_TEMP values (1);", false);
    QCOMPARE(scalar(c.get(), "select count(*) from T_TEMP"), 1);
    TSQLQuery drop;
    drop.SQLConnection = c.get();
    drop.SQL << "drop table T_TEMP";
    try {
        drop.ExecSQL();
    } catch (const EDatabaseError &e) {
        QFAIL(qPrintable(e.message()));
    }
    TSQLQuery gone;
    gone.SQLConnection = c.get();
    gone.SQL << "select count(*) from T_TEMP";
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, gone.Open());
}

QTEST_GUILESS_MAIN(TestSqlTransactions)
#include "tst_sqltransactions.moc"
