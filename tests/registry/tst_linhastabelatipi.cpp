/*
 * Table-driven QtTest cases for three line-level helpers of the TIPI table. LerItemLista turns a
 * list line into code, type and description, LerUnidade turns a unit line into code, unit and
 * description, and Decodificar splits raw file bytes into text lines. Each *_data slot supplies
 * rows that the matching slot fetches and compares, and a refused line must give an empty result.
 */
#include "registry/LinhasTabelaTIPI.h"

#include <QtTest>

using namespace LinhasTabelaTIPI;

class TestLinhasTabelaTIPI : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listLines_data();
    void listLines();
    void unitLines_data();
    void unitLines();
    void decoding_data();
    void decoding();
};

void TestLinhasTabelaTIPI::listLines_data()
{
    QTest::addColumn<QString>("linha");
    QTest::addColumn<QString>("esperado"); // "code|type|description" or empty when ignored
    QTest::newRow("dotted item") << "0101.21.00;Reprodutores" << "01012100|I|Reprodutores";
    QTest::newRow("section") << "0101;Cavalos" << "0101|S|Cavalos";
    QTest::newRow("quotes removed") << "\"0102\";\"Bovinos; vivos\"" << "0102|S|Bovinos; vivos";
    QTest::newRow("six digits") << "010121;Seis" << "";
    QTest::newRow("empty description") << "01012100;" << "";
    QTest::newRow("only quotes") << "01012100;\"\"" << "";
    QTest::newRow("no separator") << "01012100 Reprodutores" << "";
    QTest::newRow("comma separated") << "01012100,Reprodutores" << "";
    QTest::newRow("letters in code") << "01AB;Texto" << "";
}

void TestLinhasTabelaTIPI::listLines()
{
    QFETCH(QString, linha);
    QFETCH(QString, esperado);
    const auto item = LerItemLista(linha);
    QCOMPARE(item ? item->Codigo + '|' + item->Tipo + '|' + item->Descricao : QString(), esperado);
}

void TestLinhasTabelaTIPI::unitLines_data()
{
    QTest::addColumn<QString>("linha");
    QTest::addColumn<QString>("esperado");
    // Fields are trimmed and fields past the third are ignored. Fewer than three fields, a code
    // over 8 characters, a blank code or unit, or tabs in place of ';' refuse the line.
    QTest::newRow("three fields") << " 01012100 ; KG ; QUILOGRAMA " << "01012100|KG|QUILOGRAMA";
    QTest::newRow("more fields") << "0101;UN;UNIDADE;extra" << "0101|UN|UNIDADE";
    QTest::newRow("two fields") << "01012100;KG" << "";
    QTest::newRow("code too long") << "010121000;KG;QUILO" << "";
    QTest::newRow("no code") << " ;KG;QUILO" << "";
    QTest::newRow("no unit") << "01012100; ;QUILO" << "";
    QTest::newRow("tab separated") << "01012100\tKG\tQUILO" << "";
}

void TestLinhasTabelaTIPI::unitLines()
{
    QFETCH(QString, linha);
    QFETCH(QString, esperado);
    const auto u = LerUnidade(linha);
    QCOMPARE(u ? u->Ncm + '|' + u->Unidade + '|' + u->Descricao : QString(), esperado);
}

void TestLinhasTabelaTIPI::decoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("linhas");
    // Valid UTF-8 is read as such and other bytes as Windows-1252. CRLF, LF and a lone CR each end
    // a line, a trailing break adds no empty line, and no bytes give no lines.
    QTest::newRow("utf-8, crlf") << QByteArray("a;\xC3\x81\r\nb\r\n") << QStringList{"a;Á", "b"};
    QTest::newRow("windows-1252") << QByteArray("a;\xC1\nb") << QStringList{"a;Á", "b"};
    QTest::newRow("old mac") << QByteArray("a\rb\r") << QStringList{"a", "b"};
    QTest::newRow("empty") << QByteArray() << QStringList{};
}

void TestLinhasTabelaTIPI::decoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, linhas);
    QCOMPARE(Decodificar(bytes), linhas);
}

QTEST_MAIN(TestLinhasTabelaTIPI)
#include "tst_linhastabelatipi.moc"
