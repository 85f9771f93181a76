/*
 * Tests the parsing and formatting around the company lookup. LerRespostaConsulta turns a JSON
 * answer into TDadosConsulta, CnpjParaConsulta checks the number put in the query, FormatarCep
 * formats the postal code, and CarimboTempo gives a day-number stamp. A missing member or one of
 * the wrong kind leaves its field empty. Text that is not a JSON object throws Exception.
 */
#include "platform/core/Exception.h"
#include "registry/ConsultaThread.h"
#include "registry/FAtualizarCadClienteSintegra.h"
#include "registry/RespostaConsulta.h"

#include <QtTest>

class TestRespostaConsulta : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsEveryMember();
    void missingAndWrongKindsAreEmpty_data();
    void missingAndWrongKindsAreEmpty();
    void notAnObjectIsRefused_data();
    void notAnObjectIsRefused();
    void controlCharactersAndMarkup();
    void cnpjOnlyAsDigits_data();
    void cnpjOnlyAsDigits();
    void postalCode_data();
    void postalCode();
    void timeStampIsTheDayNumber();
};

void TestRespostaConsulta::readsEveryMember()
{
    const QByteArray json = R"({"name":"Calçados Ávila ltda","inscricao":[{"number":"12.345.678"}],
        "address":{"street":"rua das flores","number":120,"details":"sala 2","district":"centro",
        "zip":"93300000","city":"  são   leopoldo \u0007","state":"rs"},
        "phones":[{"area":"51","number":"35551234"},{"area":"11","number":"0"}],
        "emails":[{"address":"Contato@Avila.com.br"}],"status":{"text":"ativa"}})";
    // Text fields are upper-cased. Cidade also loses its accents, repeated blanks and control
    // characters, so the padded city comes out as SAO LEOPOLDO. The number 120 becomes text, Fone
    // is the area plus the number of the first phone, and Email keeps its case. RegimeTributario
    // has no source member in this answer, so it stays empty.
    const TDadosConsulta d = LerRespostaConsulta(json);
    QCOMPARE(d.Nome, QString("CALÇADOS ÁVILA LTDA"));
    QCOMPARE(d.IE, QString("12.345.678"));
    QCOMPARE(d.Rua, QString("RUA DAS FLORES"));
    QCOMPARE(d.Numero, QString("120"));
    QCOMPARE(d.Complemento, QString("SALA 2"));
    QCOMPARE(d.Bairro, QString("CENTRO"));
    QCOMPARE(d.Cep, QString("93300000"));
    QCOMPARE(d.Cidade, QString("SAO LEOPOLDO"));
    QCOMPARE(d.UF, QString("RS"));
    QCOMPARE(d.Fone, QString("5135551234"));
    QCOMPARE(d.Email, QString("Contato@Avila.com.br"));
    QCOMPARE(d.Status, QString("ATIVA"));
    QCOMPARE(d.RegimeTributario, QString());
}

void TestRespostaConsulta::missingAndWrongKindsAreEmpty_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("empty object") << QByteArray("{}");
    QTest::newRow("wrong kinds") << QByteArray(R"({"name":{"a":1},"inscricao":"x","address":[1,2],)"
                                               R"("phones":{"area":"51"},"emails":[],"status":"ativa"})");
    QTest::newRow("arrays of scalars") << QByteArray(R"({"inscricao":[1],"phones":[null],"emails":["a@b"]})");
    QTest::newRow("nulls") << QByteArray(R"({"name":null,"address":null,"status":{"text":null}})");
}

void TestRespostaConsulta::missingAndWrongKindsAreEmpty()
{
    QFETCH(QByteArray, json);
    // A member of the wrong JSON kind, an array holding scalars or null, or a null value all count
    // as absent, and none of them throws.
    const TDadosConsulta d = LerRespostaConsulta(json);
    for (const QString &v : {d.Nome, d.IE, d.Rua, d.Numero, d.Complemento, d.Bairro, d.Cep, d.Cidade, d.UF,
                             d.Fone, d.Email, d.Status})
        QCOMPARE(v, QString());
}

