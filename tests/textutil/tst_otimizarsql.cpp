/*
 * Pins down OtimizarSQL, which tidies a SELECT in two ways: it starts a new line before where,
 * inner join, right join and left join, and it deletes any left join whose alias nothing else
 * refers to. Quoted text and comments pass through untouched and end no clause. The row groups
 * cover line breaks, removals, joins that must stay, malformed input, and statements of about a
 * megabyte that must still come out exactly as expected.
 */
#include "textutil/OtimizarSQL.h"

#include <QtTest>

class TestOtimizarSQL : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void breaksLines_data();
    void breaksLines();
    void tidyingATidiedStatementChangesNothing();
    void removesUnreferencedLeftJoins_data();
    void removesUnreferencedLeftJoins();
    void keepsJoinsItMustNotRemove_data();
    void keepsJoinsItMustNotRemove();
    void survivesMalformedStatements_data();
    void survivesMalformedStatements();
    void handlesAMegabyteStatement_data();
    void handlesAMegabyteStatement();
};

// A break is CR LF put before the one character preceding the keyword, which then opens the new
// line; that character must not belong to a name, so somewhere is left alone, and a keyword at
// position 0 or 1 gets no break.
void TestOtimizarSQL::breaksLines_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    QTest::newRow("where after a blank")
        << "select a.x from A a where a.x = 1" << "select a.x from A a\r\n where a.x = 1";
    QTest::newRow("without regard to case")
        << "SELECT A.X FROM A A WHERE A.X = 1" << "SELECT A.X FROM A A\r\n WHERE A.X = 1";
    // A keyword already preceded by a line break stays put, which is also why a second pass
    // changes nothing.
    QTest::newRow("where already on its line")
        << "select a.x from A a\r\nwhere a.x = 1" << "select a.x from A a\r\nwhere a.x = 1";
    QTest::newRow("where inside a name") << "select somewhere from A" << "select somewhere from A";
    QTest::newRow("where after a parenthesis")
        << "select a.x from A a where(a.x = 1)" << "select a.x from A a\r\n where(a.x = 1)";
    QTest::newRow("where at the start") << "where x" << "where x";
    QTest::newRow("where as the second character") << " where x" << " where x";
    // Inner and right joins get their own line but are never removed; this left join stays because
    // v is used in the where clause.
    QTest::newRow("joins and where, referenced")
        << "select a.x, c.nome, r.nome from A a inner join C c on c.id = a.cli right join R r on r.id = a.rep "
           "left join V v on v.id = a.ven where v.ativo = 'S'"
        << "select a.x, c.nome, r.nome from A a\r\n inner join C c on c.id = a.cli\r\n right join R r on r.id = "
           "a.rep\r\n left join V v on v.id = a.ven\r\n where v.ativo = 'S'";
    QTest::newRow("join preceded by another character")
        << "select a.x, c.y from A a\tinner join C c on c.id = a.id"
        << "select a.x, c.y from A a\r\n\tinner join C c on c.id = a.id";
}

void TestOtimizarSQL::breaksLines()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    QCOMPARE(OtimizarSQL(sql), expected);
}

// The statement trace rewrites a query in place, so a query traced again
// must not collect more line breaks.
void TestOtimizarSQL::tidyingATidiedStatementChangesNothing()
{
    const QString once = OtimizarSQL("select a.x, c.nome from A a inner join C c on c.id = a.cli "
                                     "left join V v on v.id = a.ven where v.ativo = 'S'");
    QCOMPARE(OtimizarSQL(once), once);
}

