/*
 * Tests TVXClientDataSet over a small table of three bank agency rows, plus the free dataset
 * helpers. Each test builds a Fixture with its own folder, database and open connection.
 * setUpAgencies points a dataset at that connection, gives it a base query and two disabled
 * criteria, and builds the statement once. The tests cover the internal provider's need for a
 * connection, building before opening when criteria exist, key flags from setKeyFields, the
 * state-change callback, and how apply errors are raised again.
 */
#include "TestDatabase.h"
#include "TestFolder.h"
#include "dbaccess/DataSetHelpers.h"
#include "dbaccess/VXClientDataSet.h"
#include "platform/core/Exception.h"
#include "platform/db/SQLConnection.h"

#include <QtTest>
#include <typeinfo>
#include <memory>

class TestVXClientDataSet : public QObject {
    Q_OBJECT
private:
    struct Fixture {
        TestFolder folder;
        QString path;
        std::unique_ptr<TCRSQLConnection> connection;

        Fixture()
        {
            path = folder.createDatabase();
            // Bank 001 matches rows 1 and 2, and adding the town filter leaves only row 1.
            TestDatabase::exec(path, {
                "CREATE TABLE AGENCIA_BANCARIA (ID_AB INTEGER NOT NULL PRIMARY KEY, AGENCIA_AB VARCHAR(10), "
                "MUNICIPIO_AB VARCHAR(40), BANCO_AB VARCHAR(3))",
                "INSERT INTO AGENCIA_BANCARIA VALUES (1, '0101', 'NOVO HAMBURGO', '001')",
                "INSERT INTO AGENCIA_BANCARIA VALUES (2, '0202', 'SAPIRANGA', '001')",
                "INSERT INTO AGENCIA_BANCARIA VALUES (3, '0303', 'NOVO HAMBURGO', '104')",
            });
            connection.reset(TestDatabase::openConnection(path));
        }
    };

    static void setUpAgencies(TVXClientDataSet &cds, TCRSQLConnection *connection)
    {
        cds.setSQLConnection(connection);
        cds.setSQL({"SELECT A.ID_AB, A.AGENCIA_AB, A.MUNICIPIO_AB, A.BANCO_AB", "FROM AGENCIA_BANCARIA A",
                    "ORDER BY A.ID_AB"});
        TCriteria criteria;
        // Both criteria start disabled; their bracketed placeholders become string parameters that
        // must be filled before BuildSQL.
        criteria.Add("BANCO_CRITERIA", "A.BANCO_AB = '[BANCO_PARAM]'", false);
        criteria.Add("MUNICIPIO_CRITERIA", "A.MUNICIPIO_AB LIKE '%[MUNICIPIO_PARAM]%'", false);
        cds.setCriteria(criteria);
        cds.BuildSQL();
    }

private Q_SLOTS:
    void needsConnectionForInternalProvider()
    {
        TVXClientDataSet cds;
        // With no provider named, the dataset uses its own internal one.
        QCOMPARE(cds.ProviderName(), QString("internal"));
        QCOMPARE(cds.InternalProvider()->objectName(), QString("internal"));
        cds.setSQL({"SELECT * FROM CONFIG"});
        try {
            // Open fails with the provider's message and leaves the dataset closed.
            cds.Open();
            QFAIL("opened without a connection");
        } catch (const Exception &e) {
            QCOMPARE(e.message(), QString::fromUtf8("É necessário preencher a propriedade SQLConnection para utilizar o provider interno."));
        }
        QVERIFY(!cds.Active());
    }

    void queryWithCriteriaNeedsBuildBeforeOpen()
    {
        Fixture f;
        TVXClientDataSet cds;
        cds.setSQLConnection(f.connection.get());
        cds.setSQL({"SELECT * FROM AGENCIA_BANCARIA"});
        cds.Criteria().Add("C", "ID_AB = 1", true);
        // Opening before BuildSQL fails with a database error; once the statement is built, the
        // criterion filters the table to one row.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, cds.Open());
        cds.BuildSQL();
        cds.Open();
        QCOMPARE(cds.RecordCount(), 1);
    }

