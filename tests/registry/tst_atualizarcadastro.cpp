/*
 * Drives the window that refreshes a client or supplier record from a registry query against a
 * local HTTPS server. The server plays the API: a token, a balance and a consultation whose delay,
 * status, body and later balance each test can set. Before each test, init builds a parameter
 * folder with secrets, a database seeded with client 7 and supplier 3, and the global data module
 * with its connections; cleanup tears them down again. abrir opens the window in a fixed order of
 * calls, and pesquisar answers the credit question and waits until the background query ends. The
 * tests then check edits, difference colours, message boxes, saved rows, audit entries and
 * temporary files.
 */
#include "BotoesJanela.h"
#include "MakerPeers.h"
#include "StallMeter.h"
#include "TestDatabase.h"
#include "data/DmGlobal.h"
#include "platform/core/Job.h"
#include "finders/FFind.h"
#include "finders/FFindCliente.h"
#include "platform/ui/MessageBox.h"
#include "registry/FAtualizarCadClienteSintegra.h"
#include "session/Sistema.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <atomic>
#include <chrono>
#include <thread>
#include <mutex>

namespace {

// The registry's full answer. The name is mixed case, the state lower case, the zip and phone are
// bare digits and the registration number is dotted; the tests expect these upper-cased, the zip
// formatted as 93300-000 and the registration reduced to digits.
const QByteArray RespostaCompleta = R"({"name":"Calçados Ávila Ltda","inscricao":[{"number":"124.000.111"}],
    "address":{"street":"Rua das Flores","number":"120","details":"","district":"Centro",
    "zip":"93300000","city":"Novo Hamburgo","state":"rs"},
    "phones":[{"area":"51","number":"35551234"}],"emails":[{"address":"contato@avila.com.br"}],
    "status":{"text":"Ativa"}})";

// The maker's API: token, balance and consultation.
class Api {
public:
    // Registers three routes on a fresh HTTPS server. The handlers run on the server's threads, so
    // the fields they share with the test are read under mutex, or are atomic.
    Api() : servidor(maker::servidorHttps())
    {
        servidor->server().Post("/v2/index.php/auth/token", [](const httplib::Request &, httplib::Response &res) {
            res.set_content(R"({"access_token":"tok2"})", "application/json");
        });
        servidor->server().Get("/v2/index.php/empresa/saldo", [this](const httplib::Request &, httplib::Response &res) {
            std::lock_guard l(mutex);
            res.set_content(saldo, "text/plain");
        });
        servidor->server().Get("/v2/index.php/empresa/consulta", [this](const httplib::Request &req,
                                                                         httplib::Response &res) {
            // The delay comes before the lock, so a slow query does not hold back the balance
            // route.
            std::this_thread::sleep_for(std::chrono::milliseconds(atrasoMs.load()));
            std::lock_guard l(mutex);
            ++consultas;
            alvo = req.target;
            // When set, the balance changes at the query, so the window's later balance refresh
            // shows the spent credit.
            if (saldoAposConsulta.size())
                saldo = saldoAposConsulta;
            res.status = status;
            res.set_content(resposta, "application/json");
        });
    }
    // The local server whose base address init writes into the parameters.
    std::unique_ptr<LocalWebServer> servidor;
    std::mutex mutex;
    // Balance text returned by the balance route; 5 unless a test changes it.
    std::string saldo = "5";
    std::string saldoAposConsulta;
    std::string resposta = RespostaCompleta.toStdString();
    int status = 200;
    // Count of consultation requests, used to prove that refused queries never reach the server.
    int consultas = 0;
    std::atomic<int> atrasoMs{0}; // a slow registry
    // Request target of the last query, which shows how the CNPJ was sent.
    std::string alvo;
};

// Audit entries in writing order, "CHAVE|ARQ|CAMPO|USUARIO|VRANT|VRATU".
QStringList entradasLog(TCRSQLConnection *conexao)
{
    // Ordering by ID_LG gives the order in which the entries were written.
    return TestDatabase::rows(conexao, "select CHAVE_LG, ARQ_LG, CAMPO_LG, USUARIO_LG, VRANT_LG, VRATU_LG "
                                       "from LOG_ALTERACOES order by ID_LG");
}

} // namespace

