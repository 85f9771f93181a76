// The stored layout format: what is written reads back the same, and what the
// reader cannot use is refused with the place named.
#include "reports/engine/LayoutError.h"
#include "reports/engine/LayoutReader.h"
#include "reports/engine/LayoutWriter.h"

#include <QtTest>

using namespace rpt;

class TestLayoutFormat : public QObject {
    Q_OBJECT

private:
    // Builds one layout with many fields moved off their defaults and with XML-special characters
    // (<, &, >, quotes, ]]>) in the script, texts, conditions and captions, so the round trip
    // checks escaping as well as the values themselves.
    static Layout sample()
    {
        Layout l;
        l.name = QStringLiteral("Pedidos");
        l.base = QStringLiteral("RelatorioBase2.fr3");
        // The script holds both '<&>' and ']]>', so the writer must keep them intact however it
        // chooses to store the script text.
        l.script = QStringLiteral("function dobro(x) { return x * 2; } // <&> ]]> kept");
        // The doubled single quotes in the expression must come back exactly as written, not
        // unquoted.
        l.variables = {{QStringLiteral("TITULO_RELATORIO"), QStringLiteral("'Pedidos de ''venda'''")}};
        ReportPage page;
        page.name = QStringLiteral("Page1");
        page.landscape = true;
        // Non-default page values such as this 15.5 mm margin must be written out, unlike the
        // defaults left out in defaultsAreLeftOutAndReadBack.
        page.leftMargin = 15.5;
        page.columns = 2;
        page.columnGap = 4.5;
        Band band;
        band.type = BandType::DetailData;
        band.name = QStringLiteral("DetailData1");
        band.dataset = QStringLiteral("frxDBDataset2");
        band.master = QStringLiteral("MasterData1");
        // The master field list is compared whole after reading, so both its names and their order
        // must survive.
        band.masterFields = {QStringLiteral("ID"), QStringLiteral("FILIAL")};
        band.detailFields = {QStringLiteral("PEDIDO"), QStringLiteral("FILIAL")};
        band.stretch = true;
        band.printOnLastPage = false;
        band.columns = 3;
        band.columnWidth = 50;
        ReportObject memo;
        memo.name = QStringLiteral("Memo1");
        memo.geometry = QRectF(1.5, 2, 80, 5);
        // A newline, leading and trailing spaces, quotes and markup characters in the text check
        // that the reader neither trims nor alters the content.
        memo.text = QStringLiteral("Total: [SUM(<frxDBDataset2.\"VALOR\">)] < & > \"á\"\n  second line ");
        memo.font.bold = true;
        memo.font.size = 13;
        memo.font.color = QColor(QStringLiteral("#123456"));
        memo.hAlign = HAlign::Right;
        memo.formatKind = QStringLiteral("number");
        memo.format = QStringLiteral("#,##0.00");
        memo.fill = QColor(Qt::yellow);
        // This rule sets bold to false and leaves italic unset; the round trip has to keep the two
        // apart, so the reader may not turn an absent flag into false.
        StyleRule negative;
        negative.condition = QStringLiteral("<frxDBDataset2.\"VALOR\"> < 0 && \"a\" != '<&>'");
        negative.color = QColor(Qt::red);
        negative.bold = false;
        negative.fontSize = 14;
        // The second rule sets hide, italic, fill, frame colour and font family, the properties
        // the first rule leaves out.
        StyleRule zero;
        zero.condition = QStringLiteral("<frxDBDataset2.\"VALOR\"> == 0");
        zero.hide = true;
        zero.italic = true;
        zero.fill = QColor(Qt::blue);
        zero.frameColor = QColor(Qt::green);
        zero.fontFamily = QStringLiteral("Courier New");
        memo.rules = {negative, zero};
        ReportObject barcode;
        barcode.kind = ObjectKind::Barcode;
        barcode.name = QStringLiteral("Barcode1");
        barcode.geometry = QRectF(90, 0, 40, 10);
        barcode.barcodeType = QStringLiteral("qr");
        barcode.text = QStringLiteral("frxDBDataset2.\"CHAVE\"");
        // Copies of the QR barcode that differ only in name and barcode type, and for Pdf1 a
        // hidden text, so each type name is checked on its own.
        ReportObject matrix = barcode;
        matrix.name = QStringLiteral("Matrix1");
        matrix.barcodeType = QStringLiteral("datamatrix");
        ReportObject stacked = barcode;
        stacked.name = QStringLiteral("Pdf1");
        stacked.barcodeType = QStringLiteral("pdf417");
        stacked.showText = false;
        // Two row fields, one column field and two cell fields with one aggregate each;
        // columnTotals is turned off while rowTotals keeps its default, which the read-back
        // expects to be true.
        ReportObject cross;
        cross.kind = ObjectKind::CrossTab;
        cross.name = QStringLiteral("Cross1");
        cross.geometry = QRectF(0, 12, 120, 20);
        cross.crossTab.dataset = QStringLiteral("frxDBDataset2");
        cross.crossTab.rowFields = {QStringLiteral("UF"), QStringLiteral("TRANSP")};
        cross.crossTab.columnFields = {QStringLiteral("DIA")};
        cross.crossTab.cellFields = {QStringLiteral("VOLUMES"), QStringLiteral("PESO")};
        cross.crossTab.aggregates = {QStringLiteral("count"), QStringLiteral("avg")};
        cross.crossTab.columnTotals = false;
        cross.crossTab.totalCaption = QStringLiteral("Geral <&>");
        cross.crossTab.cellWidth = 12.5;
        cross.crossTab.headerFill = QColor(Qt::lightGray);
        cross.crossTab.totalBold = false;
        band.objects = {memo, barcode, matrix, stacked, cross};
        page.bands = {band};
        l.pages = {page};
        // The list's last item is an empty string, which must come back as an item rather than
        // vanish.
        DialogPage dialog;
        dialog.name = QStringLiteral("dpOrdenacao");
        dialog.caption = QStringLiteral("Ordenação");
        DialogControl list;
        list.type = QStringLiteral("listbox");
        list.name = QStringLiteral("listDisp");
        list.geometry = QRect(8, 8, 150, 200);
        list.items = {QStringLiteral("CODIGO"), QStringLiteral("")};
        DialogControl check;
        check.type = QStringLiteral("checkbox");
        check.name = QStringLiteral("cbOrdenarDecrescente");
        check.caption = QStringLiteral("Decrescente");
        check.checked = true;
        dialog.controls = {list, check};
        l.dialogs = {dialog};
        return l;
    }

private slots:
    void roundTripKeepsEveryValue()
    {
        const Layout original = sample();
        const QByteArray xml = LayoutWriter::write(original);
        const Layout back = LayoutReader::read(xml);
        // Writing the read-back layout must give the very same bytes, so any value the reader
        // loses or changes fails here even where no field-by-field check follows.
        QCOMPARE(LayoutWriter::write(back), xml);
        QCOMPARE(back.script, original.script);
        QCOMPARE(back.variables[0].expression, original.variables[0].expression);
        const ReportObject *memo = back.findObject(QStringLiteral("Memo1"));
        QVERIFY(memo);
        QCOMPARE(memo->text, original.pages[0].bands[0].objects[0].text);
        QCOMPARE(memo->geometry, QRectF(1.5, 2, 80, 5));
        QCOMPARE(memo->font, original.pages[0].bands[0].objects[0].font);
        QCOMPARE(memo->fill, QColor(Qt::yellow));
        QCOMPARE(memo->rules, original.pages[0].bands[0].objects[0].rules);
        // italic was never set on the first rule, so it must stay without a value, while bold
        // keeps its explicit false.
        QVERIFY(!memo->rules[0].italic.has_value());
        QCOMPARE(memo->rules[0].bold, std::optional<bool>(false));
        // Rules are stored as <rule> child elements carrying the condition as an attribute.
        QVERIFY(xml.contains("<rule condition="));
        QCOMPARE(back.pages[0].bands[0].masterFields, original.pages[0].bands[0].masterFields);
        QCOMPARE(back.pages[0].bands[0].printOnLastPage, false);
        QCOMPARE(back.pages[0].landscape, true);
        QCOMPARE(back.pages[0].columns, 2);
        QCOMPARE(back.pages[0].bands[0].columns, 3);
        QCOMPARE(back.pages[0].bands[0].columnWidth, 50.0);
        QCOMPARE(back.pages[0].columnGap, 4.5);
        QCOMPARE(back.dialogs[0].controls[0].items, original.dialogs[0].controls[0].items);
        QCOMPARE(back.dialogs[0].controls[1].checked, true);
        const ReportObject *cross = back.findObject(QStringLiteral("Cross1"));
        QVERIFY(cross);
        const CrossTabSpec &spec = original.pages[0].bands[0].objects[4].crossTab;
        QCOMPARE(cross->kind, ObjectKind::CrossTab);
        QCOMPARE(cross->crossTab.dataset, spec.dataset);
        QCOMPARE(cross->crossTab.rowFields, spec.rowFields);
        QCOMPARE(cross->crossTab.columnFields, spec.columnFields);
        QCOMPARE(cross->crossTab.cellFields, spec.cellFields);
        QCOMPARE(cross->crossTab.aggregates, spec.aggregates);
        // rowTotals is not set in sample, so true here is the default coming back.
        QCOMPARE(cross->crossTab.rowTotals, true);
        QCOMPARE(cross->crossTab.columnTotals, false);
        QCOMPARE(cross->crossTab.totalCaption, spec.totalCaption);
        QCOMPARE(cross->crossTab.cellWidth, 12.5);
        QCOMPARE(cross->crossTab.headerFill, QColor(Qt::lightGray));
        QCOMPARE(cross->crossTab.totalBold, false);
        QCOMPARE(back.findObject(QStringLiteral("Matrix1"))->barcodeType, QStringLiteral("datamatrix"));
        QCOMPARE(back.findObject(QStringLiteral("Pdf1"))->barcodeType, QStringLiteral("pdf417"));
        QCOMPARE(back.findObject(QStringLiteral("Pdf1"))->showText, false);
    }

