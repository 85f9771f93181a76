/*
 * Fixes the behaviour of the text cleaners: two accent tables, reduction to ASCII, blank
 * collapsing, a full clean and XML escaping. Each row is a literal input with its expected output,
 * so the rows double as the record of which characters each routine touches and in what order its
 * steps run.
 */
#include "textutil/TextoUtil.h"

#include <QtTest>

class TestTextoUtil : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void accentTableA_data();
    void accentTableA();
    void accentTableB_data();
    void accentTableB();
    void onlyAscii_data();
    void onlyAscii();
    void doubledBlanks_data();
    void doubledBlanks();
    void cleanText_data();
    void cleanText();
    void xmlText_data();
    void xmlText();
};

void TestTextoUtil::accentTableA_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Table A maps these accented letters and the cedilla to bare letters of the same case, at
    // every occurrence; anything not listed, such as ñ or è, is left alone.
    QTest::newRow("whole table") << QString::fromUtf8("áÁâÂãÃàÀéÉêÊíÍóÓõÕôÔúÚüÜçÇ") << "aAaAaAaAeEeEiIoOoOoOuUuUcC";
    QTest::newRow("every occurrence") << QString::fromUtf8("Ação é ação") << "Acao e acao";
    QTest::newRow("letters outside the table stay") << QString::fromUtf8("èëîñÑýÿ") << QString::fromUtf8("èëîñÑýÿ");
    QTest::newRow("signs of table B stay") << QString::fromUtf8("°ºª§´") << QString::fromUtf8("°ºª§´");
    QTest::newRow("plain text") << "Texto 123" << "Texto 123";
}

void TestTextoUtil::accentTableA()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(RemoverAcentos(text), expected);
}

void TestTextoUtil::accentTableB_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Table B adds the signs: ° and º become o, ª becomes a, § becomes Par., and ´ is dropped;
    // table A is applied as well.
    QTest::newRow("signs") << QString::fromUtf8("25° Nº 1ª §2 ´x") << "25o No 1a Par.2 x";
    QTest::newRow("with table A") << QString::fromUtf8("Ação nº 3") << "Acao no 3";
    QTest::newRow("letters outside the table stay") << QString::fromUtf8("ñè") << QString::fromUtf8("ñè");
}

void TestTextoUtil::accentTableB()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(RemoverAcentosEspeciais(text), expected);
}

void TestTextoUtil::onlyAscii_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("table A first") << QString::fromUtf8("Ação") << "Acao";
    // After table A, every other non-ASCII character and DEL becomes one blank, so here ñ, è and €
    // each turn into a blank; a character stored as two UTF-16 units also gives only one.
    QTest::newRow("others blanked") << QString::fromUtf8("Peña è €~") << "Pe a    ~";
    QTest::newRow("delete character blanked") << QString("a\x7f" "b") << "a b";
    QTest::newRow("character outside the basic plane is one blank") << QString::fromUtf8("a😀b") << "a b";
    QTest::newRow("control characters stay") << "a\tb" << "a\tb";
}

void TestTextoUtil::onlyAscii()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(SomenteAscii(text), expected);
}

void TestTextoUtil::doubledBlanks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("inner runs") << "a  b   c d" << "a b c d";
    // Leading and trailing whitespace of any kind is trimmed, but inside the text only runs of
    // spaces collapse and tabs stay.
    QTest::newRow("trimmed") << " \t a  b \r\n" << "a b";
    QTest::newRow("only blanks") << "    " << "";
    QTest::newRow("tabs are not blanks") << "a\t\tb" << "a\t\tb";
}

void TestTextoUtil::doubledBlanks()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(RemoverEspacosDuplos(text), expected);
}

void TestTextoUtil::cleanText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Only a CR LF pair becomes a blank, and a blank already before it absorbs it; a lone LF, a
    // tab or another control is dropped without a blank.
    QTest::newRow("line breaks become one blank") << "linha 1\r\nlinha 2" << "linha 1 linha 2";
    QTest::newRow("break after a blank dropped") << "fim \r\ninicio" << "fim inicio";
    QTest::newRow("leading blanks and breaks dropped") << "  \r\n a" << "a";
    QTest::newRow("controls dropped") << QString("a\tb\x01" "c\nd") << "abcd";
    QTest::newRow("doubled blanks") << "a   b" << "a b";
    // Blanks are collapsed before the ASCII pass and the end is not trimmed: ñ and € become blanks
    // afterwards, so acao is followed by four blanks.
    QTest::newRow("table B then ascii") << QString::fromUtf8("Nº 5 § ação ñ €") << "No 5 Par. acao    ";
}

void TestTextoUtil::cleanText()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(LimparTexto(text), expected);
}

void TestTextoUtil::xmlText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("less-than") << "a<b" << "a&lt;b";
    QTest::newRow("markup characters")
        << "Tom & \"Jerry\" <x> 'y'" << "Tom &amp; &quot;Jerry&quot; &lt;x&gt; &#39;y&#39;";
    QTest::newRow("ampersand escaped once") << "&lt;" << "&amp;lt;";
    QTest::newRow("table A before escaping") << QString::fromUtf8("Açúcar") << "Acucar";
    // Table A is applied but table B is not; other non-ASCII characters become decimal references
    // by Unicode code point, one per character even outside the basic plane.
    QTest::newRow("n with tilde by code") << QString::fromUtf8("Peña") << "Pe&#241;a";
    QTest::newRow("euro by unicode code") << QString::fromUtf8("5€") << "5&#8364;";
    QTest::newRow("outside the basic plane") << QString::fromUtf8("😀") << "&#128512;";
    QTest::newRow("signs of table B by code") << QString::fromUtf8("nº") << "n&#186;";
    // Surrounding blanks are trimmed, the CR LF and tab become one blank between the lines, and
    // the double blank collapses.
    QTest::newRow("trimmed and cleaned") << "  linha 1\r\n\tlinha  2  " << "linha 1 linha 2";
    QTest::newRow("empty") << "" << "";
}

void TestTextoUtil::xmlText()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(TextoXml(text), expected);
}

QTEST_GUILESS_MAIN(TestTextoUtil)
#include "tst_textoutil.moc"
