/*
 * Tests the global module's audit writers against a live session. GravarLog cuts its texts and
 * takes the session's user and server time. GravarLogDataSet turns a dataset's pending changes
 * into entries: one per changed field, in field order, for modifications, and one whole-record
 * entry for each insert or delete, whose key and values follow the table's rule. Keys come from
 * the fixed key table or the catalogue, and key values are joined with '|'. init creates the
 * session with the ticket sector table, and cleanup also checks that no message box was raised.
 */
#include "AuditoriaTeste.h"
#include "TestDatabase.h"
#include "data/DmGlobal.h"
#include "platform/core/Exception.h"
#include "platform/db/ClientDataSet.h"
#include "platform/ui/MessageBox.h"
#include "session/Sistema.h"

#include <QtTest>
#include <memory>

namespace {

// Catalogue key of the cutting-ticket sector updates, which have no fixed keys.
const QStringList tabelaFichaCorte = {
    "create table FICHA_CORTE_ATU_SETOR (ID_FICHA_CORTE_FS integer not null, SETOR_FS integer not null, "
    "FUNCIONARIO_FS integer, DATA_SAIDA_FS timestamp, constraint PK_FCAS primary key (ID_FICHA_CORTE_FS, SETOR_FS))"};

// One record carrying the fields every table rule reads.
const QStringList colunasGerais = {"COD_CL:i",       "PEDIDO_IT:i",        "ITEM_IT:i",   "ORDEM_IT:i",
                                   "NUMERACAO_IT:s", "QTPARES_IT:i",       "CODLANCTO_LA:i", "DOCTO_LA:s",
                                   "FILIAL_LA:i",    "CONTA_LA:s",         "DEBCRED_LA:s", "DATA_LA:d",
                                   "VALOR_LA:f",     "ID_FICHA_CORTE_FS:i", "SETOR_FS:i",  "FUNCIONARIO_FS:i",
                                   "DATA_SAIDA_FS:t"};
// Values for colunasGerais, position by position; entries show the posting date as day/month/year
// and the amount with comma decimals.
const QVariantList linhaGeral = {7,    100,  2, 3, "37/38", 12,  55, "NF9", 1, "1.1.01", "D", QDate(2024, 3, 5),
                                 1234.5, 10, 4, 77, QDateTime(QDate(2024, 3, 5), QTime(14, 30, 45))};

} // namespace

class TestGravarLog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void gravarLogCutsTextsAndTakesSessionUserAndTime();
    void modifiedCustomerWritesChangedFieldsInFieldOrder();
    void keyJoinsValuesSkippingLeadingEmpties_data();
    void keyJoinsValuesSkippingLeadingEmpties();
    void wholeRecordEntriesFollowTheTable_data();
    void wholeRecordEntriesFollowTheTable();
    void lowerCaseTableUsesFixedKeysAndIsWrittenAsGiven();
    void lanctoModificationIsKeyedByItsCodeAlone();
    void nothingToAuditWritesNothing();
    void procedureErrorReachesCaller();
    void registrarCampoLogReusesFreedSlots();

private:
    std::unique_ptr<SessaoDados> m_sessao;
};

void TestGravarLog::init()
{
    m_sessao = std::make_unique<SessaoDados>(tabelaFichaCorte);
}

void TestGravarLog::cleanup()
{
    // Checked before the session goes, since no test here expects auditing to raise a message box.
    QVERIFY(MessageBox::recorded().isEmpty());
    m_sessao.reset();
}

void TestGravarLog::gravarLogCutsTextsAndTakesSessionUserAndTime()
{
    // The 26-character session user is cut to 20 in the first entry; it is cleared before the
    // second, which then has an empty user.
    Sistema()->Usuario = QString(26, 'U');
    const QDateTime antes = Sistema()->DataHoraServidor();
    // The key goes from 40 to 30, the table from 30 to 25 and the field from 35 to 30; the old
    // value goes from 150 to 100 and the new value of 100 stays whole.
    DmGlobal->GravarLog(QString(40, 'K'), QString(30, 'T'), QString(35, 'C'), QString(150, 'a'), QString(100, 'b'));
    Sistema()->Usuario.clear();
    DmGlobal->GravarLog("5", "TABELA_TIPI", "EXCLUIDO", "", "");
    const QDateTime depois = Sistema()->DataHoraServidor();

    const QString primeira = QStringList{QString(30, 'K'), QString(25, 'T'), QString(30, 'C'), QString(20, 'U'),
                                         QString(100, 'a'), QString(100, 'b')}
                                 .join('|');
    QCOMPARE(m_sessao->entradas(), (QStringList{primeira, "5|TABELA_TIPI|EXCLUIDO|||"}));
    // Every entry's time lies between two server-time reads.
    for (const QDateTime &data : datasLog(Sistema()->ConexaoDB))
        QVERIFY2(antes <= data && data <= depois, qPrintable(data.toString(Qt::ISODateWithMs)));
}

