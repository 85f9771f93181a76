/*
 * Drives the internal-task window through scripted dialogs against a local issue server and a
 * local maker service, checking login, the lists read on opening, how a task is built and sent,
 * attachments, the support menu, and behaviour when a server is missing, down or misbehaving. Each
 * test gets a fresh maker and server in init. novoAmbiente builds the environment and a shown
 * calling window on top of them, and abrir also creates the task window and waits for its opening
 * work to end. Message boxes are recorded for the whole run and cleared before each test, so
 * mensagens() and MessageBox::recorded() see only the current test.
 */
#include "Responsividade.h"
#include "Roteiro.h"
#include "app/Suporte.h"
#include "TicketPeers.h"
#include "platform/db/ClientDataSet.h"
#include "platform/ui/ErrorDisplay.h"
#include "platform/ui/MessageBox.h"
#include "support/AnexosTicket.h"
#include "support/FRedmineInterno.h"
#include "support/PainelAnexos.h"

#include <QAction>
#include <QCheckBox>
#include <QListWidget>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QNetworkInterface>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using namespace tickets;

namespace {

// Renders each entry as its integer data, a space and its text, so data 83 with text "Suporte"
// becomes "83 Suporte"; an entry with empty text keeps the trailing space, as in "500 ".
QStringList itens(QComboBox *c)
{
    QStringList r;
    for (int i = 0; i < c->count(); ++i)
        r << QStringLiteral("%1 %2").arg(c->itemData(i).toInt()).arg(c->itemText(i));
    return r;
}

} // namespace

// Each slot runs with fresh servers; the four owned objects are created in init, novoAmbiente or
// abrir and released in cleanup.
class TestRedmineInterno : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void withoutKeyLoginOpensAndOnlyListedUsersGetIn();
    void loginWarnings_data();
    void loginWarnings();
    void listsComeFromTheServerIndentedAndFiltered();
    void taskIsSentWithTicketNumberImageAndClipboard();
    void watcherRule_data();
    void watcherRule();
    void missingAssigneeIsWarned();
    void emptyUserListIsAnError();
    void localhostInTheDatabaseLocationBecomesTheAddress();
    void developerModeReloadsTheProjectsLists();
    void imageGoesIntoTheDescriptionAndRemovalAsks();
    void serverDownIsToldAndSendingStaysOn();
    void supportMenuOpensTheTicketWindows_data();
    void supportMenuOpensTheTicketWindows();
    void withoutATicketServerTheWindowStaysUsable();
    void openingRequestsGoTogether();
    void staysResponsiveWhileTheServerMisbehaves_data();
    void staysResponsiveWhileTheServerMisbehaves();

private:
    // Builds the environment from the given settings section, opens the window on the calling
    // window and returns it once its opening work has ended or the wait ran out.
    std::unique_ptr<TfrmRedmineInterno> abrir(const QByteArray &redmine);
    // Replaces the environment and the calling window; both servers must already exist because
    // their base URLs are read here.
    void novoAmbiente(const QByteArray &redmine);

    // Maker service stand-up: tests change its lista and read its recorded requests with em().
    std::unique_ptr<Fabricante> fabricante;
    // Issue server: exposes its base URL, recorded requests, created issues keyed by id, a reply
    // delay and the peak number of concurrent requests.
    std::unique_ptr<ServidorTickets> servidor;
    std::unique_ptr<Ambiente> ambiente;
    std::unique_ptr<TfrmChamadora> chamadora;
};

void TestRedmineInterno::initTestCase()
{
    // Stops the whole run at once if the shared maker certificates cannot be built, printing the
    // reason, since every test talks to the maker service.
    QVERIFY2(maker::certificados().isValid(), qPrintable(maker::certificados().error()));
    MessageBox::startRecording();
}

void TestRedmineInterno::init()
{
    MessageBox::clearRecorded();
    fabricante = std::make_unique<Fabricante>();
    servidor = std::make_unique<ServidorTickets>();
}

void TestRedmineInterno::cleanup()
{
    // Released in reverse order of creation, so the calling window goes before the environment and
    // the environment before the servers whose URLs it holds.
    chamadora.reset();
    ambiente.reset();
    servidor.reset();
    fabricante.reset();
}

