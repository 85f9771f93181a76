/*
 * Checks the taxpayer-number routines against fixed cases: stripping a text to its digits, masking
 * it, and validating its check digits, then the TServicos wrappers around them. Each test slot
 * reads one row at a time from its _data twin through QFETCH, so a new case only needs a new
 * newRow line.
 */
#include "textutil/Documento.h"
#include "textutil/TServicos.h"

#include <QtTest>

class TestDocumento : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keepsOnlyDigits_data();
    void keepsOnlyDigits();
    void masksByDigitCount_data();
    void masksByDigitCount();
    void validatesCpfAndCnpj_data();
    void validatesCpfAndCnpj();
    void servicesWrapTheRoutines_data();
    void servicesWrapTheRoutines();
};

void TestDocumento::keepsOnlyDigits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("masked cnpj") << "11.222.333/0001-81" << "11222333000181";
    QTest::newRow("masked cpf") << "111.444.777-35" << "11144477735";
    QTest::newRow("letters and blanks") << " CPF: 12a3 " << "123";
    // Only the ASCII digits 0 to 9 survive: Arabic-Indic and full-width digits are dropped with
    // the blanks, so of this text just the plain 4 remains.
    QTest::newRow("non-ascii digits dropped") << QString::fromUtf8("١٢٣ 4 ４") << "4";
    QTest::newRow("empty") << "" << "";
}

void TestDocumento::keepsOnlyDigits()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(desFormataCGCCPF(text), expected);
}

// The mask is chosen by how many digits remain after stripping: 11 gets the CPF mask, 14 the CNPJ
// mask, and any other count comes back as bare digits, so a text with no digits yields an empty
// string.
void TestDocumento::masksByDigitCount_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("11 digits") << "11144477735" << "111.444.777-35";
    QTest::newRow("14 digits") << "11222333000181" << "11.222.333/0001-81";
    // Masked input is stripped and masked again, so masking twice gives the same text.
    QTest::newRow("already masked") << "11.222.333/0001-81" << "11.222.333/0001-81";
    QTest::newRow("blanks and dots dropped first") << " 111 444.777 35" << "111.444.777-35";
    QTest::newRow("3 digits bare") << "1.23" << "123";
    QTest::newRow("12 digits bare") << "112223330001" << "112223330001";
    QTest::newRow("15 digits bare") << "112223330001810" << "112223330001810";
    QTest::newRow("no digits") << "abc" << "";
}

void TestDocumento::masksByDigitCount()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(formataCGCCPF(text), expected);
}

// Only 11 or 14 digits can pass; 9, 10, 12, 13 and 15 digits all fail whatever the digits are.
// Masks are ignored, so the bare and masked forms of one number must agree.
void TestDocumento::validatesCpfAndCnpj_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("cpf bare") << "11144477735" << true;
    QTest::newRow("cpf masked") << "111.444.777-35" << true;
    QTest::newRow("cpf other") << "529.982.247-25" << true;
    // These rows pin cases where a check digit comes out as 0, which a change to the digit
    // arithmetic could easily break.
    QTest::newRow("cpf first remainder 10") << "704.999.622-06" << true;
    QTest::newRow("cpf second digit 0") << "596.402.359-20" << true;
    // Eleven equal digits are expected to pass, so rejecting such numbers would fail this row.
    QTest::newRow("cpf eleven equal digits") << "111.111.111-11" << true;
    QTest::newRow("cpf wrong second digit") << "111.444.777-36" << false;
    QTest::newRow("cpf wrong first digit") << "111.444.777-45" << false;
    QTest::newRow("cpf wrong body") << "111.444.778-35" << false;
    QTest::newRow("cpf 10 digits") << "1114447773" << false;
    QTest::newRow("cpf 9 digits") << "111444777" << false;
    QTest::newRow("cnpj bare") << "11222333000181" << true;
    QTest::newRow("cnpj masked") << "11.222.333/0001-81" << true;
    QTest::newRow("cnpj other") << "11.444.777/0001-61" << true;
    QTest::newRow("cnpj first digit 0") << "39.693.716/4870-05" << true;
    QTest::newRow("cnpj wrong second digit") << "11.222.333/0001-82" << false;
    QTest::newRow("cnpj wrong first digit") << "11.222.333/0001-91" << false;
    QTest::newRow("cnpj wrong body") << "11.222.333/0002-81" << false;
    QTest::newRow("12 digits") << "112223330001" << false;
    QTest::newRow("13 digits") << "1122233300018" << false;
    QTest::newRow("15 digits") << "112223330001810" << false;
    QTest::newRow("8 digits") << "11222333" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("letters") << "abcdefghijk" << false;
}

void TestDocumento::validatesCpfAndCnpj()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(CgcCpfValido(text), valid);
}

// The TServicos members must match the free functions; Vazio counts tabs as blank too, and
// surrounding blanks are dropped before masking.
void TestDocumento::servicesWrapTheRoutines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QString>("masked");
    QTest::newRow("empty") << "" << true << "" << "";
    QTest::newRow("blanks and tabs") << " \t " << true << "" << "";
    QTest::newRow("cpf") << " 11144477735 " << false << "11144477735" << "111.444.777-35";
    QTest::newRow("cnpj masked") << "11.222.333/0001-81" << false << "11222333000181" << "11.222.333/0001-81";
}

void TestDocumento::servicesWrapTheRoutines()
{
    QFETCH(QString, text);
    QFETCH(bool, empty);
    QFETCH(QString, digits);
    QFETCH(QString, masked);
    QCOMPARE(TServicos::Vazio(text), empty);
    QCOMPARE(TServicos::DesFormataCGCCPF(text), digits);
    QCOMPARE(TServicos::FormataCGCCPF(text), masked);
}

QTEST_GUILESS_MAIN(TestDocumento)
#include "tst_documento.moc"
