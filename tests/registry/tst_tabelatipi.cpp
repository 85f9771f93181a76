/*
 * Integration tests for the TIPI/NCM table. They cover the TdmTabelaTIPI data module, which
 * imports the list and unit CSV files, adds and deletes items and refreshes the files over HTTP,
 * and the TfrmCadTabelaTIPI window in its working, developer and selection modes. Each test opens
 * a fresh session on a seeded database through abrirSessao, drives the module or the window, and
 * then checks table rows, recorded message boxes, widgets and the files in the table folder. Local
 * HTTP servers and misbehaving peers serve the downloads and the NCM API, so a refresh can be
 * completed, cut short, stalled or cancelled.
 */
#include "BotoesJanela.h"
#include "LocalWebServer.h"
#include "MisbehavingPeer.h"
#include "StallMeter.h"
#include "TestDatabase.h"
#include "TestFolder.h"
#include "components/TVXDesignPanel.h"
#include "components/TVXPanelForm.h"
#include "data/DmGlobal.h"
#include "platform/core/Job.h"
#include "platform/ui/MessageBox.h"
#include "registry/DmTabelaTIPI.h"
#include "registry/FCadTabelaTIPI.h"
#include "reports/Progresso.h"
#include "session/Sistema.h"
#include "support/VXDownloadList.h"

#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QFile>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QLineEdit>
#include <QTabWidget>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QtTest>
#include <atomic>

namespace {

QStringList rows(const QString &select)
{
    // Each returned string is one row, with its fields joined by '|' in the order of the select,
    // as the expected lists show.
    return TestDatabase::rows(Sistema()->ConexaoDB, select);
}

void escrever(const QString &nome, const QByteArray &conteudo)
{
    // mkpath lets a test write a file before anything else has made the folder. A failing QVERIFY
    // here returns from this helper only: the failure is recorded and the calling test keeps
    // running.
    QDir().mkpath(TdmTabelaTIPI::PastaTabela());
    QFile f(QDir(TdmTabelaTIPI::PastaTabela()).filePath(nome));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(conteudo);
}

} // namespace

class TestTabelaTIPI : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void importInsertsSectionsAndItems();
    void secondImportNeverRewritesACode();
    void unitsNeedThreeFieldsAndShortCodes();
    void largeListImportsInBatches();
    void nonUtf8ListIsRead();
    void addingAnItem_data();
    void addingAnItem();
    void deletingFollowsTheUnitRule_data();
    void deletingFollowsTheUnitRule();
    void refreshDownloadsThenImports();
    void interruptedDownloadKeepsThePreviousFile();
    void listGenerationWalksThePagesAndCleans();
    void selectionModeForTheLookup();
    void workingWindowOpensSectionsAndAddsItems();
    void retentionRateIsEditedInTheGrid_data();
    void retentionRateIsEditedInTheGrid();
    void namesAndCaptionsOfTheWindow();
    void buttonLine_data();
    void buttonLine();
    void newItemDialog();
    void existingItemOutsideTheFilterIsRefused();
    void refusedInsertLeavesNoPendingChange();
    void refreshRunsOnceAtATime();
    void refreshKeepsTheWindowResponsive_data();
    void refreshKeepsTheWindowResponsive();
    void closingTheWindowMidRefresh();

private:
    TfrmCadTabelaTIPI *abrirJanela(QMainWindow &principal);
    void abrirSessao(const QByteArray &iniExtra = {});
    // A fresh temporary folder for each test, made in init and removed in cleanup after the
    // session is released.
    std::unique_ptr<TestFolder> m_folder;
};

void TestTabelaTIPI::init()
{
    // Message boxes are recorded instead of shown, and the record is emptied, so each test counts
    // only its own messages.
    MessageBox::startRecording();
    MessageBox::clearRecorded();
    m_folder = std::make_unique<TestFolder>();
}

void TestTabelaTIPI::abrirSessao(const QByteArray &iniExtra)
{
    // iniExtra is appended as extra ini sections. These sections point the downloads or the NCM
    // API at a local server, or turn on developer mode.
    m_folder->writeSettings("[Banco]\nBanco=DevartFireBird\nVersaoFirebird=3\n[Paths]\nDB=MONO:expedora.fdb\n"
                            + iniExtra);
    const QString banco = m_folder->createDatabase();
    // Seed data that every test relies on: section 0101 and three items, four rows in all.
    // 01012100 has a unit and a unit description, 01012900 has a unit only, and 01013000 has
    // neither. The API key and secret used by the list generation are seeded too.
    TestDatabase::exec(banco, {"insert into TABELA_TIPI (CODIGO_TT, DESC_TT, TIPO_TT) values ('0101', 'CAVALOS', 'S')",
                               "insert into TABELA_TIPI (CODIGO_TT, DESC_TT, TIPO_TT, UN_TRIB_TT, DESC_UN_TRIB_TT) "
                               "values ('01012100', 'REPRODUTORES', 'I', 'UN', 'UNIDADE')",
                               "insert into TABELA_TIPI (CODIGO_TT, DESC_TT, TIPO_TT, UN_TRIB_TT) "
                               "values ('01012900', 'OUTROS', 'I', 'UN')",
                               "insert into TABELA_TIPI (CODIGO_TT, DESC_TT, TIPO_TT) values ('01013000', 'ASININOS', 'I')",
                               "insert into PARAM (GRUPO_PA, PARAM_PA, VALOR_PA) values ('API_NCM', 'APP_KEY', '12345678901')",
                               "insert into PARAM (GRUPO_PA, PARAM_PA, VALOR_PA) values ('API_NCM', 'APP_SECRET', 'abc')"});
    // The database is created and seeded before the global data module and the connections are
    // created, so they open on it.
    CriarDmGlobal(nullptr);
    Sistema()->CriarConexoes();
    Sistema()->ConfigurarConexoes();
}

void TestTabelaTIPI::cleanup()
{
    // Pending deferred deletions run first, so windows closed during the test are gone before
    // DmGlobal and the session are freed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete DmGlobal;
    LiberarSistema();
    MessageBox::stopRecording();
    m_folder.reset();
}