void TestRedmineInterno::novoAmbiente(const QByteArray &redmine)
{
    // The settings section text is passed through unchanged, which is how each test picks key,
    // developer mode or no key at all.
    ambiente = std::make_unique<Ambiente>(servidor->servidor.base(), fabricante->servidor->base(), ChaveTickets, redmine);
    // after the program folder: the window starts the session
    chamadora = std::make_unique<TfrmChamadora>(nullptr);
    chamadora->resize(300, 200);
    chamadora->show();
}

std::unique_ptr<TfrmRedmineInterno> TestRedmineInterno::abrir(const QByteArray &redmine)
{
    novoAmbiente(redmine);
    // The caption path carries an "&" accelerator; the window shows it without it, as "Expedição >
    // Leitura" in listsComeFromTheServerIndentedAndFiltered.
    std::unique_ptr<TfrmRedmineInterno> form(TfMdiChild::Criar<TfrmRedmineInterno>(
        chamadora.get(), QStringLiteral("Expedição > &Leitura"), QStringLiteral("TfrmPrincipal")));
    form->show();
    // the lists are read as the window opens
    if (!QTest::qWaitFor([&] { return !TrabalhoJanela::Ocupada(form.get()); }, 15000))
        qWarning("the opening requests did not end");
    return form;
}

void TestRedmineInterno::withoutKeyLoginOpensAndOnlyListedUsersGetIn()
{
    // No KEY line, so opening the window shows the login dialog instead of reading the lists with
    // a stored key.
    novoAmbiente("[REDMINE]\n");
    Roteiro roteiro;
    TfrmRedmineInterno *janela = nullptr;
    // Three answers for the login dialog, used in order: an unknown user submitted with Return, a
    // known user with a wrong password, then the right password.
    roteiro
        .quando("Login Redmine",
                [&] {
                    QTest::keyClicks(janela->edUsuario, "estranho");
                    QTest::keyClicks(janela->edSenha, "senha-est");
                    QTest::keyClick(janela->edSenha, Qt::Key_Return);
                })
        .quando("Login Redmine",
                [&] {
                    janela->edUsuario->setText("dora");
                    janela->edSenha->setText("errada");
                    janela->btLogar->click();
                })
        .quando("Login Redmine", [&] {
            janela->edUsuario->setText("dora");
            janela->edSenha->setText("senha-dora");
            janela->btLogar->click();
        });
    // Created only after the script is set, because the login dialog appears while the window
    // opens.
    std::unique_ptr<TfrmRedmineInterno> form(TfMdiChild::Criar<TfrmRedmineInterno>(
        chamadora.get(), QStringLiteral("Tela"), QStringLiteral("TfrmPrincipal")));
    janela = form.get();
    form->show();
    QTRY_VERIFY_WITH_TIMEOUT(roteiro.concluido(), 15000);
    ESPERAR_JOBS(form.get());
    const QStringList m = mensagens();
    // One error per failed attempt; the second also carries the HTTP 401 status line after a \r
    // separator.
    QCOMPARE(m.size(), 2);
    QCOMPARE(m[0], QString("Erro: Usuário e/ou Senha Inválidos."));
    QVERIFY(m[1].startsWith("Erro: Usuário e/ou Senha Inválidos.\rHTTP/1.1 401"));
    QCOMPARE(form->IdUsuarioAtual(), 17);
    QVERIFY(form->TemChave());
    QVERIFY(form->btAddTarefaRedmine->isEnabled());
    // the login went with Basic authentication and no key; later reads with
    // the key in a header; the settings file was not written
    const auto logins = servidor->em("GET", "/users/current.json");
    // At least three requests: two failed logins and the successful one, each sent with Basic
    // credentials, plus later reads sent with the key.
    QVERIFY(logins.size() >= 3);
    QCOMPARE(logins[0].chave, std::string());
    QVERIFY(logins[0].autorizacao.rfind("Basic ", 0) == 0);
    QCOMPARE(logins.back().chave, std::string("chave-dora"));
    QFile ini(ambiente->pasta.folder.filePath("Parametros.ini"));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QVERIFY(!ini.readAll().contains("chave-dora"));
}

