/*
 * Checks transaction handling of the data layer against a new database that init makes for each
 * test, with extra SQL from TestDatabase that can refuse commits and cut an attachment's link.
 * Some tests drive statements, stored procedures, scripts and explicit transactions through a
 * refused commit or a lost link. They check that an error is raised, that no transaction stays
 * open and that nothing is half written. Others check that the shared read transaction sees other
 * attachments' commits, and that prepared statements are reused, limited in number and do not keep
 * tables in use. scalar is the shared helper for one-value reads on a given connection.
 */
#include "TestDatabase.h"
#include "TestFolder.h"
#include "platform/core/Exception.h"
#include "platform/db/SQLConnection.h"
#include "platform/db/SQLQuery.h"
#include "platform/db/SQLStoredProc.h"
#include "platform/db/ScriptRunner.h"
#include "platform/db/SQLCursor.h"
#include "platform/db/firebird/FbError.h"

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
    void lostLinkCodes_data();
    void lostLinkCodes();
    void lostLinkRetriesOnlyAPlainRead_data();
    void lostLinkRetriesOnlyAPlainRead();
    void scriptStopsWhenItsTransactionEnds_data();
    void scriptStopsWhenItsTransactionEnds();

private:
    static qint64 scalar(TCRSQLConnection *c, const QString &select);
    std::unique_ptr<TestFolder> m_folder;
    QString m_path;
};

void TestSqlTransactions::init()
{
    // init and cleanup run around each test function, so every test starts from a new database and
    // leaves nothing for the next.
    m_folder = std::make_unique<TestFolder>();
    m_path = m_folder->createDatabase();
    // Adds the objects for commit refusal and for link cutting; the link-cut SQL takes the
    // database path.
    TestDatabase::exec(m_path, TestDatabase::commitFailureSql() + TestDatabase::linkCutSql(m_path));
}

void TestSqlTransactions::cleanup()
{
    m_folder.reset();
}

// Runs the select on the caller's connection, and so inside that connection's transactions, unlike
// TestDatabase::scalar, which takes a path. It returns 64 bits because transaction ids are read
// through it.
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
    // Transactions open before the failure, so the test can check afterwards that none were left
    // behind.
    const int before = TestDatabase::openTransactions(c.get());
    TestDatabase::refuseCommits(c.get(), true);

    // The same write by one of four routes. It runs twice: first with commits refused, then with
    // commits allowed.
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
            // Here the caller commits explicitly, so the refusal comes from Commit rather than
            // from an automatic commit.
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
        // Every route must report the refusal instead of appearing to succeed.
        QVERIFY2(e.message().contains("commit recusado"), qPrintable(e.message()));
    }
    // After the refusal the connection is out of its transaction, and the number of open
    // transactions is back where it started.
    QVERIFY(!c->InTransaction());
    QCOMPARE(TestDatabase::openTransactions(c.get()), before);

    // Nothing was written, and the connection goes on working.
    TestDatabase::refuseCommits(c.get(), false);
    // GRAVALOG writes to LOG_ALTERACOES; the other routes write a G row to PARAM.
    const QString written = way == "procedure" ? "select count(*) from LOG_ALTERACOES"
                                               : "select count(*) from PARAM where GRUPO_PA = 'G'";
    // 0 shows that the refused write was rolled back; the second run then writes exactly one row.
    QCOMPARE(scalar(c.get(), written), 0);
    write();
    QCOMPARE(scalar(c.get(), written), 1);
}

