// Expressions and preparation details that the golden cases do not show.
#include "GoldenCase.h"

#include "platform/core/Exception.h"
#include "reports/engine/ExpressionTranslator.h"
#include "reports/engine/Exports.h"
#include "reports/engine/LayoutError.h"
#include "reports/engine/LayoutMerger.h"
#include "reports/engine/LayoutReader.h"
#include "reports/engine/LayoutWriter.h"
#include "reports/engine/ScriptEngine.h"

#include <QtTest>
#include <stdexcept>

using namespace rpt;

namespace {

// Rows in memory that count how often the engine reads them, and find the
// rows of a master by the plain scan a host dataset offers.
class CountingSource : public DataSource {
public:
    // The rows live in a MemoryDataSource that this class wraps, and every member except value
    // passes straight through to it, so only cell reads are counted.
    CountingSource(QString name, QStringList fields) : m_rows(std::move(name), std::move(fields)) {}
    void appendRow(QVariantList row) { m_rows.appendRow(std::move(row)); }
    QString name() const override { return m_rows.name(); }
    QStringList fieldNames() const override { return m_rows.fieldNames(); }
    int rowCount() const override { return m_rows.rowCount(); }
    // Adds one to reads before handing over to the wrapped rows, so each cell the engine asks for
    // counts once, whether or not it uses the value.
    QVariant value(int row, int field) const override
    {
        ++reads;
        return m_rows.value(row, field);
    }
    // The count is mutable because value is const. It is public so a test can read it after
    // prepare and put a bound on how many cells were fetched.
    mutable qint64 reads = 0;

private:
    MemoryDataSource m_rows;
};

// An argument source that gives an invalid QVariant for any field or aggregate. It serves
// expressions compiled by hand with an empty argument list, so nothing ever asks it for a real
// value.
class NoArguments : public ArgumentSource {
public:
    QVariant fieldValue(int, int) const override { return {}; }
    QVariant aggregateValue(int) const override { return {}; }
};

// Runs prepare and turns a thrown Exception into its message. It returns an empty string when
// preparation succeeds, so the callers compare text in both cases. Exceptions of any type other
// than Exception are not caught here.
QString prepareError(Report &report)
{
    try {
        report.prepare();
    } catch (const Exception &e) {
        return e.message();
    }
    return {};
}

// A layout whose title shows one expression in the memo Memo1, with the
// script given; the time limit short, for the expressions that never end.
void loadOneExpression(Report &report, const QString &expression, const QString &script = {})
{
    // The limit is set on the report before the layout is loaded. It lets the rows whose
    // expressions loop forever end in a fraction of a second instead of after the default limit.
    report.options().timeLimitMs = 200;
    // Both parts are HTML-escaped because they go into XML text, so quotes, < and & in a script or
    // an expression reach the engine unchanged. The expression is wrapped in brackets inside the
    // memo text, which makes it the memo's one expression.
    report.load(QStringLiteral("<report version=\"1\"><script>%1</script>"
                               "<page name=\"P\"><band type=\"reportTitle\" name=\"T\" height=\"10\">"
                               "<text name=\"Memo1\" width=\"80\" height=\"5\">[%2]</text></band></page></report>")
                    .arg(script.toHtmlEscaped(), expression.toHtmlEscaped())
                    .toUtf8());
}

} // namespace