void TestRedmineInterno::loginWarnings_data()
{
    QTest::addColumn<QString>("usuario");
    QTest::addColumn<QString>("senha");
    QTest::addColumn<QString>("aviso");
    // Fields holding only spaces count as empty and produce the matching warning.
    QTest::newRow("user") << "  " << "x" << "Alerta: Informe o Usuário.";
    QTest::newRow("password") << "dora" << " " << "Alerta: Informe a Senha.";
}

void TestRedmineInterno::loginWarnings()
{
    QFETCH(QString, usuario);
    QFETCH(QString, senha);
    QFETCH(QString, aviso);
    auto form = abrir("[REDMINE]\nKEY=chave-dora\n");
    Roteiro roteiro;
    roteiro
        .quando("Login Redmine",
                [&] {
                    form->edUsuario->setText(usuario);
                    form->edSenha->setText(senha);
                    form->btLogar->click();
                })
        .quando("Login Redmine", [&] { form->btFecharLogin->click(); });
    // The login dialog opens and closes within this click, which is why the script is checked
    // right after it without waiting.
    form->btAlterarUsuario->click();
    QVERIFY(roteiro.concluido());
    QCOMPARE(mensagens(), QStringList{aviso});
}

void TestRedmineInterno::listsComeFromTheServerIndentedAndFiltered()
{
    auto form = abrir("[REDMINE]\nKEY=chave-dora\n");
    QCOMPARE(mensagens().join("|"), QString());
    // memberships in the server's order of projects, indented by level; a
    // project outside the list has no text
    QCOMPARE(itens(form->cbProjeto), (QStringList{"500 ", "1 Interno", "83    Suporte", "90       Fila"}));
    QCOMPARE(itens(form->cbTipo), (QStringList{"8 Backlog", "15 Suporte"}));
    QCOMPARE(itens(form->cbSituacao), (QStringList{"2 Em andamento", "1 Nova"}));
    QCOMPARE(itens(form->cbPrioridade), (QStringList{"1 Baixa", "2 Normal"}));
    // members the maker lists, groups and unknown users left out
    QCOMPARE(itens(form->cbAtribuido), (QStringList{"60 Ana Analista", "17 Dora Desenvolvedora"}));
    // Without developer mode the project and type are preset to 83 and 15, and the project and
    // number fields are locked.
    QCOMPARE(form->cbProjeto->currentData().toInt(), 83);
    QCOMPARE(form->cbTipo->currentData().toInt(), 15);
    QVERIFY(!form->cbProjeto->isEnabled());
    QVERIFY(!form->edTicket->isEnabled());
    QCOMPARE(form->edCaminhoTela->text(), QString("Expedição > Leitura"));
    const auto membros = servidor->em("GET", "/projects/83/memberships.json");
    QCOMPARE(membros.size(), size_t(1));
    // Members are read once, asking for up to 100 per page.
    QCOMPARE(membros[0].valor("limit"), std::string("100"));
    // the maker's user list went over https with a token
    const auto usuarios = fabricante->em("/v2/index.php/redmine/usuario/listar");
    QCOMPARE(usuarios.size(), size_t(1));
    QCOMPARE(usuarios[0].autorizacao, std::string("Bearer tok-v1"));
}

