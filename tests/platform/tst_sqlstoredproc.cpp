/*
 * Checks TSQLStoredProc: the execute procedure text it builds from its name and declared
 * parameters, how values reach the GRAVALOG procedure as bound parameters, and the errors for a
 * repeated, unknown or missing name and for a missing connection. Results are read back through
 * TestDatabase after the procedure's own connection is closed.
 */
#include "TestDatabase.h"
#include "TestFolder.h"
#include "platform/core/Exception.h"
#include "platform/db/SQLConnection.h"
#include "platform/db/SQLStoredProc.h"

#include <QtTest>
#include <memory>

class TestSqlStoredProc : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void buildsCallFromDeclaredParameters_data();
    void buildsCallFromDeclaredParameters();
    void passesValuesAsParameters_data();
    void passesValuesAsParameters();
    void unknownOrRepeatedParameterIsRefused();
    void missingNameOrConnectionIsReported();
};

void TestSqlStoredProc::buildsCallFromDeclaredParameters_data()
{
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QString>("text");
    // With no parameters, no parentheses follow the name.
    QTest::newRow("none") << "LIMPAR" << QStringList{} << "execute procedure LIMPAR";
    QTest::newRow("three") << "GRAVALOG" << QStringList{"CHAVE", "ARQ", "CAMPO"}
                           << "execute procedure GRAVALOG(?, ?, ?)";
    // The name is wrapped in double quotes with its inner quote doubled, so everything after it
    // stays part of the name instead of becoming SQL.
    QTest::newRow("odd name is quoted") << "X\" (1); drop table PARAM; --" << QStringList{"A"}
                                        << "execute procedure \"X\"\" (1); drop table PARAM; --\"(?)";
}

void TestSqlStoredProc::buildsCallFromDeclaredParameters()
{
    QFETCH(QString, procedure);
    QFETCH(QStringList, params);
    QFETCH(QString, text);
    TSQLStoredProc stp;
    stp.StoredProcName = procedure;
    for (const QString &p : params)
        stp.AddParam(p);
    QCOMPARE(stp.CommandText(), text);
    // One parameter for each AddParam.
    QCOMPARE(stp.Params().Count(), params.size());
}

void TestSqlStoredProc::passesValuesAsParameters_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("quote") << "O'Brien";
    QTest::newRow("injection") << "x'); delete from LOG_ALTERACOES; --";
    QTest::newRow("colon name") << ":CHAVE";
    QTest::newRow("accents") << "Ação São João";
    QTest::newRow("empty") << "";
}

void TestSqlStoredProc::passesValuesAsParameters()
{
    QFETCH(QString, value);
    TestFolder folder;
    const QString path = folder.createDatabase();
    std::unique_ptr<TCRSQLConnection> c(TestDatabase::openConnection(path));
    TSQLStoredProc stp;
    stp.SQLConnection = c.get();
    stp.StoredProcName = "GRAVALOG";
    // All seven parameters are declared and set empty before the real values go in.
    for (const char *name : {"CHAVE", "ARQ", "CAMPO", "USUARIO", "DATA", "VRANT", "VRATU"})
        stp.AddParam(name).setAsString(QString());
    // Lookup ignores case, so chave finds CHAVE.
    stp.ParamByName("chave").setAsString("K1");
    stp.ParamByName("VRANT").setAsString(value);
    stp.ParamByName("DATA").setAsDateTime(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
    stp.ExecProc();
    c->Close();

    // A single CHAVE_LG value shows that one call wrote one row.
    QCOMPARE(TestDatabase::column(path, "select CHAVE_LG from LOG_ALTERACOES"), QStringList{"K1"});
    QCOMPARE(TestDatabase::scalar(path, "select VRANT_LG from LOG_ALTERACOES"), value);
    // The timestamp as TestDatabase::scalar renders it, day first.
    QCOMPARE(TestDatabase::scalar(path, "select DATA_LG from LOG_ALTERACOES"), QString("06/05/2024 07:08:09"));
}

void TestSqlStoredProc::unknownOrRepeatedParameterIsRefused()
{
    TSQLStoredProc stp;
    stp.AddParam("A");
    // Names are compared regardless of case, so a repeats A.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, stp.AddParam("a"));
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, stp.ParamByName("B"));
    // The refused calls added nothing.
    QCOMPARE(stp.Params().Count(), 1);
}

void TestSqlStoredProc::missingNameOrConnectionIsReported()
{
    TSQLStoredProc stp;
    stp.AddParam("A");
    // The first call fails for lack of a procedure name; once the name is set, the second call
    // fails on the missing connection.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, stp.ExecProc());
    stp.StoredProcName = "GRAVALOG";
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, stp.ExecProc());
}

QTEST_GUILESS_MAIN(TestSqlStoredProc)
#include "tst_sqlstoredproc.moc"
