/*
 * Tests the in-memory dataset on its own: navigation, required fields and edit states, the change
 * log and Delta, cancel and merge, indexes, Locate, filters and their errors, clone cursors,
 * nested detail rows, events, the grid model with selection sync, and numeric display masks.
 * Almost every test starts from makeProducts, a five-row table whose change log is already merged,
 * so counts of changes begin at zero. The helper ids walks the current view, so results reflect
 * whatever index or filter is active. Expected orders in the comments below are derived from the
 * five rows' GRUPO and PRECO values.
 */
#include "platform/core/Exception.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSetSelectionSync.h"
#include "platform/db/DataSetTableModel.h"
#include "platform/db/FieldValues.h"

#include <QItemSelectionModel>
#include <QtTest>

// Behaviour of the in-memory dataset on its own (no database).
class TestClientDataSet : public QObject {
    Q_OBJECT
private:
    // ID is the only required field, which requiredFieldAndEditModeAreChecked relies on. Rows are
    // appended in ID order 1 to 5, and merging the log at the end makes them count as original
    // data rather than inserts.
    static void makeProducts(TClientDataSet &ds)
    {
        ds.FieldDefs().Add("ID", ftInteger, 0, true);
        ds.FieldDefs().Add("NOME", ftString, 40);
        ds.FieldDefs().Add("GRUPO", ftString, 10);
        ds.FieldDefs().Add("PRECO", ftFloat);
        ds.CreateDataSet();
        const struct {
            int id;
            const char *nome, *grupo;
            double preco;
        } rows[] = {{1, "Bota", "B", 120.5}, {2, "sandália", "A", 39.9}, {3, "Tênis", "B", 199.0},
                    {4, "Chinelo O'Neil", "A", 19.9}, {5, "bota cano longo", "C", 250.0}};
        for (const auto &r : rows) {
            ds.Append();
            ds.FieldByName("ID")->setAsInteger(r.id);
            ds.FieldByName("NOME")->setAsString(QString::fromUtf8(r.nome));
            ds.FieldByName("GRUPO")->setAsString(r.grupo);
            ds.FieldByName("PRECO")->setAsFloat(r.preco);
            ds.Post();
        }
        ds.MergeChangeLog();
    }

    // Walks from First to Eof in the active order and filter, and leaves the cursor at Eof.
    static QList<int> ids(TClientDataSet &ds)
    {
        QList<int> out;
        for (ds.First(); !ds.Eof(); ds.Next())
            out << ds.FieldByName("ID")->AsInteger();
        return out;
    }

private Q_SLOTS:
    void createAppendAndWalk()
    {
        TClientDataSet ds;
        makeProducts(ds);
        QCOMPARE(ds.RecordCount(), 5);
        QCOMPARE(ids(ds), (QList<int>{1, 2, 3, 4, 5}));
        QVERIFY(ds.Eof());
        // RecNo is 1-based: 3 selects the third row, "Tênis".
        ds.setRecNo(3);
        QCOMPARE(ds.FieldByName("NOME")->AsString(), QString::fromUtf8("Tênis"));
        QCOMPARE(ds.ChangeCount(), 0);
        // An unknown field name throws instead of returning null.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, ds.FieldByName("NADA"));
    }

    void requiredFieldAndEditModeAreChecked()
    {
        TClientDataSet ds;
        makeProducts(ds);
        // After makeProducts the dataset is browsing, so assigning a field without Edit or Append
        // throws.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, ds.FieldByName("NOME")->setAsString("x"));
        ds.Append();
        ds.FieldByName("NOME")->setAsString("sem id");
        // Post with the required ID empty throws and stays in dsInsert; Cancel then discards the
        // new record entirely.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, ds.Post());
        QCOMPARE(ds.State(), dsInsert);
        ds.Cancel();
        QCOMPARE(ds.RecordCount(), 5);
        QCOMPARE(ds.ChangeCount(), 0);
        ds.Edit();
        QVERIFY_THROWS_EXCEPTION(EConvertError, ds.FieldByName("ID")->setAsString("abc"));
    }