class TestAtualizarCadastro : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void captionsEditsAndCurrentTexts_data();
    void captionsEditsAndCurrentTexts();
    void topLineRegimeAndButtons();
    void zeroBalanceNeverQueries();
    void successfulQueryFillsAndCompares();
    void editableRegimeComparesCaseSensitively();
    void failedQueryEmptiesEditsAndLeavesTheErrorFile_data();
    void failedQueryEmptiesEditsAndLeavesTheErrorFile();
    void cnpjOtherThanDigitsIsRefusedBeforeARequest();
    void clickingCurrentValuesCopiesThemBack();
    void savingWritesTheRecordAndItsAudit();
    void savingWarnsAboutMissingValues_data();
    void savingWarnsAboutMissingValues();
    void supplierIsSavedToItsTable();
    void findersOpenTheConsultation();
    void hostileAnswerIsCutToTheColumns();
    void slowQueryKeepsTheWindowResponsive();
    void programExitMidQueryLeavesNoWorker();

private:
    // Opens the window; by default for client 7 with a punctuated CNPJ.
    TfrmAtualizarCadClienteSintegra *abrir(const QString &tipo = "Cliente", const QString &cnpj = "12.345.678/0001-90",
                                          int codigo = 7);
    void pesquisar(TfrmAtualizarCadClienteSintegra *j);
    QStringList arquivosTemp() const;

    std::unique_ptr<Api> m_api;
    // Parameter folder with its secrets and database, rebuilt for each test.
    std::unique_ptr<maker::Pasta> m_pasta;
    QString m_banco;
    // Company code written into the parameters; editableRegimeComparesCaseSensitively changes it,
    // and cleanup restores 77.
    QByteArray m_codEmpresa = "77";
};

void TestAtualizarCadastro::init()
{
    // The whole test is skipped when the certificates the HTTPS server needs cannot be made.
    if (!maker::certificados().isValid())
        QSKIP("openssl could not make the test certificates");
    // Message boxes are recorded instead of shown, so they neither block the test nor go
    // unchecked.
    MessageBox::startRecording();
    MessageBox::clearRecorded();
    // The server must exist before the folder, because the parameters carry its base address.
    m_api = std::make_unique<Api>();
    m_pasta = std::make_unique<maker::Pasta>(QStringList{"API=" + m_api->servidor->base()}, m_codEmpresa);
    m_pasta->escreverSegredos({"ClienteV2=c2", "SegredoV2=s2", "ProvaEmpresa=" + maker::ProvaEmpresa});
    m_banco = m_pasta->folder.createDatabase();
    // Client 7 stores IE 999, regime LR and no complement. Its street and CEP equal the query's
    // answer while its name and IE do not, which the difference checks rely on.
    TestDatabase::exec(m_banco,
                       {"insert into CLIENTE (COD_CL, NOME_CL, CGC_CL, INSC_CL, RUA_CL, ENDER_NUMERO_CL, BAIRRO_CL, "
                        "CEP_CL, CIDADE_CL, UF_CL, FONE_CL, EMAIL_CL, REGIME_TRIBUTARIO_CL) values (7, 'CALCADOS AVILA', "
                        "'12.345.678/0001-90', '999', 'RUA DAS FLORES', '120', 'CENTRO', '93300-000', "
                        "'NOVO HAMBURGO', 'RS', '5135551234', 'contato@avila.com.br', 'LR')",
                        "insert into FORNECEDOR (CODIGO, NOME, CNPJ_FO, RUA, ENDER_NUMERO_FO, BAIRRO, CEP, CIDADE, UF) "
                        "values (3, 'COUROS SUL', '12345678000190', 'AV BRASIL', '9', 'CENTRO', '95000-000', "
                        "'CAXIAS DO SUL', 'RS')"});
    // The data module comes first, then the system's connections are created and configured
    // against the database just made.
    CriarDmGlobal(nullptr);
    Sistema()->CriarConexoes();
    Sistema()->ConfigurarConexoes();
}

void TestAtualizarCadastro::cleanup()
{
    // Pending deferred deletes run first, so objects queued with deleteLater go while the data
    // module and the system still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete DmGlobal;
    LiberarSistema();
    MessageBox::clearRecorded();
    MessageBox::stopRecording();
    m_pasta.reset();
    m_api.reset();
    m_codEmpresa = "77";
}

TfrmAtualizarCadClienteSintegra *TestAtualizarCadastro::abrir(const QString &tipo, const QString &cnpj, int codigo)
{
    // The caller owns the raw pointer; every test wraps it in a unique_ptr.
    auto *j = TfMdiChild::Criar<TfrmAtualizarCadClienteSintegra>(nullptr, "/AtualizarCadastro");
    j->DefinirTipo(tipo);
    j->DefinirCnpj(cnpj);
    // The current record loads before the query, so later differences are measured against it.
    j->AbrirCadastroAtual(codigo);
    // The token and balance are fetched at once, so the balance label already shows the server's
    // value when the test starts.
    j->ObterToken();
    j->AtualizarSaldo();
    j->show();
    return j;
}