void TestTabelaTIPI::importInsertsSectionsAndItems()
{
    abrirSessao();
    // The header line is skipped and the quotes are dropped from the description. A dotted code
    // becomes eight digits, and only the first ';' splits the line. A six-digit code, an empty
    // description and a line with no ';' are skipped. The 150-character description is cut to 100
    // in DESC_TT, while DESC_COMPLETA_TT keeps all 150; BOVINOS VIVOS has 13 characters.
    escrever("LISTA_NCM.csv", "NCM;DESCRICAO\r\n"
                              "0102;BOVINOS \"VIVOS\"\r\n"
                              "0102.21.10;Prenhes; ou com cria\r\n"
                              "010229;SEIS DIGITOS\r\n"
                              "01022990;\r\n"
                              "sem separador\r\n"
                              "01023100;" + QByteArray(150, 'X') + "\r\n");
    TdmTabelaTIPI dm;
    dm.ImportarListaNCM();
    QCOMPARE(rows("select CODIGO_TT, TIPO_TT, DESC_TT, char_length(DESC_COMPLETA_TT) from TABELA_TIPI "
                  "where CODIGO_TT starting with '0102' order by 1"),
             (QStringList{"0102|S|BOVINOS VIVOS|13", "01022110|I|Prenhes; ou com cria|20",
                          "01023100|I|" + QString(100, 'X') + "|150"}));
}

void TestTabelaTIPI::secondImportNeverRewritesACode()
{
    abrirSessao();
    // The first import adds 01019000 and meets the seeded 01013000. Neither row is ever
    // overwritten: not by NOVA DESCRICAO now, and not by MUDOU in the second import on the same
    // module.
    escrever("LISTA_NCM.csv", "NCM;DESCRICAO\n0101.30.00;NOVA DESCRICAO\n01019000;OUTROS EQUIDEOS\n");
    TdmTabelaTIPI dm;
    dm.ImportarListaNCM();
    escrever("LISTA_NCM.csv", "NCM;DESCRICAO\n01019000;MUDOU\n");
    dm.ImportarListaNCM();
    QCOMPARE(rows("select CODIGO_TT, DESC_TT from TABELA_TIPI where CODIGO_TT in ('01013000', '01019000') order by 1"),
             (QStringList{"01013000|ASININOS", "01019000|OUTROS EQUIDEOS"}));
}

void TestTabelaTIPI::unitsNeedThreeFieldsAndShortCodes()
{
    abrirSessao();
    // Only the first line is applied, after each of its fields is trimmed. A line with two fields,
    // a nine-digit code, a blank code or a blank unit leaves its row as seeded, so 01012900 keeps
    // UN with no description.
    escrever("ncm_un_trib.csv", " 01013000 ; KG ; QUILOGRAMA \n"
                                "01012900;PAR\n"
                                "010129000;DZ;DUZIA\n"
                                ";UN;UNIDADE\n"
                                "01012100; ;VAZIA\n");
    TdmTabelaTIPI dm;
    dm.AtualizarUnidades();
    QCOMPARE(rows("select CODIGO_TT, coalesce(UN_TRIB_TT, ''), coalesce(DESC_UN_TRIB_TT, '') from TABELA_TIPI "
                  "where TIPO_TT = 'I' order by 1"),
             (QStringList{"01012100|UN|UNIDADE", "01012900|UN|", "01013000|KG|QUILOGRAMA"}));
    // No override cursor is left on the application once the update returns.
    QVERIFY(!QApplication::overrideCursor());
}

void TestTabelaTIPI::largeListImportsInBatches()
{
    abrirSessao();
    QByteArray lista = "NCM;DESCRICAO\n";
    // 15000 eight-digit codes from 20000000 up, none of them seeded, so the count shows that every
    // line was stored.
    for (int i = 0; i < 15000; ++i)
        lista += QByteArray::number(20000000 + i) + ";ITEM " + QByteArray::number(i) + "\n";
    escrever("LISTA_NCM.csv", lista);
    TdmTabelaTIPI dm;
    dm.ImportarListaNCM();
    QCOMPARE(rows("select count(*) from TABELA_TIPI where CODIGO_TT starting with '2'"), QStringList{"15000"});
}

void TestTabelaTIPI::nonUtf8ListIsRead()
{
    abrirSessao();
    // The non-UTF-8 byte is read as Windows-1252, which gives the Á expected below.
    escrever("LISTA_NCM.csv", "NCM;DESCRICAO\n01019100;CAVALOS \xC1RABES\n");
    TdmTabelaTIPI dm;
    dm.ImportarListaNCM();
    QCOMPARE(rows("select DESC_TT from TABELA_TIPI where CODIGO_TT = '01019100'"), QStringList{"CAVALOS ÁRABES"});
}

void TestTabelaTIPI::addingAnItem_data()
{
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<QString>("descricao");
    QTest::addColumn<QString>("aviso");
    // The rows follow the order of the checks. First comes a code that is not eight digits, then a
    // code already present (01012900 is seeded), then an empty description. An empty aviso means
    // the insert succeeds.
    QTest::newRow("short") << "010112" << "X" << "Código NCM inválido.";
    QTest::newRow("existing") << "01012900" << "X" << "O NCM informado já está cadastrado.";
    QTest::newRow("no description") << "01014000" << "" << "Informe a Descrição do NCM.";
    QTest::newRow("ok") << "01014000" << "MULAS" << "";
}

void TestTabelaTIPI::addingAnItem()
{
    QFETCH(QString, codigo);
    QFETCH(QString, descricao);
    QFETCH(QString, aviso);
    abrirSessao();
    TdmTabelaTIPI dm;
    dm.AbrirItens("0101");
    // IncluirNCM returns true on success. A refusal shows exactly one message and adds no row, so
    // the four seeded rows remain.
    QCOMPARE(dm.IncluirNCM(codigo, descricao, "UN"), aviso.isEmpty());
    if (!aviso.isEmpty()) {
        QCOMPARE(MessageBox::recorded().size(), 1);
        QCOMPARE(MessageBox::recorded().first().text, aviso);
        QCOMPARE(rows("select count(*) from TABELA_TIPI"), QStringList{"4"});
        return;
    }
    QCOMPARE(rows("select CODIGO_TT, DESC_TT, TIPO_TT, UN_TRIB_TT from TABELA_TIPI where CODIGO_TT = '01014000'"),
             QStringList{"01014000|MULAS|I|UN"});
    QCOMPARE(rows("select CHAVE_LG, ARQ_LG, CAMPO_LG from LOG_ALTERACOES"),
             QStringList{"01014000|TABELA_TIPI|INSERIDO"});
    QCOMPARE(dm.cdsTabTipi->RecordCount(), 4);
}