void TestGravarLog::modifiedCustomerWritesChangedFieldsInFieldOrder()
{
    auto cds = dataSetCom({"COD_CL:i", "NOME_CL:s", "CIDADE_CL:s", "FONE_CL:s", "LIMITE_CL:f"},
                          {{7, "ANA", "Franca", "1111", 10.0}, {8, "BIA", "Birigui", "2222", 20.0}});
    cds->Edit();
    cds->FieldByName("FONE_CL")->setAsString("3333");
    cds->FieldByName("NOME_CL")->setAsString("ANA"); // typed back unchanged
    cds->FieldByName("CIDADE_CL")->setAsString("Jaú");
    cds->Post();
    cds->Next();
    cds->Edit();
    cds->FieldByName("LIMITE_CL")->Clear();
    cds->Post();

    DmGlobal->GravarLogDataSet("CLIENTE", cds.get());

    // Entries follow column order, so CIDADE_CL comes before FONE_CL although FONE_CL was set
    // first, and NOME_CL, which ends as it was, gives none. Each key is CLIENTE's fixed key
    // COD_CL. The cleared LIMITE_CL gives an empty new value, and the old value 20.0 is written as
    // 20.
    QCOMPARE(m_sessao->entradas(), (QStringList{"7|CLIENTE|CIDADE_CL||Franca|Jaú", "7|CLIENTE|FONE_CL||1111|3333",
                                                "8|CLIENTE|LIMITE_CL||20|"}));
    // the dataset is left as it was
    QCOMPARE(cds->ChangeCount(), 2);
    // The cursor stays on the second record after writing.
    QCOMPARE(cds->FieldByName("COD_CL")->AsInteger(), 8);
}

void TestGravarLog::keyJoinsValuesSkippingLeadingEmpties_data()
{
    QTest::addColumn<QString>("carga");
    QTest::addColumn<QString>("pedido");
    QTest::addColumn<QString>("chave");
    // CARGA_PED's key values are joined with '|', but an empty value is skipped while nothing has
    // been written yet: an empty first value gives 7, an empty last value gives 5|, and two empty
    // values give an empty key.
    QTest::newRow("both") << "5" << "7" << "5|7";
    QTest::newRow("empty first") << "" << "7" << "7";
    QTest::newRow("empty last") << "5" << "" << "5|";
    QTest::newRow("both empty") << "" << "" << "";
}

void TestGravarLog::keyJoinsValuesSkippingLeadingEmpties()
{
    QFETCH(QString, carga);
    QFETCH(QString, pedido);
    QFETCH(QString, chave);
    // CARGA_PED is keyed by CARGA_CP, PEDIDO_CP
    auto cds = dataSetCom({"PEDIDO_CP:s", "OBS_CP:s", "CARGA_CP:s"}, {});
    cds->Append();
    cds->FieldByName("CARGA_CP")->setAsString(carga);
    cds->FieldByName("PEDIDO_CP")->setAsString(pedido);
    cds->Post();
    DmGlobal->GravarLogDataSet("CARGA_PED", cds.get());
    // Under the generic rule an insert writes the action as the field and as both values.
    QCOMPARE(m_sessao->entradas(), QStringList{chave + "|CARGA_PED|INSERIDO||INSERIDO|INSERIDO"});
}