void TestAtualizarCadastro::pesquisar(TfrmAtualizarCadClienteSintegra *j)
{
    // The queued Yes answers the confirmation about spending a credit.
    MessageBox::setNextAnswer(QMessageBox::Yes);
    QTest::mouseClick(j->btPesquisar, Qt::LeftButton);
    // The query runs in the background; the wait keeps the event loop turning for up to 20 seconds
    // until it ends.
    QTRY_VERIFY_WITH_TIMEOUT(!j->Consultando(), 20000);
}

QStringList TestAtualizarCadastro::arquivosTemp() const
{
    // Files sorted by name; QDir returns an empty list when the folder does not exist.
    return QDir(TfrmAtualizarCadClienteSintegra::PastaTemp()).entryList(QDir::Files, QDir::Name);
}

void TestAtualizarCadastro::captionsEditsAndCurrentTexts_data()
{
    QTest::addColumn<QString>("rotulo");
    QTest::addColumn<QString>("legenda");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<int>("largura");
    QTest::addColumn<QString>("atual");
    QTest::addColumn<QString>("valor"); // the stored record's value shown beside the edit
    // Each row gives a caption label and its text, the edit and its maximum length, and the label
    // that shows the stored value.
    QTest::newRow("name") << "Label1" << "Nome:" << "edtNome" << 60 << "dblNome" << "CALCADOS AVILA";
    QTest::newRow("registration") << "Label2" << "IE:" << "edtIE" << 15 << "dblIE" << "999";
    QTest::newRow("street") << "Label3" << "Rua:" << "edtRua" << 40 << "dblRua" << "RUA DAS FLORES";
    QTest::newRow("number") << "Label4" << "Número:" << "edtNumero" << 10 << "dblNumero" << "120";
    QTest::newRow("district") << "Label5" << "Bairro:" << "edtBairro" << 20 << "dblBairro" << "CENTRO";
    // The seeded client has no complement, so the current text is empty.
    QTest::newRow("complement") << "Label6" << "Compl:" << "edtComplemento" << 30 << "dblComplemento" << "";
    QTest::newRow("postal code") << "Label7" << "CEP:" << "edtCEP" << 9 << "dblCEP" << "93300-000";
    QTest::newRow("city") << "Label8" << "Cidade:" << "edtCidade" << 30 << "dblCidade" << "NOVO HAMBURGO";
    QTest::newRow("state") << "Label9" << "UF:" << "edtUF" << 2 << "dblUF" << "RS";
    QTest::newRow("telephone") << "Label10" << "Fone:" << "edtFone" << 20 << "dblFone" << "5135551234";
    QTest::newRow("e-mail") << "Label11" << "Email:" << "edtEmail" << 100 << "dblEmail" << "contato@avila.com.br";
}

void TestAtualizarCadastro::captionsEditsAndCurrentTexts()
{
    QFETCH(QString, rotulo);
    QFETCH(QString, legenda);
    QFETCH(QString, edit);
    QFETCH(int, largura);
    QFETCH(QString, atual);
    QFETCH(QString, valor);
    std::unique_ptr<TfrmAtualizarCadClienteSintegra> j(abrir());
    auto *l = j->findChild<QLabel *>(rotulo);
    QVERIFY(l);
    QCOMPARE(l->text(), legenda);
    auto *e = j->findChild<QLineEdit *>(edit);
    QVERIFY(e);
    QCOMPARE(e->maxLength(), largura);
    QVERIFY(!e->isReadOnly());
    auto *a = j->findChild<QLabel *>(atual);
    QVERIFY(a);
    QCOMPARE(a->text(), valor);
    QCOMPARE(a->textFormat(), Qt::PlainText); // stored text is never taken as markup
    // caption, edit and current text share one line, in that order
    auto centro = [&j](QWidget *w) { return w->mapTo(j.get(), w->rect().center()); };
    // On the same line means the vertical centres differ by at most half an edit's height.
    QVERIFY(qAbs(centro(l).y() - centro(e).y()) <= e->height() / 2);
    QVERIFY(qAbs(centro(a).y() - centro(e).y()) <= e->height() / 2);
    QVERIFY(centro(l).x() < centro(e).x());
    QVERIFY(centro(e).x() < centro(a).x());
    // typed letters become capitals
    e->clear();
    // Typing lower-case letters yields capitals, so the edits hold upper case whatever is typed.
    QTest::keyClicks(e, "ab");
    QCOMPARE(e->text(), QString("AB"));
}