void TestTabelaTIPI::deletingFollowsTheUnitRule_data()
{
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<bool>("excluido");
    // The deletion is refused for 01012100, which has a unit and a unit description. It is allowed
    // for 01012900, which has a unit but no unit description.
    QTest::newRow("unit and description") << "01012100" << false;
    QTest::newRow("unit only") << "01012900" << true;
}

void TestTabelaTIPI::deletingFollowsTheUnitRule()
{
    QFETCH(QString, codigo);
    QFETCH(bool, excluido);
    abrirSessao();
    TdmTabelaTIPI dm;
    dm.AbrirItens("0101");
    QVERIFY(dm.cdsTabTipi->Locate("CODIGO_TT", codigo));
    // Answers Yes to the confirmation, in case one is asked.
    MessageBox::setNextAnswer(QMessageBox::Yes);
    dm.ExcluirNCM();
    QCOMPARE(rows("select count(*) from TABELA_TIPI where CODIGO_TT = '" + codigo + "'"),
             QStringList{excluido ? "0" : "1"});
    if (excluido) {
        QCOMPARE(MessageBox::recorded().first().text, QString("Confirma a Exclusão do NCM Selecionado?"));
        QCOMPARE(rows("select CHAVE_LG, CAMPO_LG from LOG_ALTERACOES"), QStringList{codigo + "|EXCLUIDO"});
    } else {
        // A refused deletion shows its error as the first message, so no confirmation is asked
        // before it.
        QCOMPARE(MessageBox::recorded().first().title, QString("Erro"));
        QCOMPARE(MessageBox::recorded().first().text,
                 QString("Não é permitido a exclusão de NCM com Unidade Tributária."));
    }
}

void TestTabelaTIPI::refreshDownloadsThenImports()
{
    LocalWebServer servidor;
    // Serves both files under /dw/. Any other name gets a one-byte answer, so every download the
    // refresh asks for succeeds.
    servidor.server().Get(R"(/dw/(.*))", [](const httplib::Request &req, httplib::Response &res) {
        const std::string nome = req.matches[1];
        if (nome == "LISTA_NCM.csv")
            res.set_content("NCM;DESCRICAO\n0103;SUINOS\n01031000;REPRODUTORES SUINOS\n", "text/csv");
        else if (nome == "ncm_un_trib.csv")
            res.set_content("01031000;UN;UNIDADE\n", "text/csv");
        else
            res.set_content("x", "text/csv");
    });
    abrirSessao("[ServicosZenvik]\nDownloads=" + servidor.url("/dw/").toUtf8() + "\n");
    QWidget janela;
    janela.resize(500, 300);
    auto *painel = new QWidget(&janela);
    TdmTabelaTIPI dm;
    QSignalSpy concluida(&dm, &TdmTabelaTIPI::AtualizacaoConcluida);
    // The refresh ends by emitting AtualizacaoConcluida, which the test waits for up to 20
    // seconds.
    dm.AtualizarTabela(new TProgresso(painel, true));
    QVERIFY(concluida.wait(20000));
    // The downloaded list adds section 0103 and its item, and the unit file sets UN on that item.
    // cdsSecao now holds both sections, and the panel that hosted the progress display stays
    // visible.
    QCOMPARE(rows("select CODIGO_TT, TIPO_TT, coalesce(UN_TRIB_TT, '') from TABELA_TIPI "
                  "where CODIGO_TT starting with '0103' order by 1"),
             (QStringList{"0103|S|", "01031000|I|UN"}));
    QCOMPARE(dm.cdsSecao->RecordCount(), 2);
    QVERIFY(painel->isVisibleTo(&janela));
}