    void criteriaFilterRowsAndKeysApply()
    {
        Fixture f;
        TVXClientDataSet cds;
        setUpAgencies(cds, f.connection.get());
        // Bank 001 together with town text HAMBURGO matches only row 1.
        cds.StringParams().ParamByName("BANCO_PARAM")->Value = "001";
        cds.StringParams().ParamByName("MUNICIPIO_PARAM")->Value = "HAMBURGO";
        cds.CriterionByName("BANCO_CRITERIA")->Enabled = true;
        cds.CriterionByName("MUNICIPIO_CRITERIA")->Enabled = true;
        cds.BuildSQL();
        // Key names match regardless of case; the key field gets only pfInKey and every other
        // field only pfInUpdate.
        cds.setKeyFields({"id_ab"});
        cds.Open();
        QCOMPARE(cds.RecordCount(), 1);
        QCOMPARE(cds.FieldByName("ID_AB")->ProviderFlags, TProviderFlags(pfInKey));
        QCOMPARE(cds.FieldByName("AGENCIA_AB")->ProviderFlags, TProviderFlags(pfInUpdate));

        // opening again does not rebuild: new values need BuildSQL
        cds.CriterionByName("MUNICIPIO_CRITERIA")->Enabled = false;
        cds.Close();
        cds.Open();
        QCOMPARE(cds.RecordCount(), 1);
        cds.Close();
        // After rebuilding, only the bank filter remains, so two rows match.
        cds.BuildSQL();
        cds.Open();
        QCOMPARE(cds.RecordCount(), 2);

        // Resetting the keys moves pfInKey to MUNICIPIO_AB and returns ID_AB to pfInUpdate; the
        // unknown name NADA is ignored.
        cds.setKeyFields({"MUNICIPIO_AB", "NADA"});
        QCOMPARE(cds.FieldByName("MUNICIPIO_AB")->ProviderFlags, TProviderFlags(pfInKey));
        QCOMPARE(cds.FieldByName("ID_AB")->ProviderFlags, TProviderFlags(pfInUpdate));
    }

    void stateChangedFiresAfterEachChange()
    {
        Fixture f;
        TVXClientDataSet cds;
        setUpAgencies(cds, f.connection.get());
        QList<TDataSetState> states;
        // The callback reads the state after each change, so Cancel and Post both record dsBrowse,
        // and Open adds nothing to the list.
        cds.OnStateChanged = [&states](TClientDataSet *sender) { states << sender->State(); };
        cds.Open();
        cds.Edit();
        cds.Cancel();
        cds.Append();
        cds.FieldByName("ID_AB")->setAsInteger(9);
        cds.Post();
        QCOMPARE(states, (QList<TDataSetState>{dsEdit, dsBrowse, dsInsert, dsBrowse}));
    }

    void appliesAndReRaisesDatabaseErrors()
    {
        Fixture f;
        TVXClientDataSet cds;
        setUpAgencies(cds, f.connection.get());
        cds.setKeyFields({"ID_AB"});
        cds.Open();
        cds.First();
        cds.Edit();
        cds.FieldByName("AGENCIA_AB")->setAsString("9999");
        cds.Post();
        cds.ApplyUpdates(0);
        // The connection is closed before the stored value is read back through
        // TestDatabase::scalar.
        f.connection->Close();
        QCOMPARE(TestDatabase::scalar(f.path, "SELECT AGENCIA_AB FROM AGENCIA_BANCARIA WHERE ID_AB = 1"), QString("9999"));

        cds.Append();
        // ID 2 already exists, so applying the insert breaks the primary key.
        cds.FieldByName("ID_AB")->setAsInteger(2);
        cds.Post();
        try {
            cds.ApplyUpdates(0);
            QFAIL("duplicate key accepted");
        } catch (const Exception &e) {
            // raised again as a plain error with the database's message
            QCOMPARE(typeid(e).name(), typeid(Exception).name());
            QVERIFY2(e.message().contains("violation", Qt::CaseInsensitive), qPrintable(e.message()));
        }
        // The failed insert stays pending in the change log.
        QCOMPARE(cds.ChangeCount(), 1);
    }

    void helpers()
    {
        Fixture f;
        TClientDataSet cds;
        // A null dataset and a closed one both count zero records.
        QCOMPARE(QtdeRegistros(nullptr), 0);
        QCOMPARE(QtdeRegistros(&cds), 0);
        AbrirClientDataSet(&cds, "SELECT ID_AB, BANCO_AB FROM AGENCIA_BANCARIA", f.connection.get());
        QCOMPARE(QtdeRegistros(&cds), 3);
        // A query naming an unknown column raises EDatabaseError.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError,
                                 AbrirClientDataSet(&cds, "SELECT NADA FROM AGENCIA_BANCARIA", f.connection.get()));

        TClientDataSet keys;
        keys.FieldDefs().Add("ID", ftInteger);
        keys.FieldDefs().Add("ID_PEDIDO", ftInteger);
        keys.FieldDefs().Add("VALOR", ftFloat);
        keys.CreateDataSet();
        // The key is given in lower case, yet the upper-case fields match. Key fields get the
        // update, where and key flags, and every other field gets update only.
        DefinirChave(&keys, "id_pedido");
        const TProviderFlags key = pfInUpdate | pfInWhere | pfInKey;
        QCOMPARE(keys.FieldByName("ID")->ProviderFlags, key); // a part of ID_PEDIDO counts too
        QCOMPARE(keys.FieldByName("ID_PEDIDO")->ProviderFlags, key);
        QCOMPARE(keys.FieldByName("VALOR")->ProviderFlags, TProviderFlags(pfInUpdate));
    }
};

QTEST_GUILESS_MAIN(TestVXClientDataSet)
#include "tst_vxclientdataset.moc"