void TestAtualizarCadastro::topLineRegimeAndButtons()
{
    // Supplier 3 with a CNPJ of bare digits, shown exactly as passed.
    std::unique_ptr<TfrmAtualizarCadClienteSintegra> j(abrir("Fornecedor", "12345678000190", 3));
    QCOMPARE(j->objectName(), QString("frmAtualizarCadClienteSintegra"));
    QCOMPARE(j->windowTitle(), QString("Atualizar Fornecedor"));
    QCOMPARE(j->lblCNPJ->objectName(), QString("lblCNPJ"));
    QCOMPARE(j->lblCNPJ->text(), QString("CNPJ: 12345678000190"));
    QCOMPARE(j->lblSaldoCreditos->objectName(), QString("lblSaldoCreditos"));
    // 5 comes from the server's default balance.
    QCOMPARE(j->lblSaldoCreditos->text(), QString("5 créditos"));
    QVERIFY(j->findChild<QLabel *>("lblVocePossui"));
    QCOMPARE(j->findChild<QLabel *>("lblVocePossui")->text(), QString("Você possui"));
    QCOMPARE(j->findChild<QLabel *>("lblCadastroReceita")->text(), QString("Cadastro Receita"));
    QCOMPARE(j->findChild<QLabel *>("lblCadastroAtual")->text(), QString("Cadastro Atual"));
    QCOMPARE(j->findChild<QLabel *>("Label25")->text(), QString("R. Trib.:"));
    QCOMPARE(j->findChild<QLabel *>("lblStatus")->text(), QString("Status:"));
    QCOMPARE(j->findChild<QComboBox *>("cbRegimeTributario"), j->cbRegimeTributario);
    QStringList itens;
    for (int i = 0; i < j->cbRegimeTributario->count(); ++i)
        itens << j->cbRegimeTributario->itemText(i) + '=' + j->cbRegimeTributario->itemData(i).toString();
    // Each item pairs its caption with the code stored in the record, such as LR for LUCRO REAL.
    QCOMPARE(itens, QStringList({"LUCRO REAL=LR", "LUCRO PRESUMIDO=LP", "SIMPLES=SI",
                                 "MEI - MICRO EMPREENDEDOR INDIVIDUAL=ME"}));
    // Nothing is selected before a query.
    QCOMPARE(j->cbRegimeTributario->currentIndex(), -1);
    QCOMPARE(j->findChild<QLineEdit *>("edtStatus"), j->edtStatus);
    QVERIFY(j->edtStatus->isReadOnly());
    // Only visible buttons, ordered left to right, each given as name, caption and action.
    QCOMPARE(BotoesVisiveis(j.get()),
             QStringList({"btPesquisar|&Pesquisar|PESQUISAR", "btGravar|&Gravar|GRAVAR", "btFechar|&Fechar|FECHAR"}));
    for (TVXButton *b : {j->btPesquisar, j->btGravar, j->btFechar})
        QVERIFY(b->ResolvedIndex() >= 0); // each shows its picture
    // the edits sit between the top line and the buttons, in reading order
    QVERIFY(j->lblCNPJ->mapTo(j.get(), QPoint()).y() < j->edtNome->mapTo(j.get(), QPoint()).y());
    QVERIFY(j->edtStatus->mapTo(j.get(), QPoint()).y() < j->btGravar->mapTo(j.get(), QPoint()).y());
    QVERIFY(j->edtNome->mapTo(j.get(), QPoint()).y() < j->edtEmail->mapTo(j.get(), QPoint()).y());
}

// With a zero balance, a click warns and stops before any question or request.
void TestAtualizarCadastro::zeroBalanceNeverQueries()
{
    m_api->saldo = "0";
    std::unique_ptr<TfrmAtualizarCadClienteSintegra> j(abrir());
    QCOMPARE(j->lblSaldoCreditos->text(), QString("0 créditos"));
    QTest::mouseClick(j->btPesquisar, Qt::LeftButton);
    // One message only: the warning, with no credit question before it.
    QCOMPARE(MessageBox::recorded().size(), 1);
    QCOMPARE(MessageBox::recorded().first().title, QString("Consulta"));
    QCOMPARE(MessageBox::recorded().first().text, QString("Não é possível realizar a consulta. Saldo insuficiente."));
    QVERIFY(!j->Consultando());
    QCOMPARE(m_api->consultas, 0);
}