void TestRedmineInterno::taskIsSentWithTicketNumberImageAndClipboard()
{
    // Developer mode is on here, which is why the issue goes to project 1 with type 8 below.
    auto form = abrir("[REDMINE]\nKEY=chave-dora\nModoDesenvolvedor=S\n");
    form->edTicket->setText("123");
    form->cbAtribuido->setCurrentIndex(form->cbAtribuido->findData(60));
    // Quotes, a backslash and a character outside the basic plane check that the subject survives
    // JSON encoding.
    const QString titulo = QString::fromUtf8("Título \"com\" aspas \\ 😀");
    form->dbTitulo->setText(titulo);
    form->dbDescricao->setPlainText("Texto");
    form->btAddTarefaRedmine->click();
    ESPERAR_JOBS(form.get());
    QCOMPARE(mensagens(), QStringList{"Informação: Ticket Cliente #101 criado com Sucesso."});
    QCOMPARE(QApplication::clipboard()->text(), QString("Ticket Cliente #101"));
    const QJsonObject issue = servidor->criadas.at(101);
    // The number typed in edTicket prefixes the subject as "Ticket 123 - ".
    QCOMPARE(issue["subject"].toString(), "Ticket 123 - " + titulo);
    QCOMPARE(issue["project_id"].toInt(), 1);
    QCOMPARE(issue["tracker_id"].toInt(), 8);
    QCOMPARE(issue["assigned_to_id"].toInt(), 60);
    QVERIFY(!issue.contains("custom_fields"));
    const QString descricao = issue["description"].toString();
    QVERIFY2(descricao.startsWith("Caminho da Tela: Expedição > Leitura\rFormulário: frmExpedicao\rBanco Dados: "),
             qPrintable(descricao));
    // Description lines are separated by \r; the screen image is referenced by file name and
    // uploaded separately with a JPEG content type.
    QVERIFY(descricao.contains(" Versão Firebird: 3.0\r\rTexto\r\rImagem da Tela:\r![](ImgForm.jpg)"));
    QCOMPARE(issue["uploads"].toArray().size(), 1);
    QCOMPARE(issue["uploads"][0]["filename"].toString(), QString("ImgForm.jpg"));
    QCOMPARE(issue["uploads"][0]["content_type"].toString(), QString("image/jpeg"));
    // The send button stays disabled after a successful send.
    QVERIFY(!form->btAddTarefaRedmine->isEnabled());
    // the whole screen, with the calling window at its place
    QCOMPARE(QImage(form->ArquivoImagem()).size(), chamadora->screen()->availableGeometry().size());
}

void TestRedmineInterno::watcherRule_data()
{
    QTest::addColumn<QByteArray>("redmine");
    QTest::addColumn<bool>("observador");
    // User 17 becomes a watcher only when the key belongs to another user and developer mode is
    // off.
    QTest::newRow("another author gets the watcher") << QByteArray("[REDMINE]\nKEY=chave-ana\n") << true;
    QTest::newRow("author 17 is not added") << QByteArray("[REDMINE]\nKEY=chave-dora\n") << false;
    QTest::newRow("developer mode adds none") << QByteArray("[REDMINE]\nKEY=chave-ana\nModoDesenvolvedor=S\n") << false;
}

void TestRedmineInterno::watcherRule()
{
    QFETCH(QByteArray, redmine);
    QFETCH(bool, observador);
    auto form = abrir(redmine);
    form->cbAtribuido->setCurrentIndex(form->cbAtribuido->findData(17));
    form->dbTitulo->setText("T");
    form->dbDescricao->setPlainText("D");
    // With the screen image unchecked, neither the image line nor any upload is sent.
    form->cbAddImgTela->setChecked(false);
    form->btAddTarefaRedmine->click();
    ESPERAR_JOBS(form.get());
    QCOMPARE(mensagens().size(), 1);
    const QJsonObject issue = servidor->criadas.at(101);
    QCOMPARE(issue.contains("watcher_user_ids"), observador);
    if (observador)
        QCOMPARE(issue["watcher_user_ids"].toArray(), QJsonArray{17});
    QVERIFY(!issue["description"].toString().contains("Imagem da Tela"));
    QCOMPARE(issue["uploads"].toArray().size(), 0);
}

void TestRedmineInterno::missingAssigneeIsWarned()
{
    auto form = abrir("[REDMINE]\nKEY=chave-dora\n");
    form->dbTitulo->setText("T");
    form->dbDescricao->setPlainText("D");
    form->btAddTarefaRedmine->click();
    ESPERAR_JOBS(form.get());
    QCOMPARE(mensagens(), QStringList{"Alerta: Informe o Atribuído para da Tarefa"});
    // The missing assignee stops the send before any upload is made.
    QVERIFY(servidor->em("POST", "/uploads.json").empty());
}