void TestOtimizarSQL::removesUnreferencedLeftJoins_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    // A removed join leaves the line break and blank put before it; its text up to the blank
    // before the next clause disappears, which gives the doubled CR LF before where.
    QTest::newRow("alias not used")
        << "select a.x from A a left join C c on c.id = a.cli where a.x = 1"
        << "select a.x from A a\r\n \r\n where a.x = 1";
    // After AS the next word is the alias; with no alias, as in the next row, the table name
    // followed by a dot must appear elsewhere.
    QTest::newRow("alias with AS")
        << "select a.x from A a LEFT JOIN CLIENTES AS c ON c.id = a.cli where a.x = 1"
        << "select a.x from A a\r\n \r\n where a.x = 1";
    QTest::newRow("table without alias")
        << "select a.x from A a left join CLIENTES on CLIENTES.ID = a.cli where a.x = 1"
        << "select a.x from A a\r\n \r\n where a.x = 1";
    // Removing one join can leave another unreferenced: b is used only in c's condition, so once c
    // goes b goes too, in either order of the two joins.
    QTest::newRow("cascade over passes")
        << "select a.x from A a left join B b on b.id = a.b left join C c on c.id = b.c where a.x = 1"
        << "select a.x from A a\r\n \r\n \r\n where a.x = 1";
    QTest::newRow("cascade through an earlier join")
        << "select a.x from A a left join C c on c.id = a.c left join B b on b.id = c.b where a.x = 1"
        << "select a.x from A a\r\n \r\n \r\n where a.x = 1";
    QTest::newRow("only the unreferenced one")
        << "select a.x, b.y from A a left join B b on b.id = a.b left join C c on c.id = a.c where a.x = 1"
        << "select a.x, b.y from A a\r\n left join B b on b.id = a.b\r\n \r\n where a.x = 1";
    // When the join sat on its own lines, its continued condition lines go with it and the doubled
    // line break left behind collapses to one.
    QTest::newRow("condition continued on the next lines goes too")
        << "select a.x from A a\r\nleft join CLIENTES c\r\n  on c.id = a.cli\r\n  and c.ativo = 'S'\r\nwhere a.x = 1"
        << "select a.x from A a\r\nwhere a.x = 1";
    QTest::newRow("starting with in the condition")
        << "select a.x from A a left join C c on c.id = a.cli and c.nome starting with 'A' where a.x = 1"
        << "select a.x from A a\r\n \r\n where a.x = 1";
    // No break is added before order by, so its leading blank follows the blank left by the
    // removal, two blanks in all.
    QTest::newRow("order by on the join's line")
        << "select a.x from A a left join C c on c.id = a.cli order by a.x"
        << "select a.x from A a\r\n  order by a.x";
    QTest::newRow("subquery in the condition")
        << "select a.x from A a left join C c on c.id = (select max(d.id) from D d where d.a = a.x) where a.y = 1"
        << "select a.x from A a\r\n \r\n where a.y = 1";
    QTest::newRow("procedure with arguments")
        << "select a.x from A a left join SALDO(a.id, 2) s on s.id = a.id where a.x = 1"
        << "select a.x from A a\r\n \r\n where a.x = 1";
    // A closing parenthesis ends the join, so the removal stops inside the derived table and the
    // outer d is untouched.
    QTest::newRow("inside a derived table")
        << "select d.x from (select a.x from A a left join C c on c.id = a.cli) d"
        << "select d.x from (select a.x from A a\r\n ) d";
    // a.* names only one alias's columns and count(*) is no star select, so neither keeps c;
    // compare the bare star row below.
    QTest::newRow("named columns and count(*)")
        << "select a.*, count(*) from A a left join C c on c.id = a.cli group by 1"
        << "select a.*, count(*) from A a\r\n  group by 1";
    // quoted text and comments are data: no clause ends inside them
    QTest::newRow("keyword inside quoted text")
        << "select a.x from A a left join C c on c.id = a.cli and c.t = 'for' where a.x = 1"
        << "select a.x from A a\r\n \r\n where a.x = 1";
    QTest::newRow("parenthesis inside quoted text")
        << "select a.x from A a left join C c on c.id = a.cli and c.t = ')' where a.x = 1"
        << "select a.x from A a\r\n \r\n where a.x = 1";
    QTest::newRow("semicolon inside quoted text")
        << "select a.x from A a left join C c on c.id = a.cli and c.t = 'a;b' where a.x = 1"
        << "select a.x from A a\r\n \r\n where a.x = 1";
    QTest::newRow("doubled quote inside quoted text")
        << "select a.x from A a left join C c on c.id = a.cli and c.t = 'it''s (where' where a.x = 1"
        << "select a.x from A a\r\n \r\n where a.x = 1";
    QTest::newRow("block comment in the condition")
        << "select a.x from A a left join C c on c.id = a.cli /* where ) ; */ where a.x = 1"
        << "select a.x from A a\r\n \r\n where a.x = 1";
    QTest::newRow("line comment in the condition")
        << "select a.x from A a left join C c on c.id = a.cli -- order ) ;\r\nwhere a.x = 1"
        << "select a.x from A a\r\n \r\nwhere a.x = 1";
    // A reference counts only outside quotes, so the quoted c.nome does not keep the join.
    QTest::newRow("alias only inside quoted text")
        << "select a.x, 'c.nome' from A a left join C c on c.id = a.cli where a.x = 1"
        << "select a.x, 'c.nome' from A a\r\n \r\n where a.x = 1";
    QTest::newRow("doubled line breaks collapse")
        << "select a.x from A a\r\nleft join C c on c.id = a.cli\r\nwhere a.x = 1"
        << "select a.x from A a\r\nwhere a.x = 1";
}