    void changeLogCopyShowsBeforeRowAndAssignedFields()
    {
        TClientDataSet ds;
        makeProducts(ds);
        ds.Locate("ID", 2);
        ds.Edit();
        ds.FieldByName("PRECO")->setAsFloat(45.0);
        ds.Post();
        ds.Locate("ID", 4);
        ds.Delete();
        ds.Append();
        ds.FieldByName("ID")->setAsInteger(9);
        ds.FieldByName("NOME")->setAsString("Novo");
        ds.Post();
        // Three changes: ID 2 modified (twice, but counted once), ID 4 deleted, and ID 9 inserted.
        ds.Locate("ID", 2); // a second edit of the same record stays one change
        ds.Edit();
        ds.FieldByName("GRUPO")->setAsString("Z");
        ds.Post();
        QCOMPARE(ds.ChangeCount(), 3);

        TClientDataSet log;
        log.setData(ds.Delta());
        // Four rows because a modification contributes a before-row and an after-row, while the
        // delete and the insert add one each.
        QCOMPARE(log.RecordCount(), 4);
        log.First();
        QCOMPARE(log.UpdateStatus(), usUnmodified); // before-row
        QCOMPARE(log.FieldByName("PRECO")->AsFloat(), 39.9);
        QCOMPARE(log.FieldByName("GRUPO")->AsString(), QString("A"));
        log.Next();
        QCOMPARE(log.UpdateStatus(), usModified);
        QCOMPARE(log.FieldByName("PRECO")->AsFloat(), 45.0);
        QVERIFY(log.FieldByName("PRECO")->IsAssigned());
        QCOMPARE(log.FieldByName("GRUPO")->AsString(), QString("Z"));
        // The after-row carries only fields that were assigned; NOME was never set, so it is
        // unassigned and null.
        QVERIFY(!log.FieldByName("NOME")->IsAssigned());
        QVERIFY(log.FieldByName("NOME")->IsNull());
        log.Next();
        QCOMPARE(log.UpdateStatus(), usDeleted);
        QCOMPARE(log.FieldByName("ID")->AsInteger(), 4);
        log.Next();
        QCOMPARE(log.UpdateStatus(), usInserted);
        QCOMPARE(log.FieldByName("NOME")->AsString(), QString("Novo"));
        log.Next();
        QVERIFY(log.Eof());
        // The copy built from Delta has no pending changes of its own.
        QCOMPARE(log.ChangeCount(), 0);
    }

    void insertedThenDeletedLeavesNoChange()
    {
        TClientDataSet ds;
        makeProducts(ds);
        ds.Append();
        ds.FieldByName("ID")->setAsInteger(10);
        ds.Post();
        ds.Delete();
        // Inserting and then deleting the same record cancels out: no change remains.
        QCOMPARE(ds.ChangeCount(), 0);
        QCOMPARE(ds.RecordCount(), 5);
    }

    void cancelUpdatesRestoresAndMergeAccepts()
    {
        TClientDataSet ds;
        makeProducts(ds);
        ds.First();
        ds.Edit();
        ds.FieldByName("NOME")->setAsString("Mudado");
        ds.Post();
        ds.Last();
        ds.Delete();
        ds.Append();
        ds.FieldByName("ID")->setAsInteger(7);
        ds.Post();
        // Undoes the edit, the delete and the insert together, back to IDs 1 to 5 with the
        // original names.
        ds.CancelUpdates();
        QCOMPARE(ds.ChangeCount(), 0);
        QCOMPARE(ids(ds), (QList<int>{1, 2, 3, 4, 5}));
        ds.First();
        QCOMPARE(ds.FieldByName("NOME")->AsString(), QString("Bota"));

        ds.Edit();
        ds.FieldByName("NOME")->setAsString("Mudado");
        ds.Post();
        ds.MergeChangeLog();
        QCOMPARE(ds.ChangeCount(), 0);
        QCOMPARE(ds.FieldByName("NOME")->AsString(), QString("Mudado"));
        // Merging accepts the edit, so OldValue now equals the new value.
        QCOMPARE(ds.FieldByName("NOME")->OldValue().toString(), QString("Mudado"));
    }

    void emptyDataSetKeepsStructure()
    {
        TClientDataSet ds;
        makeProducts(ds);
        ds.FieldByName("NOME")->DisplayLabel = "Nome";
        ds.setIndexFieldNames("NOME");
        // Records are removed, but the dataset stays open with its fields, display labels and
        // index, and accepts new rows.
        ds.EmptyDataSet();
        QVERIFY(ds.Active());
        QVERIFY(ds.IsEmpty());
        QCOMPARE(ds.FieldCount(), 4);
        QCOMPARE(ds.FieldByName("NOME")->DisplayLabel, QString("Nome"));
        ds.Append();
        ds.FieldByName("ID")->setAsInteger(1);
        ds.Post();
        QCOMPARE(ds.RecordCount(), 1);
    }