void TestAtualizarCadastro::successfulQueryFillsAndCompares()
{
    // After the query the balance route answers 4, so the label shows the spent credit.
    m_api->saldoAposConsulta = "4";
    std::unique_ptr<TfrmAtualizarCadClienteSintegra> j(abrir());
    QCOMPARE(j->windowTitle(), QString("Atualizar Cliente"));
    QCOMPARE(j->lblCNPJ->text(), QString("CNPJ: 12.345.678/0001-90"));
    MessageBox::setNextAnswer(QMessageBox::Yes);
    QTest::mouseClick(j->btPesquisar, Qt::LeftButton);
    QVERIFY(j->Consultando());
    // While the query runs, the search button is off and a close request is refused.
    QVERIFY(!j->btPesquisar->isEnabled()); // a second query waits for the first
    QVERIFY(!j->close());                     // and the window for its query
    QTRY_VERIFY_WITH_TIMEOUT(!j->Consultando(), 20000);

    QCOMPARE(MessageBox::recorded().first().text,
             QString("Esta consulta irá consumir 1 crédito (5 créditos restantes). Deseja continuar?"));
    QCOMPARE(m_api->consultas, 1);
    // The CNPJ is sent with its punctuation stripped.
    QCOMPARE(m_api->alvo, std::string("/v2/index.php/empresa/consulta?cnpj=12345678000190"));
    QCOMPARE(j->edtNome->text(), QString("CALÇADOS ÁVILA LTDA"));
    QCOMPARE(j->edtCEP->text(), QString("93300-000"));
    // The dotted registration from the answer becomes digits only.
    QCOMPARE(j->edtIE->text(), QString("124000111"));
    QCOMPARE(j->edtFone->text(), QString("5135551234"));
    QCOMPARE(j->edtUF->text(), QString("RS"));
    QCOMPARE(j->edtStatus->text(), QString("ATIVA"));
    QCOMPARE(j->lblSaldoCreditos->text(), QString("4 créditos"));
    // differences marked, equal values not
    QCOMPARE(j->edtNome->palette().color(QPalette::Base), TfrmAtualizarCadClienteSintegra::CorDiferente);
    QCOMPARE(j->edtIE->palette().color(QPalette::Base), TfrmAtualizarCadClienteSintegra::CorDiferente);
    QVERIFY(j->edtRua->palette().color(QPalette::Base) != TfrmAtualizarCadClienteSintegra::CorDiferente);
    QVERIFY(j->edtCEP->palette().color(QPalette::Base) != TfrmAtualizarCadClienteSintegra::CorDiferente);
    QVERIFY(j->CompararTodos());
    // the answer file is gone once read
    QCOMPARE(arquivosTemp(), QStringList());
}

void TestAtualizarCadastro::editableRegimeComparesCaseSensitively()
{
    LiberarSistema();
    delete DmGlobal;
    // This company code makes the regime editable. The system is rebuilt against the rewritten
    // parameters before the window opens.
    m_codEmpresa = "ZENVIK";
    m_pasta->escreverParametros({"API=" + m_api->servidor->base()}, m_codEmpresa);
    CriarDmGlobal(nullptr);
    Sistema()->CriarConexoes();
    Sistema()->ConfigurarConexoes();
    std::unique_ptr<TfrmAtualizarCadClienteSintegra> j(abrir());
    QVERIFY(j->RegimeEditavel());
    QCOMPARE(j->dblRTrib->text(), QString("Lucro Real"));
    pesquisar(j.get());
    j->cbRegimeTributario->setCurrentIndex(j->cbRegimeTributario->findText("LUCRO REAL"));
    // LUCRO REAL differs from the stored Lucro Real only in case, and it is still marked as
    // different.
    QCOMPARE(j->cbRegimeTributario->palette().color(QPalette::Base), TfrmAtualizarCadClienteSintegra::CorDiferente);
    // a click on the caption selects the record's regime
    j->cbRegimeTributario->setCurrentIndex(-1);
    QTest::mouseClick(j->findChild<QLabel *>("Label25"), Qt::LeftButton);
    QCOMPARE(j->cbRegimeTributario->currentText(), QString("LUCRO REAL"));
}

void TestAtualizarCadastro::failedQueryEmptiesEditsAndLeavesTheErrorFile_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("resposta");
    QTest::addColumn<bool>("arquivoResposta");
    // A 500 leaves no answer file, only the error file.
    QTest::newRow("server error") << 500 << QByteArray("falhou") << false;
    // A 200 answer that is not JSON keeps its answer file beside the error file.
    QTest::newRow("not json") << 200 << QByteArray("<html>manutenção</html>") << true;
}