void TestSqlTransactions::readTransactionSeesOtherCommitsAndHoldsNothingBack()
{
    std::unique_ptr<TCRSQLConnection> reader(TestDatabase::openConnection(m_path));
    std::unique_ptr<TCRSQLConnection> writer(TestDatabase::openConnection(m_path));
    // Id of the reader's transaction, kept to show later that it has not changed.
    const qint64 readTransaction = scalar(reader.get(), "select current_transaction from RDB$DATABASE");
    QCOMPARE(scalar(reader.get(), "select count(*) from PARAM"), 0);

    TSQLQuery insert;
    insert.SQLConnection = writer.get();
    insert.SQL << "insert into PARAM (GRUPO_PA, PARAM_PA, VALOR_PA) values ('G', :P, 'v')";
    // Five inserts, each committed on its own by the writer.
    for (int i = 0; i < 5; ++i) {
        insert.ParamByName("P").setAsString(QString::number(i));
        insert.ExecSQL();
    }
    // The same transaction, still open, sees what the other attachment committed.
    QCOMPARE(scalar(reader.get(), "select current_transaction from RDB$DATABASE"), readTransaction);
    QCOMPARE(scalar(reader.get(), "select count(*) from PARAM"), 5);
    // The reader has only that one read transaction open.
    QCOMPARE(TestDatabase::openTransactions(reader.get()), 1);

    // ... and does not hold the oldest active transaction of the database back.
    std::unique_ptr<TCRSQLConnection> monitor(TestDatabase::openConnection(m_path));
    const qint64 oldestActive = scalar(monitor.get(), "select MON$OLDEST_ACTIVE from MON$DATABASE");
    // MON$OLDEST_ACTIVE above the reader's id means the database does not count that open read
    // transaction as active.
    QVERIFY2(oldestActive > readTransaction,
             qPrintable(QStringLiteral("oldest active %1, read transaction %2").arg(oldestActive).arg(readTransaction)));
}

void TestSqlTransactions::repeatedStatementIsPreparedOnce()
{
    std::unique_ptr<TCRSQLConnection> c(TestDatabase::openConnection(m_path));
    TSQLQuery q;
    q.SQLConnection = c.get();
    q.SQL << "select count(*) from PARAM where GRUPO_PA = :G";
    // The first open prepares the statement, and the count after it is the baseline.
    q.ParamByName("G").setAsString("A");
    q.Open();
    const int prepared = c->PreparedStatements();
    // Ten new query objects with the same text reuse the connection's prepared statement, so the
    // count stays put.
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
    // The count below prepares a statement on T_TEMP that the connection keeps for reuse.
    TScriptRunner::run(c.get(), "create table T_TEMP (A integer); insert into T_TEMP values (1);", false);
    QCOMPARE(scalar(c.get(), "select count(*) from T_TEMP"), 1);
    TSQLQuery drop;
    drop.SQLConnection = c.get();
    drop.SQL << "drop table T_TEMP";
    try {
        // The drop must succeed even though that statement is kept.
        drop.ExecSQL();
    } catch (const EDatabaseError &e) {
        QFAIL(qPrintable(e.message()));
    }
    TSQLQuery gone;
    gone.SQLConnection = c.get();
    gone.SQL << "select count(*) from T_TEMP";
    // The drop took effect, so the table is gone.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, gone.Open());
}

void TestSqlTransactions::lostLinkCodes_data()
{
    QTest::addColumn<qlonglong>("gds");
    QTest::addColumn<bool>("lost");
    // an SQLCODE other than -902, as some paths report: the code decides
    QTest::newRow("network error") << qlonglong(isc_network_error) << true;
    QTest::newRow("connection shut down") << qlonglong(isc_att_shutdown) << true;
    QTest::newRow("local connection lost") << qlonglong(isc_lost_db_connection) << true;
    QTest::newRow("key violation") << qlonglong(isc_unique_key_violation) << false;
    QTest::newRow("lock conflict") << qlonglong(isc_lock_conflict) << false;
}

void TestSqlTransactions::lostLinkCodes()
{
    QFETCH(qlonglong, gds);
    QFETCH(bool, lost);
    // Every data row is built with SQLCODE -901, so only the gds code can tell the cases apart.
    QCOMPARE(EFbError("x", -901, ISC_STATUS(gds)).ConnectionLost(), lost);
}

void TestSqlTransactions::lostLinkRetriesOnlyAPlainRead_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("raised");
    // Only a read made outside any transaction of the caller's may run again after reattaching;
    // every other case must raise.
    QTest::newRow("plain read, whole") << "read" << false;
    QTest::newRow("plain read, on demand") << "read on demand" << false;
    QTest::newRow("read in a transaction, whole") << "transaction" << true;
    QTest::newRow("read in a transaction, on demand") << "transaction on demand" << true;
    QTest::newRow("select that writes, whole") << "writing select" << true;
    QTest::newRow("select that writes, on demand") << "writing select on demand" << true;
}

