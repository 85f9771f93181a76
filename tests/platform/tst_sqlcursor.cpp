/*
 * Checks how TSQLQuery reads a large result a batch at a time through an open server cursor, and
 * when it gives that cursor up. Numeros builds a new database with 1000 numbered rows and a query
 * over them in order. Each test opens that query on demand and watches the connection's
 * OpenCursors count while the query reads on, other statements run, the query closes or reopens,
 * or a TClientDataSet reads it through a TDataSetProvider. The tests check that reading every row,
 * closing the query or closing the dataset leaves no cursor behind.
 */
#include "TestDatabase.h"
#include "TestFolder.h"
#include "platform/core/Exception.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataField.h"
#include "platform/db/DataSetProvider.h"
#include "platform/db/SQLConnection.h"
#include "platform/db/SQLQuery.h"

#include <QtTest>
#include <memory>

namespace {

// Row count. The dataset test states its expectations in terms of it; for example, Linhas - 950 =
// 50 rows have I >= 950.
constexpr int Linhas = 1000;

// A database with table N holding the numbers 0..Linhas-1.
struct Numeros {
    Numeros()
    {
        path = folder.createDatabase();
        // The recursive select counts up from 0 while I < Linhas - 1, so it yields exactly Linhas
        // rows, 0 to 999, with T set to 'n' followed by the number.
        TestDatabase::exec(path, {"create table N (I integer not null primary key, T varchar(10))",
                                  QString("insert into N (I, T) with recursive R (I) as (select 0 from RDB$DATABASE "
                                          "union all select I + 1 from R where I < %1) select I, 'n' || I from R")
                                      .arg(Linhas - 1)});
        connection.reset(TestDatabase::openConnection(path));
        query.SQLConnection = connection.get();
        query.SQL << "select I, T from N order by I";
    }
    TestFolder folder;
    QString path;
    std::unique_ptr<TCRSQLConnection> connection;
    TSQLQuery query;
};

} // namespace

class TestSqlCursor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsInBatchesAndNextReadsOn();
    void openCursorGivesWayToDdlAndWrites_data();
    void openCursorGivesWayToDdlAndWrites();
    void closingOrReopeningLeavesNoCursor();
    void datasetReadsTheRestWhenItNeedsEveryRecord_data();
    void datasetReadsTheRestWhenItNeedsEveryRecord();
};

void TestSqlCursor::readsInBatchesAndNextReadsOn()
{
    Numeros db;
    // The first argument is how many rows Open reads at once: RecordCount is 100, and the rest
    // wait behind the open cursor.
    db.query.OpenOnDemand(100, 300);
    QCOMPARE(db.query.RecordCount(), 100);
    QVERIFY(db.query.CanFetchMore());
    QCOMPARE(db.connection->OpenCursors(), 1);
    int n = 0;
    // Next reads further batches as it passes the end of what is loaded, so this loop sees all
    // 1000 rows in order.
    for (db.query.First(); !db.query.Eof(); db.query.Next()) {
        QCOMPARE(db.query.FieldByName("I").AsInteger(), n);
        ++n;
    }
    QCOMPARE(n, Linhas);
    QVERIFY(!db.query.CanFetchMore());
    // Reading past the last row closes the cursor on its own.
    QCOMPARE(db.connection->OpenCursors(), 0);
}

void TestSqlCursor::openCursorGivesWayToDdlAndWrites_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("ddl");
    QTest::newRow("alter the table read") << "alter table N add J integer" << true;
    QTest::newRow("index on the table read") << "create index N_T on N (T)" << true;
    QTest::newRow("write elsewhere") << "insert into PARAM (GRUPO_PA, PARAM_PA, VALOR_PA) values ('G', 'P', 'V')" << false;
    QTest::newRow("write to the table read") << "update N set T = 'x' where I = 999" << false;
}

void TestSqlCursor::openCursorGivesWayToDdlAndWrites()
{
    QFETCH(QString, statement);
    QFETCH(bool, ddl);
    Numeros db;
    db.query.OpenOnDemand(100, 100);
    TSQLQuery other;
    other.SQLConnection = db.connection.get();
    other.SQL << statement;
    // ExecSQL returns the number of rows changed: 0 for the two DDL rows, 1 for the insert and for
    // the update.
    QCOMPARE(other.ExecSQL(), ddl ? 0 : 1);
    // a DDL ends the read transaction: the cursor read its rest first
    QCOMPARE(db.connection->OpenCursors(), ddl ? 0 : 1);
    // -1 reads everything still pending. After a DDL those rows are already in memory; after a
    // write they come from the cursor that is still open.
    db.query.FetchMore(-1);
    QCOMPARE(db.query.RecordCount(), Linhas);
    QCOMPARE(db.connection->OpenCursors(), 0);
    // and the connection goes on reading and writing
    other.SQL = QStringList{"select count(*) from N"};
    other.Open();
    // The count is still 1000 for every data row, because neither the DDL, the insert into PARAM
    // nor the update changes how many rows N has.
    QCOMPARE(other.Fields(0).AsInteger(), Linhas);
    other.SQL = QStringList{"delete from N where I = 0"};
    QCOMPARE(other.ExecSQL(), 1);
}