void TestAtualizarCadastro::failedQueryEmptiesEditsAndLeavesTheErrorFile()
{
    QFETCH(int, status);
    QFETCH(QByteArray, resposta);
    QFETCH(bool, arquivoResposta);
    m_api->status = status;
    m_api->resposta = resposta.toStdString();
    std::unique_ptr<TfrmAtualizarCadClienteSintegra> j(abrir());
    j->edtNome->setText("ANTES");
    pesquisar(j.get());
    QCOMPARE(MessageBox::recorded().size(), 1); // the question only: a failure shows nothing
    // The failed query empties the edits and marks them as different, wiping what was typed
    // before.
    QCOMPARE(j->edtNome->text(), QString());
    QCOMPARE(j->edtCEP->text(), QString());
    QCOMPARE(j->edtNome->palette().color(QPalette::Base), TfrmAtualizarCadClienteSintegra::CorDiferente);
    const QStringList arquivos = arquivosTemp();
    QCOMPARE(arquivos.size(), arquivoResposta ? 2 : 1);
    // The error file's name carries the CNPJ's digits.
    const QString erro = arquivos.filter("ConsultaSintegra-ERRO-12345678000190-").value(0);
    QVERIFY2(!erro.isEmpty(), qPrintable(arquivos.join(',')));
    QFile f(QDir(TfrmAtualizarCadClienteSintegra::PastaTemp()).filePath(erro));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(!f.readAll().isEmpty());
    if (arquivoResposta)
        QCOMPARE(arquivos.filter(QRegularExpression("^ConsultaSintegra-12345678000190-\\d+,\\d{5}\\.txt$")).size(), 1);
}

void TestAtualizarCadastro::cnpjOtherThanDigitsIsRefusedBeforeARequest()
{
    // A CNPJ containing path characters must be refused before any request or temporary file.
    std::unique_ptr<TfrmAtualizarCadClienteSintegra> j(abrir("Cliente", "../12345678000190"));
    MessageBox::setNextAnswer(QMessageBox::Yes);
    QTest::mouseClick(j->btPesquisar, Qt::LeftButton);
    QVERIFY(!j->Consultando());
    QCOMPARE(m_api->consultas, 0);
    // The credit question, then the refusal.
    QCOMPARE(MessageBox::recorded().size(), 2);
    QVERIFY(MessageBox::recorded().last().text.contains("não é válido para a consulta"));
    // The temporary folder may not even exist yet.
    QVERIFY(!QDir(TfrmAtualizarCadClienteSintegra::PastaTemp()).exists() || arquivosTemp().isEmpty());
}

void TestAtualizarCadastro::clickingCurrentValuesCopiesThemBack()
{
    std::unique_ptr<TfrmAtualizarCadClienteSintegra> j(abrir());
    pesquisar(j.get());
    // A click on the stored value copies it back into the edit and clears the mark.
    QTest::mouseClick(j->findChild<QLabel *>("dblNome"), Qt::LeftButton);
    QCOMPARE(j->edtNome->text(), QString("CALCADOS AVILA"));
    QVERIFY(j->edtNome->palette().color(QPalette::Base) != TfrmAtualizarCadClienteSintegra::CorDiferente);
    // A click on the caption does the same for its row.
    QTest::mouseClick(j->findChild<QLabel *>("Label2"), Qt::LeftButton); // "IE:"
    QCOMPARE(j->edtIE->text(), QString("999"));
}

void TestAtualizarCadastro::savingWritesTheRecordAndItsAudit()
{
    std::unique_ptr<TfrmAtualizarCadClienteSintegra> j(abrir());
    pesquisar(j.get());
    // An empty edit makes the save keep the record's own value, so IE stays 999 and gets no audit
    // entry.
    j->edtIE->clear(); // keeps the record's registration
    MessageBox::clearRecorded();
    MessageBox::setNextAnswer(QMessageBox::Yes);
    QTest::mouseClick(j->btGravar, Qt::LeftButton);
    // The confirmation about differences, which is answered Yes, then the success message.
    QCOMPARE(MessageBox::recorded().size(), 2);
    QCOMPARE(MessageBox::recorded().at(0).title, QString("Atualizar Cliente"));
    QCOMPARE(MessageBox::recorded().at(0).text,
             QString("Existem informações no Cadastro do Sintegra diferentes do Cadastro Atual do Cliente.\n\r"
                     "Deseja gravar assim mesmo?"));
    QCOMPARE(MessageBox::recorded().at(1).text, QString("O Cliente foi atualizado."));
    QCOMPARE(TestDatabase::rows(Sistema()->ConexaoDB,
                                "select NOME_CL, INSC_CL, CEP_CL, CIDADE_CL, UF_CL, REGIME_TRIBUTARIO_CL "
                                "from CLIENTE where COD_CL = 7"),
             QStringList{"CALÇADOS ÁVILA LTDA|999|93300-000|NOVO HAMBURGO|RS|LR"});
    const QStringList log = entradasLog(Sistema()->ConexaoDB);
    // Each changed field logs key, table, field, user, old and new values; the user column is
    // empty in this setup.
    QVERIFY2(log.contains("7|CLIENTE|NOME_CL||CALCADOS AVILA|CALÇADOS ÁVILA LTDA"), qPrintable(log.join('\n')));
    QVERIFY(!log.filter("|CLIENTE|INSC_CL|").size());
    // the window shows the saved record and no difference is left on the name
    QCOMPARE(j->ValorAtual("NOME"), QString("CALÇADOS ÁVILA LTDA"));
    QVERIFY(j->edtNome->palette().color(QPalette::Base) != TfrmAtualizarCadClienteSintegra::CorDiferente);
}