void TestSqlTransactions::lostLinkRetriesOnlyAPlainRead()
{
    QFETCH(QString, way);
    QFETCH(bool, raised);
    std::unique_ptr<TCRSQLConnection> c(TestDatabase::openConnection(m_path));
    QCOMPARE(scalar(c.get(), "select count(*) from PARAM"), 0);
    const bool onDemand = way.endsWith("on demand");
    TSQLQuery q;
    q.SQLConnection = c.get();
    if (way.startsWith("writing select")) {
        // the procedure itself cuts the link once it has run
        q.SQL << "select R from CORTA_LIGACAO";
    } else {
        q.SQL << "select count(*) from PARAM";
        // In this case the insert makes the lost transaction one that wrote, which must not be
        // replayed.
        if (way.startsWith("transaction")) {
            c->StartTransaction();
            TSQLQuery insert;
            insert.SQLConnection = c.get();
            insert.SQL << "insert into PARAM (GRUPO_PA, PARAM_PA, VALOR_PA) values ('G', 'P', 'v')";
            insert.ExecSQL();
        }
        // Cuts the link before the read runs, so the failure happens on the query itself.
        TestDatabase::dropAttachment(c.get());
    }
    try {
        if (onDemand)
            q.OpenOnDemand(10, 10);
        else
            q.Open();
        // Reached only when the read returned. The count is 0 because PARAM is empty in the
        // reattached session.
        QVERIFY2(!raised, "a statement that may have written was run again after the link was lost");
        QCOMPARE(q.Fields(0).AsInteger(), 0);
    } catch (const EFbError &e) {
        QVERIFY2(raised, qPrintable(e.message()));
        QVERIFY2(e.ConnectionLost(), qPrintable(e.message()));
    }
    // Either way, the lost transaction is gone.
    QVERIFY(!c->InTransaction());
    // CORTES holds one row, so the writing select ran once and was not run again after the cut.
    if (way.startsWith("writing select"))
        QCOMPARE(TestDatabase::scalar(m_path, "select count(*) from CORTES"), QString("1"));
    // the connection attaches again by itself
    QCOMPARE(scalar(c.get(), "select count(*) from PARAM"), 0);
}

void TestSqlTransactions::scriptStopsWhenItsTransactionEnds_data()
{
    // cause is a text that the raised error must contain.
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("script");
    // After the failure the script would go on in a fresh transaction and
    // end well: the refusal goes with the marker the script deletes, the
    // lost link with a new attachment.
    QTest::newRow("refused commit") << "commit recusado"
                                    << "insert into PARAM (GRUPO_PA, PARAM_PA, VALOR_PA) values ('G', 'A', 'v');\n"
                                       "create table T_NOVA (A integer);\n"
                                       "delete from COMMIT_RECUSADO;\n"
                                       "insert into PARAM (GRUPO_PA, PARAM_PA, VALOR_PA) values ('G', 'B', 'v');";
    QTest::newRow("lost link") << "shutdown"
                               << "insert into PARAM (GRUPO_PA, PARAM_PA, VALOR_PA) values ('G', 'A', 'v');\n"
                                  "select R from CORTA_LIGACAO;\n"
                                  "insert into PARAM (GRUPO_PA, PARAM_PA, VALOR_PA) values ('G', 'B', 'v');\n"
                                  "insert into PARAM (GRUPO_PA, PARAM_PA, VALOR_PA) values ('G', 'C', 'v');";
}

void TestSqlTransactions::scriptStopsWhenItsTransactionEnds()
{
    QFETCH(QString, cause);
    QFETCH(QString, script);
    std::unique_ptr<TCRSQLConnection> c(TestDatabase::openConnection(m_path));
    // Only the refused-commit row refuses commits; the lost-link row gets its cut from
    // CORTA_LIGACAO inside the script.
    if (cause == "commit recusado")
        TestDatabase::refuseCommits(c.get(), true);
    QStringList errors;
    try {
        // Errors are skipped here, yet the end of the transaction must still stop the run and
        // raise.
        TScriptRunner::run(c.get(), script, true, &errors);
        QFAIL(qPrintable("the script went on after its transaction ended: " + errors.join(" / ")));
    } catch (const EDatabaseError &e) {
        QVERIFY2(e.message().contains(cause), qPrintable(e.message()));
    }
    QVERIFY(!c->InTransaction());
    // 0 means the row inserted before the failure was lost with its transaction, and the inserts
    // after the failure never ran.
    QCOMPARE(TestDatabase::scalar(m_path, "select count(*) from PARAM"), QString("0"));
}

QTEST_GUILESS_MAIN(TestSqlTransactions)
#include "tst_sqltransactions.moc"
