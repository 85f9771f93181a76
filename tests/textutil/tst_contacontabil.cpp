/*
 * Tests TContaContabil, which takes its format from a reader callback and otherwise from the
 * settings file, and shows a critical box when the format is bad. A format is digit pairs giving
 * each level's length: " 020302 " trims to levels 2, 3 and 2. Formatar accepts only codes that end
 * on a level boundary, dots the levels, and loads the format once per object.
 */
#include "TestFolder.h"
#include "platform/ui/MessageBox.h"
#include "textutil/TContaContabil.h"

#include <QtTest>

namespace {

// Stands in for the session's parameter table.
struct ParameterTable {
    // Returned only for group COD_CONTABIL and name FORMATO; any other key reads as empty.
    QString formato;
    // Counts calls, so tests can prove the format is read once.
    int reads = 0;
    TContaContabil::LeitorParametro reader()
    {
        // Captures this, so the table must outlive every object given the reader.
        return [this](const QString &grupo, const QString &nome) {
            ++reads;
            return grupo == "COD_CONTABIL" && nome == "FORMATO" ? formato : QString();
        };
    }
};

const QString NotFound = QString::fromUtf8("Formato da conta contábil não encontrado no arquivo de parametros.");

} // namespace

class TestContaContabil : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { MessageBox::startRecording(); }
    void init() { MessageBox::clearRecorded(); }
    void formatsByWholeLevels_data();
    void formatsByWholeLevels();
    void withoutCodeTakesEveryLevel();
    void parameterWinsOverSettingsFile();
    void settingsFileWhenParameterIsEmpty();
    void formatIsKeptForTheObjectsLife();
    void badFormatsShowAnErrorBox_data();
    void badFormatsShowAnErrorBox();
};

void TestContaContabil::formatsByWholeLevels_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<int>("levels");
    // Cumulative lengths are 2, 5 and 7, so a 7-digit code takes three levels and the mask puts
    // one 9 per digit. Four digits end inside the second level, giving an empty result, a bare
    // ";0;" mask and zero levels.
    QTest::newRow("three levels") << "1234567" << "12.345.67" << "99.999.99;0;" << 3;
    QTest::newRow("two levels") << "12345" << "12.345" << "99.999;0;" << 2;
    QTest::newRow("one level") << "12" << "12" << "99;0;" << 1;
    QTest::newRow("inside a level") << "1234" << "" << ";0;" << 0;
    QTest::newRow("longer than the format") << "12345678" << "" << ";0;" << 0;
}

void TestContaContabil::formatsByWholeLevels()
{
    QFETCH(QString, code);
    QFETCH(QString, expected);
    QFETCH(QString, mask);
    QFETCH(int, levels);
    ParameterTable table{" 020302 "};
    TContaContabil conta(table.reader());
    QCOMPARE(conta.Formatar(code), expected);
    QCOMPARE(conta.Mascara(), mask);
    QCOMPARE(conta.QtdNiveis(), levels);
    QCOMPARE(conta.Niveis(), (QVector<int>{2, 3, 2}));
    QCOMPARE(conta.TamanhoCodigo(), expected.isEmpty() ? 0 : int(code.size()));
    QVERIFY(MessageBox::recorded().isEmpty());
}

void TestContaContabil::withoutCodeTakesEveryLevel()
{
    ParameterTable table{"120203"};
    TContaContabil conta(table.reader());
    QVERIFY(conta.CarregarFormato());
    QCOMPARE(conta.Formato(), QString("120203"));
    QCOMPARE(conta.QtdNiveis(), 3);
    // "120203" gives levels 12, 2 and 3, so the total is 17.
    QCOMPARE(conta.TamanhoPrimeiroNivel(), 12);
    QCOMPARE(conta.TamanhoTotal(), 17);
    // a level's edit mask stops at ten places
    QCOMPARE(conta.Mascara(), QString("9999999999.99.999;0;"));
}

void TestContaContabil::parameterWinsOverSettingsFile()
{
    TestFolder folder;
    folder.writeSettings("[CODIGO DE CLASSIFICACAO]\r\nFORMATO=0101\r\n");
    ParameterTable table{"0203"};
    TContaContabil conta(table.reader());
    // The parameter "0203" is used, not the file's "0101".
    QCOMPARE(conta.Formatar("12345"), QString("12.345"));
}

void TestContaContabil::settingsFileWhenParameterIsEmpty()
{
    TestFolder folder;
    // The section and key are found despite different case.
    folder.writeSettings("[Codigo de Classificacao]\r\nFormato=0103\r\n");
    ParameterTable table;
    TContaContabil conta(table.reader());
    QCOMPARE(conta.Formatar("1234"), QString("1.234"));
    // The reader is asked once, returns empty, and the settings file is used.
    QCOMPARE(table.reads, 1);

    // Without a reader, only the settings file is consulted.
    TContaContabil semParametros;
    QCOMPARE(semParametros.Formatar("1234"), QString("1.234"));
    QVERIFY(MessageBox::recorded().isEmpty());
}

void TestContaContabil::formatIsKeptForTheObjectsLife()
{
    ParameterTable table{"0203"};
    TContaContabil conta(table.reader());
    QCOMPARE(conta.Formatar("12345"), QString("12.345"));
    // Changing the table after the first Formatar has no effect; the second object reads "0302"
    // and gives "123.45".
    table.formato = "0302";
    QCOMPARE(conta.Formatar("12345"), QString("12.345"));
    QCOMPARE(table.reads, 1);

    TContaContabil outra(table.reader());
    QCOMPARE(outra.Formatar("12345"), QString("123.45"));
}

void TestContaContabil::badFormatsShowAnErrorBox_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<QString>("message");
    QTest::newRow("no format anywhere") << QByteArray("[CODIGO DE CLASSIFICACAO]\r\n") << "" << NotFound;
    QTest::newRow("settings say ERRO") << QByteArray("[CODIGO DE CLASSIFICACAO]\r\nFORMATO=ERRO\r\n") << "" << NotFound;
    // A parameter of only spaces counts as missing.
    QTest::newRow("blank format") << QByteArray() << "   " << NotFound;
    // Five digits cannot split into pairs.
    QTest::newRow("odd length") << QByteArray() << "02030" << QString::fromUtf8("Formato da conta contábil inválido.");
    QTest::newRow("not a number") << QByteArray() << "02X302"
                                  << QString::fromUtf8("Formato da conta contábil não é do tipo numérico.");
    // The pair "-3" is not numeric.
    QTest::newRow("signed group") << QByteArray() << "-302"
                                  << QString::fromUtf8("Formato da conta contábil não é do tipo numérico.");
}

void TestContaContabil::badFormatsShowAnErrorBox()
{
    QFETCH(QByteArray, settings);
    QFETCH(QString, parameter);
    QFETCH(QString, message);
    TestFolder folder;
    folder.writeSettings(settings);
    ParameterTable table{parameter};
    TContaContabil conta(table.reader());

    // On error, Formatar returns empty and one Ok-only critical box titled "Erro" is recorded,
    // with the levels and mask left empty.
    QCOMPARE(conta.Formatar("12345"), QString());
    QCOMPARE(MessageBox::recorded().size(), 1);
    const MessageBox::Shown box = MessageBox::recorded().first();
    QCOMPARE(box.title, QString("Erro"));
    QCOMPARE(box.text, message);
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(conta.QtdNiveis(), 0);
    QVERIFY(conta.Niveis().isEmpty());
    QVERIFY(conta.Mascara().isEmpty());
}

QTEST_MAIN(TestContaContabil)
#include "tst_contacontabil.moc"