    void defaultsAreLeftOutAndReadBack()
    {
        Layout l;
        l.pages.append(ReportPage{});
        l.pages[0].name = QStringLiteral("Page1");
        const QByteArray xml = LayoutWriter::write(l);
        // Values left at their defaults are not written: a page that keeps its defaults has
        // neither a paper width nor a left margin in the XML.
        QVERIFY(!xml.contains("paperWidth"));
        QVERIFY(!xml.contains("leftMargin"));
        const Layout back = LayoutReader::read(xml);
        // The reader fills the defaults back in: A4 paper, 210 mm wide, with a 10 mm bottom
        // margin.
        QCOMPARE(back.pages[0].paper, QStringLiteral("A4"));
        QCOMPARE(back.pages[0].width(), 210.0);
        QCOMPARE(back.pages[0].bottomMargin, 10.0);
    }

    void refusesWithThePlace_data()
    {
        // Each row pairs a layout with part of the message it must be refused with; only
        // containment is checked, so the expected text can be a fragment such as the place.
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("message");
        QTest::newRow("not xml") << QByteArray("PK\x03\x04 binary") << QStringLiteral("linha 1");
        // Empty input gets only the general invalid-layout message.
        QTest::newRow("empty") << QByteArray() << QStringLiteral("Layout de relatório inválido");
        QTest::newRow("other root") << QByteArray("<TfrxReport/>") << QStringLiteral("<TfrxReport>");
        QTest::newRow("no version") << QByteArray("<report/>") << QStringLiteral("version");
        // Version 7 is refused with that number in the message, while every other row here shows
        // that version 1 is read.
        QTest::newRow("newer version") << QByteArray("<report version=\"7\"/>") << QStringLiteral("versão 7");
        QTest::newRow("unknown element")
            << QByteArray("<report version=\"1\">\n<page name=\"P\">\n  <banda/></page></report>")
            << QStringLiteral("(linha 3, coluna 10): elemento desconhecido <banda>");
        QTest::newRow("unknown object")
            << QByteArray("<report version=\"1\"><page name=\"P\"><band type=\"masterData\" name=\"B\"><chart name=\"C\"/></band></page></report>")
            << QStringLiteral("elemento desconhecido <chart>");
        QTest::newRow("unknown attribute")
            << QByteArray("<report version=\"1\"><page name=\"P\" colour=\"red\"/></report>")
            << QStringLiteral("atributo desconhecido colour em <page>");
        // A band type the reader does not know is quoted back in the message.
        QTest::newRow("unknown band type")
            << QByteArray("<report version=\"1\"><page name=\"P\"><band type=\"crossTab\" name=\"B\"/></page></report>")
            << QStringLiteral("tipo de banda desconhecido \"crossTab\"");
        QTest::newRow("not a number")
            << QByteArray("<report version=\"1\"><page name=\"P\"><band type=\"masterData\" name=\"B\" height=\"abc\"/></page></report>")
            << QStringLiteral("atributo height de <band>: \"abc\" não é um número");
        // 'inf' is refused with the same wording as letters, so a value must be a finite number.
        QTest::newRow("infinite")
            << QByteArray("<report version=\"1\"><page name=\"P\"><band type=\"masterData\" name=\"B\" height=\"inf\"/></page></report>")
            << QStringLiteral("não é um número");
        QTest::newRow("huge page")
            << QByteArray("<report version=\"1\"><page name=\"P\" paperHeight=\"1e12\"/></report>")
            << QStringLiteral("fora do intervalo");
        // 150 + 60 = 210 mm of margins against the 210 mm default A4 width leaves no room for any
        // content.
        QTest::newRow("margins eat the page")
            << QByteArray("<report version=\"1\"><page name=\"P\" leftMargin=\"150\" rightMargin=\"60\"/></report>")
            << QStringLiteral("margens");
        // Three 70 mm columns take 210 mm, the whole default A4 width, and are refused with the
        // column count and the page named.
        QTest::newRow("columns wider than the page")
            << QByteArray("<report version=\"1\"><page name=\"P\" columns=\"3\" columnWidth=\"70\"/></report>")
            << QStringLiteral("as 3 colunas da página P não cabem");
        QTest::newRow("gaps eat the columns")
            << QByteArray("<report version=\"1\"><page name=\"P\" columns=\"2\" columnGap=\"200\"/></report>")
            << QStringLiteral("não cabem");
        // Zero columns is reported as out of range rather than as columns that do not fit.
        QTest::newRow("no columns")
            << QByteArray("<report version=\"1\"><page name=\"P\" columns=\"0\"/></report>")
            << QStringLiteral("fora do intervalo");
        // A shared opening that leaves a band open, completed by each of the rule rows below.
        const QByteArray band = "<report version=\"1\"><page name=\"P\"><band type=\"masterData\" name=\"B\">";
        QTest::newRow("rule without condition")
            << band + "<text name=\"M\"><rule bold=\"true\"/>x</text></band></page></report>"
            << QStringLiteral("regra de estilo sem condição");
        // A rule after the text is refused: rules have to come before the object's text.
        QTest::newRow("text before a rule")
            << band + "<text name=\"M\">x<rule condition=\"1 == 1\"/></text></band></page></report>"
            << QStringLiteral("as regras do objeto M vêm antes do seu texto");
        // Cross-tabs take no style rules at all.
        QTest::newRow("rule on a cross-tab")
            << band + "<crosstab name=\"C\"><rule condition=\"1 == 1\"/></crosstab></band></page></report>"
            << QStringLiteral("a tabela cruzada C não tem regras");
        QTest::newRow("unknown rule attribute")
            << band + "<rect name=\"R\"><rule condition=\"1 == 1\" colour=\"red\"/></rect></band></page></report>"
            << QStringLiteral("atributo desconhecido colour em <rule>");
        QTest::newRow("rule flag not a flag")
            << band + "<rect name=\"R\"><rule condition=\"1 == 1\" bold=\"talvez\"/></rect></band></page></report>"
            << QStringLiteral("atributo bold de <rule>");
        // A <rule> holds no child elements, so a nested one is reported as unknown.
        QTest::newRow("element inside a rule")
            << band + "<rect name=\"R\"><rule condition=\"1 == 1\"><rule condition=\"2\"/></rule></rect></band></page></report>"
            << QStringLiteral("elemento desconhecido <rule>");
        // Names must be unique across object kinds too: a text and a line both named M clash.
        QTest::newRow("duplicate name")
            << QByteArray("<report version=\"1\"><page name=\"P\"><band type=\"masterData\" name=\"B\"><text name=\"M\"/><line name=\"M\"/></band></page></report>")
            << QStringLiteral("o nome M aparece mais de uma vez");
        QTest::newRow("nameless object")
            << QByteArray("<report version=\"1\"><page name=\"P\"><band type=\"masterData\" name=\"B\"><text/></band></page></report>")
            << QStringLiteral("objeto sem nome");
        QTest::newRow("unknown control")
            << QByteArray("<report version=\"1\"><dialog name=\"D\"><control type=\"grid\" name=\"g\"/></dialog></report>")
            << QStringLiteral("tipo de controle desconhecido \"grid\"");
        QTest::newRow("element inside text")
            << QByteArray("<report version=\"1\"><page name=\"P\"><band type=\"masterData\" name=\"B\"><text name=\"M\">a<b/>c</text></band></page></report>")
            << QStringLiteral("Layout de relatório inválido (linha 1");
        // Input that ends before its elements are closed gets the general message.
        QTest::newRow("cut short")
            << QByteArray("<report version=\"1\"><page name=\"P\"><band type=\"masterData\" name=\"B\">")
            << QStringLiteral("Layout de relatório inválido");
        // Attributes are checked per element kind: rowFields belongs to cross-tabs and is unknown
        // on a text.
        QTest::newRow("cross-tab attribute on a text")
            << QByteArray("<report version=\"1\"><page name=\"P\"><band type=\"masterData\" name=\"B\"><text name=\"M\" rowFields=\"UF\"/></band></page></report>")
            << QStringLiteral("atributo desconhecido rowFields em <text>");
        // aggregates is a semicolon-separated list whose entries are each checked; sum passes and
        // median is named as unknown.
        QTest::newRow("unknown cross-tab total")
            << QByteArray("<report version=\"1\"><page name=\"P\"><band type=\"masterData\" name=\"B\"><crosstab name=\"C\" aggregates=\"sum;median\"/></band></page></report>")
            << QStringLiteral("atributo aggregates de <crosstab>: total desconhecido \"median\"");
        QTest::newRow("bad colour")
            << QByteArray("<report version=\"1\"><page name=\"P\"><band type=\"masterData\" name=\"B\"><rect name=\"R\" fill=\"blurple\"/></band></page></report>")
            << QStringLiteral("\"blurple\" não é uma cor");
    }

    void refusesWithThePlace()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, message);
        // Only LayoutError is caught: an accepted layout fails through QFAIL, and any other
        // exception type escapes and fails the row.
        try {
            LayoutReader::read(xml);
            QFAIL("the layout was accepted");
        } catch (const LayoutError &e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
    }
};

// GUI-less main: the format is read and written without any widgets.
QTEST_GUILESS_MAIN(TestLayoutFormat)
#include "tst_layoutformat.moc"