void TestRedmineInterno::emptyUserListIsAnError()
{
    // An empty user list from the maker is reported once and leaves sending disabled.
    fabricante->lista = "";
    auto form = abrir("[REDMINE]\nKEY=chave-dora\n");
    QCOMPARE(mensagens().size(), 1);
    QVERIFY(mensagens()[0].contains("Erro na consulta da listagem dos usuários do Redmine."));
    QVERIFY(!form->btAddTarefaRedmine->isEnabled());
}

void TestRedmineInterno::localhostInTheDatabaseLocationBecomesTheAddress()
{
    auto form = abrir("[REDMINE]\nKEY=chave-dora\n");
    // A LocalHost prefix is replaced by the machine's address and the path is lower-cased:
    // "LocalHost:/Dados/EXPEDORA.FDB" becomes "<address>:/dados/expedora.fdb".
    Sistema()->PathDB = QStringLiteral("LocalHost:/Dados/EXPEDORA.FDB");
    const QString d = form->MontarDescricao("x");
    QString ip;
    // Picks the expected address the same way: the first non-loopback IPv4 address, falling back
    // to the loopback address when there is none.
    for (const QHostAddress &a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) {
            ip = a.toString();
            break;
        }
    if (ip.isEmpty())
        ip = "127.0.0.1";
    QVERIFY2(d.contains("Banco Dados: " + ip + ":/dados/expedora.fdb Chave: "), qPrintable(d));
}

void TestRedmineInterno::developerModeReloadsTheProjectsLists()
{
    auto form = abrir("[REDMINE]\nKEY=chave-dora\nModoDesenvolvedor=S\n");
    QVERIFY(form->cbProjeto->isEnabled());
    // Developer mode lists one more type, 3, and presets the assignee to user 17.
    QCOMPARE(itens(form->cbTipo), (QStringList{"3 Apoio", "8 Backlog", "15 Suporte"}));
    QCOMPARE(form->cbAtribuido->currentData().toInt(), 17);
    form->cbProjeto->setCurrentIndex(form->cbProjeto->findData(90));
    // The change handler is called directly, since setCurrentIndex alone does not trigger it here;
    // it reloads project 90 and its members once each.
    form->cbProjetoChange();
    ESPERAR_JOBS(form.get());
    QCOMPARE(servidor->em("GET", "/projects/90.json").size(), size_t(1));
    QCOMPARE(servidor->em("GET", "/projects/90/memberships.json").size(), size_t(1));
}

void TestRedmineInterno::imageGoesIntoTheDescriptionAndRemovalAsks()
{
    auto form = abrir("[REDMINE]\nKEY=chave-dora\n");
    QVERIFY(form->pnAnexos->btAddImgTxt->isVisibleTo(form.get()));
    form->pnAnexos->btAddImgTxt->click();
    // With no attachments the button only warns.
    QCOMPARE(mensagens(), QStringList{"Alerta: Não existe arquivos em Anexo."});
    MessageBox::clearRecorded();
    form->Anexos->AdicionarAnexo("/tmp/Tela Erro.png");
    form->Anexos->AdicionarAnexo("/tmp/log.txt");
    form->dbDescricao->setPlainText("Veja:");
    Roteiro roteiro;
    // Row 0 is the PNG; choosing it appends its reference to the description.
    roteiro.quando("Adicionar Imagem na Descrição", [&] {
        form->pnAnexos->lbxImgTxt->setCurrentRow(0);
        form->pnAnexos->btSelecImgTxt->click();
    });
    form->pnAnexos->btAddImgTxt->click();
    QVERIFY(roteiro.concluido());
    // The space in "Tela Erro.png" is removed and the reference is appended with no separator:
    // "Veja:" becomes "Veja:![](TelaErro.png)".
    QCOMPARE(form->dbDescricao->toPlainText(), QString("Veja:![](TelaErro.png)"));
    // removal asks first; "No" keeps the file
    MessageBox::setNextAnswer(QMessageBox::No);
    form->pnAnexos->btExcluirAnexo->click();
    QCOMPARE(form->Anexos->Nomes().size(), 2);
    MessageBox::setNextAnswer(QMessageBox::Yes);
    form->pnAnexos->btExcluirAnexo->click();
    QCOMPARE(form->Anexos->Nomes().size(), 1);
    QCOMPARE(MessageBox::recorded().last().text, QString("Confirma a Exclusão do Arquivo selecionado?"));
}

