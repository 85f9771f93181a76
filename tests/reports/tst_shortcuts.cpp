// What the engine keeps or shortens to prepare long reports fast gives what
// the long way gives: the page file gives every primitive back as it was,
// wrapped lines are remembered per font and width, number patterns per
// pattern (whole numbers are written without Qt's number conversion), detail
// rows go from the pass that counts pages to the one that prints,
// and an expression that is one field is read as the script would read it.
#include "reports/engine/PreparedReport.h"
#include "reports/engine/Report.h"
#include "reports/engine/ScriptEngine.h"
#include "reports/engine/TextMeasurer.h"
#include "reports/engine/ValueFormatter.h"

#include <QDateTime>
#include <QPainter>
#include <QtTest>

using namespace rpt;

namespace {

// Builds a text primitive with every field set away from its default: a fractional rect, a colour
// with alpha, right and bottom alignment, bold and underline. A field the page file drops or
// rounds then fails the comparison. The object name follows the content length, so "42" gives
// "Memo2" and items differ in that field too.
Primitive text(const QString &content, const QVariant &value)
{
    Primitive p;
    p.type = Primitive::Text;
    p.rect = QRectF(10.25, 20.5, 30.125, 5);
    p.text = content;
    p.font.family = QStringLiteral("DejaVu Sans");
    p.font.size = 8.5;
    p.font.bold = true;
    p.font.underline = true;
    p.font.color = QColor(10, 20, 30, 40);
    p.hAlign = HAlign::Right;
    p.vAlign = VAlign::Bottom;
    p.lineHeight = 3.75;
    p.penWidth = 0.3;
    p.value = value;
    p.object = QStringLiteral("Memo%1").arg(content.size());
    return p;
}

// Type and null state are checked on their own as well as equality, so the round trip must keep
// the exact QVariant type and nullness, not only a value that compares equal.
void compareVariants(const QVariant &got, const QVariant &expected)
{
    QCOMPARE(got.metaType(), expected.metaType());
    QCOMPARE(got.isNull(), expected.isNull());
    QCOMPARE(got, expected);
}

// Compares every field. QString() and "" compare equal, so text nullness is checked on its own.
// Colour specs are compared so that HSV and CMYK colours come back in their own model and are not
// converted to RGB.
void comparePrimitives(const Primitive &got, const Primitive &expected)
{
    QCOMPARE(got.type, expected.type);
    QCOMPARE(got.rect, expected.rect);
    QCOMPARE(got.text, expected.text);
    // A null text and an empty text must stay distinct through the page file.
    QCOMPARE(got.text.isNull(), expected.text.isNull());
    QVERIFY(got.font == expected.font);
    QCOMPARE(got.hAlign, expected.hAlign);
    QCOMPARE(got.vAlign, expected.vAlign);
    QCOMPARE(got.lineHeight, expected.lineHeight);
    QCOMPARE(got.color, expected.color);
    QCOMPARE(got.color.spec(), expected.color.spec());
    QCOMPARE(got.fill, expected.fill);
    QCOMPARE(got.fill.spec(), expected.fill.spec());
    QCOMPARE(got.penWidth, expected.penWidth);
    QCOMPARE(got.image, expected.image);
    compareVariants(got.value, expected.value);
    QCOMPARE(got.object, expected.object);
}

// One landscape page covering each kind of value. It includes a qlonglong of 2^53 + 1
// (9007199254740993), which no double holds exactly, so any trip through double would change it.
// It also has a null and an empty string, an invalid date, a typed null, a list and non-ASCII
// text.
PreparedPage samplePage()
{
    PreparedPage page;
    page.width = 297;
    page.height = 210;
    page.items = {text(QStringLiteral("Linha 1\nLinha 2"), QVariant()),
                  text(QStringLiteral("42"), 42),
                  text(QStringLiteral("9007199254740993"), qlonglong(9007199254740993LL)),
                  text(QStringLiteral("1.234,57"), 1234.5678),
                  text(QStringLiteral("True"), true),
                  text(QStringLiteral("Sandália 38 — ação"), QStringLiteral("Sandália 38 — ação")),
                  text(QString(), QString()),
                  text(QStringLiteral(""), QStringLiteral("")),
                  text(QStringLiteral("31/12/2026"), QDate(2026, 12, 31)),
                  text(QStringLiteral("sem data"), QDate()),
                  text(QStringLiteral("31/12/2026 23:59:58"), QDateTime(QDate(2026, 12, 31), QTime(23, 59, 58))),
                  text(QStringLiteral("nulo tipado"), QVariant(QMetaType::fromType<int>())),
                  text(QStringLiteral("lista"), QVariantList{1, QStringLiteral("a")})};
    Primitive frame;
    frame.type = Primitive::Rect;
    frame.rect = QRectF(0, 0, 100, 50);
    frame.color = QColor::fromHsv(120, 200, 100);
    frame.fill = QColor::fromCmykF(0.1f, 0.2f, 0.3f, 0.4f);
    frame.penWidth = 0.5;
    // Text and object are set to null on purpose; the line, image and rich text items below copy
    // this frame, so they carry those null strings too.
    frame.text = QString();
    frame.object = QString();
    page.items.append(frame);
    Primitive line = frame;
    line.type = Primitive::Line;
    line.color = QColor();
    // Channels of 1..4 out of 65535 round to 0 in 8 bits (1 / 65535 × 255 ≈ 0.004), so this colour
    // only compares equal if all 16 bits per channel are kept.
    line.fill = QColor(QRgba64::fromRgba64(1, 2, 3, 4));
    page.items.append(line);
    Primitive picture = frame;
    picture.type = Primitive::Image;
    // Half-transparent fill plus an opaque blue block, so both alpha and pixel positions must
    // survive.
    picture.image = QImage(7, 5, QImage::Format_ARGB32);
    picture.image.fill(QColor(200, 100, 50, 128));
    QPainter(&picture.image).fillRect(1, 1, 3, 2, Qt::blue);
    page.items.append(picture);
    Primitive rich = frame;
    rich.type = Primitive::RichText;
    rich.text = QStringLiteral("<b>negrito</b> &amp; texto");
    page.items.append(rich);
    return page;
}

// Hands one value to every field an expression reads.
class OneValue : public ArgumentSource {
public:
    explicit OneValue(QVariant value) : m_value(std::move(value)) {}
    QVariant fieldValue(int, int) const override { return m_value; }
    QVariant aggregateValue(int) const override { return m_value; }

private:
    QVariant m_value;
};

// Since 7 ≡ 1 mod 6, i * 7 % 6 equals i % 6. The 60 words therefore cycle through the six in
// order: i = 1 gives "de", and i = 6 gives "sola" again.
QString longText()
{
    // short words: every width below holds a few of them a line
    const QStringList some = {QStringLiteral("sola"), QStringLiteral("de"), QStringLiteral("couro"),
                              QStringLiteral("pé"), QStringLiteral("cabedal"), QStringLiteral("fivela")};
    QStringList words;
    for (int i = 0; i < 60; ++i)
        words.append(some[i * 7 % some.size()]);
    return words.join(QLatin1Char(' '));
}

} // namespace

