/*
 * Tests the global data module: what its creation builds (session, image list, log procedure, key
 * query), how it binds to the connections whether they exist at creation or appear later, how a
 * failed session is reported, and its two key lookups. CamposChavePrimaria reads the database
 * catalogue. CamposChaveLog tries the fixed key table first, then the catalogue, then the
 * dataset's index fields or its named index. Each test builds its own SessaoDados, and cleanup
 * deletes the global module and frees the system, so the next test starts with neither.
 */
#include "AuditoriaTeste.h"
#include "TestDatabase.h"
#include "components/ImagensPadrao.h"
#include "components/TVXConfigPesq.h"
#include "components/TVXImageList.h"
#include "data/ChavesLog.h"
#include "data/DmGlobal.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/SQLQuery.h"
#include "platform/db/SQLStoredProc.h"
#include "platform/ui/MessageBox.h"
#include "session/Sistema.h"

#include <QtTest>
#include <memory>

namespace {

// Tables whose keys the catalogue knows: a composite key declared in another
// order than its columns, and a table without a primary key.
const QStringList tabelasComChave = {
    "create table PEDIDO_ITEM (ITEM_PI integer not null, DESCR varchar(20), PEDIDO_PI integer not null, "
    "constraint PK_PEDIDO_ITEM primary key (PEDIDO_PI, ITEM_PI))",
    "create table SEM_CHAVE (A integer, B integer)",
    "create table FICHA_CORTE_ATU_SETOR (ID_FICHA_CORTE_FS integer not null, SETOR_FS integer not null, "
    "FUNCIONARIO_FS integer, DATA_SAIDA_FS timestamp, constraint PK_FCAS primary key (ID_FICHA_CORTE_FS, SETOR_FS))",
    // the fixed keys win over the catalogue's
    "create table COTAREPRES (ID integer not null primary key, COD_CT integer)",
};

} // namespace

class TestDmGlobal : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup();
    void creationCreatesSessionAndComponents();
    void creationBindsWhenConnectionsExist();
    void moduleCreatedBeforeConnectionsWritesOnceTheyExist();
    void failedSessionIsReportedAndModuleStays();
    void camposChavePrimaria_data();
    void camposChavePrimaria();
    void camposChavePrimariaAppendsEachCall();
    void camposChaveLog_data();
    void camposChaveLog();
    void fixedKeyTableHoldsEveryTable();
};

// Runs after every test, including those that create the module without a usable session, so the
// next test's check that no system exists holds.
void TestDmGlobal::cleanup()
{
    delete DmGlobal;
    LiberarSistema();
}

void TestDmGlobal::creationCreatesSessionAndComponents()
{
    // Guards against a system left over from an earlier test; the SessaoDados constructor creates
    // it through the module.
    QVERIFY(!SistemaCriado());
    SessaoDados sessao;
    QVERIFY(SistemaCriado());
    QVERIFY(DmGlobal);
    QCOMPARE(DmGlobal->objectName(), QString("DmGlobal"));

    auto *imagens = DmGlobal->findChild<TVXImageList *>("imPadrao");
    QCOMPARE(imagens, DmGlobal->imPadrao);
    // The list holds 64 images, and each carries the action that AcoesImagensPadrao gives for its
    // position; position 55 has no action and the last one has PDF.
    QCOMPARE(imagens->Images().Count(), 64);
    const QStringList acoes = AcoesImagensPadrao();
    for (int i = 0; i < 64; ++i)
        QCOMPARE(imagens->Images().Item(i).Action(), acoes.at(i));
    QCOMPARE(imagens->Images().Item(55).Action(), QString());
    QCOMPARE(imagens->Images().Item(63).Action(), QString("PDF"));

    QCOMPARE(DmGlobal->findChild<TVXConfigPesq *>("vxConfigPesquisa"), DmGlobal->vxConfigPesquisa);

    TSQLStoredProc *stp = DmGlobal->findChild<TSQLStoredProc *>("stpGravarLog");
    QCOMPARE(stp, DmGlobal->stpGravarLog);
    QCOMPARE(stp->StoredProcName, QString("GRAVALOG"));
    QStringList nomes;
    // Compared as an ordered list, so parameters declared in a different order fail the test even
    // if the names match.
    for (int i = 0; i < stp->Params().Count(); ++i)
        nomes << stp->Params()[i].Name();
    QCOMPARE(nomes, (QStringList{"CHAVE", "ARQ", "CAMPO", "USUARIO", "DATA", "VRANT", "VRATU"}));

    // Only the line count of the key query's text is checked, not its wording.
    QCOMPARE(DmGlobal->findChild<TSQLQuery *>("sqlCampoChavePrimaria")->SQL.size(), 6);
    // A successful start-up raises no message box.
    QVERIFY(MessageBox::recorded().isEmpty());
}