    void indexesOrderAndFind()
    {
        TClientDataSet ds;
        makeProducts(ds);
        ds.setIndexFieldNames("GRUPO;PRECO");
        // GRUPO then PRECO: A 19.9 (4), A 39.9 (2), B 120.5 (1), B 199 (3), C 250 (5).
        QCOMPARE(ids(ds), (QList<int>{4, 2, 1, 3, 5}));
        QVERIFY(ds.FindKey({"B", 199.0}));
        QCOMPARE(ds.FieldByName("ID")->AsInteger(), 3);
        // A miss leaves the cursor where it was.
        QVERIFY(!ds.FindKey({"B", 1.0}));
        QCOMPARE(ds.FieldByName("ID")->AsInteger(), 3); // unchanged on a miss

        TIndexDef &desc = ds.IndexDefs().Add("PorPrecoDesc", "PRECO", ixDescending);
        Q_UNUSED(desc)
        TIndexDef &mixed = ds.IndexDefs().Add("GrupoPrecoDesc", "GRUPO;PRECO");
        mixed.DescFields = "PRECO";
        ds.setIndexName("PorPrecoDesc");
        // Descending PRECO: 250 (5), 199 (3), 120.5 (1), 39.9 (2), 19.9 (4).
        QCOMPARE(ids(ds), (QList<int>{5, 3, 1, 2, 4}));
        ds.setIndexName("GrupoPrecoDesc");
        // GRUPO ascending with PRECO descending: A 39.9 (2), A 19.9 (4), B 199 (3), B 120.5 (1), C
        // 250 (5).
        QCOMPARE(ids(ds), (QList<int>{2, 4, 3, 1, 5}));
        QVERIFY(ds.FindKey({"A", 19.9}));
        QCOMPARE(ds.FieldByName("ID")->AsInteger(), 4);
        // Choosing a named index clears IndexFieldNames.
        QCOMPARE(ds.IndexFieldNames(), QString());

        // an edited key moves the record to its place and keeps it current
        ds.setIndexFieldNames("PRECO");
        ds.Locate("ID", 5);
        ds.Edit();
        ds.FieldByName("PRECO")->setAsFloat(1.0);
        ds.Post();
        // Lowering ID 5's price from 250 to 1.0 moves it to the top and keeps it current.
        QCOMPARE(ds.RecNo(), 1);
        QCOMPARE(ds.FieldByName("ID")->AsInteger(), 5);
        ds.Append();
        ds.FieldByName("ID")->setAsInteger(6);
        ds.FieldByName("PRECO")->setAsFloat(100.0);
        ds.Post();
        // 1.0 (5), 19.9 (4), 39.9 (2), 100 (6), 120.5 (1), 199 (3).
        QCOMPARE(ids(ds), (QList<int>{5, 4, 2, 6, 1, 3}));

        QVERIFY_THROWS_EXCEPTION(EDatabaseError, ds.setIndexFieldNames("NADA"));
        // A failed index change keeps the previous one.
        QCOMPARE(ds.IndexFieldNames(), QString("PRECO"));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, ds.setIndexName("Inexistente"));
        ds.setIndexFieldNames("");
        // FindKey without an active index throws.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, ds.FindKey({1}));
    }

    void locateOptions_data()
    {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QVariant>("values");
        QTest::addColumn<int>("options");
        // options is a TLocateOptions bitmask. "bota c" as a partial key matches only "bota cano
        // longo"; "TÊN" ignoring case matches "Tênis", so accented letters fold too. Two fields
        // take a QVariantList. "3" converts to match an integer ID, while "x" just fails without
        // throwing.
        QTest::addColumn<int>("expected"); // 0: not found
        QTest::newRow("exact") << "NOME" << QVariant("Bota") << 0 << 1;
        QTest::newRow("case differs") << "NOME" << QVariant("bota") << 0 << 0;
        QTest::newRow("case insensitive") << "NOME" << QVariant("BOTA") << int(loCaseInsensitive) << 1;
        QTest::newRow("partial") << "NOME" << QVariant("bota c") << int(loPartialKey) << 5;
        QTest::newRow("partial ci") << "NOME" << QVariant("TÊN") << int(loPartialKey | loCaseInsensitive) << 3;
        QTest::newRow("two fields") << "GRUPO;PRECO" << QVariant(QVariantList{"A", 19.9}) << 0 << 4;
        QTest::newRow("quote") << "NOME" << QVariant("Chinelo O'Neil") << 0 << 4;
        QTest::newRow("text in integer") << "ID" << QVariant("x") << 0 << 0;
        QTest::newRow("integer as text") << "ID" << QVariant("3") << 0 << 3;
    }

    void locateOptions()
    {
        QFETCH(QString, fields);
        QFETCH(QVariant, values);
        QFETCH(int, options);
        QFETCH(int, expected);
        TClientDataSet ds;
        makeProducts(ds);
        // Starting on record 2 lets a miss be checked as the cursor staying on ID 2.
        ds.setRecNo(2);
        QCOMPARE(ds.Locate(fields, values, TLocateOptions(options)), expected != 0);
        QCOMPARE(ds.FieldByName("ID")->AsInteger(), expected ? expected : 2);
    }

    void filters_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QList<int>>("expected");
        // '%' spans any text and '_' exactly one character, so 'Bot_' matches "Bota" but not "bota
        // cano longo".
        QTest::newRow("like") << "NOME like '%ota%'" << QList<int>{1, 5};
        QTest::newRow("upper like") << "upper(NOME) like '%BOTA%'" << QList<int>{1, 5};
        QTest::newRow("doubled quote") << "NOME like '%O''Neil%'" << QList<int>{4};
        // Parentheses group the B condition: A gives 2 and 4, and B above 150 gives 3.
        QTest::newRow("equal and or") << "GRUPO = 'A' or (GRUPO = 'B' and PRECO > 150)" << QList<int>{2, 3, 4};
        QTest::newRow("numbers") << "PRECO >= 39.9 and PRECO <> 199" << QList<int>{1, 2, 5};
        QTest::newRow("not") << "not GRUPO = 'B'" << QList<int>{2, 4, 5};
        QTest::newRow("brackets and in") << "[GRUPO] in ('C', 'A')" << QList<int>{2, 4, 5};
        // upper() folds the accented letter, turning "Tênis" into "TÊNIS".
        QTest::newRow("accent") << "upper(NOME) = 'TÊNIS'" << QList<int>{3};
        QTest::newRow("underscore") << "NOME like 'Bot_'" << QList<int>{1};
    }

    void filters()
    {
        QFETCH(QString, filter);
        QFETCH(QList<int>, expected);
        TClientDataSet ds;
        makeProducts(ds);
        ds.setFilter(filter);
        ds.setFiltered(true);
        QCOMPARE(ids(ds), expected);
        // RecordCount follows the filter; turning it off restores all five rows.
        QCOMPARE(ds.RecordCount(), expected.size());
        ds.setFiltered(false);
        QCOMPARE(ds.RecordCount(), 5);
    }

    void badFilterIsRefused_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::newRow("open quote") << "NOME = 'abc";
        QTest::newRow("unknown field") << "NADA = 1";
        QTest::newRow("dangling and") << "GRUPO = 'A' and";
        QTest::newRow("no operator") << "GRUPO 'A'";
        QTest::newRow("unknown function") << "foo(NOME) = 'x'";
        QTest::newRow("unbalanced") << "(GRUPO = 'A'";
    }

    void badFilterIsRefused()
    {
        QFETCH(QString, filter);
        TClientDataSet ds;
        makeProducts(ds);
        ds.setFilter(filter);
        try {
            ds.setFiltered(true);
            QFAIL("filter accepted");
        } catch (const EDatabaseError &e) {
            // Every malformed expression is refused when filtering is switched on, with a message
            // starting with this text; the filter stays off and all rows stay visible.
            QVERIFY2(e.message().startsWith(QString::fromUtf8("Expressão de filtro inválida")), qPrintable(e.message()));
        }
        QVERIFY(!ds.Filtered());
        QCOMPARE(ds.RecordCount(), 5);
    }

    // Opening with a filter that cannot be read fails as setting it does,
    // instead of showing (and letting edit) every row.
    void badFilterIsRefusedWhenOpening_data() { badFilterIsRefused_data(); }

    void badFilterIsRefusedWhenOpening()
    {
        QFETCH(QString, filter);
        TClientDataSet ds;
        ds.FieldDefs().Add("ID", ftInteger, 0, true);
        ds.FieldDefs().Add("NOME", ftString, 40);
        ds.FieldDefs().Add("GRUPO", ftString, 10);
        ds.setFilter(filter);
        // Filtering is switched on before the dataset opens, so the expression is first parsed by
        // CreateDataSet.
        ds.setFiltered(true);
        try {
            ds.CreateDataSet();
            QFAIL("opened with a filter that cannot be read");
        } catch (const EDatabaseError &e) {
            QVERIFY2(e.message().startsWith(QString::fromUtf8("Expressão de filtro inválida")), qPrintable(e.message()));
        }
        // The failed open leaves the dataset closed; the same call succeeds once the filter is
        // valid.
        QVERIFY(!ds.Active());
        ds.setFilter("GRUPO = 'A'");
        ds.CreateDataSet();
        QVERIFY(ds.Active());
        QVERIFY(ds.Filtered());
    }

    void filteredRecordLeavesViewAfterEdit()
    {
        TClientDataSet ds;
        makeProducts(ds);
        ds.setFilter("GRUPO = 'B'");
        ds.setFiltered(true);
        ds.First();
        ds.Edit();
        ds.FieldByName("GRUPO")->setAsString("X");
        ds.Post();
        // Record 1 no longer matches once its GRUPO becomes X, so it drops out and only 3 remains
        // in group B.
        QCOMPARE(ids(ds), (QList<int>{3}));
    }

    void cloneCursorSharesRecords()
    {
        TClientDataSet ds;
        makeProducts(ds);
        ds.setIndexFieldNames("PRECO");
        TClientDataSet clone;
        clone.CloneCursor(&ds, true);
        // This clone ignores the source's PRECO index and walks in stored order.
        QCOMPARE(ids(clone), (QList<int>{1, 2, 3, 4, 5})); // no order of its own
        clone.Locate("ID", 3);
        clone.Edit();
        clone.FieldByName("PRECO")->setAsFloat(5.0);
        clone.Post();
        clone.Append();
        clone.FieldByName("ID")->setAsInteger(8);
        clone.FieldByName("PRECO")->setAsFloat(500.0);
        clone.Post();
        // Changes made through the clone land in the shared records and appear in the source's
        // PRECO order: 5.0 (3), 19.9 (4), 39.9 (2), 120.5 (1), 250 (5), 500 (8).
        QCOMPARE(ids(ds), (QList<int>{3, 4, 2, 1, 5, 8}));
        // The source's ChangeCount includes the clone's edit and insert.
        QCOMPARE(ds.ChangeCount(), 2);
        ds.Locate("ID", 1);
        ds.Delete();
        QCOMPARE(clone.RecordCount(), 5);

        TClientDataSet keep;
        keep.CloneCursor(&ds);
        QCOMPARE(keep.IndexFieldNames(), QString("PRECO"));
        // Cloned without the second argument, the cursor keeps the source's index, and the
        // deletion of ID 1 shows here too.
        QCOMPARE(ids(keep), (QList<int>{3, 4, 2, 5, 8}));
    }

    void nestedDetailRowsFollowMaster()
    {
        TClientDataSet master;
        master.FieldDefs().Add("PEDIDO", ftInteger);
        TFieldDef &items = master.FieldDefs().Add("ITENS", ftDataSet);
        items.ChildDefs << TFieldDef{"ITEM", ftInteger, 0, 0, false, {}, TProviderFlags(pfInUpdate), {}}
                        << TFieldDef{"PRODUTO", ftString, 20, 0, false, {}, TProviderFlags(pfInUpdate), {}};
        master.CreateDataSet();
        TClientDataSet detail;
        // The detail dataset reads its rows from the master's ITENS field, so its contents follow
        // the current master record.
        detail.setDataSetField(master.FieldByName("ITENS"));

        for (int pedido = 1; pedido <= 2; ++pedido) {
            master.Append();
            master.FieldByName("PEDIDO")->setAsInteger(pedido);
            master.Post();
            // The detail can only open once a master record exists, hence the check after the
            // first Post.
            if (!detail.Active())
                detail.Open();
            // Order 1 gets 2 items and order 2 gets 3, so the record counts below tell the two
            // masters apart.
            for (int item = 1; item <= pedido + 1; ++item) {
                detail.Append();
                detail.FieldByName("ITEM")->setAsInteger(item);
                detail.FieldByName("PRODUTO")->setAsString(QString("P%1-%2").arg(pedido).arg(item));
                detail.Post();
            }
        }
        QCOMPARE(detail.FieldCount(), 2);
        master.First();
        QCOMPARE(detail.RecordCount(), 2);
        detail.Last();
        QCOMPARE(detail.FieldByName("PRODUTO")->AsString(), QString("P1-2"));
        master.Next();
        QCOMPARE(detail.RecordCount(), 3);
        // Moving the master repositions the detail to the first item of the new order.
        QCOMPARE(detail.FieldByName("PRODUTO")->AsString(), QString("P2-1"));
        master.Close();
        // Closing the master closes the detail too.
        QVERIFY(!detail.Active());
    }

    void eventsAndStates()
    {
        TClientDataSet ds;
        QStringList seen;
        ds.OnStateChange = [&seen](TClientDataSet *d) { seen << QString::number(d->State()); };
        ds.AfterScroll = [&seen](TClientDataSet *) { seen << "scroll"; };
        ds.BeforePost = [](TClientDataSet *d) {
            if (d->FieldByName("NOME")->AsString() == "proibido")
                throw Exception("recusado");
        };
        makeProducts(ds);
        seen.clear();
        ds.First();
        ds.Edit();
        ds.FieldByName("NOME")->setAsString("proibido");
        QVERIFY_THROWS_EXCEPTION(Exception, ds.Post());
        QCOMPARE(ds.State(), dsEdit);
        ds.Cancel();
        ds.Next();
        // First scrolls, Edit enters dsEdit, the failed Post records no state change, Cancel
        // returns to dsBrowse, and Next scrolls again.
        QCOMPARE(seen, (QStringList{"scroll", QString::number(dsEdit), QString::number(dsBrowse), "scroll"}));
        QCOMPARE(ds.ChangeCount(), 0);
    }

    void gridModelFollowsDataSet()
    {
        TClientDataSet ds;
        makeProducts(ds);
        ds.FieldByName("NOME")->DisplayLabel = "Descrição";
        ds.FieldByName("GRUPO")->Visible = false;
        ds.FieldByName("PRECO")->DisplayFormat = "#,##0.00";
        ds.FieldByName("ID")->OnGetText = [](TDataField *f, bool) { return QString("#%1").arg(f->AsInteger()); };
        TDataSetTableModel model(&ds);
        // Hiding GRUPO leaves three columns: ID, NOME and PRECO.
        QCOMPARE(model.columnCount(), 3);
        QCOMPARE(model.rowCount(), 5);
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QString::fromUtf8("Descrição"));
        // PRECO 120.5 through "#,##0.00" gives "120,50", with a comma as the decimal sign.
        QCOMPARE(model.data(model.index(0, 2)).toString(), QString("120,50"));
        QCOMPARE(model.data(model.index(2, 0)).toString(), QString("#3"));
        QCOMPARE(model.data(model.index(0, 2), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight,
                 Qt::AlignRight);

        QItemSelectionModel selection(&model);
        TDataSetSelectionSync sync(&selection, &model);
        // Making grid row 3 current moves the dataset to its fourth record (ID 4), and locating ID
        // 2 moves the selection back to row 1.
        selection.setCurrentIndex(model.index(3, 0), QItemSelectionModel::ClearAndSelect);
        QCOMPARE(ds.FieldByName("ID")->AsInteger(), 4);
        ds.Locate("ID", 2);
        QCOMPARE(selection.currentIndex().row(), 1);

        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        ds.setIndexFieldNames("PRECO");
        // Changing the index resets the model; the cheapest product comes first, and the selection
        // follows RecNo.
        QVERIFY(reset.count() >= 1);
        QCOMPARE(model.data(model.index(0, 1)).toString(), QString("Chinelo O'Neil"));
        QCOMPARE(selection.currentIndex().row(), ds.RecNo() - 1);
    }

    void displayFormats_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // Masks use ',' for grouping and '.' for decimals, while the output groups with '.' and
        // separates decimals with ','. '0' forces a digit and '#' is optional, so "0" rounds 41.6
        // to 42 and "0.##" prints 2.5 as "2,5".
        QTest::newRow("grouped") << "#,##0.00" << 1234567.891 << "1.234.567,89";
        QTest::newRow("negative") << "#,##0.00" << -1234.5 << "-1.234,50";
        QTest::newRow("small") << "#,###,##0.00" << 0.5 << "0,50";
        QTest::newRow("three decimals") << "0.000" << 2.0 << "2,000";
        QTest::newRow("optional decimals") << "0.##" << 2.5 << "2,5";
        QTest::newRow("integer") << "0" << 41.6 << "42";
    }

    void displayFormats()
    {
        QFETCH(QString, mask);
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(FieldValues::formatFloat(mask, value), text);
    }
};

// No widgets are created, so a GUI-less application is enough.
QTEST_GUILESS_MAIN(TestClientDataSet)
#include "tst_clientdataset.moc"