// Each slot checks that a remembered or shortened path gives the same answer as computing from
// scratch. The _data slots feed rows to the slot of the same name.
class TestShortcuts : public QObject {
    Q_OBJECT

private slots:
    void pageFileGivesEveryPrimitiveBack()
    {
        const PreparedPage page = samplePage();
        PreparedReport report;
        report.addPage(page);
        // a page read between two writes must not disturb where the next one goes
        QCOMPARE(report.page(0)->items.size(), page.items.size());
        // The second page differs in width and lacks the first item, so reading it at page 0's
        // offset would fail.
        PreparedPage second = page;
        second.width = 100;
        second.items.removeFirst();
        report.addPage(second);
        // An empty page must read back with no items.
        report.addPage(PreparedPage());
        QCOMPARE(report.pageCount(), 3);
        for (int index : {0, 1}) {
            const PreparedPage &expected = index == 0 ? page : second;
            const auto got = report.page(index);
            QCOMPARE(got->width, expected.width);
            QCOMPARE(got->height, expected.height);
            QCOMPARE(got->items.size(), expected.items.size());
            for (qsizetype i = 0; i < expected.items.size(); ++i) {
                comparePrimitives(got->items[i], expected.items[i]);
                // A failing QCOMPARE inside comparePrimitives only returns from that helper. The
                // loop goes on, and this warning names the page and item that failed.
                if (QTest::currentTestFailed())
                    qWarning() << "page" << index << "item" << i;
            }
        }
        QVERIFY(report.page(2)->items.isEmpty());
    }

