/*
 * Checks TSQLQuery on its own and against new databases from TestFolder. It covers how named
 * parameters are parsed into positional ones, that values travel as bound parameters rather than
 * inside the statement text, and how text is checked against numeric and sized columns. It also
 * covers when a statement is prepared again, and how missing configuration, parameters and fields
 * are reported. The last test covers TScriptRunner, which splits scripts on the terminator set by
 * SET TERM and either collects or raises errors.
 */
#include "TestDatabase.h"
#include "TestFolder.h"
#include "platform/core/Exception.h"
#include "platform/db/SQLConnection.h"
#include "platform/db/SQLQuery.h"
#include "platform/db/ScriptRunner.h"

#include <QtTest>
#include <memory>

class TestSqlQuery : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parsesNamedParameters_data();
    void parsesNamedParameters();
    void roundTripsHostileTextAsParameters_data();
    void roundTripsHostileTextAsParameters();
    void textInNumericParameterIsRefused();
    void oversizedTextFindsNothingWhenAsked();
    void sameLinesReuseTheirParametersEditedLinesAreParsedAgain();
    void unconfiguredConnectionFailsOnFirstUse();
    void missingParameterAndFieldAreReported();
    void scriptRunnerHandlesSetTermAndSkipsErrors();
};

void TestSqlQuery::parsesNamedParameters_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");
    // Each :name becomes ?, and each name is listed once, spelled as at its first use.
    QTest::newRow("plain") << "select * from T where A=:A and B = :b" << "select * from T where A=? and B = ?" << QStringList{"A", "b"};
    // Names match regardless of case, so P and p are one parameter, yet both places still get a ?.
    QTest::newRow("repeated") << "where X=:P or Y=:p" << "where X=? or Y=?" << QStringList{"P"};
    // Text inside single quotes, including a doubled quote, or after -- on a line is copied
    // unchanged, so a colon there names no parameter.
    QTest::newRow("quoted") << "where X=':NOT' and Y=:YES" << "where X=':NOT' and Y=?" << QStringList{"YES"};
    QTest::newRow("doubled quote") << "where X='a'':b' and Y=:Y" << "where X='a'':b' and Y=?" << QStringList{"Y"};
    QTest::newRow("comment") << "-- :C\nselect :D" << "-- :C\nselect ?" << QStringList{"D"};
    // The colon inside a quoted time names no parameter either, so the list is empty.
    QTest::newRow("time literal") << "select '10:30' from R" << "select '10:30' from R" << QStringList{};
}

void TestSqlQuery::parsesNamedParameters()
{
    QFETCH(QString, sql);
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    const ParsedStatement p = parseNamedParameters(sql);
    QCOMPARE(p.text, text);
    QCOMPARE(p.names, names);
}

void TestSqlQuery::roundTripsHostileTextAsParameters_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("quote") << "O'Brien";
    // Had this value been spliced into the text, the delete would run; the count in the select
    // below must stay 1.
    QTest::newRow("injection") << "x'; delete from PARAM; --";
    QTest::newRow("accents") << "Ação São João ÇÃÕ";
    QTest::newRow("non-latin") << "日本語 κόσμος";
    QTest::newRow("colon name") << ":VALOR";
    QTest::newRow("long") << QString(1500, QLatin1Char('z'));
}

void TestSqlQuery::roundTripsHostileTextAsParameters()
{
    QFETCH(QString, value);
    TestFolder folder;
    const QString path = folder.createDatabase();
    std::unique_ptr<TCRSQLConnection> c(TestDatabase::openConnection(path));
    TSQLQuery ins;
    ins.SQLConnection = c.get();
    // Two SQL lines, which together make one statement.
    ins.SQL << "insert into PARAM (GRUPO_PA, PARAM_PA, VALOR_PA)" << "values (:GRUPO, :PARAM, :VALOR)";
    ins.ParamByName("GRUPO").setAsString("G");
    ins.ParamByName("PARAM").setAsString("P");
    ins.ParamByName("VALOR").setAsString(value);
    QCOMPARE(ins.ExecSQL(), 1);

    TSQLQuery sel;
    sel.SQLConnection = c.get();
    sel.SQL << "select VALOR_PA, (select count(*) from PARAM) N from PARAM where GRUPO_PA=:G";
    sel.ParamByName("G").setAsString("G");
    sel.Open();
    QVERIFY(!sel.Eof());
    QCOMPARE(sel.FieldByName("VALOR_PA").AsString(), value);
    // The subselect counts every row of PARAM, so 1 shows that the insert added exactly one row
    // and nothing else changed the table.
    QCOMPARE(sel.FieldByName("N").AsInteger(), 1);
    sel.Next();
    QVERIFY(sel.Eof());
}

void TestSqlQuery::textInNumericParameterIsRefused()
{
    TestFolder folder;
    const QString path = folder.createDatabase();
    TestDatabase::exec(path, {"insert into FORNECEDOR (CODIGO, NOME) values (0, 'ZERO')"});
    std::unique_ptr<TCRSQLConnection> c(TestDatabase::openConnection(path));
    TSQLQuery q;
    q.SQLConnection = c.get();
    q.SQL << "select NOME from FORNECEDOR where CODIGO = :C";
    // Qt alone would bind "abc" as 0 and find supplier 0.
    q.ParamByName("C").setAsString("abc");
    // The text must be refused before any row is read.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, q.Open());
    q.ParamByName("C").setAsString("0");
    q.Open();
    // The same query object is reused with a valid number after the failed open.
    QCOMPARE(q.FieldByName("NOME").AsString(), QString("ZERO"));
}