void TestRedmineInterno::serverDownIsToldAndSendingStaysOn()
{
    auto form = abrir("[REDMINE]\nKEY=chave-dora\n");
    form->cbAtribuido->setCurrentIndex(form->cbAtribuido->findData(17));
    form->dbTitulo->setText("T");
    form->dbDescricao->setPlainText("D");
    form->cbAddImgTela->setChecked(false);
    // Releasing the server closes its port, so the send fails to connect.
    servidor.reset(); // nobody answers on that port any more
    form->btAddTarefaRedmine->click();
    ESPERAR_JOBS(form.get());
    // Exactly one message box, whose text must not reveal the key, and the button is enabled again
    // for a retry.
    QCOMPARE(MessageBox::recorded().size(), 1);
    QVERIFY(!MessageBox::recorded()[0].text.contains("chave-dora"));
    QVERIFY(form->btAddTarefaRedmine->isEnabled());
}

void TestRedmineInterno::supportMenuOpensTheTicketWindows_data()
{
    QTest::addColumn<QString>("acao");
    QTest::addColumn<QString>("titulo");
    QTest::newRow("internal task") << "mmCriarRedmine" << "Enviar Tarefa Redmine";
    QTest::newRow("ticket creation") << "Criar1" << "Cadastro de Ticket";
    QTest::newRow("ticket search") << "Consultar1" << "Consultar Ticket";
}

void TestRedmineInterno::supportMenuOpensTheTicketWindows()
{
    QFETCH(QString, acao);
    QFETCH(QString, titulo);
    novoAmbiente("[REDMINE]\nKEY=chave-dora\n");
    // Inserts the user row that Sistema()->Usuario names next, before the windows are registered
    // and opened.
    TestDatabase::exec(ambiente->banco, {"INSERT INTO USUARIOS (NOME_US, NOME_COMPLETO_US, EMAIL_US) "
                                         "VALUES ('ZENVIK', 'Dora D', 'dora@exemplo.com')"});
    Sistema()->Usuario = QStringLiteral("ZENVIK");
    RegistrarJanelasSuporte();
    chamadora->CaminhoTela = QStringLiteral("Expedição");
    QWidget *aberta = nullptr;
    Roteiro roteiro;
    // Grabs the modal window with the expected title and closes it so its modal loop returns.
    roteiro.quando(titulo, [&] {
        aberta = QApplication::activeModalWidget();
        aberta->close();
    });
    const QMap<QString, QAction *> itens{{"mmCriarRedmine", chamadora->mmCriarRedmine},
                                         {"Criar1", chamadora->Criar1},
                                         {"Consultar1", chamadora->Consultar1}};
    // The row's name picks which of the three menu actions is triggered.
    itens.value(acao)->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(roteiro.concluido(), 15000);
    QVERIFY(aberta);
    QCOMPARE(mensagens(), QStringList());
}