    // Two sizes × two weights × three widths give 12 rows. %g drops the trailing zeros, so a row
    // is named like "8pt bold 25mm".
    void wrappingRemembersFontAndWidth_data()
    {
        QTest::addColumn<double>("size");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<double>("width");
        for (const double size : {8.0, 10.0})
            for (const bool bold : {false, true})
                for (const double width : {25.0, 40.0, 60.0})
                    QTest::addRow("%gpt%s %gmm", size, bold ? " bold" : "", width) << size << bold << width;
    }

    void wrappingRemembersFontAndWidth()
    {
        QFETCH(double, size);
        QFETCH(bool, bold);
        QFETCH(double, width);
        const QString text = longText();
        // a measurer that has wrapped the same text in every other font and width first
        TextMeasurer warm;
        for (const double s : {8.0, 10.0})
            for (const bool b : {false, true})
                for (const double w : {25.0, 40.0, 60.0}) {
                    FontSpec other;
                    other.size = s;
                    other.bold = b;
                    warm.wrap(other, text, w, true);
                }
        FontSpec font;
        font.size = size;
        font.bold = bold;
        TextMeasurer fresh;
        // A new measurer has nothing remembered and gives the reference answer.
        const QStringList expected = fresh.wrap(font, text, width, true);
        QCOMPARE(warm.wrap(font, text, width, true), expected);
        // Asked a second time, the answer must still match.
        QCOMPARE(warm.wrap(font, text, width, true), expected);
        // Guards the test from passing trivially on text that fits one line.
        QVERIFY(expected.size() > 1);
        // The text joins back with single spaces, so wrapping only breaks between words and
        // neither drops nor adds text.
        QCOMPARE(expected.join(QLatin1Char(' ')), text);
        for (const QString &line : expected)
            QVERIFY2(fresh.width(font, line) <= width, qPrintable(line));
        // the neighbours of this case wrap differently, so a remembered answer
        // given for the wrong font or width would show
        FontSpec bigger = font;
        bigger.size = size * 1.5;
        QVERIFY(warm.wrap(bigger, text, width, true) != expected);
        QVERIFY(warm.wrap(font, text, width * 2, true) != expected);
    }