void TestDmGlobal::creationBindsWhenConnectionsExist()
{
    // Passing false skips the module, so the connections are already open when CriarDmGlobal runs
    // and the creation handler must bind to them directly.
    SessaoDados sessao({}, false);
    CriarDmGlobal(nullptr);
    QCOMPARE(DmGlobal->stpGravarLog->SQLConnection, Sistema()->ConexaoDB);
    QCOMPARE(DmGlobal->sqlCampoChavePrimaria->SQLConnection, Sistema()->ConexaoDB);

    // A module that is not the global one is not bound by its creation handler.
    TDmGlobal outro;
    // Another instance runs the same creation handler but stays unbound, so binding happens only
    // for the instance held in DmGlobal.
    outro.DataModuleCreate();
    QVERIFY(!outro.stpGravarLog->SQLConnection);
}

void TestDmGlobal::moduleCreatedBeforeConnectionsWritesOnceTheyExist()
{
    // The program creates the module first: the session exists then, its
    // connections not yet.
    SessaoDados sessao;
    // Writing after start-up finishes gives the entry, and the procedure now uses the system's
    // connection, so binding happened once the connections were made; the user is empty because
    // the session has none.
    DmGlobal->GravarLog("1", "TABELA_TIPI", "INSERIDO", "", "");
    QCOMPARE(sessao.entradas(), QStringList{"1|TABELA_TIPI|INSERIDO|||"});
    QCOMPARE(DmGlobal->stpGravarLog->SQLConnection, Sistema()->ConexaoDB);
}

void TestDmGlobal::failedSessionIsReportedAndModuleStays()
{
    TestFolder folder;
    // The settings give start-up a database entry it cannot use, so the session fails.
    folder.writeSettings("[Paths]\nDB=MONO:expedora.fdb\n");
    // Recording starts before creation, so the failure's message box is captured instead of shown.
    MessageBox::startRecording();
    MessageBox::clearRecorded();
    CriarDmGlobal(nullptr);
    // The module survives the failure while no system exists, and exactly one message is raised.
    QVERIFY(DmGlobal);
    QVERIFY(!SistemaCriado());
    QCOMPARE(MessageBox::recorded().size(), 1);
    QVERIFY(MessageBox::recorded().first().text.contains("Banco de dados não configurado no arquivo INI"));
    MessageBox::stopRecording();
}

void TestDmGlobal::camposChavePrimaria_data()
{
    QTest::addColumn<QString>("tabela");
    QTest::addColumn<QStringList>("campos");
    // Fields come in the constraint's order, PEDIDO_PI then ITEM_PI, not in column order; the
    // lower-case row shows that the catalogue lookup matches the name's case exactly.
    QTest::newRow("composite key in key order") << "PEDIDO_ITEM" << QStringList{"PEDIDO_PI", "ITEM_PI"};
    QTest::newRow("lower-case name") << "pedido_item" << QStringList{};
    QTest::newRow("no primary key") << "SEM_CHAVE" << QStringList{};
    QTest::newRow("unknown table") << "NAO_EXISTE" << QStringList{};
    QTest::newRow("schema table") << "LOG_ALTERACOES" << QStringList{"ID_LG"};
}

void TestDmGlobal::camposChavePrimaria()
{
    QFETCH(QString, tabela);
    QFETCH(QStringList, campos);
    SessaoDados sessao(tabelasComChave);
    // The list starts with one entry to show that the lookup appends rather than replaces, and
    // that it adds nothing when no key is found.
    QStringList lista{"JA_ESTAVA"};
    DmGlobal->CamposChavePrimaria(tabela, lista);
    QCOMPARE(lista, QStringList{"JA_ESTAVA"} + campos);
}