void TestAtualizarCadastro::savingWarnsAboutMissingValues_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("valor");
    QTest::addColumn<QString>("aviso");
    // Short name and street values are refused; the other rows leave a required edit empty.
    QTest::newRow("name") << "edtNome" << "ABC" << "O nome esta inválido";
    QTest::newRow("street") << "edtRua" << "R1" << "A rua esta inválida";
    QTest::newRow("number") << "edtNumero" << "" << "O número deve ser informado.";
    QTest::newRow("district") << "edtBairro" << "" << "O bairro deve ser informado.";
    QTest::newRow("postal code") << "edtCEP" << "" << "O CEP deve ser informado.";
    QTest::newRow("city") << "edtCidade" << "" << "A cidade deve ser informada.";
    QTest::newRow("state") << "edtUF" << "" << "O estado deve ser informado.";
}

void TestAtualizarCadastro::savingWarnsAboutMissingValues()
{
    QFETCH(QString, edit);
    QFETCH(QString, valor);
    QFETCH(QString, aviso);
    std::unique_ptr<TfrmAtualizarCadClienteSintegra> j(abrir());
    pesquisar(j.get());
    j->findChild<QLineEdit *>(edit)->setText(valor);
    MessageBox::clearRecorded();
    MessageBox::setNextAnswer(QMessageBox::Yes);
    QTest::mouseClick(j->btGravar, Qt::LeftButton);
    // The first message confirms the save, the second is the warning.
    QCOMPARE(MessageBox::recorded().size(), 2);
    QCOMPARE(MessageBox::recorded().at(1).title, QString("Atualizar Cliente"));
    QCOMPARE(MessageBox::recorded().at(1).text, aviso);
    // A refused save writes neither the record nor any audit entry.
    QCOMPARE(TestDatabase::rows(Sistema()->ConexaoDB, "select NOME_CL from CLIENTE where COD_CL = 7"),
             QStringList{"CALCADOS AVILA"});
    QVERIFY(entradasLog(Sistema()->ConexaoDB).isEmpty());
}

void TestAtualizarCadastro::supplierIsSavedToItsTable()
{
    std::unique_ptr<TfrmAtualizarCadClienteSintegra> j(abrir("Fornecedor", "12345678000190", 3));
    QCOMPARE(j->windowTitle(), QString("Atualizar Fornecedor"));
    QCOMPARE(j->ValorAtual("CIDADE"), QString("CAXIAS DO SUL"));
    pesquisar(j.get());
    MessageBox::setNextAnswer(QMessageBox::Yes);
    QTest::mouseClick(j->btGravar, Qt::LeftButton);
    QCOMPARE(MessageBox::recorded().last().text, QString("O Fornecedor foi atualizado."));
    // Supplier columns have their own names; the registration and e-mail come from the answer.
    QCOMPARE(TestDatabase::rows(Sistema()->ConexaoDB,
                                "select NOME, INSCRESTADUAL, CIDADE, E_MAIL from FORNECEDOR where CODIGO = 3"),
             QStringList{"CALÇADOS ÁVILA LTDA|124000111|NOVO HAMBURGO|contato@avila.com.br"});
    // Exactly one audit entry records the supplier's change of city.
    QVERIFY(entradasLog(Sistema()->ConexaoDB).filter("3|FORNECEDOR|CIDADE|").size() == 1);
}