void TestRespostaConsulta::notAnObjectIsRefused_data()
{
    QTest::addColumn<QByteArray>("texto");
    QTest::newRow("array") << QByteArray("[1]");
    QTest::newRow("html") << QByteArray("<html><body>Erro</body></html>");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("cut") << QByteArray(R"({"name":"ACME)");
}

void TestRespostaConsulta::notAnObjectIsRefused()
{
    QFETCH(QByteArray, texto);
    // An array, HTML, empty input or truncated JSON all throw Exception rather than giving an
    // empty record.
    QVERIFY_THROWS_EXCEPTION(Exception, LerRespostaConsulta(texto));
}

void TestRespostaConsulta::controlCharactersAndMarkup()
{
    const TDadosConsulta d = LerRespostaConsulta(
        "{\"name\":\"a\\r\\nb<script>\",\"address\":{\"city\":\"Rio & <Sul> \\\"x\\\" \x27y\x27\"}}");
    // Each line-break character becomes a blank, which leaves two blanks between A and B, and Nome
    // keeps its angle brackets. In Cidade, &, <, >, double quotes and single quotes are replaced
    // by numeric character references.
    QCOMPARE(d.Nome, QString("A  B<SCRIPT>"));
    QCOMPARE(d.Cidade, QString("RIO &#38; &#60;SUL&#62; &#34;X&#34; &#39;Y&#39;"));
}

void TestRespostaConsulta::cnpjOnlyAsDigits_data()
{
    QTest::addColumn<QString>("cnpj");
    QTest::addColumn<QString>("digitos");
    QTest::newRow("masked") << "12.345.678/0001-90" << "12345678000190";
    QTest::newRow("digits") << "12345678000190" << "12345678000190";
    QTest::newRow("blanks around") << " 12345678000190 " << "12345678000190";
    QTest::newRow("path") << "../../12345678000190" << "";
    QTest::newRow("query") << "12345678000190&x=1" << "";
    QTest::newRow("cpf") << "123.456.789-09" << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("arabic digits") << QString::fromUtf8("١٢٣٤٥٦٧٨٠٠٠١٩٠") << "";
}

void TestRespostaConsulta::cnpjOnlyAsDigits()
{
    QFETCH(QString, cnpj);
    QFETCH(QString, digitos);
    // An empty digitos marks input that must throw. Only 14 digits are accepted, whether bare,
    // masked or padded with blanks. A path, a query string, an 11-digit CPF, empty text and
    // non-ASCII digits are all refused.
    if (digitos.isEmpty())
        QVERIFY_THROWS_EXCEPTION(Exception, CnpjParaConsulta(cnpj));
    else
        QCOMPARE(CnpjParaConsulta(cnpj), digitos);
}

void TestRespostaConsulta::postalCode_data()
{
    QTest::addColumn<QString>("cep");
    QTest::addColumn<QString>("formatado");
    QTest::newRow("8") << "93300000" << "93300-000";
    QTest::newRow("hyphen") << "93300-000" << "93300-000";
    QTest::newRow("7") << "9330000" << "9330000";
    QTest::newRow("empty") << "" << "";
}

void TestRespostaConsulta::postalCode()
{
    QFETCH(QString, cep);
    QFETCH(QString, formatado);
    // Eight digits gain a hyphen after the fifth, an already hyphenated value is kept as it is,
    // and any other length comes back unchanged.
    QCOMPARE(TfrmAtualizarCadClienteSintegra::FormatarCep(cep), formatado);
}

void TestRespostaConsulta::timeStampIsTheDayNumber()
{
    // The stamp counts days from the first date used here and adds the time as a fraction, with a
    // comma before five decimals. Noon on that day gives 0,50000, and six in the morning adds
    // 0,25000 to the day count.
    QCOMPARE(TConsultaThread::CarimboTempo(QDateTime(QDate(1899, 12, 30), QTime(12, 0))), QString("0,50000"));
    QCOMPARE(TConsultaThread::CarimboTempo(QDateTime(QDate(2026, 12, 12), QTime(6, 0))), QString("46368,25000"));
}

QTEST_MAIN(TestRespostaConsulta)
#include "tst_respostaconsulta.moc"
