/*
 * Exercises a client dataset that a provider fills from a SQL query against a freshly created
 * database file. Opening the dataset copies the structure and rows into memory. Edits pile up in a
 * change log, and ApplyUpdates writes that log back to the file. Each test builds its own Fixture,
 * which creates and fills the table, opens a connection, wires query to provider to dataset and
 * opens the dataset, so no state carries over between tests. Tests check the file through
 * Fixture::column, which closes the dataset's connection before reading through a separate helper.
 */
#include "TestDatabase.h"
#include "TestFolder.h"
#include "platform/core/Exception.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSetProvider.h"
#include "platform/db/SQLConnection.h"
#include "platform/db/SQLQuery.h"

#include <QtTest>
#include <memory>

// Filling datasets from a real Firebird file and writing their changes back.
class TestClientDataSetProvider : public QObject {
    Q_OBJECT
private:
    // Members are built in declaration order and destroyed in reverse. So ds, provider and query
    // go before connection, and folder is destroyed last.
    struct Fixture {
        TestFolder folder;
        QString path;
        std::unique_ptr<TCRSQLConnection> connection;
        TSQLQuery query;
        TDataSetProvider provider;
        TClientDataSet ds;

        Fixture()
        {
            path = folder.createDatabase();
            // Three rows are seeded. Only ID 1 has CADASTRO, ID 2 leaves every optional column
            // empty, and ID 3 has a NULL QTD with ATIVO true. Later tests depend on these exact
            // values.
            TestDatabase::exec(path, {
                "CREATE TABLE PRODUTO_T (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(60) NOT NULL, "
                "QTD SMALLINT, PRECO NUMERIC(15,2), OBS BLOB SUB_TYPE TEXT, CADASTRO DATE, ALTERADO TIMESTAMP, "
                "ATIVO BOOLEAN, FOTO BLOB)",
                "INSERT INTO PRODUTO_T (ID, NOME, QTD, PRECO, CADASTRO) VALUES (1, 'Bota', 3, 120.50, '2024-03-01')",
                "INSERT INTO PRODUTO_T (ID, NOME, QTD, PRECO) VALUES (2, 'Sandália', 5, 39.90)",
                "INSERT INTO PRODUTO_T (ID, NOME, QTD, PRECO, ATIVO) VALUES (3, 'Tênis', NULL, 199.00, TRUE)",
            });
            connection.reset(TestDatabase::openConnection(path));
            query.SQLConnection = connection.get();
            // The scalar subquery gives TOTAL, a column with no base table, next to the P.*
            // columns of PRODUTO_T. The wiring order is connection, SQL, provider's dataset,
            // dataset's provider, and Open comes last.
            query.SQL << "SELECT P.*, (SELECT COUNT(*) FROM PRODUTO_T) AS TOTAL FROM PRODUTO_T P ORDER BY ID";
            provider.setDataSet(&query);
            ds.setProvider(&provider);
            ds.Open();
        }
        // Tests call this only after their last ApplyUpdates. It closes the dataset's connection
        // before TestDatabase::column reads path on its own.
        QStringList column(const QString &sql)
        {
            connection->Close();
            return TestDatabase::column(path, sql);
        }
    };

private Q_SLOTS:
    // Checks the mapping from column types to field types. NUMERIC(15,2) becomes ftBCD, a text
    // BLOB becomes ftMemo, and COUNT(*) becomes ftLargeint. NOT NULL sets Required, and
    // VARCHAR(60) gives Size 60.
    void fillsStructureAndValuesFromQuery()
    {
        Fixture f;
        QCOMPARE(f.ds.RecordCount(), 3);
        const struct {
            const char *name;
            TFieldType type;
        } expected[] = {{"ID", ftInteger},   {"NOME", ftString},     {"QTD", ftSmallint},
                        {"PRECO", ftBCD},    {"OBS", ftMemo},        {"CADASTRO", ftDate},
                        {"ALTERADO", ftDateTime}, {"ATIVO", ftBoolean}, {"FOTO", ftBlob}, {"TOTAL", ftLargeint}};
        QCOMPARE(f.ds.FieldCount(), 10);
        for (const auto &e : expected)
            QCOMPARE(f.ds.FieldByName(e.name)->DataType(), e.type);
        QCOMPARE(f.ds.FieldByName("NOME")->Size(), 60);
        QVERIFY(f.ds.FieldByName("ID")->Required);
        QCOMPARE(f.ds.FieldByName("NOME")->Origin, QString("PRODUTO_T"));
        // A computed column reports an empty Origin, while NOME reports its table.
        QCOMPARE(f.ds.FieldByName("TOTAL")->Origin, QString());
        // Record numbers count from 1 here. Record 2 is ID 2 because the query orders by ID, and
        // Next then reaches ID 3 with its NULL QTD.
        f.ds.setRecNo(2);
        QCOMPARE(f.ds.FieldByName("NOME")->AsString(), QString::fromUtf8("Sandália"));
        QCOMPARE(f.ds.FieldByName("PRECO")->AsFloat(), 39.9);
        f.ds.Next();
        QVERIFY(f.ds.FieldByName("QTD")->IsNull());
        QVERIFY(f.ds.FieldByName("ATIVO")->AsBoolean());
        f.ds.First();
        QCOMPARE(f.ds.FieldByName("CADASTRO")->AsDateTime().date(), QDate(2024, 3, 1));
    }