void TestAtualizarCadastro::findersOpenTheConsultation()
{
    // Installs the hooks through which the finders open this window.
    RegistrarConsultaCadastro();
    QString titulo, nome;
    // A zero timer runs only once an event loop turns. The checks right after the call rely on it
    // having fired while the finder's call ran, reading the title and stored name and then closing
    // the window.
    QTimer::singleShot(0, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *j = qobject_cast<TfrmAtualizarCadClienteSintegra *>(w); j && j->isVisible()) {
                titulo = j->windowTitle();
                nome = j->ValorAtual("NOME");
                j->close();
            }
    });
    TfrmFindCliente::AbrirConsultaCadastro()(nullptr, "12.345.678/0001-90", 7);
    QCOMPARE(titulo, QString("Atualizar Cliente"));
    QCOMPARE(nome, QString("CALCADOS AVILA"));
    QVERIFY(bool(TfrmFind::AbrirConsultaCadastro()));
    // Both hooks are cleared, so later tests see none installed.
    TfrmFindCliente::AbrirConsultaCadastro() = nullptr;
    TfrmFind::AbrirConsultaCadastro() = nullptr;
}

void TestAtualizarCadastro::hostileAnswerIsCutToTheColumns()
{
    const std::string enorme(200000, 'A');
    // Oversized fields with markup, a NUL, a terminal escape sequence and a three-letter state.
    m_api->resposta = R"({"name":"<b>x</b>)" + enorme + R"(","address":{"street":"Rua\u0000\u001b[31m)" + enorme
                      + R"(","number":"1","district":"B","zip":"93300000","city":"C","state":"rsx"},)"
                      + R"("emails":[{"address":")" + enorme + R"("}]})";
    std::unique_ptr<TfrmAtualizarCadClienteSintegra> j(abrir());
    pesquisar(j.get());
    // The name is cut to the edit's 60 characters and upper-cased, with the markup kept as plain
    // text.
    QCOMPARE(j->edtNome->text().size(), 60);
    QVERIFY(j->edtNome->text().startsWith("<B>X</B>"));
    QVERIFY(!j->edtRua->text().contains(QChar(0x1b)));
    // The state is cut to two letters, RS.
    QCOMPARE(j->edtUF->text(), QString("RS"));
    MessageBox::setNextAnswer(QMessageBox::Yes);
    QTest::mouseClick(j->btGravar, Qt::LeftButton);
    QCOMPARE(MessageBox::recorded().last().text, QString("O Cliente foi atualizado."));
    // The saved name is 60 characters long, so the cut values reach the database as they are.
    QCOMPARE(TestDatabase::rows(Sistema()->ConexaoDB, "select char_length(NOME_CL), UF_CL from CLIENTE where COD_CL = 7"),
             QStringList{"60|RS"});
}

void TestAtualizarCadastro::slowQueryKeepsTheWindowResponsive()
{
    // The server takes 1.5 seconds to answer while the window must keep handling events.
    m_api->atrasoMs = 1500;
    std::unique_ptr<TfrmAtualizarCadClienteSintegra> j(abrir());
    StallMeter medidor;
    pesquisar(j.get());
    // The longest stall of the event loop must stay under one second, so the request cannot run on
    // the UI thread.
    QVERIFY2(medidor.longestGapMs() < 1000, qPrintable(QString::number(medidor.longestGapMs())));
    QCOMPARE(j->edtNome->text(), QString("CALÇADOS ÁVILA LTDA"));
    // No background work is left once the query has ended.
    QCOMPARE(Job::activeWorks(), 0);
}

void TestAtualizarCadastro::programExitMidQueryLeavesNoWorker()
{
    // The server takes five seconds, long after the cancellation below.
    m_api->atrasoMs = 5000;
    std::unique_ptr<TfrmAtualizarCadClienteSintegra> j(abrir());
    MessageBox::setNextAnswer(QMessageBox::Yes);
    QTest::mouseClick(j->btPesquisar, Qt::LeftButton);
    QTest::qWait(300);
    // After 300 ms the query is running on a worker.
    QVERIFY(Job::activeWorks() > 0);
    // what the program does on its way out
    Job::cancelAll();
    // Cancelled workers must all finish within two seconds, well before the server answers.
    QVERIFY(Job::waitForAll(2000));
    QCOMPARE(Job::activeWorks(), 0);
    // The window is destroyed only once no worker can still reach it.
    j.reset();
    // a cancelled query is no failed query: no error file
    QCOMPARE(arquivosTemp(), QStringList());
}

// A full GUI application is needed for the window and its widgets.
QTEST_MAIN(TestAtualizarCadastro)
#include "tst_atualizarcadastro.moc"