void TestOtimizarSQL::removesUnreferencedLeftJoins()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    QCOMPARE(OtimizarSQL(sql), expected);
}

void TestOtimizarSQL::keepsJoinsItMustNotRemove_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    QTest::newRow("column of the join selected")
        << "select a.x, c.nome from A a left join C c on c.id = a.cli"
        << "select a.x, c.nome from A a\r\n left join C c on c.id = a.cli";
    QTest::newRow("referenced by where")
        << "select a.x from A a left join C c on c.id = a.cli where c.ativo = 'S'"
        << "select a.x from A a\r\n left join C c on c.id = a.cli\r\n where c.ativo = 'S'";
    // The alias followed by a dot is found even at the end of a longer name, so abc.y keeps c; the
    // row expects this leaning towards keeping.
    QTest::newRow("referenced inside a longer word")
        << "select a.x, abc.y from A a left join C c on c.id = a.cli"
        << "select a.x, abc.y from A a\r\n left join C c on c.id = a.cli";
    QTest::newRow("alias in other case")
        << "select a.x, C.NOME from A a left join CLI c on c.id = a.cli"
        << "select a.x, C.NOME from A a\r\n left join CLI c on c.id = a.cli";
    // Only inner join, right join and left join are recognised: plain join and left outer join get
    // no break and are never removed.
    QTest::newRow("plain join")
        << "select a.x from A a join C c on c.id = a.cli" << "select a.x from A a join C c on c.id = a.cli";
    QTest::newRow("left outer join")
        << "select a.x from A a left outer join C c on c.id = a.cli"
        << "select a.x from A a left outer join C c on c.id = a.cli";
    QTest::newRow("inner join filters rows")
        << "select a.x from A a inner join C c on c.id = a.cli" << "select a.x from A a\r\n inner join C c on c.id = a.cli";
    QTest::newRow("right join drives rows")
        << "select a.x from A a right join C c on c.id = a.cli" << "select a.x from A a\r\n right join C c on c.id = a.cli";
    // A bare star selects the join's columns too, so no left join can be removed.
    QTest::newRow("every column selected")
        << "select * from A a left join C c on c.id = a.cli" << "select * from A a\r\n left join C c on c.id = a.cli";
    QTest::newRow("derived table")
        << "select a.x from A a left join (select id from C) d on d.id = a.cli"
        << "select a.x from A a\r\n left join (select id from C) d on d.id = a.cli";
    // Breaks and clause ends are not looked for inside quotes, so the keywords and line breaks in
    // the string stay as written.
    QTest::newRow("quoted text is left as written")
        << "select a.x, c.y from A a left join C c on c.t = 'x inner join y where z\r\n\r\nw' where a.x = 1"
        << "select a.x, c.y from A a\r\n left join C c on c.t = 'x inner join y where z\r\n\r\nw'\r\n where a.x = 1";
    QTest::newRow("comment is left as written")
        << "select a.x, c.y from A a /* left join Z z on z.id = a.z */ left join C c on c.id = a.cli"
        << "select a.x, c.y from A a /* left join Z z on z.id = a.z */\r\n left join C c on c.id = a.cli";
    QTest::newRow("referenced from an inner join")
        << "select a.x from A a left join B b on b.id = a.b inner join C c on c.id = b.c"
        << "select a.x from A a\r\n left join B b on b.id = a.b\r\n inner join C c on c.id = b.c";
}