void TestGravarLog::wholeRecordEntriesFollowTheTable_data()
{
    QTest::addColumn<QString>("tabela");
    QTest::addColumn<bool>("excluir");
    QTest::addColumn<QStringList>("entradas");
    // CLIENTE follows the generic rule: key COD_CL, with the action as the field and as both
    // values.
    QTest::newRow("generic insert") << "CLIENTE" << false << QStringList{"7|CLIENTE|INSERIDO||INSERIDO|INSERIDO"};
    QTest::newRow("generic delete") << "CLIENTE" << true << QStringList{"7|CLIENTE|EXCLUIDO||EXCLUIDO|EXCLUIDO"};
    // ITENSPV_EMBALAGEM keys by PEDIDO_IT, ITEM_IT and ORDEM_IT and writes NUMERACAO_IT and
    // QTPARES_IT as the two values, for insert and delete alike.
    QTest::newRow("packing insert") << "ITENSPV_EMBALAGEM" << false
                                    << QStringList{"100|2|3|ITENSPV_EMBALAGEM|INSERIDO||37/38|12"};
    QTest::newRow("packing delete") << "ITENSPV_EMBALAGEM" << true
                                    << QStringList{"100|2|3|ITENSPV_EMBALAGEM|EXCLUIDO||37/38|12"};
    // LANCTO keys by its five fixed fields; the old value shows the formatted date and amount,
    // 1234.5 becoming 1.234,50, and the new value is empty.
    QTest::newRow("posting insert") << "LANCTO" << false
                                    << QStringList{"55|NF9|1|1.1.01|D|LANCTO|INSERIDO||Data: 05/03/2024 - Valor: 1.234,50|"};
    QTest::newRow("posting delete keyed by all five") << "LANCTO" << true
                                    << QStringList{"55|NF9|1|1.1.01|D|LANCTO|EXCLUIDO||Data: 05/03/2024 - Valor: 1.234,50|"};
    // Inserting a ticket sector writes nothing. Deleting one writes the catalogue key 10|4, with
    // an old value made of both key fields, the employee and the exit time without seconds, joined
    // with '|'.
    QTest::newRow("ticket sector insert") << "FICHA_CORTE_ATU_SETOR" << false << QStringList{};
    QTest::newRow("ticket sector delete, catalogue key") << "FICHA_CORTE_ATU_SETOR" << true
                                    << QStringList{"10|4|FICHA_CORTE_ATU_SETOR|EXCLUIDO||10|4|77|05/03/2024 14:30|"};
}

void TestGravarLog::wholeRecordEntriesFollowTheTable()
{
    QFETCH(QString, tabela);
    QFETCH(bool, excluir);
    QFETCH(QStringList, entradas);
    std::unique_ptr<TClientDataSet> cds;
    // For a delete the row is stored first so that its removal is a pending change; for an insert
    // a new row is appended and posted. Either way the change log holds one record.
    if (excluir) {
        cds = dataSetCom(colunasGerais, {linhaGeral});
        cds->Delete();
    } else {
        cds = dataSetCom(colunasGerais, {});
        cds->Append();
        for (int i = 0; i < linhaGeral.size(); ++i)
            cds->Fields(i)->setValue(linhaGeral[i]);
        cds->Post();
    }
    DmGlobal->GravarLogDataSet(tabela, cds.get());
    QCOMPARE(m_sessao->entradas(), entradas);
}

void TestGravarLog::lowerCaseTableUsesFixedKeysAndIsWrittenAsGiven()
{
    // ID leads the current order, so only the fixed keys of CLIENTE give COD_CL.
    auto cds = dataSetCom({"ID:i", "COD_CL:i", "NOME_CL:s"}, {{1, 7, "ANA"}});
    cds->setIndexFieldNames("ID");
    cds->Edit();
    cds->FieldByName("NOME_CL")->setAsString("ANA MARIA");
    cds->Post();
    // The lower-case name still finds CLIENTE's fixed key, and the entry keeps the name's case as
    // given.
    DmGlobal->GravarLogDataSet("cliente", cds.get());
    QCOMPARE(m_sessao->entradas(), QStringList{"7|cliente|NOME_CL||ANA|ANA MARIA"});
}

void TestGravarLog::lanctoModificationIsKeyedByItsCodeAlone()
{
    auto cds = dataSetCom(colunasGerais, {linhaGeral});
    cds->Edit();
    cds->FieldByName("DOCTO_LA")->setAsString("NF10");
    cds->Post();
    DmGlobal->GravarLogDataSet("LANCTO", cds.get());
    // A modification of LANCTO is keyed by CODLANCTO_LA alone, while its inserts and deletes use
    // all five fields.
    QCOMPARE(m_sessao->entradas(), QStringList{"55|LANCTO|DOCTO_LA||NF9|NF10"});
}