void TestSqlCursor::closingOrReopeningLeavesNoCursor()
{
    Numeros db;
    db.query.OpenOnDemand(10, 10);
    db.query.Close();
    QCOMPARE(db.connection->OpenCursors(), 0);
    db.query.OpenOnDemand(10, 10);
    db.query.OpenOnDemand(10, 10); // the same text again: a new cursor, the old one gone
    QCOMPARE(db.connection->OpenCursors(), 1);
    // A plain Open reads the whole result and leaves no cursor behind.
    db.query.Open();
    QCOMPARE(db.query.RecordCount(), Linhas);
    QCOMPARE(db.connection->OpenCursors(), 0);
    {
        TSQLQuery gone;
        gone.SQLConnection = db.connection.get();
        gone.SQL << "select I from N";
        gone.OpenOnDemand(10, 10);
        QCOMPARE(db.connection->OpenCursors(), 1);
    }
    // Destroying an on-demand query releases its cursor.
    QCOMPARE(db.connection->OpenCursors(), 0);
    // a connection closed under an open cursor keeps what the cursor had
    db.query.OpenOnDemand(10, 10);
    db.connection->Close();
    // Linhas - 10 = 990: every row left after the first batch is still delivered after the close.
    QCOMPARE(db.query.FetchMore(-1), Linhas - 10);
    TSQLQuery drop;
    drop.SQLConnection = db.connection.get();
    drop.SQL << "drop table N";
    // The separate count afterwards confirms that N is gone, so nothing the cursor left behind
    // kept the table in use.
    drop.ExecSQL();
    QCOMPARE(TestDatabase::scalar(db.path, "select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = 'N'"),
             QString("0"));
}

void TestSqlCursor::datasetReadsTheRestWhenItNeedsEveryRecord_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("current"); // value of I at the current record afterwards
    QTest::addColumn<int>("records");
    QTest::newRow("Last") << "Last" << Linhas - 1 << Linhas;
    QTest::newRow("Locate") << "Locate" << 900 << Linhas;
    QTest::newRow("descending order") << "order" << Linhas - 1 << Linhas;
    QTest::newRow("filter") << "filter" << 950 << Linhas - 950;
    // RecNo is one-based, so record 450 holds I = 449. Reaching it loads a second 250-row packet,
    // 500 records in all.
    QTest::newRow("RecNo past the packet") << "RecNo" << 449 << 500;
    // Record 250 is the last of the first packet (I = 249). Next moves to I = 250 and appends
    // exactly one more packet.
    QTest::newRow("Next past the packet") << "Next" << 250 << 500;
}

void TestSqlCursor::datasetReadsTheRestWhenItNeedsEveryRecord()
{
    QFETCH(QString, operation);
    QFETCH(int, current);
    QFETCH(int, records);
    Numeros db;
    TDataSetProvider provider;
    provider.setDataSet(&db.query);
    TClientDataSet ds;
    ds.setProvider(&provider);
    // 250 records per packet, so Open loads the first 250 of the 1000 rows.
    ds.PacketRecords = 250;
    int appended = 0;
    // Counts packet appends; only the Next row checks it.
    connect(&ds, &TClientDataSet::rowsAppended, this, [&appended] { ++appended; });
    ds.Open();
    QCOMPARE(ds.RecordCount(), 250);
    QVERIFY(ds.CanFetchMore());
    if (operation == "Last") {
        ds.Last();
    } else if (operation == "Locate") {
        QVERIFY(ds.Locate("I", 900));
    } else if (operation == "order") {
        // Ordering on the descending index loads every record, as RecordCount shows afterwards,
        // and First then lands on I = 999.
        ds.IndexDefs().Add("DESC", "I", ixDescending);
        ds.setIndexName("DESC");
        ds.First();
    } else if (operation == "filter") {
        // The filter leaves 50 visible records (950 to 999), and RecordCount reports those 50. To
        // find them the dataset reads every row, so no cursor stays open.
        ds.setFilter("I >= 950");
        ds.setFiltered(true);
    } else if (operation == "RecNo") {
        ds.setRecNo(450);
    } else {
        ds.setRecNo(250);
        ds.Next();
        QCOMPARE(appended, 1);
    }
    QCOMPARE(ds.FieldByName("I")->AsInteger(), current);
    QCOMPARE(ds.RecordCount(), records);
    // Only the RecNo and Next rows leave rows unread. The filter row is left out because its 50 is
    // the filtered count, not the number of rows read.
    if (records < Linhas && operation != "filter") {
        QVERIFY(ds.CanFetchMore());
        ds.Close(); // gives the rest up
    }
    QCOMPARE(db.connection->OpenCursors(), 0);
}

QTEST_GUILESS_MAIN(TestSqlCursor)
#include "tst_sqlcursor.moc"