void TestTabelaTIPI::interruptedDownloadKeepsThePreviousFile()
{
    LocalWebServer servidor;
    servidor.server().Get(R"(/dw/(.*))", [](const httplib::Request &, httplib::Response &res) {
        // announces more than it sends, then the connection ends
        res.set_content_provider(1000000, "text/csv", [](size_t offset, size_t, httplib::DataSink &sink) {
            // The provider writes one chunk at offset 0 and returns false on its next call.
            if (offset > 0)
                return false;
            sink.write("NCM;DESCRICAO\n0104;CORTADO", 25);
            return true;
        });
    });
    abrirSessao("[ServicosZenvik]\nDownloads=" + servidor.url("/dw/").toUtf8() + "\n");
    // A previous list, with section 0105, that the cut-short download must not replace.
    escrever("LISTA_NCM.csv", "NCM;DESCRICAO\n0105;AVES\n");
    QWidget janela;
    janela.resize(500, 300);
    auto *painel = new QWidget(&janela);
    TdmTabelaTIPI dm;
    QSignalSpy concluida(&dm, &TdmTabelaTIPI::AtualizacaoConcluida);
    dm.AtualizarTabela(new TProgresso(painel, true));
    QVERIFY(concluida.wait(20000));
    QFile f(QDir(TdmTabelaTIPI::PastaTabela()).filePath("LISTA_NCM.csv"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The old file is kept byte for byte and is still imported, so 0105 joins the seeded 0101.
    QCOMPARE(f.readAll(), QByteArray("NCM;DESCRICAO\n0105;AVES\n"));
    QCOMPARE(rows("select CODIGO_TT from TABELA_TIPI where TIPO_TT = 'S' order by 1"),
             (QStringList{"0101", "0105"}));
}

void TestTabelaTIPI::listGenerationWalksThePagesAndCleans()
{
    LocalWebServer omie;
    std::atomic<int> pedidos{0};
    std::string corpo;
    // The handler counts requests, keeps the page-1 body and reports two pages. Page 1 holds an
    // item, an all-zero code and a two-level code; page 2 holds a five-digit code and an item.
    omie.server().Post("/api/v1/produtos/ncm/", [&](const httplib::Request &req, httplib::Response &res) {
        ++pedidos;
        const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(req.body)).object();
        const int pagina = o.value("param").toArray().first().toObject().value("nPagina").toInt();
        if (pagina == 1)
            corpo = req.body;
        QJsonArray lista;
        if (pagina == 1) {
            lista.append(QJsonObject{{"cCodigo", "0101.21.00"}, {"cDescricao", "-- Reprodutores; de raça = pura"}});
            lista.append(QJsonObject{{"cCodigo", "0000.00.00"}, {"cDescricao", "zero"}});
            lista.append(QJsonObject{{"cCodigo", "01.01"}, {"cDescricao", "Cavalos"}});
        } else {
            lista.append(QJsonObject{{"cCodigo", "0101.2"}, {"cDescricao", "cinco"}});
            lista.append(QJsonObject{{"cCodigo", "0102.21.10"}, {"cDescricao", "Prenhes"}});
        }
        res.set_content(QJsonDocument(QJsonObject{{"nTotPaginas", 2}, {"listaNCM", lista}}).toJson().toStdString(),
                        "application/json");
    });
    // The Host of the NCM API comes from the API_NCM ini section, and APP_KEY comes from the
    // seeded PARAM rows.
    abrirSessao("[API_NCM]\nHost=" + omie.base().toUtf8() + "\n");
    QWidget janela;
    janela.resize(500, 300);
    auto *painel = new QWidget(&janela);
    TdmTabelaTIPI dm;
    dm.GerarListaNCM(new TProgresso(painel, true));
    // GerarListaNCM returns only after both pages, since nTotPaginas is 2. The first of exactly
    // two requests names ListarNCM, with the seeded key and 50 records per page.
    QCOMPARE(pedidos.load(), 2);
    const QJsonObject enviado = QJsonDocument::fromJson(QByteArray::fromStdString(corpo)).object();
    QCOMPARE(enviado.value("call").toString(), QString("ListarNCM"));
    QCOMPARE(enviado.value("app_key").toString(), QString("12345678901"));
    QCOMPARE(enviado.value("param").toArray().first().toObject().value("nRegPorPagina").toInt(), 50);
    QFile f(QDir(TdmTabelaTIPI::PastaTabela()).filePath("LISTA_NCM.csv"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Dots are removed from the codes, and the all-zero and five-digit codes are dropped.
    // Descriptions are upper-cased, with accents, dashes, ';' and '=' removed, so '--
    // Reprodutores; de raça = pura' keeps a leading blank and a double blank.
    QCOMPARE(QString::fromUtf8(f.readAll()).split("\r\n", Qt::SkipEmptyParts),
             (QStringList{"NCM;DESCRICAO", "01012100; REPRODUTORES DE RACA  PURA", "0101;CAVALOS", "01022110;PRENHES"}));
    // Saving ends with a message that names the file's path.
    QVERIFY(MessageBox::recorded().last().text.startsWith("Arquivo salvo em \""));
    QVERIFY(painel->isVisibleTo(&janela));
}

void TestTabelaTIPI::selectionModeForTheLookup()
{
    abrirSessao();
    // The selection dialog wraps a TfrmCadTabelaTIPI in selection mode, reached through Tela.
    TfrmCadTabelaTIPISelecao selecao(nullptr);
    selecao.show();
    TfrmCadTabelaTIPI *t = selecao.Tela();
    QVERIFY(t->ModoSelecao());
    QVERIFY(!t->btAtualizar->isVisible());
    QVERIFY(!t->btInserir->isVisible());
    QVERIFY(!t->btExcluir->isVisible());
    QVERIFY(t->btSelec->isVisible());
    QVERIFY(selecao.findChild<QTableView *>("dbgTabTipi"));
    // btAbrirClick moves to the items page. In selection mode Inserir stays hidden there too.
    t->btAbrirClick();
    QCOMPARE(t->pgPrinc->currentIndex(), 1);
    QVERIFY(!t->btInserir->isVisible());
    QCOMPARE(t->dbgTabTipi->editTriggers(), QAbstractItemView::NoEditTriggers); // a search edits nothing
    QVERIFY(t->dm->cdsTabTipi->Locate("CODIGO_TT", "01012900"));
    // Selecting takes the code of the current record and accepts the dialog.
    QTest::mouseClick(t->btSelec, Qt::LeftButton);
    QCOMPARE(t->CodigoSelecionado, QString("01012900"));
    QCOMPARE(selecao.result(), int(QDialog::Accepted));
}

void TestTabelaTIPI::workingWindowOpensSectionsAndAddsItems()
{
    abrirSessao();
    QMainWindow principal;
    auto *area = new QMdiArea;
    principal.setCentralWidget(area);
    principal.resize(1000, 700);
    principal.show();
    // Criar opens the window as an MDI child of principal, in working mode.
    auto *t = TfMdiChild::Criar<TfrmCadTabelaTIPI>(&principal, "/TabelaTIPI");
    QVERIFY(!t->ModoSelecao());
    QVERIFY(t->btAtualizar->isVisible());
    QVERIFY(!t->btSelec->isVisible());
    QVERIFY(!t->btGeraArqListaNCM->isVisible()); // developer mode only
    QCOMPARE(t->dm->cdsSecao->RecordCount(), 1);
    // The section filter matches the description without regard to case: cav finds CAVALOS, and
    // bois finds nothing.
    t->edFiltro->setText("cav");
    QCOMPARE(t->dm->cdsSecao->RecordCount(), 1);
    t->edFiltro->setText("bois");
    QCOMPARE(t->dm->cdsSecao->RecordCount(), 0);
    t->edFiltro->setText("o' or 1=1 or '%"); // taken as text
    QCOMPARE(t->dm->cdsSecao->RecordCount(), 0);
    // Quotes in the filter text raise no error message.
    QVERIFY(MessageBox::recorded().isEmpty());
    t->edFiltro->clear();
    t->pgPrinc->setCurrentIndex(1); // the items page opens the current section
    QCOMPARE(t->edCodSecao->text(), QString("0101"));
    QCOMPARE(t->dm->cdsTabTipi->RecordCount(), 3);
    QVERIFY(t->btInserir->isVisible());
    QVERIFY(t->btExcluir->isVisible());
    t->edFiltroTabTipi->setText("out");
    QCOMPARE(t->dm->cdsTabTipi->RecordCount(), 1);
    t->edFiltroTabTipi->clear();
    // edNCM holds only the last four digits. The item code is the section 0101 followed by them,
    // here 01014000.
    t->edNCM->setText("4000");
    t->edDescNCM->setText("MULAS");
    t->btOkClick();
    QCOMPARE(rows("select DESC_TT from TABELA_TIPI where CODIGO_TT = '01014000'"), QStringList{"MULAS"});
    QCOMPARE(t->dm->cdsTabTipi->RecordCount(), 4);
    t->edNCM->setText("12");
    // Two digits make an invalid code, which gives a warning and no insert.
    t->btOkClick();
    QCOMPARE(MessageBox::recorded().last().text, QString("Código NCM inválido."));
    t->pgPrinc->setCurrentIndex(0);
    QVERIFY(!t->btInserir->isVisible());
    t->subWindow()->close();
}

void TestTabelaTIPI::retentionRateIsEditedInTheGrid_data()
{
    QTest::addColumn<QString>("digitado");
    QTest::addColumn<bool>("fechar"); // saved by Fechar, or by moving to another row
    QTest::addColumn<QString>("gravado");
    // Either decimal separator is accepted and stored as a number. Text that is not a number
    // stores nothing and shows one message.
    QTest::newRow("decimal comma, Fechar") << "1,25" << true << "1.25";
    QTest::newRow("decimal point, next row") << "0.5" << false << "0.5";
    QTest::newRow("not a number") << "abc" << true << "";
}

void TestTabelaTIPI::retentionRateIsEditedInTheGrid()
{
    QFETCH(QString, digitado);
    QFETCH(bool, fechar);
    QFETCH(QString, gravado);
    abrirSessao();
    QMainWindow principal;
    auto *area = new QMdiArea;
    principal.setCentralWidget(area);
    principal.show();
    principal.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&principal));
    // A QPointer, because Fechar can destroy the window before the final checks.
    QPointer<TfrmCadTabelaTIPI> t = TfMdiChild::Criar<TfrmCadTabelaTIPI>(&principal, "/TabelaTIPI");
    t->pgPrinc->setCurrentIndex(1);
    QTableView *grade = t->dbgTabTipi;
    QAbstractItemModel *modelo = grade->model();
    int coluna = -1;
    // The rate column is found by its caption rather than by a fixed index, and it must be
    // visible.
    for (int c = 0; c < modelo->columnCount(); ++c)
        if (modelo->headerData(c, Qt::Horizontal).toString() == "Aliq. RET")
            coluna = c;
    QVERIFY(coluna >= 0);
    QVERIFY(!grade->isColumnHidden(coluna));
    QVERIFY(t->dm->cdsTabTipi->Locate("CODIGO_TT", "01012900"));
    // RecNo is 1-based, so the grid row of the located record is one less.
    const QModelIndex celula = modelo->index(t->dm->cdsTabTipi->RecNo() - 1, coluna);
    QVERIFY(modelo->flags(celula) & Qt::ItemIsEditable);
    QVERIFY(!(modelo->flags(modelo->index(celula.row(), 0)) & Qt::ItemIsEditable)); // the code stays read-only
    // The editable cell is drawn with a white background.
    QCOMPARE(modelo->data(celula, Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::white));

    grade->setCurrentIndex(celula);
    grade->edit(celula);
    // The line editor opened by edit() is found among the viewport's children. A QPointer lets the
    // test wait for its deletion after Return.
    QPointer<QLineEdit> editor = grade->viewport()->findChild<QLineEdit *>();
    QVERIFY(editor);
    editor->clear();
    QTest::keyClicks(editor, digitado);
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!editor); // the grid commits the cell and closes its editor
    if (fechar) {
        QTest::mouseClick(t->btFechar, Qt::LeftButton);
        QTRY_VERIFY(!t || !t->isVisible());
    } else {
        // Moves to another row, row 1 when the cell is on row 0 and row 0 otherwise, which saves
        // the edit.
        grade->setCurrentIndex(modelo->index(celula.row() == 0 ? 1 : 0, 0));
    }
    QCOMPARE(rows("select ALIQ_RET_TT from TABELA_TIPI where CODIGO_TT = '01012900'"), QStringList{gravado});
    QCOMPARE(rows("select count(*) from TABELA_TIPI where ALIQ_RET_TT is not null"),
             QStringList{gravado.isEmpty() ? "0" : "1"});
    // the rate edit is not one of the audited changes (only additions and deletions are)
    QCOMPARE(rows("select count(*) from LOG_ALTERACOES"), QStringList{"0"});
    // A rate that is not a number gives one message; a valid rate gives none.
    if (gravado.isEmpty())
        QCOMPARE(MessageBox::recorded().size(), 1);
    else
        QVERIFY(MessageBox::recorded().isEmpty());
    // The window is closed here only if Fechar has not already destroyed it.
    if (t)
        t->subWindow()->close();
}