void TestRedmineInterno::withoutATicketServerTheWindowStaysUsable()
{
    auto form = abrir("[REDMINE]\nKEY=chave-dora\n");
    // An empty address removes the issue server from the settings after the window has opened.
    ambiente->apontarTickets(QString());
    MessageBox::clearRecorded();
    // what needs the ticket server says it is not configured; nothing breaks
    form->btAlterarUsuario->click();
    form->edUsuario->setText("dora");
    form->edSenha->setText("senha-dora");
    form->btLogar->click();
    ESPERAR_JOBS(form.get());
    form->cbAtribuido->setCurrentIndex(form->cbAtribuido->findData(17));
    form->dbTitulo->setText("T");
    form->dbDescricao->setPlainText("D");
    // The click handler is called directly inside ErrorDisplay::guarded rather than through the
    // button.
    ErrorDisplay::guarded([&] { form->btAddTarefaRedmineClick(); });
    ESPERAR_JOBS(form.get());
    // Three boxes, one each for the login dialog, the login and the send, each naming the missing
    // setting.
    QCOMPARE(MessageBox::recorded().size(), 3);
    for (const MessageBox::Shown &m : MessageBox::recorded())
        QVERIFY2(m.text.contains("[ServicosZenvik] Tickets"), qPrintable(m.text));
    QVERIFY(servidor->criadas.empty());
    QVERIFY(form->btAddTarefaRedmine->isEnabled());
    QVERIFY(form->isVisible());

    // and a window opened so tells it once and stays open
    MessageBox::clearRecorded();
    std::unique_ptr<TfrmRedmineInterno> outra(TfMdiChild::Criar<TfrmRedmineInterno>(
        chamadora.get(), QStringLiteral("Tela"), QStringLiteral("TfrmPrincipal")));
    outra->show();
    ESPERAR_JOBS(outra.get());
    // A window opened without the server warns once while opening and again when the login is
    // asked for.
    QCOMPARE(MessageBox::recorded().size(), 1);
    QVERIFY(outra->isVisible());
    outra->btAlterarUsuario->click();
    QCOMPARE(MessageBox::recorded().size(), 2);
}

void TestRedmineInterno::openingRequestsGoTogether()
{
    // Each reply is delayed 300 ms so that requests sent together overlap and can be counted.
    servidor->atrasoMs = 300;
    auto form = abrir("[REDMINE]\nKEY=chave-dora\n");
    QCOMPARE(mensagens(), QStringList());
    // projects, the user, priorities and members at once
    QCOMPARE(servidor->maisAoMesmoTempo.load(), 4);
    QCOMPARE(itens(form->cbPrioridade), (QStringList{"1 Baixa", "2 Normal"}));
    QVERIFY(form->btAddTarefaRedmine->isEnabled());
}

void TestRedmineInterno::staysResponsiveWhileTheServerMisbehaves_data()
{
    // One row per action and per peer mode, giving the acao, modo and saida columns fetched below.
    responsividade::linhas({"opening", "send"});
}

void TestRedmineInterno::staysResponsiveWhileTheServerMisbehaves()
{
    QFETCH(QString, acao);
    QFETCH(MisbehavingPeer::Mode, modo);
    QFETCH(responsividade::Saida, saida);
    MisbehavingPeer par(modo);
    std::unique_ptr<TfrmRedmineInterno> form;
    StallMeter medidor;
    if (acao == "opening") {
        novoAmbiente("[REDMINE]\nKEY=chave-dora\n");
        // Pointed at the misbehaving peer after the environment exists but before the window
        // opens, so only the opening reads reach the peer.
        ambiente->apontarTickets(par.url());
        // Restarted just before the action, so setup time is not measured as a stall.
        medidor.restart();
        form.reset(TfMdiChild::Criar<TfrmRedmineInterno>(chamadora.get(), QStringLiteral("Tela"),
                                                         QStringLiteral("TfrmPrincipal")));
        form->show();
    } else {
        form = abrir("[REDMINE]\nKEY=chave-dora\n");
        ambiente->apontarTickets(par.url());
        form->cbAtribuido->setCurrentIndex(form->cbAtribuido->findData(17));
        form->dbTitulo->setText("T");
        form->dbDescricao->setPlainText("D");
        medidor.restart();
        form->btAddTarefaRedmine->click();
        // Sending disables the button at once, before any reply arrives.
        QVERIFY(!form->btAddTarefaRedmine->isEnabled());
    }
    // A raw pointer is kept for the lambdas because the last one resets form; the busy check tests
    // form first for that reason.
    TfrmRedmineInterno *janela = form.get();
    responsividade::verificar(
        medidor, [&] { return form && TrabalhoJanela::Ocupada(janela); }, saida,
        [&] { responsividade::pressionarEsc(janela); },
        [&] {
            form->close();
            form.reset();
        });
}

// Generates main() for the test class; the included moc file supplies the Q_OBJECT code defined in
// this file.
QTEST_MAIN(TestRedmineInterno)
#include "tst_redmineinterno.moc"