void TestGravarLog::nothingToAuditWritesNothing()
{
    auto semAlteracoes = dataSetCom({"COD_CL:i", "NOME_CL:s"}, {{7, "ANA"}});
    // An open dataset with no pending change writes nothing.
    DmGlobal->GravarLogDataSet("CLIENTE", semAlteracoes.get());

    // A change log that cannot be read is no error of the audit.
    auto fechado = dataSetCom({"COD_CL:i"}, {{7}});
    fechado->Close();
    DmGlobal->GravarLogDataSet("CLIENTE", fechado.get());
    // A null dataset is accepted and also writes nothing.
    DmGlobal->GravarLogDataSet("CLIENTE", nullptr);

    QVERIFY(m_sessao->entradas().isEmpty());
}

void TestGravarLog::procedureErrorReachesCaller()
{
    // Texts are cut to fit, so make the procedure itself fail.
    TestDatabase::exec(m_sessao->banco, {"SET TERM ^ ;\nalter procedure GRAVALOG (CHAVE varchar(30), ARQ varchar(31), "
                                         "CAMPO varchar(60), USUARIO varchar(20), DATA timestamp, VRANT varchar(100), "
                                         "VRATU varchar(100)) as declare x integer; begin x = 1 / 0; end^\nSET TERM ; ^"});
    auto cds = dataSetCom({"COD_CL:i"}, {{7}});
    cds->Delete();
    // The replaced procedure divides by zero, and the error reaches the caller as EDatabaseError
    // instead of being shown.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, DmGlobal->GravarLogDataSet("CLIENTE", cds.get()));
}

void TestGravarLog::registrarCampoLogReusesFreedSlots()
{
    auto cds = dataSetCom({"A:s", "B:s"}, {{"1", "2"}});
    // The list starts with one slot and grows to two for the second field. M compares old and new
    // text per field, so B is marked changed from 2 to 3, while A keeps its text and stays
    // unchanged.
    TListaCamposLog lista(1);
    TDmGlobal::RegistrarCampoLog(lista, "U", cds->Fields(0));
    TDmGlobal::RegistrarCampoLog(lista, "U", cds->Fields(1));
    QCOMPARE(lista.size(), 2);
    cds->Edit();
    cds->Fields(1)->setAsString("3");
    TDmGlobal::RegistrarCampoLog(lista, "M", cds->Fields(1));
    TDmGlobal::RegistrarCampoLog(lista, "M", cds->Fields(0)); // same text: no change
    QCOMPARE(lista[1].Campo, QString("B"));
    QVERIFY(lista[1].Alterado);
    QCOMPARE(lista[1].ValorAnterior, QString("2"));
    QCOMPARE(lista[1].ValorAtual, QString("3"));
    QVERIFY(!lista[0].Alterado);

    // Freed slots are taken first and keep their old values until overwritten.
    lista[0].Campo.clear();
    lista[1].Campo.clear();
    // A null field still takes the first free slot and marks it inserted, leaving its name empty,
    // so that slot stays free.
    TDmGlobal::RegistrarCampoLog(lista, "I", nullptr);
    QVERIFY(lista[0].Inserido);
    QCOMPARE(lista[0].Campo, QString());
    // E takes slot 0 again, sets its name to B, marks it deleted and clears the inserted flag.
    TDmGlobal::RegistrarCampoLog(lista, "E", cds->Fields(1));
    QCOMPARE(lista[0].Campo, QString("B"));
    QVERIFY(lista[0].Excluido && !lista[0].Inserido);
    // U only fills the name of the next free slot: slot 1 keeps the 3 written earlier, not A's 1.
    TDmGlobal::RegistrarCampoLog(lista, "U", cds->Fields(0));
    QCOMPARE(lista[1].Campo, QString("A"));
    QCOMPARE(lista[1].ValorAtual, QString("3"));
    // With no free slot left, a new one is appended, making three.
    TDmGlobal::RegistrarCampoLog(lista, "U", nullptr);
    QCOMPARE(lista.size(), 3);
    // Cancel drops the pending edit on field B.
    cds->Cancel();
}

QTEST_MAIN(TestGravarLog)
#include "tst_gravarlog.moc"