void TestSqlQuery::oversizedTextFindsNothingWhenAsked()
{
    TestFolder folder;
    const QString path = folder.createDatabase();
    std::unique_ptr<TCRSQLConnection> c(TestDatabase::openConnection(path));
    TSQLQuery q;
    q.SQLConnection = c.get();
    q.SQL << "select count(*) from PARAM where GRUPO_PA = :G";
    q.ParamByName("G").setAsString(QString(31, QLatin1Char('x'))); // GRUPO_PA holds 30
    // By default an oversized value is an error.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, q.Open());
    // With this flag the statement returns no row at all, not even the single row of count(*), so
    // Eof is true at once.
    q.EmptyOnOversizedText = true;
    q.Open();
    QVERIFY(q.Eof());
    q.ParamByName("G").setAsString(QString(30, QChar(0x00C7))); // 30 letters of two bytes each still fit
    q.Open();
    // This time the statement ran: count(*) gives its one row, 0, because no such group exists.
    QCOMPARE(q.Fields(0).AsInteger(), 0);
    QString pairs;
    // Sixty UTF-16 units but thirty characters. The length check counts characters, so the open
    // succeeds.
    for (int i = 0; i < 30; ++i)
        pairs += QString::fromUcs4(U"\U0001F45F"); // a shoe: one letter, two UTF-16 units
    q.ParamByName("G").setAsString(pairs);
    q.Open();
    QCOMPARE(q.Fields(0).AsInteger(), 0);
}

void TestSqlQuery::sameLinesReuseTheirParametersEditedLinesAreParsedAgain()
{
    TestFolder folder;
    const QString path = folder.createDatabase();
    TestDatabase::exec(path, {"insert into PARAM (GRUPO_PA, PARAM_PA, VALOR_PA) values ('G', 'P', 'V')"});
    std::unique_ptr<TCRSQLConnection> c(TestDatabase::openConnection(path));
    TSQLQuery q;
    q.SQLConnection = c.get();
    q.SQL << "select VALOR_PA from PARAM" << "where GRUPO_PA = :G";
    q.ParamByName("G").setAsString("G");
    q.Open();
    // Number of statements the connection has prepared so far; the checks below compare against
    // it.
    const int prepared = c->PreparedStatements();
    // windows assign their lines again before each run: values stay, nothing is prepared again
    q.SQL = QStringList{"select VALOR_PA from PARAM", "where GRUPO_PA = :G"};
    q.Open();
    QCOMPARE(q.FieldByName("VALOR_PA").AsString(), QString("V"));
    QCOMPARE(c->PreparedStatements(), prepared);
    // a line edited in place is a new text
    q.SQL[1] = "where PARAM_PA = :P";
    // Editing a line drops the old parameter list, so G is no longer known.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, q.ParamByName("G"));
    q.ParamByName("P").setAsString("P");
    q.Open();
    QCOMPARE(q.FieldByName("VALOR_PA").AsString(), QString("V"));
    // The edited text is one new statement to prepare.
    QCOMPARE(c->PreparedStatements(), prepared + 1);
}

void TestSqlQuery::unconfiguredConnectionFailsOnFirstUse()
{
    TCRSQLConnection c;
    TSQLQuery q;
    q.SQLConnection = &c;
    q.SQL << "select 1 from RDB$DATABASE";
    try {
        q.Open();
        QFAIL("no error");
    } catch (const EDatabaseError &e) {
        // The message names the missing DriverName setting.
        QVERIFY(e.message().contains("DriverName"));
    }
}

void TestSqlQuery::missingParameterAndFieldAreReported()
{
    TestFolder folder;
    const QString path = folder.createDatabase();
    std::unique_ptr<TCRSQLConnection> c(TestDatabase::openConnection(path));
    TSQLQuery q;
    q.SQLConnection = c.get();
    q.SQL << "select ID_CF from CONFIG";
    // Parameters come from parsing the text, so an unknown name is refused even before Open.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, q.ParamByName("X"));
    q.Open();
    // The database made by createDatabase has a CONFIG row with ID_CF 1.
    QCOMPARE(q.FieldByName("ID_CF").AsInteger(), 1);
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, q.FieldByName("NOPE"));
}

void TestSqlQuery::scriptRunnerHandlesSetTermAndSkipsErrors()
{
    const QString script = "CREATE TABLE X1 (A INTEGER);\n"
                           "CREATE TABLE X1 (A INTEGER);\n" // fails: exists
                           "SET TERM ^ ;\n"
                           "CREATE TRIGGER X1_BI FOR X1 ACTIVE BEFORE INSERT POSITION 0 AS\n"
                           "begin\n  NEW.A = coalesce(NEW.A, 0) + 1; -- one more\nend^\n"
                           "SET TERM ; ^\n"
                           "INSERT INTO X1 (A) VALUES (41);\n";
    // Four statements: the two CREATE TABLEs, the trigger and the INSERT. SET TERM lines are not
    // statements, and the ; inside the trigger body does not split it, because ^ ends statements
    // at that point.
    QCOMPARE(TScriptRunner::splitStatements(script).size(), 4);
    TestFolder folder;
    const QString path = folder.createDatabase();
    std::unique_ptr<TCRSQLConnection> c(TestDatabase::openConnection(path));
    QStringList errors;
    // true lets the run go on past failures and collects each message in errors; only the repeated
    // CREATE TABLE fails.
    TScriptRunner::run(c.get(), script, true, &errors);
    QCOMPARE(errors.size(), 1);
    // With false, the same failure raises instead.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, TScriptRunner::run(c.get(), "CREATE TABLE X1 (A INTEGER);", false));
    c->Close();
    // The trigger adds one to the inserted 41, so 42 shows that the trigger was created and fired.
    QCOMPARE(TestDatabase::scalar(path, "select A from X1"), QString("42"));
}

QTEST_GUILESS_MAIN(TestSqlQuery)
#include "tst_sqlquery.moc"