TfrmCadTabelaTIPI *TestTabelaTIPI::abrirJanela(QMainWindow &principal)
{
    // Gives principal a new MDI area and shows it before creating the child, so the child's
    // widgets can be visible.
    principal.setCentralWidget(new QMdiArea);
    principal.resize(1000, 700);
    principal.show();
    return TfMdiChild::Criar<TfrmCadTabelaTIPI>(&principal, "/TabelaTIPI");
}

namespace {

// The visible column captions of a grid, left to right.
QStringList colunasVisiveis(QTableView *grade)
{
    QStringList titulos;
    for (int c = 0; c < grade->model()->columnCount(); ++c)
        if (!grade->isColumnHidden(c))
            titulos << grade->model()->headerData(c, Qt::Horizontal).toString();
    return titulos;
}

QString textoRotulo(QWidget *janela, const char *nome)
{
    auto *rotulo = janela->findChild<QLabel *>(nome);
    // A missing label yields '<no name>', so the comparison fails with a readable value instead of
    // dereferencing null.
    return rotulo ? rotulo->text() : QString("<no %1>").arg(nome);
}

} // namespace

void TestTabelaTIPI::namesAndCaptionsOfTheWindow()
{
    abrirSessao();
    QMainWindow principal;
    auto *t = abrirJanela(principal);
    QCOMPARE(t->objectName(), QString("frmCadTabelaTIPI"));
    QCOMPARE(t->windowTitle(), QString("Tabela TIPI - NCM"));
    QCOMPARE(t->findChild<QTabWidget *>("pgPrinc"), t->pgPrinc);
    // Two tabs, with sections first, and the window opens on the sections page.
    QCOMPARE(t->pgPrinc->count(), 2);
    QCOMPARE(t->pgPrinc->tabText(0), QString("Seções"));
    QCOMPARE(t->pgPrinc->tabText(1), QString("Tabela TIPI / NCM"));
    QCOMPARE(t->pgPrinc->currentIndex(), 0);

    // the sections page
    QWidget *secoes = t->pgPrinc->widget(0);
    // Each named widget must sit inside the sections page, and a failure names the widget.
    for (QWidget *w : std::initializer_list<QWidget *>{t->edCod, t->edFiltro, t->btAbrir, t->dbgSecao, t->mmSecao})
        QVERIFY2(secoes->isAncestorOf(w), qPrintable(w->objectName()));
    QCOMPARE(t->findChild<QLineEdit *>("edCod"), t->edCod);
    QCOMPARE(t->findChild<QLineEdit *>("edFiltro"), t->edFiltro);
    QCOMPARE(t->findChild<QTableView *>("dbgSecao"), t->dbgSecao);
    QCOMPARE(t->findChild<QPlainTextEdit *>("mmSecao"), t->mmSecao);
    QCOMPARE(textoRotulo(t, "lblCod"), QString("Código"));
    QCOMPARE(textoRotulo(t, "lblFiltro"), QString("Filtro na descrição"));
    // BotoesVisiveis lists the visible buttons under a widget as '|'-joined strings that start
    // with the object name and the caption.
    QCOMPARE(BotoesVisiveis(secoes), QStringList{"btAbrir|Abrir tabela|ABRIR"});
    QCOMPARE(colunasVisiveis(t->dbgSecao), QStringList({"Código", "Descrição"}));
    QVERIFY(t->mmSecao->isReadOnly());
    QCOMPARE(t->dbgSecao->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(t->dbgSecao->selectionBehavior(), QAbstractItemView::SelectRows);

    // the items page, opened on the first section
    QTest::mouseClick(t->btAbrir, Qt::LeftButton);
    // Clicking Abrir opens the items page on the current section, which is the first one, 0101
    // CAVALOS.
    QWidget *itens = t->pgPrinc->widget(1);
    QCOMPARE(t->pgPrinc->currentWidget(), itens);
    for (QWidget *w : std::initializer_list<QWidget *>{t->edCodSecao, t->edDescSecao, t->edFiltroTabTipi,
                                                       t->dbgTabTipi, t->mmItem})
        QVERIFY2(itens->isAncestorOf(w), qPrintable(w->objectName()));
    QCOMPARE(t->findChild<QLineEdit *>("edFiltroTabTipi"), t->edFiltroTabTipi);
    QCOMPARE(t->findChild<QTableView *>("dbgTabTipi"), t->dbgTabTipi);
    QCOMPARE(t->findChild<QPlainTextEdit *>("mmItem"), t->mmItem);
    QCOMPARE(textoRotulo(t, "lblFiltroTabTipi"), QString("Filtro na descrição"));
    QCOMPARE(t->edCodSecao->text(), QString("0101"));
    QCOMPARE(t->edDescSecao->text(), QString("CAVALOS"));
    QVERIFY(t->edCodSecao->isReadOnly() && t->edDescSecao->isReadOnly());
    QCOMPARE(colunasVisiveis(t->dbgTabTipi), QStringList({"Código", "Descrição", "UN Trib.", "Aliq. RET"}));
    QVERIFY(t->mmItem->isReadOnly());

    QCOMPARE(t->findChild<QWidget *>("pnButton"), t->pnButton);
    // The button panel lies outside the tabs, so both pages share it.
    QVERIFY(!t->pgPrinc->isAncestorOf(t->pnButton));
    for (TVXButton *b : {t->btAbrir, t->btFechar, t->btSelec, t->btInserir, t->btExcluir, t->btAtualizar,
                         t->btGeraArqListaNCM, t->btOk, t->btFecharNovo})
        QVERIFY2(b->ResolvedIndex() >= 0, qPrintable(b->objectName())); // each shows its picture
    t->subWindow()->close();
}

void TestTabelaTIPI::buttonLine_data()
{
    QTest::addColumn<QString>("modo");
    QTest::addColumn<bool>("itens"); // the items page is open
    QTest::addColumn<QStringList>("botoes");
    // Each expected list gives the visible buttons of pnButton in order, in the same name|caption
    // form.
    const QString atualizar = "btAtualizar|Atualizar Tabela NCM|ATUALIZAR";
    const QString fechar = "btFechar|Fechar|FECHAR";
    const QString selecionar = "btSelec|Selecionar|OK";
    QTest::newRow("working, sections") << "trabalho" << false << QStringList{atualizar, fechar};
    QTest::newRow("working, items") << "trabalho" << true
                                    << QStringList{atualizar, "btInserir|Inserir|NOVO", "btExcluir|Excluir|EXCLUIR",
                                                   fechar};
    // Developer mode, set by ModoDesenvolvedor=S in the ini, adds the list export button before
    // Atualizar.
    QTest::newRow("developer, sections")
        << "desenvolvedor" << false
        << QStringList{"btGeraArqListaNCM|Gera Arquivo Lista NCM|EXPORTAR", atualizar, fechar};
    QTest::newRow("selection, sections") << "selecao" << false << QStringList{selecionar, fechar};
    // Selection mode shows Selecionar and Fechar on both pages. Only working mode adds Inserir and
    // Excluir, on the items page.
    QTest::newRow("selection, items") << "selecao" << true << QStringList{selecionar, fechar};
}

void TestTabelaTIPI::buttonLine()
{
    QFETCH(QString, modo);
    QFETCH(bool, itens);
    QFETCH(QStringList, botoes);
    abrirSessao(modo == "desenvolvedor" ? "[Desenvolvimento]\nModoDesenvolvedor=S\n" : "");
    QMainWindow principal;
    // The selection dialog is owned here, while MDI windows are closed through their subwindow.
    std::unique_ptr<TfrmCadTabelaTIPISelecao> selecao;
    TfrmCadTabelaTIPI *t;
    if (modo == "selecao") {
        selecao = std::make_unique<TfrmCadTabelaTIPISelecao>(nullptr);
        selecao->show();
        t = selecao->Tela();
    } else {
        t = abrirJanela(principal);
    }
    if (itens)
        t->pgPrinc->setCurrentIndex(1);
    QCOMPARE(BotoesVisiveis(t->pnButton), botoes);
    if (!selecao)
        t->subWindow()->close();
}

void TestTabelaTIPI::newItemDialog()
{
    abrirSessao();
    QMainWindow principal;
    auto *t = abrirJanela(principal);
    t->pgPrinc->setCurrentIndex(1);
    QString titulo, painel, secao, digitado;
    QStringList rotulos, botoes;
    bool dentro = false;
    // Inserir runs a modal dialog, so this zero-delay timer fires inside the dialog's own event
    // loop. It records what the dialog shows, types into edNCM, and closes the dialog with
    // btFecharNovo so that the click below can return.
    QTimer::singleShot(0, [&] {
        QDialog *dialogo = t->pfNovo->Form();
        titulo = dialogo->windowTitle();
        // The panel inside the dialog is named after pfNovo, with a _Panel suffix.
        painel = t->pnlNovo->objectName();
        dentro = dialogo->isAncestorOf(t->edNCM);
        for (const char *nome : {"lblSecaoNovo", "lblNCM", "lblDescNCM", "lblUNTrib"})
            rotulos << textoRotulo(t->pnlNovo, nome);
        secao = t->edSecaoNovo->text();
        QTest::keyClicks(t->edNCM, "1a2b345");
        digitado = t->edNCM->text();
        botoes = BotoesVisiveis(t->pnlNovo);
        QTest::mouseClick(t->btFecharNovo, Qt::LeftButton);
    });
    QTest::mouseClick(t->btInserir, Qt::LeftButton); // returns when the dialog closes
    QCOMPARE(titulo, QString("Novo NCM"));
    QCOMPARE(painel, QString("pfNovo_Panel"));
    QVERIFY(dentro);
    QCOMPARE(rotulos, QStringList({"Seção", "NCM", "Descrição", "UN Trib."}));
    QCOMPARE(secao, QString("0101"));
    QCOMPARE(digitado, QString("1234")); // digits only, four at most
    // The description and unit fields are limited to 100 and 20 characters.
    QCOMPARE(t->edDescNCM->maxLength(), 100);
    QCOMPARE(t->edUNTrib->maxLength(), 20);
    QCOMPARE(botoes, QStringList({"btOk|OK|OK", "btFecharNovo|Fechar|FECHAR"}));
    QVERIFY(!t->pfNovo->Form()->isVisible());
    QCOMPARE(rows("select count(*) from TABELA_TIPI"), QStringList{"4"}); // closing adds nothing
    t->subWindow()->close();
}

void TestTabelaTIPI::existingItemOutsideTheFilterIsRefused()
{
    abrirSessao();
    TdmTabelaTIPI dm;
    dm.AbrirItens("0101");
    // the grid shows only "ASININOS"; 01012900 exists all the same
    dm.cdsTabTipi->setFilter("upper(DESC_TT) like '%ASIN%'");
    dm.cdsTabTipi->setFiltered(true);
    QCOMPARE(dm.cdsTabTipi->RecordCount(), 1);
    // The duplicate check is not limited to the rows the filter shows. 01012900 is refused, keeps
    // its description, and leaves nothing pending in cdsTabTipi.
    QVERIFY(!dm.IncluirNCM("01012900", "OUTRA", "UN"));
    QCOMPARE(MessageBox::recorded().size(), 1);
    QCOMPARE(MessageBox::recorded().first().text, QString("O NCM informado já está cadastrado."));
    QCOMPARE(rows("select DESC_TT from TABELA_TIPI where CODIGO_TT = '01012900'"), QStringList{"OUTROS"});
    QCOMPARE(dm.cdsTabTipi->ChangeCount(), 0);
}

void TestTabelaTIPI::refusedInsertLeavesNoPendingChange()
{
    abrirSessao();
    // Adds a trigger that raises a database exception for one code. SET TERM lets the trigger body
    // hold semicolons.
    TestDatabase::exec(Sistema()->PathDB,
                       {"create exception E_NCM_BLOQUEADO 'NCM bloqueado pelo fisco'",
                        "SET TERM ^ ;\ncreate trigger T_NCM_BLOQUEADO for TABELA_TIPI before insert as begin "
                        "if (new.CODIGO_TT = '01019999') then exception E_NCM_BLOQUEADO; end^\nSET TERM ; ^"});
    TdmTabelaTIPI dm;
    dm.AbrirItens("0101");
    try {
        dm.IncluirNCM("01019999", "RECUSADO", "UN");
        QFAIL("the refused insert was reported as done");
    } catch (const Exception &e) {
        // The Exception thrown by IncluirNCM carries the database's message text.
        QVERIFY2(e.message().contains("NCM bloqueado pelo fisco"), qPrintable(e.message()));
    }
    // After the refusal nothing is pending, and the grid still holds the three seeded items of
    // 0101.
    QCOMPARE(dm.cdsTabTipi->ChangeCount(), 0);
    QCOMPARE(dm.cdsTabTipi->RecordCount(), 3);
    // later saves do not meet the refused row again
    QVERIFY(dm.IncluirNCM("01014000", "MULAS", "UN"));
    QCOMPARE(rows("select CODIGO_TT from TABELA_TIPI where CODIGO_TT starting with '0101' and TIPO_TT = 'I' order by 1"),
             (QStringList{"01012100", "01012900", "01013000", "01014000"}));
}

namespace {

int folhasDeProgresso(QWidget *janela)
{
    // Each TPanelDraw under the window is counted as one progress display.
    return int(janela->findChildren<TPanelDraw *>().size());
}

// The "Cancelar" of a refresh, while one runs.
QPushButton *botaoCancelar(QWidget *janela)
{
    return janela->findChild<QPushButton *>("btCancelarAtualizacao");
}

// Files of the table's folder, temporary ones included.
QStringList arquivosDaTabela()
{
    // Hidden files are listed too, so a leftover temporary download would show up.
    return QDir(TdmTabelaTIPI::PastaTabela()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

void TestTabelaTIPI::refreshRunsOnceAtATime()
{
    // A silent peer never answers, so the refresh keeps running until it is cancelled.
    MisbehavingPeer servidor(MisbehavingPeer::Mode::Silent);
    abrirSessao("[ServicosZenvik]\nDownloads=" + (servidor.url() + "/dw/").toUtf8() + "\n");
    QMainWindow principal;
    TfrmCadTabelaTIPI *t = abrirJanela(principal);
    QTest::mouseClick(t->btAtualizar, Qt::LeftButton);
    // While the refresh runs, Atualizar is disabled and a Cancelar button is shown with one
    // progress display.
    QVERIFY(t->dm->AtualizacaoEmAndamento());
    QVERIFY(!t->btAtualizar->isEnabled());
    QVERIFY(botaoCancelar(t) && botaoCancelar(t)->isVisible());
    QCOMPARE(folhasDeProgresso(&principal), 1);
    // a second start is refused and leaves no display of its own behind
    t->btAtualizarClick();
    // The button handler starts no second run, and calling AtualizarTabela directly throws
    // Exception.
    QVERIFY_THROWS_EXCEPTION(Exception, t->dm->AtualizarTabela(new TProgresso(t->pnButton, true)));
    QCOMPARE(folhasDeProgresso(&principal), 1);

    QSignalSpy concluida(t->dm, &TdmTabelaTIPI::AtualizacaoConcluida);
    // Cancel ends the run with one AtualizacaoConcluida, removes the progress display and enables
    // Atualizar again. The Cancelar button goes away later, hence the QTRY, and every background
    // job must end within 5 seconds.
    QTest::mouseClick(botaoCancelar(t), Qt::LeftButton);
    QTRY_COMPARE(concluida.size(), 1);
    QCOMPARE(folhasDeProgresso(&principal), 0);
    QVERIFY(t->btAtualizar->isEnabled());
    QVERIFY(t->btAtualizar->isVisible());
    QTRY_VERIFY(!botaoCancelar(t));
    QVERIFY(!t->dm->AtualizacaoEmAndamento());
    QTRY_COMPARE_WITH_TIMEOUT(Job::activeWorks(), 0, 5000);
    t->subWindow()->close();
}

void TestTabelaTIPI::refreshKeepsTheWindowResponsive_data()
{
    QTest::addColumn<int>("modo");
    QTest::newRow("silent server") << int(MisbehavingPeer::Mode::Silent);
    QTest::newRow("one byte a second") << int(MisbehavingPeer::Mode::Trickle);
    QTest::newRow("closes mid-answer") << int(MisbehavingPeer::Mode::CloseMidAnswer);
}

void TestTabelaTIPI::refreshKeepsTheWindowResponsive()
{
    QFETCH(int, modo);
    // The reply announces 100000 bytes but carries only a short list. How much of it is sent
    // depends on the mode.
    MisbehavingPeer servidor(MisbehavingPeer::Mode(modo),
                             "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\nNCM;DESCRICAO\n0199;PARCIAL\n");
    abrirSessao("[ServicosZenvik]\nDownloads=" + (servidor.url() + "/dw/").toUtf8() + "\n");
    escrever("LISTA_NCM.csv", "NCM;DESCRICAO\n0105;AVES\n");
    QMainWindow principal;
    TfrmCadTabelaTIPI *t = abrirJanela(principal);
    QSignalSpy concluida(t->dm, &TdmTabelaTIPI::AtualizacaoConcluida);
    // StallMeter reports its longest gap through longestGapMs, which must stay under one second in
    // every mode.
    StallMeter medidor;
    QTest::mouseClick(t->btAtualizar, Qt::LeftButton);
    // Waits 1.5 seconds with the event loop running, so the refresh is well under way before the
    // checks.
    QTest::qWait(1500);
    if (MisbehavingPeer::Mode(modo) == MisbehavingPeer::Mode::CloseMidAnswer) {
        // every file cut short: the run ends by itself with the files it had
        QTRY_COMPARE_WITH_TIMEOUT(concluida.size(), 1, 10000);
        QVERIFY2(medidor.longestGapMs() < 1000, qPrintable(QString::number(medidor.longestGapMs())));
        QCOMPARE(rows("select CODIGO_TT from TABELA_TIPI where TIPO_TT = 'S' order by 1"),
                 (QStringList{"0101", "0105"}));
    } else {
        QVERIFY(t->dm->AtualizacaoEmAndamento());
        QVERIFY2(medidor.longestGapMs() < 1000, qPrintable(QString::number(medidor.longestGapMs())));
        QElapsedTimer relogio;
        relogio.start();
        // Cancel must stop every background job within two seconds, even with a peer that is
        // silent or sends one byte a second.
        QTest::mouseClick(botaoCancelar(t), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(Job::activeWorks(), 0, 2000);
        QVERIFY2(relogio.elapsed() < 2000, qPrintable(QString::number(relogio.elapsed())));
        QCOMPARE(concluida.size(), 1);
        // nothing written: no rows, no file replaced, no partial file left
        QCOMPARE(rows("select CODIGO_TT from TABELA_TIPI where TIPO_TT = 'S' order by 1"), QStringList{"0101"});
    }
    // In every mode only the original list is left in the folder, unchanged, and no progress
    // display remains.
    QCOMPARE(arquivosDaTabela(), QStringList{"LISTA_NCM.csv"});
    QFile f(QDir(TdmTabelaTIPI::PastaTabela()).filePath("LISTA_NCM.csv"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("NCM;DESCRICAO\n0105;AVES\n"));
    QCOMPARE(folhasDeProgresso(&principal), 0);
    t->subWindow()->close();
}

void TestTabelaTIPI::closingTheWindowMidRefresh()
{
    MisbehavingPeer servidor(MisbehavingPeer::Mode::Trickle);
    abrirSessao("[ServicosZenvik]\nDownloads=" + (servidor.url() + "/dw/").toUtf8() + "\n");
    QMainWindow principal;
    QPointer<TfrmCadTabelaTIPI> t = abrirJanela(principal);
    QTest::mouseClick(t->btAtualizar, Qt::LeftButton);
    // A 300 ms wait lets the refresh start its background work.
    QTest::qWait(300);
    QVERIFY(Job::activeWorks() > 0);
    QElapsedTimer relogio;
    relogio.start();
    // Closing the window mid-download must destroy the window and end all background jobs within
    // two seconds.
    t->subWindow()->close();
    QTRY_VERIFY_WITH_TIMEOUT(t.isNull(), 2000);
    QTRY_COMPARE_WITH_TIMEOUT(Job::activeWorks(), 0, 2000);
    QVERIFY2(relogio.elapsed() < 2000, qPrintable(QString::number(relogio.elapsed())));
    // No list was written beforehand, so the folder must be empty: no partial download is kept. No
    // row is added to the four seeded rows.
    QCOMPARE(arquivosDaTabela(), QStringList());
    QCOMPARE(rows("select count(*) from TABELA_TIPI"), QStringList{"4"});
}

QTEST_MAIN(TestTabelaTIPI)
#include "tst_tabelatipi.moc"