    // One change log holds all three kinds of change: ID 2 modified, ID 3 deleted and ID 4
    // appended. ChangeCount goes from 3 to 0 once ApplyUpdates returns 0.
    void appliesInsertUpdateDeleteInOneGo()
    {
        Fixture f;
        f.ds.Locate("ID", 2);
        f.ds.Edit();
        f.ds.FieldByName("PRECO")->setAsFloat(42.0);
        f.ds.FieldByName("OBS")->setAsString("observação");
        f.ds.Post();
        f.ds.Locate("ID", 3);
        f.ds.Delete();
        f.ds.Append();
        f.ds.FieldByName("ID")->setAsInteger(4);
        f.ds.FieldByName("NOME")->setAsString("Chinelo");
        // The text "02/01/2025" is stored as 2025-01-02 in the expected rows, so the date
        // conversion reads the day first.
        f.ds.FieldByName("CADASTRO")->setAsString("02/01/2025");
        f.ds.Post();
        QCOMPARE(f.ds.ChangeCount(), 3);
        QCOMPARE(f.ds.ApplyUpdates(0), 0);
        QCOMPARE(f.ds.ChangeCount(), 0);
        // COALESCE turns NULLs into visible text. ID 4 has no PRECO, so it shows as 0.00, and the
        // row for ID 3 is gone.
        QCOMPARE(f.column("SELECT ID || ':' || NOME || ':' || COALESCE(PRECO, 0) || ':' || COALESCE(OBS, '') || ':' "
                          "|| COALESCE(CADASTRO, '') FROM PRODUTO_T ORDER BY ID"),
                 (QStringList{"1:Bota:120.50::2024-03-01", QString::fromUtf8("2:Sandália:42.00:observação:"),
                              "4:Chinelo:0.00::2025-01-02"}));
    }

    void refusedCommitKeepsChangesAndLeavesNoTransaction()
    {
        Fixture f;
        TestDatabase::exec(f.path, TestDatabase::commitFailureSql());
        f.connection->Close(); // database triggers take effect on attachments made after them
        // The baseline is taken on the same connection before any edit, so the later comparison
        // shows whether the failed apply left a transaction open.
        const int before = TestDatabase::openTransactions(f.connection.get());
        f.ds.Locate("ID", 2);
        f.ds.Edit();
        f.ds.FieldByName("NOME")->setAsString("Rasteira");
        f.ds.Post();
        // The server now refuses commits. The edit is posted and in the log, so only the commit
        // step fails.
        TestDatabase::refuseCommits(f.connection.get(), true);
        try {
            f.ds.ApplyUpdates(0);
            QFAIL("a refused commit was reported as success");
        } catch (const EDatabaseError &e) {
            QVERIFY2(e.message().contains("commit recusado"), qPrintable(e.message()));
        }
        // the change stays in the log to be applied again; the server holds no transaction of ours
        QCOMPARE(f.ds.ChangeCount(), 1);
        // After the refused commit, the connection is not in a transaction and the server count is
        // back to the baseline.
        QVERIFY(!f.connection->InTransaction());
        QCOMPARE(TestDatabase::openTransactions(f.connection.get()), before);
        TestDatabase::refuseCommits(f.connection.get(), false);
        // Once refusals are switched off, the retained log applies cleanly, which shows it can be
        // reused after a failure.
        QCOMPARE(f.ds.ApplyUpdates(0), 0);
        QCOMPARE(f.column("SELECT NOME FROM PRODUTO_T WHERE ID = 2"), QStringList{"Rasteira"});
    }