    // An empty expected list means the text must be cut into pieces, which the test body checks
    // instead of comparing lines. "\r\n", "\r" and "\n" each end one line, and "\r\n" counts as
    // one break. A null text still gives one empty line.
    void linesAndShortTextsAreKept_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("wordWrap");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("short") << QStringLiteral("Tênis 38") << true << QStringList{QStringLiteral("Tênis 38")};
        QTest::newRow("empty") << QString() << true << QStringList{QString()};
        QTest::newRow("line ends") << QStringLiteral("a\r\nb\rc\nd") << true
                                   << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")};
        QTest::newRow("line ends, no wrap") << QStringLiteral("a\r\nb") << false
                                            << QStringList{QStringLiteral("a"), QStringLiteral("b")};
        // With wrapping off, text far wider than 30 mm stays one line.
        QTest::newRow("long, no wrap") << longText() << false << QStringList{longText()};
        QTest::newRow("one long word") << QStringLiteral("x").repeated(60) << true << QStringList();
    }

    void linesAndShortTextsAreKept()
    {
        QFETCH(QString, text);
        QFETCH(bool, wordWrap);
        QFETCH(QStringList, expected);
        TextMeasurer measurer;
        // Default font and a 30 mm width for every row.
        const FontSpec font;
        // Runs twice so that the second round is answered from what the measurer kept after the
        // first.
        for (int round = 0; round < 2; ++round) {
            const QStringList lines = measurer.wrap(font, text, 30, wordWrap);
            // the quick answer may only say "one line" when wrapping says so too
            QCOMPARE(measurer.fitsOneLine(font, text, 30, wordWrap), lines == QStringList{text});
            if (!expected.isEmpty()) {
                QCOMPARE(lines, expected);
                continue;
            }
            // a word wider than the object is cut into pieces that fit
            QVERIFY(lines.size() > 1);
            // Joined with no separator, the pieces give back the word, so cutting neither loses
            // nor repeats characters.
            QCOMPARE(lines.join(QString()), text);
            for (const QString &line : lines)
                QVERIFY(measurer.width(font, line) <= 30);
        }
    }

    // 40 orders with id % 4 items each. For example, id 4 has none and id 7 has "item 7.0" to
    // "item 7.2", giving 60 items in all. Two detail bands print each order's items twice. The
    // expected list is 40 + 60 + 60 = 160 texts, in order: the order line, its items, then the
    // items again from band E.
    void detailRowsAreTheSameInBothPasses()
    {
        MemoryDataSource orders(QStringLiteral("ped"), {QStringLiteral("ID")});
        MemoryDataSource items(QStringLiteral("item"), {QStringLiteral("PEDIDO"), QStringLiteral("NOME")});
        QStringList expected;
        for (int id = 1; id <= 40; ++id) {
            orders.appendRow({id});
            expected.append(QStringLiteral("pedido %1").arg(id));
            for (int k = 0; k < id % 4; ++k) {  // none, one, two or three items
                items.appendRow({id, QStringLiteral("item %1.%2").arg(id).arg(k)});
                expected.append(QStringLiteral("item %1.%2").arg(id).arg(k));
            }
            // a second detail band reads the same items again
            for (int k = 0; k < id % 4; ++k)
                expected.append(QStringLiteral("de novo item %1.%2").arg(id).arg(k));
        }
        Report report;
        report.addDataSource(&orders);
        report.addDataSource(&items);
        // Both detail bands link item.PEDIDO to ped.ID. The footer's [TotalPages#] needs the page
        // count, so the report is laid out once to count pages and again to print.
        report.load("<report version=\"1\"><page name=\"P\">"
                    "<band type=\"masterData\" name=\"M\" height=\"30\" dataset=\"ped\">"
                    "<text name=\"T\" width=\"40\" height=\"5\">pedido [ped.\"ID\"]</text></band>"
                    "<band type=\"detailData\" name=\"D\" height=\"20\" dataset=\"item\" master=\"M\" "
                    "masterFields=\"ID\" detailFields=\"PEDIDO\">"
                    "<text name=\"N\" width=\"40\" height=\"5\">[item.\"NOME\"]</text></band>"
                    "<band type=\"detailData\" name=\"E\" height=\"5\" dataset=\"item\" master=\"M\" "
                    "masterFields=\"ID\" detailFields=\"PEDIDO\">"
                    "<text name=\"F\" width=\"40\" height=\"5\">de novo [item.\"NOME\"]</text></band>"
                    "<band type=\"pageFooter\" name=\"R\" height=\"5\">"
                    "<text name=\"Pg\" width=\"40\" height=\"5\">[Page#] de [TotalPages#]</text></band>"
                    "</page></report>");
        const PreparedReport &prepared = report.prepare();
        // More than five pages means detail rows cross page breaks, where a row lost or repeated
        // between the two passes would show.
        QVERIFY(prepared.pageCount() > 5);
        QStringList printed;
        for (int i = 0; i < prepared.pageCount(); ++i)
            for (const Primitive &p : prepared.page(i)->items)
                if (p.object != QLatin1String("Pg") && !p.text.isEmpty())
                    printed.append(p.text);
        QCOMPARE(printed, expected);
        const auto last = prepared.page(prepared.pageCount() - 1);
        // The footer is the last item on the last page; with 7 pages it must read "7 de 7".
        QCOMPARE(last->items.last().text, QStringLiteral("%1 de %1").arg(prepared.pageCount()));
    }

    // 13 values × 4 formats give 52 rows, named like "int, money".
    void aFieldAloneReadsAsTheScriptWould_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("pattern");
        const QList<std::pair<const char *, QVariant>> values = {
            {"null", QVariant()},
            {"typed null", QVariant(QMetaType::fromType<int>())},
            {"int", 42},
            {"negative int", -7},
            {"long", qlonglong(1234567890123LL)},
            {"double", 1234.5},
            {"whole double", 10.0},
            {"text", QStringLiteral("Sandália 38")},
            {"empty text", QString()},
            {"number as text", QStringLiteral("12,50")},
            {"true", true},
            {"date", QDate(2026, 3, 9)},
            {"date and time", QDateTime(QDate(2026, 3, 9), QTime(14, 5, 6))},
        };
        const QList<std::pair<const char *, std::pair<QString, QString>>> formats = {
            {"plain", {QString(), QString()}},
            {"money", {QStringLiteral("number"), QStringLiteral("#,##0.00")}},
            {"date", {QStringLiteral("date"), QString()}},
            {"yes/no", {QStringLiteral("boolean"), QStringLiteral("não,sim")}},
        };
        for (const auto &[valueName, value] : values)
            for (const auto &[formatName, format] : formats)
                QTest::addRow("%s, %s", valueName, formatName) << value << format.first << format.second;
    }

    void aFieldAloneReadsAsTheScriptWould()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, kind);
        QFETCH(QString, pattern);
        ScriptEngine script;
        ExpressionTranslator::Result translation;
        translation.args = {ExpressionArg{ExpressionArg::Field, 0, 0}};
        // A translation that is just the argument name compiles to the direct form, which reads
        // the field without running the script.
        translation.javaScript = QStringLiteral("__a0");
        const Expression direct = script.compile(translation, QStringLiteral("ds.\"F\""), QStringLiteral("Memo1"));
        QVERIFY(direct.direct);
        // the same value through the script: parentheses make it a script to run
        translation.javaScript = QStringLiteral("(__a0)");
        const Expression scripted = script.compile(translation, QStringLiteral("(ds.\"F\")"), QStringLiteral("Memo1"));
        QVERIFY(!scripted.direct);
        const OneValue source(value);
        // A Brazilian Portuguese locale, so decimal commas, dates and the "não,sim" words go
        // through formatting in both paths.
        const ValueFormatter formatter(QLocale(QLocale::Portuguese, QLocale::Brazil));
        QCOMPARE(formatter.format(script.evaluate(direct, source), kind, pattern),
                 formatter.format(script.evaluate(scripted, source), kind, pattern));
    }

    // All six patterns format 1234567.891. With "0.0" it gives 1234567,9 and with "0" it rounds to
    // 1234568. No pattern gives 1234567,891 with the locale's comma.
    void numberPatternsFollowEachOther()
    {
        const ValueFormatter formatter(QLocale(QLocale::Portuguese, QLocale::Brazil));
        const QList<std::pair<QString, QString>> cases = {
            {QStringLiteral("#,##0.00"), QStringLiteral("1.234.567,89")},
            {QStringLiteral("0.0"), QStringLiteral("1234567,9")},
            {QStringLiteral("R$ #,##0.00"), QStringLiteral("R$ 1.234.567,89")},
            {QStringLiteral("#,##0 pares"), QStringLiteral("1.234.568 pares")},
            {QStringLiteral("0"), QStringLiteral("1234568")},
            {QString(), QStringLiteral("1234567,891")},
        };
        // Forwards, each pattern comes right after the one before it in the list; backwards, after
        // the one after it. So a pattern remembered from the previous call cannot leak into the
        // next.
        for (int round = 0; round < 2; ++round)
            for (qsizetype i = 0; i < cases.size(); ++i) {
                // forwards, then backwards: each pattern follows another
                const auto &[pattern, expected] = cases[round == 0 ? i : cases.size() - 1 - i];
                QCOMPARE(formatter.format(1234567.891, QStringLiteral("number"), pattern), expected);
            }
        // Text that is not a number is returned unchanged under the number kind.
        QCOMPARE(formatter.format(QStringLiteral("abc"), QStringLiteral("number"), QStringLiteral("0.00")),
                 QStringLiteral("abc"));
    }

    // Expected whole numbers have no group separators, as QString::number writes them. The int
    // limits are built with QString::number itself. -1e14 must come out in full, not in exponent
    // form. Only the fraction shows the locale's decimal comma.
    void wholeNumbersReadAsQtWritesThem_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << QVariant(0) << QStringLiteral("0");
        QTest::newRow("negative") << QVariant(-7) << QStringLiteral("-7");
        QTest::newRow("largest int") << QVariant(std::numeric_limits<int>::max()) << QString::number(std::numeric_limits<int>::max());
        QTest::newRow("smallest int") << QVariant(std::numeric_limits<int>::min()) << QString::number(std::numeric_limits<int>::min());
        QTest::newRow("whole double") << QVariant(250.0) << QStringLiteral("250");
        QTest::newRow("negative whole double") << QVariant(-1e14) << QStringLiteral("-100000000000000");
        QTest::newRow("long long") << QVariant(qint64(999999999999999)) << QStringLiteral("999999999999999");
        QTest::newRow("fraction") << QVariant(2.5) << QStringLiteral("2,5");
    }

    void wholeNumbersReadAsQtWritesThem()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, expected);
        // Formats with no kind or pattern, so the default way of writing each value is what gets
        // compared.
        QCOMPARE(ValueFormatter(QLocale(QLocale::Portuguese, QLocale::Brazil)).format(value), expected);
    }
};

// Creates the application object and runs every private slot in turn.
QTEST_MAIN(TestShortcuts)
#include "tst_shortcuts.moc"