void TestDmGlobal::camposChavePrimariaAppendsEachCall()
{
    SessaoDados sessao(tabelasComChave);
    QStringList lista;
    DmGlobal->CamposChavePrimaria("PEDIDO_ITEM", lista);
    DmGlobal->CamposChavePrimaria("PEDIDO_ITEM", lista);
    // Two calls give the key twice: the list is neither cleared nor checked for duplicates.
    QCOMPARE(lista, (QStringList{"PEDIDO_PI", "ITEM_PI", "PEDIDO_PI", "ITEM_PI"}));
}

void TestDmGlobal::camposChaveLog_data()
{
    QTest::addColumn<QString>("tabela");
    QTest::addColumn<QString>("indexFieldNames");
    QTest::addColumn<QString>("indexName");
    QTest::addColumn<QStringList>("campos");
    // COTAREPRES has the catalogue key ID and the index field A, yet the fixed keys give COD_CT;
    // unlike the catalogue, the fixed keys match a lower-case name too.
    QTest::newRow("fixed keys over the catalogue") << "COTAREPRES" << "A" << "" << QStringList{"COD_CT"};
    QTest::newRow("fixed keys, lower-case name") << "cotarepres" << "" << "" << QStringList{"COD_CT"};
    QTest::newRow("fixed composite keys") << "LANCTO" << "" << ""
                                          << QStringList{"CODLANCTO_LA", "DOCTO_LA", "FILIAL_LA", "CONTA_LA", "DEBCRED_LA"};
    // A table absent from the fixed keys falls to the catalogue, which takes precedence over the
    // index field B.
    QTest::newRow("catalogue") << "FICHA_CORTE_ATU_SETOR" << "B" << ""
                               << QStringList{"ID_FICHA_CORTE_FS", "SETOR_FS"};
    // With no key anywhere, the index fields are used but listed in the dataset's field order, so
    // B;A gives A, B.
    QTest::newRow("index fields, in field order") << "SEM_CHAVE" << "B;A" << "" << QStringList{"A", "B"};
    // The named index gives its own fields; IDX_B is defined on the dataset in every row.
    QTest::newRow("named index") << "SEM_CHAVE" << "" << "IDX_B" << QStringList{"B"};
    // When nothing is found the list stays empty and no error is raised.
    QTest::newRow("nothing at all") << "SEM_CHAVE" << "" << "" << QStringList{};
}

void TestDmGlobal::camposChaveLog()
{
    QFETCH(QString, tabela);
    QFETCH(QString, indexFieldNames);
    QFETCH(QString, indexName);
    QFETCH(QStringList, campos);
    SessaoDados sessao(tabelasComChave);
    // One row over A, B and C; IDX_B over B is always added, but only applied when a row names it.
    auto cds = dataSetCom({"A:i", "B:i", "C:s"}, {{1, 2, "x"}});
    cds->IndexDefs().Add("IDX_B", "B");
    if (!indexFieldNames.isEmpty())
        cds->setIndexFieldNames(indexFieldNames);
    if (!indexName.isEmpty())
        cds->setIndexName(indexName);
    QStringList lista;
    DmGlobal->CamposChaveLog(cds.get(), lista, tabela);
    QCOMPARE(lista, campos);
}

void TestDmGlobal::fixedKeyTableHoldsEveryTable()
{
    // Ninety-three distinct names, without FICHA_CORTE_ATU_SETOR, so that table's keys come from
    // the catalogue.
    const QStringList tabelas = ChavesLog::TabelasFixas();
    QCOMPARE(tabelas.size(), 93);
    // A duplicate name would make the set smaller than the list.
    QCOMPARE(QSet<QString>(tabelas.begin(), tabelas.end()).size(), 93);
    QVERIFY(!tabelas.contains("FICHA_CORTE_ATU_SETOR"));

    SessaoDados sessao;
    QStringList lista;
    // A null dataset is accepted when the fixed keys answer, and the ten fields come back in the
    // table's listed order.
    DmGlobal->CamposChaveLog(nullptr, lista, "ENTRADAMP_ITEMGRADECOMPRA");
    QCOMPARE(lista, (QStringList{"ID_EI", "FILIAL_EMP_EI", "FORNEC_EMP_EI", "DOCTO_EMP_EI", "SERIE_EMP_EI",
                                 "ITEM_EMP_EI", "ORDEM_EMP_EI", "NUM_PC_EI", "ITEM_IPC_EI", "ORDEM_IPCG_EI"}));
}

QTEST_MAIN(TestDmGlobal)
#include "tst_dmglobal.moc"