    void updateWritesOnlyAssignedFields()
    {
        Fixture f;
        f.ds.First();
        f.ds.Edit();
        f.ds.FieldByName("QTD")->setAsInteger(9);
        f.ds.Post();
        // someone else changes another column meanwhile: it must survive our update
        f.connection->Close();
        TestDatabase::exec(f.path, {"UPDATE PRODUTO_T SET OBS = 'de outro' WHERE ID = 1"});
        // With only ID as key, the WHERE clause ignores the changed OBS. The expected "9:de outro"
        // shows that the SET list held only QTD, because writing OBS from the stale copy would
        // have restored NULL.
        DefinirChaveSoId(f.ds);
        f.ds.ApplyUpdates();
        QCOMPARE(f.column("SELECT QTD || ':' || OBS FROM PRODUTO_T WHERE ID = 1"), QStringList{"9:de outro"});
    }

    // Each row assigns a null QDate or QDateTime to a column of the matching type.
    void emptyDateIsSavedAsNull_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("empty");
        QTest::newRow("date") << "CADASTRO" << QVariant(QDate());
        QTest::newRow("date-time") << "ALTERADO" << QVariant(QDateTime());
    }

    void emptyDateIsSavedAsNull()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, empty);
        Fixture f;
        f.connection->Close();
        // Row 1 already has CADASTRO. This gives ALTERADO a value too, so both cases clear a
        // non-null column, and reopening the dataset loads it.
        TestDatabase::exec(f.path, {"UPDATE PRODUTO_T SET ALTERADO = '2024-03-01 10:00' WHERE ID = 1"});
        f.ds.Close();
        f.ds.Open();
        f.ds.First();
        f.ds.Edit();
        f.ds.FieldByName(field)->setValue(empty);
        f.ds.Post();
        // An invalid date or date-time makes the field null in memory before anything is written.
        QVERIFY(f.ds.FieldByName(field)->IsNull());
        f.ds.ApplyUpdates();
        // The cast and coalesce turn a NULL into the text 'null', so a NULL reads differently from
        // any stored value.
        QCOMPARE(f.column("SELECT coalesce(cast(" + field + " as varchar(30)), 'null') FROM PRODUTO_T WHERE ID = 1"),
                 QStringList{"null"});
    }

    void failedApplyKeepsChangeLogAndRaisesDatabaseText()
    {
        Fixture f;
        f.ds.Locate("ID", 1);
        f.ds.Edit();
        f.ds.FieldByName("NOME")->setAsString("Bota nova");
        f.ds.Post();
        f.ds.Append();
        // ID 2 already exists, so applying this insert violates the primary key.
        f.ds.FieldByName("ID")->setAsInteger(2); // key already taken
        f.ds.FieldByName("NOME")->setAsString("Duplicada");
        f.ds.Post();
        // This snapshot of the log is compared after the failure to show that no row was dropped.
        const TDataPacket before = f.ds.Delta();
        try {
            f.ds.ApplyUpdates(0);
            QFAIL("apply accepted a duplicate key");
        } catch (const EDatabaseError &e) {
            // Either wording is accepted, as long as the exception carries the server's text.
            QVERIFY2(e.message().contains("PRIMARY or UNIQUE KEY", Qt::CaseInsensitive)
                         || e.message().contains("violation", Qt::CaseInsensitive),
                     qPrintable(e.message()));
        }
        // Both changes, the update and the duplicate insert, are still pending.
        QCOMPARE(f.ds.ChangeCount(), 2);
        QCOMPARE(f.ds.Delta().rows.size(), before.rows.size());
        // the update that came first was rolled back with the failing insert
        QCOMPARE(f.column("SELECT NOME FROM PRODUTO_T WHERE ID = 1"), QStringList{"Bota"});
        f.ds.Locate("ID", 2);
        f.ds.Delete(); // first ID 2 found is the original row
        // CancelUpdates undoes the delete, the edit and the append, which leaves the 3 seeded
        // rows.
        f.ds.CancelUpdates();
        QCOMPARE(f.ds.RecordCount(), 3);
    }

    void recordChangedByOthersIsReported()
    {
        Fixture f;
        f.ds.First();
        f.ds.Edit();
        f.ds.FieldByName("NOME")->setAsString("Minha");
        f.ds.Post();
        f.connection->Close();
        TestDatabase::exec(f.path, {"UPDATE PRODUTO_T SET NOME = 'Outra' WHERE ID = 1"});
        // default flags compare every column: the changed name no longer matches
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, f.ds.ApplyUpdates());
        // The conflicting change stays in the log after the exception.
        QCOMPARE(f.ds.ChangeCount(), 1);
    }

    // The values are SQL quote and comment characters, an embedded NUL (5 + 1 + 6 = 12 bytes),
    // non-Latin scripts, and 60 copies of one non-ASCII character, which fills VARCHAR(60) exactly
    // in characters.
    void hostileValuesRoundTrip_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("quotes") << "O'Brien \"x\" ''; DROP TABLE PRODUTO_T; --";
        QTest::newRow("nul") << QString::fromUtf8("antes\0depois", 12);
        QTest::newRow("non-latin") << QString::fromUtf8("日本語 κόσμος Ação €");
        QTest::newRow("long") << QString(60, QChar(0x00E7));
    }

    void hostileValuesRoundTrip()
    {
        QFETCH(QString, value);
        // For the 60-character value this gives a memo of 180000 characters.
        const QString memo = value.repeated(3000); // a text far beyond any VARCHAR
        Fixture f;
        f.ds.Append();
        f.ds.FieldByName("ID")->setAsInteger(10);
        f.ds.FieldByName("NOME")->setAsString(value);
        f.ds.FieldByName("OBS")->setAsString(memo);
        f.ds.Post();
        f.ds.First();
        f.ds.Edit();
        // The same value is also written into existing row 1, so the log holds an insert followed
        // by a modification.
        f.ds.FieldByName("NOME")->setAsString(value);
        f.ds.Post();

        // Loading Delta into a separate dataset exposes the log as rows, each with an
        // UpdateStatus, so the stored values can be checked before they reach the database.
        TClientDataSet log;
        log.setData(f.ds.Delta());
        log.First(); // the insert came first
        QCOMPARE(log.UpdateStatus(), usInserted);
        QCOMPARE(log.FieldByName("NOME")->AsString(), value);
        QCOMPARE(log.FieldByName("OBS")->AsString(), memo);
        log.Last();
        QCOMPARE(log.UpdateStatus(), usModified);
        QCOMPARE(log.FieldByName("NOME")->AsString(), value);

        // After applying, the dataset is reopened so the values are reread from the file. The
        // count of 4 is the 3 seeded rows plus the insert.
        f.ds.ApplyUpdates();
        f.ds.Close();
        f.ds.Open();
        QVERIFY(f.ds.Locate("ID", 10));
        QCOMPARE(f.ds.FieldByName("NOME")->AsString(), value);
        QCOMPARE(f.ds.FieldByName("OBS")->AsString(), memo);
        QVERIFY(f.ds.Locate("ID", 1));
        QCOMPARE(f.ds.FieldByName("NOME")->AsString(), value);
        QCOMPARE(f.column("SELECT COUNT(*) FROM PRODUTO_T"), QStringList{"4"});
    }

    void providerFindsTableAndParams()
    {
        Fixture f;
        // The provider takes the table name from the query's FROM clause.
        QCOMPARE(f.provider.tableName(), QString("PRODUTO_T"));
        TSQLQuery q;
        q.SQLConnection = f.connection.get();
        q.SQL << "select (select max(ID_CF) from CONFIG) as X, A.ID from PRODUTO_T A where A.NOME = :NOME";
        TDataSetProvider p;
        p.setDataSet(&q);
        // A subquery on another table at the front of the select list does not mislead the table
        // detection.
        QCOMPARE(p.tableName(), QString("PRODUTO_T"));
        TClientDataSet ds;
        ds.setProvider(&p);
        // FetchParams asks the provider for the query's parameters, which gives just :NOME.
        ds.FetchParams();
        QCOMPARE(ds.Params().Count(), 1);
        ds.Params().ParamByName("NOME").setAsString(QString::fromUtf8("Tênis"));
        ds.Open();
        // Only ID 3 has that name.
        QCOMPARE(ds.RecordCount(), 1);
        QCOMPARE(ds.FieldByName("ID")->AsInteger(), 3);
    }

private:
    // Marks ID as both key and updatable and every other field as updatable only. The WHERE clause
    // then matches on ID alone, instead of the default comparison of every column that
    // recordChangedByOthersIsReported relies on.
    static void DefinirChaveSoId(TClientDataSet &ds)
    {
        for (int i = 0; i < ds.FieldCount(); ++i)
            ds.Fields(i)->ProviderFlags = ds.Fields(i)->FieldName() == "ID" ? TProviderFlags(pfInUpdate | pfInKey)
                                                                            : TProviderFlags(pfInUpdate);
    }
};

QTEST_GUILESS_MAIN(TestClientDataSetProvider)
#include "tst_clientdataset_provider.moc"