// Each slot is one case, and a _data slot feeds rows to the slot of the same name without the
// suffix. Every case builds its own Report or ScriptEngine, so no state passes from one case to
// the next.
class TestEngine : public QObject {
    Q_OBJECT

private slots:
    // Each row gives an expression in the layout's syntax, the JavaScript the translator must
    // produce, and how many arguments it gathers. A field or aggregate becomes a placeholder named
    // by its place in the argument list: SUM(ds."VALOR") turns into __a0 even though the resolver
    // gives the aggregate 7.
    void translates_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("javaScript");
        QTest::addColumn<int>("args");
        QTest::newRow("field") << "ds.\"NOME\"" << "__a0" << 1;
        QTest::newRow("angle field") << "<ds.\"NOME\"> + 1" << "__a0 + 1" << 1;
        QTest::newRow("inside a string stays") << "'ds.\"NOME\"'" << "'ds.\"NOME\"'" << 0;
        // A quote doubled inside a quoted text becomes a backslash-escaped quote, so 'd''Ávila'
        // still holds one apostrophe in JavaScript.
        QTest::newRow("doubled quote") << "'d''Ávila'" << "'d\\'Ávila'" << 0;
        QTest::newRow("empty strings") << "'' + ''" << "'' + ''" << 0;
        QTest::newRow("aggregate") << "SUM(ds.\"VALOR\") * 2" << "__a0 * 2" << 1;
        // MAX after a dot is a member of Math and not an aggregate, so it is left alone and
        // gathers no argument.
        QTest::newRow("method named like an aggregate") << "Math.MAX(1)" << "Math.MAX(1)" << 0;
        // The # after Page and TotalPages is dropped and the plain names remain, the names the
        // engine gives those values.
        QTest::newRow("page marks") << "Page# + '/' + TotalPages#" << "Page + '/' + TotalPages" << 0;
        // A variable is replaced by its text in parentheses, which keeps its precedence: (1 + 1) *
        // 2 is 4, while plain 1 + 1 * 2 would give 3.
        QTest::newRow("variable") << "V * 2" << "(1 + 1) * 2" << 0;
        // After a dot, V names a member of x, so it is not replaced even though a variable V
        // exists.
        QTest::newRow("variable as member stays") << "x.V" << "x.V" << 0;
    }

    // The resolver gives dataset ds the index 0 and -1 to any other name. NOME gets 0, VALOR gets
    // 1 and other fields get -1. Each aggregate gets 7 and variable V expands to "1 + 1".
    void translates()
    {
        QFETCH(QString, expression);
        QFETCH(QString, javaScript);
        QFETCH(int, args);
        ExpressionTranslator::Resolver resolver;
        resolver.dataset = [](const QString &name) { return name == QLatin1String("ds") ? 0 : -1; };
        resolver.field = [](int, const QString &field) {
            return field == QLatin1String("NOME") ? 0 : field == QLatin1String("VALOR") ? 1 : -1;
        };
        resolver.aggregate = [](const AggregateSpec &) { return 7; };
        resolver.variables.insert(QStringLiteral("V"), QStringLiteral("1 + 1"));
        ExpressionTranslator translator(resolver);
        const ExpressionTranslator::Result result = translator.translate(expression);
        QCOMPARE(result.javaScript, javaScript);
        // Only the count of arguments is checked, not their content. One field or one aggregate
        // adds exactly one.
        QCOMPARE(result.args.size(), args);
    }

    // Each row pairs an expression the translator must refuse with the exact text of its refusal.
    void refusesBadExpressions_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown dataset") << "outro.\"X\"" << "o conjunto de dados \"outro\" não existe";
        QTest::newRow("unclosed string") << "'abc" << "texto entre aspas sem fim";
        QTest::newRow("unclosed aggregate") << "SUM(ds.\"X\"" << "parêntese sem fechamento";
        // LOOP is defined in terms of itself in refusesBadExpressions, so expanding it never ends
        // unless the translator notices the cycle.
        QTest::newRow("self-referring variable") << "LOOP" << "variáveis que se referem umas às outras sem fim";
        // An expression of spaces only counts as empty.
        QTest::newRow("empty") << "  " << "expressão vazia";
    }

    // The translator reports a refusal as std::invalid_argument with the message in what(). QFAIL
    // is reached only if translate returns normally.
    void refusesBadExpressions()
    {
        QFETCH(QString, expression);
        QFETCH(QString, message);
        ExpressionTranslator::Resolver resolver;
        resolver.dataset = [](const QString &name) { return name == QLatin1String("ds") ? 0 : -1; };
        // Every field resolves, so a refusal can come only from the dataset name, the quoting, the
        // parentheses, the variables or emptiness.
        resolver.field = [](int, const QString &) { return 0; };
        resolver.aggregate = [](const AggregateSpec &) { return 0; };
        // The variable's text refers to itself, which sets up the self-referring row.
        resolver.variables.insert(QStringLiteral("LOOP"), QStringLiteral("LOOP + 1"));
        ExpressionTranslator translator(resolver);
        try {
            translator.translate(expression);
            QFAIL("accepted");
        } catch (const std::invalid_argument &e) {
            QCOMPARE(QString::fromStdString(e.what()), message);
        }
    }

    // A layout that inherits stores only its own part: opened and saved in
    // two sittings, it still follows a later change of its base, and a base
    // script that declares a name with let is not repeated.
    void aSavedDerivedLayoutFollowsItsBase()
    {
        // The base declares empresa with let in its script and prints a fixed text in its page
        // header. The derived layout reads the variable and must print the text.
        QByteArray base = "<report version=\"1\" name=\"Base\"><script>let empresa = 'ZPX';</script>"
                          "<page name=\"P\"><band type=\"pageHeader\" name=\"Cab\" height=\"6\">"
                          "<text name=\"Empresa\" width=\"80\" height=\"5\">Empresa Velha</text></band></page></report>";
        // The derived layout holds only its title band and a script function that uses the base's
        // empresa. It names its base through the base attribute.
        QByteArray stored = "<report version=\"1\" name=\"Filho\" base=\"Base.xml\">"
                            "<script>function rotulo() { return empresa + '!'; }</script>"
                            "<page name=\"P\"><band type=\"reportTitle\" name=\"T\" height=\"6\">"
                            "<text name=\"Rotulo\" width=\"80\" height=\"5\">[rotulo()]</text></band></page></report>";
        // The loader ignores the name it is given and returns the current bytes of base, captured
        // by reference. A later change to base is therefore seen by the next open.
        const auto open = [&](Report &r) {
            r.setTemplateLoader([&](const QString &) { return base; });
            r.load(stored);
        };
        // Each sitting loads what the previous one saved. A save that copied the base into the
        // stored form would show up as Empresa in stored after the loop.
        for (int sitting = 0; sitting < 2; ++sitting) {
            Report r;
            open(r);
            // Before the base changes, each sitting still prints the base's header text.
            QVERIFY(TextExport::toText(r.prepare()).contains(QStringLiteral("Empresa Velha")));
            stored = r.save();
        }
        // After two sittings the stored form holds neither the base's object nor its let
        // declaration. In JavaScript, a second let of the same name in one script is a
        // SyntaxError.
        QVERIFY2(!stored.contains("Empresa") && !stored.contains("let "), stored.constData());
        // Only the base changes here. The stored form stays as the second sitting left it.
        base.replace("Empresa Velha", "Empresa Nova");
        Report r;
        open(r);
        const QString text = TextExport::toText(r.prepare());
        // Both checks must hold: Empresa Nova comes from the changed base, and ZPX! shows the
        // derived script function reading the base's variable.
        QVERIFY2(text.contains(QStringLiteral("Empresa Nova")) && text.contains(QStringLiteral("ZPX!")), qPrintable(text));
    }

    // What is stored for a changed layout gives the same layout back when
    // merged over its base again.
    void storedOverridesMergeBackToTheSameLayout_data()
    {
        // Each row names one change made to the merged layout, the texts its stored form must hold
        // and those it must leave to the base.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("stored");     // texts the stored form holds
        QTest::addColumn<QStringList>("notStored");  // and those it leaves to the base
        // With no change, the difference holds no band, page or dialog at all.
        QTest::newRow("unchanged") << "" << QStringList{} << QStringList{"<band", "<page", "<dialog"};
        // Changing one object's text stores that object marked as inherited, but not its untouched
        // sibling Data or the band's height.
        QTest::newRow("object text") << "text" << QStringList{"name=\"Empresa\"", "inherited=\"true\""}
                                     << QStringList{"name=\"Data\"", "height=\"6\""};
        QTest::newRow("object style rule") << "rule" << QStringList{"name=\"Empresa\"", "<rule condition=\"Page == 1\""}
                                           << QStringList{"name=\"Data\""};
        QTest::newRow("cross-tab setting") << "crosstab" << QStringList{"name=\"Cruz\"", "totalCaption=\"Soma\""}
                                           << QStringList{"name=\"Empresa\""};
        QTest::newRow("band height") << "height" << QStringList{"name=\"Cab\"", "height=\"9\""}
                                     << QStringList{"name=\"Empresa\"", "name=\"Data\""};
        QTest::newRow("object added") << "add" << QStringList{"name=\"Novo\"", "inherited=\"true\""}
                                      << QStringList{"name=\"Empresa\""};
        // A page margin is stored on the page alone, with no band and nothing marked inherited.
        QTest::newRow("page margin") << "margin" << QStringList{"leftMargin=\"20\""}
                                     << QStringList{"<band", "inherited"};
        // Only the changed button is stored, not the label of the same dialog.
        QTest::newRow("dialog control") << "control" << QStringList{"name=\"btOk\"", "caption=\"Confirmar\""}
                                        << QStringList{"name=\"lbTitulo\""};
    }

    // The check is a round trip: the override written as XML, read back and merged over the base
    // must write the same bytes as the changed layout.
    void storedOverridesMergeBackToTheSameLayout()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, stored);
        QFETCH(QStringList, notStored);
        // The base has a page header with two texts, a summary with a cross-tab, and a dialog
        // holding a label and a button, in that order.
        const Layout base = LayoutReader::read(
            "<report version=\"1\" name=\"Base\"><page name=\"P\"><band type=\"pageHeader\" name=\"Cab\" height=\"6\">"
            "<text name=\"Empresa\" width=\"80\" height=\"5\">Velha</text><text name=\"Data\" left=\"90\" width=\"30\" height=\"5\">[Date]</text>"
            "</band><band type=\"reportSummary\" name=\"Resumo\" height=\"20\"><crosstab name=\"Cruz\" width=\"100\" height=\"15\" "
            "dataset=\"ds\" rowFields=\"A\" columnFields=\"B\" cellFields=\"C\" aggregates=\"sum\"/></band></page><dialog name=\"dp\" caption=\"Filtro\"><control type=\"label\" name=\"lbTitulo\" caption=\"Título\"/>"
            "<control type=\"button\" name=\"btOk\" caption=\"OK\"/></dialog></report>");
        // Merging the base with an override that holds nothing but a base reference gives a copy
        // of the base to change.
        Layout merged = LayoutMerger::merge(base, LayoutReader::read("<report version=\"1\" base=\"b\"/>"));
        if (change == QLatin1String("text"))
            merged.findObject(QStringLiteral("Empresa"))->text = QStringLiteral("Nova");
        else if (change == QLatin1String("rule")) {
            StyleRule rule;
            rule.condition = QStringLiteral("Page == 1");
            merged.findObject(QStringLiteral("Empresa"))->rules.append(rule);
        }
        else if (change == QLatin1String("crosstab"))
            merged.findObject(QStringLiteral("Cruz"))->crossTab.totalCaption = QStringLiteral("Soma");
        else if (change == QLatin1String("height"))
            merged.findBand(QStringLiteral("Cab"))->height = 9;
        else if (change == QLatin1String("add"))
        {
            ReportObject added;
            added.name = QStringLiteral("Novo");
            merged.findBand(QStringLiteral("Cab"))->objects.append(added);
        }
        else if (change == QLatin1String("margin"))
            merged.pages[0].leftMargin = 20;
        else if (change == QLatin1String("control"))
            merged.dialogs[0].controls[1].caption = QStringLiteral("Confirmar");
        // overrides keeps what differs between the merged layout and the base. The XML written
        // from it is what the rows search.
        const QByteArray xml = LayoutWriter::write(LayoutMerger::overrides(base, merged));
        for (const QString &s : stored)
            QVERIFY2(xml.contains(s.toUtf8()), xml.constData());
        for (const QString &s : notStored)
            QVERIFY2(!xml.contains(s.toUtf8()), xml.constData());
        QCOMPARE(LayoutWriter::write(LayoutMerger::merge(base, LayoutReader::read(xml))), LayoutWriter::write(merged));
    }

    // The details of each master are found through an index of the detail
    // read once per run, not by reading every detail row for every master.
    void detailRowsAreReadOncePerRun()
    {
        // With 300 masters of 2 details each, a full scan of the details for every master would
        // read the link field 300 × 600 = 180000 times.
        constexpr int Masters = 300;
        constexpr int PerMaster = 2;
        CountingSource orders(QStringLiteral("pedidos"), {QStringLiteral("ID")});
        CountingSource items(QStringLiteral("itens"), {QStringLiteral("PEDIDO"), QStringLiteral("ITEM")});
        // Order m has ID m, and both of its items carry m in PEDIDO, so each master has exactly
        // two details.
        for (int m = 0; m < Masters; ++m) {
            orders.appendRow({m});
            for (int i = 0; i < PerMaster; ++i)
                items.appendRow({m, QStringLiteral("item %1.%2").arg(m).arg(i)});
        }
        Report r;
        r.addDataSource(&orders);
        r.addDataSource(&items);
        // The detail band links ID of the master to PEDIDO of the detail, which is the link the
        // engine must index.
        r.load("<report version=\"1\"><page name=\"P\">"
               "<band type=\"masterData\" name=\"M\" dataset=\"pedidos\" height=\"5\">"
               "<text name=\"Id\" width=\"20\" height=\"5\">Pedido [pedidos.\"ID\"]</text></band>"
               "<band type=\"detailData\" name=\"D\" dataset=\"itens\" master=\"M\" masterFields=\"ID\" "
               "detailFields=\"PEDIDO\" height=\"5\"><text name=\"Item\" width=\"40\" height=\"5\">[itens.\"ITEM\"]</text>"
               "</band></page></report>");
        const QString text = TextExport::toText(r.prepare());
        // The last order's two items follow it, indented four spaces more than the column the text
        // begins at.
        QVERIFY(text.contains(QStringLiteral("Pedido 299\n    item 299.0\n    item 299.1")));
        // 600 detail rows give a bound of 1800 reads, well below the 180000 a per-master scan
        // would need.
        const qint64 details = Masters * PerMaster;
        // one read of the link field per detail row, one of the printed field
        QVERIFY2(items.reads <= 3 * details, qPrintable(QString::number(items.reads)));
    }

    // Many expressions each within its own limit: the whole preparation has
    // a limit of its own, set in the layout, and the message names the
    // expression running when it was reached.
    void theWholePreparationIsBoundedInTime()
    {
        Report report;
        // timeLimit="1" is the whole preparation's limit, in seconds as the message shows. Each of
        // the 1000 rows runs a loop of 3000000 steps, which stays within each expression's own
        // limit, but all the rows together go past one second.
        report.load("<report version=\"1\" timeLimit=\"1\"><page name=\"P\">"
                    "<band type=\"masterData\" name=\"M\" height=\"5\" rowCount=\"1000\">"
                    "<text name=\"Lento\" width=\"80\" height=\"5\">"
                    "[(function () { var n = 0; for (var i = 0; i &lt; 3000000; ++i) n += i; return Line; })()]"
                    "</text></band></page></report>");
        QElapsedTimer timer;
        timer.start();
        // prepareError must return after about one second. The 15000 ms bound only leaves room for
        // slow machines.
        const QString error = prepareError(report);
        QVERIFY(timer.elapsed() < 15000);
        // The message starts with the expression's own text and names the object Lento and the
        // one-second limit.
        QVERIFY2(error.startsWith(QStringLiteral("A expressão \"(function () {")) &&
                     error.contains(QStringLiteral("do objeto Lento excedeu o tempo limite de 1 s da preparação do relatório")),
                 qPrintable(error));
    }

    // A text made at one stroke is refused before it is made; memory taken
    // bit by bit stops the script at the engine's limit.
    void scriptMemoryIsBounded()
    {
        Report report;
        // 1 << 29 is 536870912 characters made by one call, refused before the text is built.
        loadOneExpression(report, QStringLiteral("'x'.repeat(1 << 29).length"));
        QString error = prepareError(report);
        QVERIFY2(error.contains(QStringLiteral("do objeto Memo1")) && error.contains(QStringLiteral("texto grande demais")),
                 qPrintable(error));
        // padStart to the same length is refused in the same way.
        loadOneExpression(report, QStringLiteral("'ab'.padStart(1 << 29, 'x').length"));
        error = prepareError(report);
        QVERIFY2(error.contains(QStringLiteral("texto grande demais")), qPrintable(error));
        // Small sizes still work: 'ab'.repeat(3) is ababab and 'c'.padEnd(3, '-') is c--, giving
        // abababc--.
        loadOneExpression(report, QStringLiteral("'ab'.repeat(3) + 'c'.padEnd(3, '-')"));
        QVERIFY(TextExport::toText(report.prepare()).contains(QStringLiteral("abababc--")));

        // A bare engine with a long time limit, so that the memory limit, not the clock, stops the
        // script.
        ScriptEngine engine;
        engine.setTimeLimit(60000);
        // 64LL * 1024 * 1024 is 67108864 bytes, which the message gives as 64 MB.
        engine.setMemoryLimit(64LL * 1024 * 1024);
        // Each turn pushes a new array of 100000 elements and the loop has no exit, so memory
        // grows until the engine stops it.
        ExpressionTranslator::Result hungry{
            QStringLiteral("(function () { var a = []; for (;;) a.push(new Array(100000).fill(a.length)); })()"), {}, false};
        // compile takes the text to show in messages and the object name. Both reappear in the
        // message checked below.
        const Expression e = engine.compile(hungry, QStringLiteral("fome"), QStringLiteral("Memo3"));
        NoArguments none;
        try {
            engine.evaluate(e, none);
            QFAIL("the script was not stopped");
        } catch (const ExpressionError &error) {
            QVERIFY2(error.message().contains(QStringLiteral("do objeto Memo3 excedeu o limite de memória de 64 MB")),
                     qPrintable(error.message()));
        }
    }

    // After one expression is stopped by the time limit, the same engine must still run others.
    // The second evaluation shows the engine stays usable after its first success.
    void evaluationAfterATimeoutRunsAgain()
    {
        ScriptEngine engine;
        engine.setTimeLimit(200);
        ExpressionTranslator::Result endless{QStringLiteral("(function () { while (true) {} })()"), {}, false};
        ExpressionTranslator::Result simple{QStringLiteral("6 * 7"), {}, false};
        const Expression loop = engine.compile(endless, QStringLiteral("laço"), QStringLiteral("Memo1"));
        const Expression answer = engine.compile(simple, QStringLiteral("6 * 7"), QStringLiteral("Memo2"));
        NoArguments none;
        QElapsedTimer timer;
        timer.start();
        // The endless loop must end in an ExpressionError well before 10 s, given the 200 ms
        // limit.
        QVERIFY_THROWS_EXCEPTION(ExpressionError, engine.evaluate(loop, none));
        QVERIFY(timer.elapsed() < 10000);
        QCOMPARE(engine.evaluate(answer, none).toInt(), 42);
        QCOMPARE(engine.evaluate(answer, none).toInt(), 42);
    }

    // registerTestFunctions provides the host function Falha. The whole message is compared: the
    // expression's text, the object Memo7, and the error as the script reports it.
    void hostFunctionFailureNamesTheObject()
    {
        Report report;
        GoldenCase::registerTestFunctions(report);
        report.load("<report version=\"1\"><page name=\"P\"><band type=\"reportTitle\" name=\"T\" height=\"10\">"
                    "<text name=\"Memo7\" width=\"50\" height=\"5\">[Falha('x')]</text></band></page></report>");
        QCOMPARE(prepareError(report),
                 QStringLiteral("Erro na expressão \"Falha('x')\" do objeto Memo7: Error: falha pedida: x"));
    }

    // A script may throw any value, not only an Error: it is still an error.
    void thrownValuesAreErrors_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("error");
        // A thrown text is shown as the error even though it is not an Error object.
        QTest::newRow("text") << QStringLiteral("(function () { throw 'sem estoque'; })()")
                              << QStringLiteral("sem estoque");
        QTest::newRow("number") << QStringLiteral("(function () { throw 42; })()") << QStringLiteral("42");
        // Recusa is defined by the layout script in thrownValuesAreErrors and throws a plain text.
        QTest::newRow("from a script function") << QStringLiteral("Recusa()") << QStringLiteral("recusado");
        // The thrown object's toString never returns. Turning it into text is itself bounded, so
        // the error is the time limit.
        QTest::newRow("an object that never turns into text")
            << QStringLiteral("(function () { throw {toString: function () { for (;;) {} }}; })()")
            << QStringLiteral("tempo limite");
    }

    void thrownValuesAreErrors()
    {
        QFETCH(QString, expression);
        QFETCH(QString, error);
        Report report;
        // The script holds Recusa for the third row. The 200 ms limit from loadOneExpression ends
        // the fourth row.
        loadOneExpression(report, expression, QStringLiteral("function Recusa() { throw 'recusado'; }"));
        const QString message = prepareError(report);
        QVERIFY2(message.contains(QStringLiteral("do objeto Memo1")) && message.contains(error), qPrintable(message));
    }

    // Page, Line and the other values the engine keeps are only read by
    // expressions: "Page = 1" meant as a comparison is an error, not a
    // renumbered report.
    void engineValuesCannotBeOverwritten_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("name");
        // Assigning to Page is refused with an error, so a = typed for == cannot change the
        // report's numbering.
        QTest::newRow("page") << QStringLiteral("Page = 1") << QStringLiteral("Page");
        QTest::newRow("line") << QStringLiteral("Line++") << QStringLiteral("Line");
        // In strict mode, assigning to TotalPages is refused with the same message.
        QTest::newRow("total pages, strict") << QStringLiteral("(function () { 'use strict'; TotalPages = 0; })()")
                                             << QStringLiteral("TotalPages");
        QTest::newRow("date") << QStringLiteral("Date = 0") << QStringLiteral("Date");
    }

    // Each expression runs in a data band of two rows without a dataset, after [Line]. The error
    // message must name the object Linha and the value.
    void engineValuesCannotBeOverwritten()
    {
        QFETCH(QString, expression);
        QFETCH(QString, name);
        Report report;
        report.load(QStringLiteral("<report version=\"1\"><page name=\"P\">"
                                   "<band type=\"masterData\" name=\"M\" height=\"5\" rowCount=\"2\">"
                                   "<text name=\"Linha\" width=\"50\" height=\"5\">[Line]: [%1]</text>"
                                   "</band></page></report>")
                        .arg(expression.toHtmlEscaped())
                        .toUtf8());
        const QString message = prepareError(report);
        QVERIFY2(message.contains(QStringLiteral("do objeto Linha: Error: %1 é um valor do relatório e não pode ser alterado").arg(name)),
                 qPrintable(message));
    }

    void engineValuesAreRead()
    {
        Report report;
        // A fixed now makes Date and Time predictable: the year 2026 and 10:30:00.
        report.options().now = QDateTime(QDate(2026, 1, 15), QTime(10, 30, 0));
        report.load("<report version=\"1\"><page name=\"P\" paperHeight=\"40\">"
                    "<band type=\"pageFooter\" name=\"F\" height=\"5\"><text name=\"Rodape\" width=\"50\" height=\"5\">p[Page] de [TotalPages]</text></band>"
                    "<band type=\"masterData\" name=\"M\" height=\"5\" rowCount=\"4\">"
                    "<text name=\"Linha\" width=\"80\" height=\"5\">[Line] [Page] [Date.getFullYear()] [Time]</text>"
                    "</band></page></report>");
        const QString text = TextExport::toText(report.prepare());
        // Rows 3 and 4 print pages 1 and 2. The checks show three rows fit on the first page and
        // the fourth goes to the second, which makes TotalPages 2 in the footer.
        QVERIFY2(text.contains(QStringLiteral("3 1 2026 10:30:00")) && text.contains(QStringLiteral("4 2 2026 10:30:00")),
                 qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("p1 de 2")) && text.contains(QStringLiteral("p2 de 2")));
    }

    // arrays and objects print as the script turns them into text, not blank
    void objectValuesPrintAsText_data()
    {
        // Each row gives an expression whose result is an object, and the text that must appear
        // for it.
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("shown");
        QTest::newRow("array") << QStringLiteral("'a,b'.split(',').reverse()") << QStringLiteral("b,a");
        QTest::newRow("object") << QStringLiteral("({a: 1})") << QStringLiteral("[object Object]");
        QTest::newRow("own text") << QStringLiteral("({toString: function () { return 'próprio'; }})")
                                  << QStringLiteral("próprio");
        // toString never returns here, so preparation fails. The message is caught below and
        // searched in place of the report's text.
        QTest::newRow("endless text") << QStringLiteral("({toString: function () { for (;;) {} }})")
                                      << QStringLiteral("excedeu o tempo limite");
    }

    void objectValuesPrintAsText()
    {
        QFETCH(QString, expression);
        QFETCH(QString, shown);
        Report report;
        loadOneExpression(report, expression);
        // text holds either the prepared report's text or the error message, so each row can be
        // checked by one contains.
        QString text;
        try {
            text = TextExport::toText(report.prepare());
        } catch (const Exception &e) {
            text = e.message();
        }
        QVERIFY2(text.contains(shown), qPrintable(text));
    }

    void landscapePagesArePreparedWide()
    {
        Report report;
        // With landscape and no right margin, a text at left 250 that is 30 wide ends at 280 mm.
        // It fits only if the page is 297 wide, not 210.
        report.load("<report version=\"1\"><page name=\"P\" orientation=\"landscape\" rightMargin=\"0\">"
                    "<band type=\"reportTitle\" name=\"T\" height=\"10\">"
                    "<text name=\"Largo\" left=\"250\" width=\"30\" height=\"5\">largo</text></band></page></report>");
        const auto page = report.prepare().page(0);
        // The landscape page is 297 mm wide and 210 mm high, the portrait size turned sideways.
        QCOMPARE(page->width, 297.0);
        QCOMPARE(page->height, 210.0);
        QVERIFY(TextExport::toText(report.prepare()).contains(QStringLiteral("largo")));
    }

    // the script's helper functions read the same values as the expressions
    void scriptFunctionsReadLineAndPage()
    {
        // Numerada is called from a memo and reads Line and Page itself, so script functions must
        // see the engine's current values too.
        Report report;
        report.load("<report version=\"1\"><script>function Numerada(t) { return Line + '/' + Page + ' ' + t; }</script>"
                    "<page name=\"P\" paperHeight=\"40\"><band type=\"masterData\" name=\"M\" height=\"5\" rowCount=\"4\">"
                    "<text name=\"Linha\" width=\"80\" height=\"5\">[Numerada('x')]</text></band>"
                    "<band type=\"pageFooter\" name=\"F\" height=\"5\"/></page></report>");
        const QString text = TextExport::toText(report.prepare());
        QVERIFY2(text.contains(QStringLiteral("1/1 x")) && text.contains(QStringLiteral("3/1 x")) &&
                     text.contains(QStringLiteral("4/2 x")),
                 qPrintable(text));
    }

    // Each row pairs a broken report script with the start of the message it must produce. The
    // line number counts from the script's first line.
    void scriptErrorIsReported_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("error");
        QTest::newRow("syntax") << QStringLiteral("function f( {")
                                << QStringLiteral("Erro no script do relatório (linha 1): SyntaxError");
        // The throw is on the script's second line, after the newline, and the thrown text is
        // shown as is.
        QTest::newRow("thrown text") << QStringLiteral("function f() {}\nthrow 'sem tabela';")
                                     << QStringLiteral("Erro no script do relatório (linha 2): sem tabela");
        // As for expressions, a thrown object whose toString never returns ends at the time limit,
        // here with a message about the report script.
        QTest::newRow("thrown object that never turns into text")
            << QStringLiteral("throw {toString: function () { for (;;) {} }};")
            << QStringLiteral("O script do relatório excedeu o tempo limite");
    }

    void scriptErrorIsReported()
    {
        QFETCH(QString, script);
        QFETCH(QString, error);
        Report report;
        // The short limit ends the row whose thrown object never becomes text.
        report.options().timeLimitMs = 200;
        report.load(QStringLiteral("<report version=\"1\"><script>%1</script><page name=\"P\"/></report>")
                        .arg(script.toHtmlEscaped())
                        .toUtf8());
        QVERIFY2(prepareError(report).startsWith(error), qPrintable(prepareError(report)));
    }

    void visibleExpressionsHideObjectsAndBands()
    {
        // Four rows, N from 1 to 4.
        MemoryDataSource data(QStringLiteral("ds"), {QStringLiteral("N")});
        for (int i = 1; i <= 4; ++i)
            data.appendRow({i});
        Report report;
        report.addDataSource(&data);
        // The band is hidden when N is 3, and object B shows only for even N. Row 3 vanishes
        // entirely, and rows 2 and 4 print par beside their number.
        report.load("<report version=\"1\"><page name=\"P\">"
                    "<band type=\"masterData\" name=\"M\" height=\"5\" dataset=\"ds\" visible=\"ds.&quot;N&quot; != 3\">"
                    "<text name=\"A\" width=\"20\" height=\"5\">n[ds.\"N\"]</text>"
                    "<text name=\"B\" left=\"30\" width=\"20\" height=\"5\" visible=\"ds.&quot;N&quot; % 2 == 0\">par</text>"
                    "</band></page></report>");
        const QString text = TextExport::toText(report.prepare());
        // The exact text: four spaces before each line, B's column further right, and a form feed
        // ending the single page.
        QCOMPARE(text, QStringLiteral("    n1\n    n2          par\n    n4          par\n\f\n"));
    }

    // A total shown ahead of its rows may also decide whether its band
    // prints, and a child band of the header shows the same group's total.
    void totalsAheadOfTheirRowsDriveVisibility()
    {
        // Group A holds 1 and 2, group B holds 3, and group C holds 4, 5 and 6.
        MemoryDataSource data(QStringLiteral("ds"), {QStringLiteral("G"), QStringLiteral("N")});
        for (const auto &[g, n] : {std::pair{"A", 1}, {"A", 2}, {"B", 3}, {"C", 4}, {"C", 5}, {"C", 6}})
            data.appendRow({QString::fromLatin1(g), n});
        Report report;
        report.addDataSource(&data);
        // The header shows only when its group has more than one row, a count known only after the
        // group's rows. Its child band repeats the group's sum.
        report.load("<report version=\"1\"><page name=\"P\">"
                    "<band type=\"groupHeader\" name=\"G\" height=\"5\" condition=\"ds.&quot;G&quot;\" "
                    "child=\"C\" visible=\"COUNT(M) &gt; 1\">"
                    "<text name=\"H\" width=\"40\" height=\"5\">[ds.\"G\"]: [COUNT(M)]</text></band>"
                    "<band type=\"child\" name=\"C\" height=\"5\">"
                    "<text name=\"S\" width=\"40\" height=\"5\">soma [SUM(ds.\"N\", M)]</text></band>"
                    "<band type=\"masterData\" name=\"M\" height=\"5\" dataset=\"ds\">"
                    "<text name=\"A\" width=\"20\" height=\"5\">[ds.\"N\"]</text></band>"
                    "</page></report>");
        const QString text = TextExport::toText(report.prepare());
        // A shows 2 rows and a sum of 3, and C shows 3 rows and a sum of 15. B, with 1 row, prints
        // neither header nor child, but its row 3 still prints.
        QCOMPARE(text, QStringLiteral("    A: 2\n    soma 3\n    1\n    2\n    3\n    C: 3\n    soma 15\n    4\n    5\n    6\n\f\n"));
    }

    // Group headers shown by their totals move rows to other pages than the
    // counting pass saw: the page totals in the header still count the rows
    // printed under them.
    void pageTotalsAheadFollowBandsShownByTheirTotals()
    {
        // Group g takes g % 4 + 1 rows, so sizes run 1, 2, 3, 4 over and over. Forty rows make 16
        // groups, and the 8 groups of 3 or 4 rows show their header.
        MemoryDataSource data(QStringLiteral("ds"), {QStringLiteral("G"), QStringLiteral("N")});
        // groups of 1 to 4 rows; only those of 3 or more show their header
        for (int i = 0, group = 0; i < 40; ++group)
            for (int k = 0; k <= group % 4 && i < 40; ++k, ++i)
                data.appendRow({QStringLiteral("G%1").arg(group), i});
        Report report;
        report.addDataSource(&data);
        // The page header counts the data rows on its own page, a number known only once the page
        // is filled. The 7 mm group headers shift rows between pages.
        report.load("<report version=\"1\"><page name=\"P\" paperHeight=\"80\">"
                    "<band type=\"pageHeader\" name=\"PH\" height=\"5\">"
                    "<text name=\"C\" width=\"60\" height=\"5\">linhas: [COUNT(M)]</text></band>"
                    "<band type=\"groupHeader\" name=\"G\" height=\"7\" condition=\"ds.&quot;G&quot;\" visible=\"COUNT(M) &gt; 2\">"
                    "<text name=\"H\" width=\"40\" height=\"5\">grupo</text></band>"
                    "<band type=\"masterData\" name=\"M\" height=\"5\" dataset=\"ds\">"
                    "<text name=\"A\" width=\"20\" height=\"5\">[ds.\"N\"]</text></band>"
                    "</page></report>");
        const PreparedReport &prepared = report.prepare();
        const QStringList pages = TextExport::toText(prepared).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        QVERIFY(prepared.pageCount() > 2);
        int rows = 0, groups = 0;
        // A data row is a line of spaces and digits only. The header's count is captured after the
        // label.
        static const QRegularExpression number(QStringLiteral("^\\s+\\d+$"));
        static const QRegularExpression header(QStringLiteral("linhas: (\\d+)"));
        // On each page the count in the header must equal the data rows printed there, and over
        // all pages the rows must add up to 40.
        for (int p = 0; p < prepared.pageCount(); ++p) {
            const QStringList lines = pages[p].split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            const int onPage = int(std::count_if(lines.cbegin(), lines.cend(),
                                                 [](const QString &l) { return number.match(l).hasMatch(); }));
            groups += int(lines.filter(QStringLiteral("grupo")).size());
            QCOMPARE(header.match(pages[p]).captured(1).toInt(), onPage);
            rows += onPage;
        }
        QCOMPARE(rows, 40);
        QVERIFY(groups > 0);
    }

    // On a page with columns a new group asked to start anew goes to the
    // next column, and after the last column to the next page; a band too
    // tall for a column continues in the next one.
    void columnsTakeBreaksAndSplitBands()
    {
        MemoryDataSource data(QStringLiteral("ds"), {QStringLiteral("G"), QStringLiteral("N")});
        for (const auto &[g, n] : {std::pair{"A", 1}, {"A", 2}, {"B", 3}, {"C", 4}})
            data.appendRow({QString::fromLatin1(g), n});
        Report report;
        report.addDataSource(&data);
        // The paper is 120 mm wide with two columns 10 mm apart. startNewPage sends each new group
        // to the next column, and after the second column to the next page.
        report.load("<report version=\"1\"><page name=\"P\" paperWidth=\"120\" paperHeight=\"60\" columns=\"2\" columnGap=\"10\">"
                    "<band type=\"groupHeader\" name=\"G\" height=\"5\" condition=\"ds.&quot;G&quot;\" startNewPage=\"true\">"
                    "<text name=\"H\" width=\"40\" height=\"5\">Grupo [ds.\"G\"]</text></band>"
                    "<band type=\"masterData\" name=\"M\" height=\"5\" dataset=\"ds\" stretch=\"true\" allowSplit=\"true\">"
                    "<text name=\"A\" width=\"40\" height=\"5\" stretch=\"true\">[ds.\"N\" == 4 ? 'l1\\nl2\\nl3\\nl4\\nl5\\nl6\\nl7\\nl8\\nl9\\nl10\\nl11\\nl12\\nl13' : ds.\"N\"]</text></band>"
                    "</page></report>");
        const PreparedReport &prepared = report.prepare();
        // Groups A and B fill the two columns of page 1. C starts page 2.
        QCOMPARE(prepared.pageCount(), 2);
        const QStringList pages = TextExport::toText(prepared).split(QLatin1Char('\f'));
        // 100 mm to print: columns of 45 mm, the second 55 mm (22 characters) right of the first
        QVERIFY2(pages[0].startsWith(QStringLiteral("    Grupo A               Grupo B\n    1                     3\n    2\n")), qPrintable(pages[0]));
        const QString second = pages[1].trimmed();
        // 40 mm of room under the header: the row of 13 lines goes on at the
        // top of the second column
        QCOMPARE(second.section(QLatin1Char('\n'), 0, 0), QStringLiteral("Grupo C               l9"));
        // Lines l1 to l8 fill the first column under the header, and the rest of the 13-line row
        // continues from l9 at the top of the second column.
        QVERIFY2(second.contains(QStringLiteral("\n    l8")), qPrintable(second));
        QVERIFY(second.contains(QStringLiteral("l13")));
    }

    // The second page starts with group B when the group is kept together, or with rows 4 and 5
    // when it may split.
    void groupKeptTogetherStartsOnTheNextPage_data()
    {
        QTest::addColumn<bool>("keepTogether");
        QTest::addColumn<QString>("secondPage");
        // 30 mm of room: group A takes 6 + 2 x 4 = 14 mm, group B 6 + 4 x 4 = 22 mm
        QTest::newRow("kept together") << true << QStringLiteral("Grupo B\n    2\n    3\n    4\n    5");
        QTest::newRow("split") << false << QStringLiteral("4\n    5");
    }

    // Rows 0 and 1 form group A and rows 2 to 5 form group B, on 50 mm paper with a 6 mm header
    // and 4 mm rows.
    void groupKeptTogetherStartsOnTheNextPage()
    {
        QFETCH(bool, keepTogether);
        QFETCH(QString, secondPage);
        MemoryDataSource data(QStringLiteral("ds"), {QStringLiteral("G"), QStringLiteral("N")});
        for (int i = 0; i < 6; ++i)
            data.appendRow({i < 2 ? QStringLiteral("A") : QStringLiteral("B"), i});
        Report report;
        report.addDataSource(&data);
        report.load(QStringLiteral("<report version=\"1\"><page name=\"P\" paperHeight=\"50\">"
                                   "<band type=\"groupHeader\" name=\"G\" height=\"6\" condition=\"ds.&quot;G&quot;\" keepTogether=\"%1\">"
                                   "<text name=\"H\" width=\"20\" height=\"5\">Grupo [ds.\"G\"]</text></band>"
                                   "<band type=\"masterData\" name=\"M\" height=\"4\" dataset=\"ds\">"
                                   "<text name=\"A\" width=\"20\" height=\"4\">[ds.\"N\"]</text></band>"
                                   "</page></report>")
                        .arg(keepTogether ? QStringLiteral("true") : QStringLiteral("false"))
                        .toUtf8());
        const PreparedReport &prepared = report.prepare();
        QCOMPARE(prepared.pageCount(), 2);
        QCOMPARE(TextExport::toText(prepared).section(QLatin1Char('\f'), 1).trimmed(), secondPage);
        // The outline has one entry per group. Group B's entry is on page 1, counted from 0, when
        // the group moves whole, and on page 0 when its header stays on the first page.
        QCOMPARE(prepared.outline().size(), 2);
        QCOMPARE(prepared.outline()[1].text, QStringLiteral("Grupo B"));
        QCOMPARE(prepared.outline()[1].page, keepTogether ? 1 : 0);
    }

    // Each row is a layout that would otherwise loop, fail or print out of place, paired with the
    // exact message preparation must give.
    void hostileLayoutsEndWithAClearError_data()
    {
        QTest::addColumn<QByteArray>("bands");
        QTest::addColumn<QString>("message");
        // A child chain that returns to its start is named in full, with the first band repeated
        // at the end.
        QTest::newRow("child of itself through another")
            << QByteArray("<band type=\"reportTitle\" name=\"A\" child=\"B\"/><band type=\"child\" name=\"B\" child=\"A\"/>")
            << QStringLiteral("Bandas filhas em ciclo: A -> B -> A");
        QTest::newRow("detail of itself")
            << QByteArray("<band type=\"detailData\" name=\"D\" master=\"D\" rowCount=\"1\"/>")
            << QStringLiteral("Bandas de detalhe em ciclo: D -> D");
        QTest::newRow("child that does not exist")
            << QByteArray("<band type=\"reportTitle\" name=\"A\" child=\"Z\"/>")
            << QStringLiteral("A banda \"Z\" citada por A não existe");
        QTest::newRow("group without condition")
            << QByteArray("<band type=\"groupHeader\" name=\"G\"/>") << QStringLiteral("O grupo G não tem condição");
        QTest::newRow("unknown dataset")
            << QByteArray("<band type=\"masterData\" name=\"M\" dataset=\"nada\"/>")
            << QStringLiteral("O conjunto de dados \"nada\" da banda M não existe");
        QTest::newRow("unknown barcode")
            << QByteArray("<band type=\"reportTitle\" name=\"T\"><barcode name=\"B\" barcodeType=\"aztec\">1</barcode></band>")
            << QStringLiteral("O código de barras B tem um tipo desconhecido \"aztec\"");
        QTest::newRow("style rule of an unknown dataset")
            << QByteArray("<band type=\"reportTitle\" name=\"T\"><text name=\"M\">"
                          "<rule condition=\"nada.&quot;X&quot; &gt; 0\" color=\"#ff0000\"/>x</text></band>")
            << QStringLiteral("Erro na expressão \"nada.\"X\" > 0\" do objeto M: o conjunto de dados \"nada\" não existe");
        QTest::newRow("columns on a title")
            << QByteArray("<band type=\"reportTitle\" name=\"T\" columns=\"2\"/>")
            << QStringLiteral("A banda T tem colunas, mas só bandas de dados as têm");
        // Four columns 50 mm wide need 200 mm, more than the page's printable width.
        QTest::newRow("band columns wider than the page")
            << QByteArray("<band type=\"masterData\" name=\"M\" rowCount=\"1\" columns=\"4\" columnWidth=\"50\"/>")
            << QStringLiteral("As 4 colunas da banda M não cabem na largura de impressão");
    }

    void hostileLayoutsEndWithAClearError()
    {
        QFETCH(QByteArray, bands);
        QFETCH(QString, message);
        Report report;
        // The rows give only bands. Each is placed on one page named P.
        report.load("<report version=\"1\"><page name=\"P\">" + bands + "</page></report>");
        QCOMPARE(prepareError(report), message);
    }

    void anUncuttableObjectTallerThanAPageIsPrintedCut()
    {
        Report report;
        // The rectangle is 500 mm tall on 60 mm paper and cannot be cut. The band may split, so
        // two rows must still end in a bounded number of pages.
        report.load("<report version=\"1\"><page name=\"P\" paperHeight=\"60\">"
                    "<band type=\"masterData\" name=\"M\" height=\"500\" rowCount=\"2\" allowSplit=\"true\">"
                    "<rect name=\"R\" width=\"20\" height=\"500\"/><text name=\"T\" top=\"5\" width=\"20\" height=\"5\">x</text></band>"
                    "</page></report>");
        const PreparedReport &prepared = report.prepare();
        // Between 2 and 30 pages: the report ends, with the tall object printed cut, rather than
        // adding pages forever.
        QVERIFY(prepared.pageCount() <= 30);
        QVERIFY(prepared.pageCount() >= 2);
    }

    void bigReportKeepsFewPagesInMemory()
    {
        MemoryDataSource data(QStringLiteral("ds"), {QStringLiteral("N")});
        // 3000 rows in 25 mm bands give 10 rows a page and 300 pages.
        for (int i = 0; i < 3000; ++i)
            data.appendRow({i});
        Report report;
        report.addDataSource(&data);
        report.load("<report version=\"1\"><page name=\"P\">"
                    "<band type=\"masterData\" name=\"M\" height=\"25\" dataset=\"ds\">"
                    "<text name=\"A\" width=\"40\" height=\"5\">Linha [ds.\"N\"]</text></band>"
                    "<band type=\"pageFooter\" name=\"F\" height=\"5\"><text name=\"P\" width=\"40\" height=\"5\">[Page]/[TotalPages]</text></band>"
                    "</page></report>");
        // Pages are read through page(i). After all 300 have been visited, no more than
        // DecodedPagesKept of them may be held decoded at once.
        const PreparedReport &prepared = report.prepare();
        QCOMPARE(prepared.pageCount(), 300);
        for (int i = 0; i < prepared.pageCount(); ++i)
            QVERIFY(!prepared.page(i)->items.isEmpty());
        QVERIFY(prepared.decodedPages() <= PreparedReport::DecodedPagesKept);
        const auto first = prepared.page(0);
        // Items keep band order: the first data row is the first item, and the footer's page
        // number is the last.
        QCOMPARE(first->items[0].text, QStringLiteral("Linha 0"));
        QCOMPARE(first->items.last().text, QStringLiteral("1/300"));
        QCOMPARE(prepared.page(299)->items.last().text, QStringLiteral("300/300"));
    }

    void detailLinkToAMissingFieldIsRefused()
    {
        // The detail's field is PEDIDO, while the band's link names PEDIDOX, which does not exist.
        MemoryDataSource master(QStringLiteral("m"), {QStringLiteral("ID")});
        MemoryDataSource detail(QStringLiteral("d"), {QStringLiteral("PEDIDO")});
        Report report;
        report.addDataSource(&master);
        report.addDataSource(&detail);
        report.load("<report version=\"1\"><page name=\"P\">"
                    "<band type=\"masterData\" name=\"M\" dataset=\"m\"/>"
                    "<band type=\"detailData\" name=\"D\" dataset=\"d\" master=\"M\" masterFields=\"ID\" detailFields=\"PEDIDOX\"/>"
                    "</page></report>");
        // The message names both the missing field and the detail band D.
        QCOMPARE(prepareError(report),
                 QStringLiteral("O campo \"PEDIDOX\" da ligação mestre-detalhe da banda D não existe"));
    }

    // The loader returns an empty byte array for any name, which counts as a base that was not
    // found.
    void missingBaseLayoutIsNamed()
    {
        Report report;
        report.setTemplateLoader([](const QString &) { return QByteArray(); });
        // A base given as a full path fails too, as LayoutError.
        QVERIFY_THROWS_EXCEPTION(LayoutError, report.load("<report version=\"1\" base=\"C:\\rel\\Falta.fr3\"/>"));
        try {
            report.load("<report version=\"1\" base=\"Falta.fr3\"/>");
        } catch (const LayoutError &e) {
            // The message names the base exactly as the layout wrote it.
            QCOMPARE(e.message(), QStringLiteral("O layout base \"Falta.fr3\" não foi encontrado"));
        }
    }
};

// QTEST_MAIN provides main and runs every private slot of TestEngine.
QTEST_MAIN(TestEngine)
#include "tst_engine.moc"
