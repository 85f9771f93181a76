/*
 * Tests how TVXSQLQuery builds its statement from base text, enabled criteria and bracketed string
 * parameters. BuildSQL replaces each [NAME] with its parameter's value. It then joins the enabled
 * criteria with AND, indents them seven spaces and places them under a WHERE: replacing a ´WHERE´
 * marker, below an existing upper-case WHERE line, before GROUP BY or ORDER BY (moved onto lines
 * of their own), or at the end. The built lines land in the inherited SQL list and, joined with
 * CRLF, in ExecutedSQL. Lookups of parameters and criteria by name ignore case.
 */
#include "dbaccess/VXSQLQuery.h"

#include <QtTest>

// Assembly of criteria queries: the statement is compared line by line.
class TestVXSQLQuery : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void buildsStatement_data()
    {
        QTest::addColumn<QStringList>("base");
        QTest::addColumn<QStringList>("criteria"); // "name=criterion", "-" prefix: disabled
        QTest::addColumn<QStringList>("values");   // "PARAM=value"
        QTest::addColumn<QStringList>("expected");
        const QString b7 = "       ";
        // With no criterion enabled, the marker stays in the text with its quotes, and only the
        // parameters are replaced.
        QTest::newRow("no criterion enabled keeps the marker")
            << QStringList{"SELECT * FROM T", "\u00B4WHERE\u00B4 X = '[P]'"} << QStringList{"-C=A = 1"}
            << QStringList{"P=v"} << QStringList{"SELECT * FROM T", "\u00B4WHERE\u00B4 X = 'v'"};
        QTest::newRow("no where, group or order: appended")
            << QStringList{"SELECT * FROM T"} << QStringList{"C1=A = 1", "C2=B = 2"} << QStringList{}
            << QStringList{"SELECT * FROM T", "WHERE", b7 + "A = 1 AND ", b7 + "B = 2"};
        // GROUP BY and ORDER BY on one line are split apart, each preceding line keeps its
        // trailing space, and the WHERE goes before GROUP BY.
        QTest::newRow("group by without where")
            << QStringList{"SELECT A, COUNT(*) FROM T GROUP BY A ORDER BY A"} << QStringList{"C=A > 0"}
            << QStringList{}
            << QStringList{"SELECT A, COUNT(*) FROM T ", "WHERE", b7 + "A > 0", "GROUP BY A ", "ORDER BY A"};
        QTest::newRow("order by only")
            << QStringList{"SELECT * FROM T", "ORDER BY A"} << QStringList{"C=A > 0"} << QStringList{}
            << QStringList{"SELECT * FROM T", "WHERE", b7 + "A > 0", "ORDER BY A"};
        // The condition goes right below the existing WHERE line, with no AND linking it to X = 1
        // or to the line after.
        QTest::newRow("existing condition")
            << QStringList{"SELECT * FROM T", "WHERE X = 1", "AND Y = 2"} << QStringList{"C=A = 1"} << QStringList{}
            << QStringList{"SELECT * FROM T", "WHERE X = 1", b7 + "A = 1", "AND Y = 2"};
        // Only an upper-case WHERE counts, so a second WHERE is appended.
        QTest::newRow("lower-case where is not a where")
            << QStringList{"select * from T", "where X = 1"} << QStringList{"C=A = 1"} << QStringList{}
            << QStringList{"select * from T", "where X = 1", "WHERE", b7 + "A = 1"};
        // The marker is cut from its line, which keeps its trailing space, and replaced by WHERE
        // on a new line.
        QTest::newRow("marker mid-line")
            << QStringList{"SELECT * FROM T \u00B4WHERE\u00B4", "ORDER BY A"} << QStringList{"C=A = 1"}
            << QStringList{} << QStringList{"SELECT * FROM T ", "WHERE", b7 + "A = 1", "ORDER BY A"};
        // Every occurrence of a placeholder is replaced, both in the base text and in the
        // criterion.
        QTest::newRow("duplicate placeholders")
            << QStringList{"SELECT '[P]' AS A, '[P]' AS B FROM T"} << QStringList{"C=X = '[P]'"} << QStringList{"P=z"}
            << QStringList{"SELECT 'z' AS A, 'z' AS B FROM T", "WHERE", b7 + "X = 'z'"};
        // An empty value removes the placeholder, leaving %%.
        QTest::newRow("empty value removes placeholder")
            << QStringList{"SELECT * FROM T"} << QStringList{"C=N LIKE '%[P]%'"} << QStringList{"P="}
            << QStringList{"SELECT * FROM T", "WHERE", b7 + "N LIKE '%%'"};
        // [p] and [P] are two parameters; ParamByName("P") finds the first, [p]
        QTest::newRow("names are case-sensitive in the text")
            << QStringList{"SELECT [p], [P] FROM T"} << QStringList{} << QStringList{"P=upper"}
            << QStringList{"SELECT upper,  FROM T"};
        // A line holding WHERE anywhere, even inside a column name, counts as an existing WHERE,
        // so the condition follows it with no WHERE of its own.
        QTest::newRow("NOWHERE column counts as WHERE")
            << QStringList{"SELECT NOWHERE FROM T"} << QStringList{"C=A = 1"} << QStringList{}
            << QStringList{"SELECT NOWHERE FROM T", b7 + "A = 1"};
        // nothing to put the condition in: the WHERE alone, which the server refuses when opened
        QTest::newRow("empty base text")
            << QStringList{} << QStringList{"C=A = 1"} << QStringList{} << QStringList{"WHERE", b7 + "A = 1"};
        // A single empty line behaves like no text at all.
        QTest::newRow("one empty line")
            << QStringList{""} << QStringList{"C=A = 1"} << QStringList{} << QStringList{"WHERE", b7 + "A = 1"};
        // A bracket with no closing bracket is no placeholder and stays as written.
        QTest::newRow("unclosed bracket")
            << QStringList{"SELECT '[' AS A FROM T"} << QStringList{"C=A = '[x'"} << QStringList{}
            << QStringList{"SELECT '[' AS A FROM T", "WHERE", b7 + "A = '[x'"};
    }

    void buildsStatement()
    {
        QFETCH(QStringList, base);
        QFETCH(QStringList, criteria);
        QFETCH(QStringList, values);
        QFETCH(QStringList, expected);
        TVXSQLQuery q;
        for (const QString &c : criteria) {
            // A leading '-' adds the criterion disabled; everything after the first '=' is the
            // criterion, so the criterion may itself contain '='.
            const bool disabled = c.startsWith('-');
            const QString spec = disabled ? c.mid(1) : c;
            q.Criteria().Add(spec.section('=', 0, 0), spec.section('=', 1), !disabled);
        }
        // Values are set after the text, because setting the text clears them.
        q.setSQL(base);
        for (const QString &v : values)
            q.StringParams().ParamByName(v.section('=', 0, 0))->Value = v.section('=', 1);
        q.BuildSQL();
        QCOMPARE(q.TSQLQuery::SQL, expected);
        QCOMPARE(q.ExecutedSQL(), expected.join("\r\n"));
    }

    void bankAgencyExample()
    {
        TVXSQLQuery q;
        q.setSQL({"SELECT A.ID_AB, A.AGENCIA_AB, A.MUNICIPIO_AB, A.BANCO_AB, T.DESC_TA AS DESCBANCO",
                  "FROM AGENCIA_BANCARIA A", "LEFT JOIN TABELA T ON T.NUM_TA = '50' AND T.COD_TA = A.BANCO_AB"});
        q.Criteria().Add("BANCO_CRITERIA", "A.BANCO_AB = '[BANCO_PARAM]'", false);
        q.Criteria().Add("AGENCIA_CRITERIA", "A.AGENCIA_AB LIKE '%[AGENCIA_PARAM]%'", false);
        q.Criteria().Add("MUNICIPIO_CRITERIA", "A.MUNICIPIO_AB LIKE '%[MUNICIPIO_PARAM]%'", false);
        // Rescanning turns the three criteria's placeholders into parameters before any BuildSQL.
        q.UpdateStringParams();
        QCOMPARE(q.StringParams().Count(), 3);
        // Lower-case names find the upper-case parameter and criterion.
        q.StringParams().ParamByName("banco_param")->Value = "001";
        q.StringParams().ParamByName("MUNICIPIO_PARAM")->Value = "NOVO HAMBURGO";
        q.CriterionByName("banco_criteria")->Enabled = true;
        q.CriterionByName("MUNICIPIO_CRITERIA")->Enabled = true;
        q.BuildSQL();
        QCOMPARE(q.TSQLQuery::SQL,
                 (QStringList{"SELECT A.ID_AB, A.AGENCIA_AB, A.MUNICIPIO_AB, A.BANCO_AB, T.DESC_TA AS DESCBANCO",
                              "FROM AGENCIA_BANCARIA A", "LEFT JOIN TABELA T ON T.NUM_TA = '50' AND T.COD_TA = A.BANCO_AB",
                              "WHERE", "       A.BANCO_AB = '001' AND ",
                              "       A.MUNICIPIO_AB LIKE '%NOVO HAMBURGO%'"}));
    }

    void parametersAndCriteriaCollections()
    {
        TVXSQLQuery q;
        q.Criteria().Add("  NOME  ", "N = '[A]'");
        q.setSQL({"SELECT [A], [B] FROM T"});
        q.StringParams().ParamByName("a")->Value = "1";
        // Two parameters exist, A and B; the [A] in the criterion does not make a third.
        QCOMPARE(q.StringParams().Count(), 2);
        q.UpdateStringParams(); // a rescan keeps values and adds nothing new
        QCOMPARE(q.StringParams().Count(), 2);
        QCOMPARE(q.StringParams().ParamByName("A")->Value, QString("1"));
        q.setSQL({"SELECT [A], [B] FROM T"}); // the same text still clears values
        QCOMPARE(q.StringParams().ParamByName("A")->Value, QString());
        QVERIFY(!q.StringParams().ParamByName("C"));
        // The criterion name given with spaces is stored trimmed.
        QCOMPARE(q.CriterionByName("nome")->Name(), QString("NOME"));
        QVERIFY(!q.CriterionByName("outro"));
        QCOMPARE(q.Criteria().Items(0)->DisplayName(0), QString("NOME"));
        // An unnamed item shows Item followed by its index.
        QCOMPARE(TCriterionItem().DisplayName(3), QString("Item 3"));
        QCOMPARE(q.Criteria().Owner(), &q);

        TCriteria copy;
        copy.Add("X", "X = 1", false);
        // After setCriteria the collection holds the given item with its Enabled flag, and its
        // owner is still the query.
        q.setCriteria(copy);
        QCOMPARE(q.Criteria().Count(), 1);
        QCOMPARE(q.Criteria().Owner(), &q);
        QVERIFY(!q.CriterionByName("X")->Enabled);
    }
};

QTEST_GUILESS_MAIN(TestVXSQLQuery)
#include "tst_vxsqlquery.moc"