void TestOtimizarSQL::keepsJoinsItMustNotRemove()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    QCOMPARE(OtimizarSQL(sql), expected);
}

void TestOtimizarSQL::survivesMalformedStatements_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    // When a parenthesis opened in the join never closes, the join is kept rather than cut at an
    // uncertain point; only breaks are added.
    QTest::newRow("unclosed parenthesis keeps the join")
        << "select a.x from A a left join C c on (c.id = a.cli where a.x = 1"
        << "select a.x from A a\r\n left join C c on (c.id = a.cli\r\n where a.x = 1";
    // A stray closing parenthesis is taken as the end of the join, as in a derived table, so the
    // removal stops right before it.
    QTest::newRow("stray closing parenthesis")
        << "select a.x from A a left join C c on c.id = a.cli) where a.x = 1"
        << "select a.x from A a\r\n )\r\n where a.x = 1";
    // A join with no table after it is kept; once a table name follows, as two rows down, it is
    // removed up to the end of the text.
    QTest::newRow("join keyword at the very end") << "select a.x from A a left join" << "select a.x from A a\r\n left join";
    QTest::newRow("join and blanks at the end") << "select a.x from A a left join   " << "select a.x from A a\r\n left join   ";
    QTest::newRow("table at the very end") << "select a.x from A a left join C" << "select a.x from A a\r\n ";
    QTest::newRow("only a keyword") << "left join" << "left join";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("parentheses only") << "((((" << "((((";
}

void TestOtimizarSQL::survivesMalformedStatements()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    QCOMPARE(OtimizarSQL(sql), expected);
}

void TestOtimizarSQL::handlesAMegabyteStatement_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    // 1 << 20 is 1048576 characters; each statement below is built to at least that length.
    const int megabyte = 1 << 20;

    QString values;
    // Numbers are appended until the list reaches a megabyte, then a final 0 so it does not end in
    // a comma: 0,1,2,...,n,0.
    for (int i = 0; values.size() < megabyte; ++i)
        values += QString::number(i) + ',';
    values += '0';
    QTest::newRow("long list, unreferenced join")
        << "select a.x from A a left join C c on c.id = a.cli where a.x in (" + values + ")"
        << "select a.x from A a\r\n \r\n where a.x in (" + values + ")";

    QString joins;
    QString brokenJoins;
    // Every join uses alias t and refers to t.id, so each finds t. in the other joins' conditions
    // and all of them stay; only line breaks are added.
    for (int i = 0; joins.size() < megabyte; ++i) {
        const QString join = QStringLiteral("left join T t on t.id = a.c%1 ").arg(i);
        joins += join;
        // The expected text moves each join's trailing blank to the front of the next line,
        // matching a break placed before the character preceding the keyword.
        brokenJoins += "\r\n " + join.trimmed();
    }
    QTest::newRow("many joins referring to each other")
        << "select a.x from A a " + joins + "where a.x = 1" << "select a.x from A a" + brokenJoins + "\r\n where a.x = 1";

    // Half a megabyte of opening and as many closing parentheses nest the join 524288 levels deep.
    const int depth = megabyte / 2;
    // The break goes before the last opening parenthesis and the join is removed up to the first
    // closing one, so one parenthesis ends up alone on the new line after depth - 1 others.
    QTest::newRow("deep parentheses")
        << QString(depth, '(') + "left join C c on c.id = a.id" + QString(depth, ')')
        << QString(depth - 1, '(') + "\r\n(" + QString(depth, ')');
    QTest::newRow("deep parentheses never closed")
        << "select a.x from A a left join C c on " + QString(depth, '(') + "c.id = a.id"
        << "select a.x from A a\r\n left join C c on " + QString(depth, '(') + "c.id = a.id";
}

void TestOtimizarSQL::handlesAMegabyteStatement()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    QCOMPARE(OtimizarSQL(sql), expected);
}

QTEST_GUILESS_MAIN(TestOtimizarSQL)
#include "tst_otimizarsql.moc"
