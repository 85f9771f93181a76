/*
 * Qt Test cases that drive the ticket form TfrmCadRedmine against local fakes: a ticket server
 * that records created issues, uploads and requests, and a Fabricante service that answers the
 * requester lookup, e-mail code requests and ticket-user creation. init builds fresh fakes, an
 * Ambiente aimed at both base addresses, and a shown calling window; cleanup destroys them in
 * reverse order, so no case sees another's state. Requester dialogs are answered by Roteiro steps
 * keyed by window title, and message boxes are recorded, not shown, so cases compare their texts.
 * The cases cover attachment naming and types, screen capture sizing, the requester dialog flow,
 * ticket sending with retries, and responsiveness against misbehaving peers.
 */
#include "Responsividade.h"
#include "Roteiro.h"
#include "TicketPeers.h"
#include "platform/core/AppVersion.h"
#include "platform/db/ClientDataSet.h"
#include "platform/net/HttpError.h"
#include "platform/ui/MessageBox.h"
#include "support/AnexosTicket.h"
#include "support/CapturaTela.h"
#include "support/FCadRedmine.h"
#include "support/HttpZpx.h"
#include "support/PainelAnexos.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace tickets;

namespace {

} // namespace

// Each private slot is a Qt Test case, and every `_data` slot feeds rows to the case of the same
// name; init and cleanup run around every case and every row.
class TestCadRedmine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void nomeAnexo_data();
    void nomeAnexo();
    void sameFileIsAttachedOnce();
    void contentTypeIsTheFilesOwn_data();
    void contentTypeIsTheFilesOwn();
    void captureIsScaledTo900_data();
    void captureIsScaledTo900();
    void captureOfAWindowPartlyOffScreenKeepsTheVisiblePart();
    void captureOfAHiddenWindowWritesNothing();

    void missingEmailOpensRequesterDialogAndClosingKeepsSendingOff();
    void newEmailIsValidatedByCodeAndSaved();
    void unchangedValidatedEmailSendsNoCode();
    void userWithoutARecordGetsOne();
    void refusedCodeRequestShowsTheServicesMessage();
    void fourWordNameSplitsIntoFirstNameAndSurname();
    void requesterDialogWarnings_data();
    void requesterDialogWarnings();

    void ticketIsSentWithAttachmentsCustomFieldsAndWatcher();
    void twoMatchingTicketUsersSendNoWatcher();
    void failedUploadRetriesOnlyTheRest();
    void refusedCreationKeepsSendingOn();
    void sendingWarnings_data();
    void sendingWarnings();
    void failedTicketUserKeepsTheStoredRequester_data();
    void failedTicketUserKeepsTheStoredRequester();
    void captureOfAChildTakesOnlyItsOwnArea();
    void staysResponsiveWhileTheServerMisbehaves_data();
    void staysResponsiveWhileTheServerMisbehaves();

private:
    std::unique_ptr<TfrmCadRedmine> abrir(const QString &usuario = QStringLiteral("ANA"));
    void usuario(const QString &nome, const QString &completo, const QString &email);

    // Fake requester service; cases set its canned replies (busca, solicitar, statusCriarUsuario)
    // before opening the form and read the requests it got through em(path).
    std::unique_ptr<Fabricante> fabricante;
    // Fake ticket server; criadas maps issue id to the JSON sent, uploads maps token to file name
    // and bytes, and pedidos keeps every request.
    std::unique_ptr<ServidorTickets> servidor;
    // Built from both fake base addresses and owns the test database (banco); apontarFabricante
    // and apontarTickets re-aim it at another peer mid-case.
    std::unique_ptr<Ambiente> ambiente;
    // Window the form is opened from; its frame size is what the screen picture taken at opening
    // must match.
    std::unique_ptr<TfrmChamadora> chamadora;
};

void TestCadRedmine::initTestCase()
{
    // Fails the whole run at once, with the maker's own error text, when the certificates are not
    // valid, because the Fabricante fake is expected to be served over https.
    QVERIFY2(maker::certificados().isValid(), qPrintable(maker::certificados().error()));
    // Recording starts once here, and init clears it per case, so MessageBox::recorded() holds
    // only the current case's boxes.
    MessageBox::startRecording();
}

void TestCadRedmine::init()
{
    MessageBox::clearRecorded();
    // The sending case expects " - 1.2.503" in the description, so the form shows only the first
    // three parts of this override.
    AppVersion::setOverride(QStringLiteral("1.2.503.7"));
    fabricante = std::make_unique<Fabricante>();
    servidor = std::make_unique<ServidorTickets>();
    // The ticket server's base comes first and the Fabricante's second; the responsiveness case
    // re-aims each one on its own.
    ambiente = std::make_unique<Ambiente>(servidor->servidor.base(), fabricante->servidor->base());
    chamadora = std::make_unique<TfrmChamadora>(nullptr);
    // The caller is shown at a real size so the capture taken while the form opens has a frame to
    // grab.
    chamadora->resize(400, 300);
    chamadora->show();
}

void TestCadRedmine::cleanup()
{
    // Reverse of creation order: the window goes before the environment, and that goes before the
    // fakes it points at.
    chamadora.reset();
    ambiente.reset();
    servidor.reset();
    fabricante.reset();
    // An empty override undoes the one set in init, so no case leaks its version string.
    AppVersion::setOverride(QString());
}

// Inserts one USUARIOS row by plain text substitution: a null completo or email becomes SQL NULL,
// anything else is quoted, e.g. ("ANA", "Ana Maria", QString()) gives VALUES ('ANA', 'Ana Maria',
// NULL).
void TestCadRedmine::usuario(const QString &nome, const QString &completo, const QString &email)
{
    TestDatabase::exec(ambiente->banco, {QStringLiteral("INSERT INTO USUARIOS (NOME_US, NOME_COMPLETO_US, EMAIL_US) "
                                                        "VALUES ('%1', %2, %3)")
                                             .arg(nome, completo.isNull() ? "NULL" : "'" + completo + "'",
                                                  email.isNull() ? "NULL" : "'" + email + "'")});
}

std::unique_ptr<TfrmCadRedmine> TestCadRedmine::abrir(const QString &usuario)
{
    // The screen path "Expedição > &Leitura" comes back in the description as "Caminho da Tela:
    // Expedição > Leitura", with its ampersand dropped; "77" reappears as a custom field value.
    std::unique_ptr<TfrmCadRedmine> form(TfMdiChild::Criar<TfrmCadRedmine>(
        chamadora.get(), QStringLiteral("Expedição > &Leitura"), QStringLiteral("TfrmPrincipal"), usuario,
        QStringLiteral("77")));
    form->show();
    // the requester's ticket user is looked up as the window opens
    if (!QTest::qWaitFor([&] { return !TrabalhoJanela::Ocupada(form.get()); }, 15000))
        qWarning("the requester lookup did not end");
    return form;
}

// Rows map a full path to the attachment name: the folder is dropped, accented letters lose their
// marks, blanks and control characters are removed, and quotes stay, e.g. "/tmp/x/Relatório
// Mensal.pdf" gives "RelatorioMensal.pdf".
void TestCadRedmine::nomeAnexo_data()
{
    QTest::addColumn<QString>("caminho");
    QTest::addColumn<QString>("nome");
    QTest::newRow("accents and blank") << "/tmp/x/Relatório Mensal.pdf" << "RelatorioMensal.pdf";
    QTest::newRow("cedilla, tilde, quote") << "/a/Ação d'Água \"v2\".xlsx" << "Acaod'Agua\"v2\".xlsx";
    // Built through QString from a char literal so that the tab and the \x01 are real control
    // characters in the path.
    QTest::newRow("control characters dropped") << QString("/a/li\tsta\x01.txt") << "lista.txt";
    QTest::newRow("no folder") << "ImgForm.jpg" << "ImgForm.jpg";
}

void TestCadRedmine::nomeAnexo()
{
    QFETCH(QString, caminho);
    QFETCH(QString, nome);
    QCOMPARE(TAnexosTicket::NomeAnexo(caminho), nome);
}

// A path added a second time is ignored, and the names keep the order of first addition.
void TestCadRedmine::sameFileIsAttachedOnce()
{
    TAnexosTicket anexos(nullptr);
    anexos.AdicionarAnexo("/a/b.pdf");
    anexos.AdicionarAnexo("/a/c.pdf");
    anexos.AdicionarAnexo("/a/b.pdf");
    QCOMPARE(anexos.Nomes(), (QStringList{"b.pdf", "c.pdf"}));
}

// Each row pairs a file name with content bytes and the MIME type TipoConteudo must report for the
// file written with them.
void TestCadRedmine::contentTypeIsTheFilesOwn_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QByteArray>("conteudo");
    QTest::addColumn<QString>("tipo");
    QTest::newRow("pdf") << "a.pdf" << QByteArray("%PDF-1.4\n%\xe2\xe3\n") << "application/pdf";
    QTest::newRow("text") << "a.txt" << QByteArray("texto") << "text/plain";
    QTest::newRow("jpeg") << "ImgForm.jpg" << QByteArray("\xff\xd8\xff\xe0") << "image/jpeg";
    QTest::newRow("spreadsheet")
        << "a.xlsx" << QByteArray("PK\x03\x04") << "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
}

void TestCadRedmine::contentTypeIsTheFilesOwn()
{
    QFETCH(QString, nome);
    QFETCH(QByteArray, conteudo);
    QFETCH(QString, tipo);
    // The directory and the file written into it are removed when the case returns.
    QTemporaryDir dir;
    QCOMPARE(TipoConteudo(arquivo(dir, nome, conteudo)), tipo);
}

void TestCadRedmine::captureIsScaledTo900_data()
{
    QTest::addColumn<QSize>("origem");
    QTest::addColumn<QSize>("esperado");
    QTest::newRow("1200 x 600") << QSize(1200, 600) << QSize(900, 450);
    QTest::newRow("narrow stays") << QSize(900, 700) << QSize(900, 700);
    QTest::newRow("half rounds to even, down") << QSize(1800, 1001) << QSize(900, 500);
    QTest::newRow("half rounds to even, up") << QSize(1800, 1003) << QSize(900, 502);
    QTest::newRow("nearest") << QSize(1000, 333) << QSize(900, 300);
}

void TestCadRedmine::captureIsScaledTo900()
{
    QFETCH(QSize, origem);
    QFETCH(QSize, esperado);
    QImage imagem(origem, QImage::Format_RGB32);
    imagem.fill(Qt::red);
    QCOMPARE(CapturaTela::Reduzir(imagem).size(), esperado);
}

void TestCadRedmine::captureOfAWindowPartlyOffScreenKeepsTheVisiblePart()
{
    QWidget janela;
    janela.resize(400, 300);
    janela.show();
    const QRect tela = janela.screen()->geometry();
    // The window is placed 150 px left of the screen's edge, so part of its frame lies off screen.
    janela.move(tela.left() - 150, tela.top() + 10);
    // Lets the move take effect before frameGeometry is read, or the area compared would be stale.
    QCoreApplication::processEvents();
    const QRect area = janela.frameGeometry();
    const QImage imagem = CapturaTela::CapturarJanela(&janela);
    QVERIFY(!imagem.isNull());
    // The picture is the frame clipped to the screen, so it is narrower than the frame itself.
    QCOMPARE(imagem.size(), area.intersected(tela).size());
    QVERIFY(imagem.width() < area.width());
}

void TestCadRedmine::captureOfAHiddenWindowWritesNothing()
{
    QWidget janela;
    janela.resize(200, 100);
    // A window never shown and a null pointer both give a null image, and saving a null image
    // reports failure.
    QVERIFY(CapturaTela::CapturarJanela(&janela).isNull());
    QVERIFY(CapturaTela::CapturarJanela(nullptr).isNull());
    QVERIFY(!CapturaTela::Salvar(QImage(), CapturaTela::ArquivoImagem()));
}

void TestCadRedmine::missingEmailOpensRequesterDialogAndClosingKeepsSendingOff()
{
    // With no e-mail stored, opening the form must raise the "Dados Solicitante" dialog by itself
    // during show.
    usuario("ANA", "Ana Maria", QString());
    Roteiro roteiro;
    QString nome, sobrenome;
    TfrmCadRedmine *janela = nullptr;
    // Roteiro runs its steps in order against windows with the given title; here the split name is
    // read and the dialog closed without saving.
    roteiro.quando("Dados Solicitante", [&] {
        nome = janela->edNomeSolicitante->text();
        sobrenome = janela->edSobrenomeSolicitante->text();
        janela->btFecharCadSolicitante->click();
    });
    std::unique_ptr<TfrmCadRedmine> form(TfMdiChild::Criar<TfrmCadRedmine>(
        chamadora.get(), QStringLiteral("Tela"), QStringLiteral("TfrmPrincipal"), QStringLiteral("ANA"),
        QStringLiteral("77")));
    // Assigned before show because the dialog, and so this step, runs while the window is being
    // shown.
    janela = form.get();
    form->show();
    QVERIFY(roteiro.concluido());
    ESPERAR_JOBS(form.get());
    QCOMPARE(nome, QString("Ana"));
    QCOMPARE(sobrenome, QString("Maria"));
    // Closing the dialog without a requester leaves both sending and adding attachments disabled.
    QVERIFY(!form->btAddTarefaRedmine->isEnabled());
    QVERIFY(!form->pnAnexos->btAddAnexo->isEnabled());
    // the picture of the calling window was taken before
    QVERIFY(QFileInfo(form->ArquivoImagem()).size() > 0);
    // The picture matches the caller's frame, not the form's, since it was taken before the form
    // appeared.
    QCOMPARE(QImage(form->ArquivoImagem()).size(), chamadora->frameGeometry().size());
}

// A changed e-mail is confirmed by a code: the first step saves " Ana " with "Souza  Lima", a
// wrong code "9999" gives one error and the dialog returns, and the right code then stores the
// record.
void TestCadRedmine::newEmailIsValidatedByCodeAndSaved()
{
    usuario("ANA", "Ana", "velho@exemplo.com");
    // An empty user list means no ticket user is found, so one must be created after validation.
    fabricante->busca = R"({"users":[]})";
    auto form = abrir();
    QVERIFY(form->btAddTarefaRedmine->isEnabled());
    Roteiro roteiro;
    QString emailMostrado;
    roteiro
        .quando("Dados Solicitante",
                [&] {
                    form->edNomeSolicitante->setText(" Ana ");
                    form->edSobrenomeSolicitante->setText("Souza  Lima");
                    form->edEmailSolicitante->setText("ana+tk@exemplo.com");
                    form->btGravarDadosSolicitante->click();
                })
        .quando("Validar Email",
                [&] {
                    emailMostrado = form->lbEmailValidacao->text();
                    QTest::keyClicks(form->edCodValidacaoEmail, "9999");
                    QTest::keyClick(form->edCodValidacaoEmail, Qt::Key_Return);
                })
        .quando("Validar Email", [&] {
            // a wrong code kept the dialog open and the edit is typed again
            form->edCodValidacaoEmail->setText(QString::fromStdString(CodigoCerto));
            form->btValidarEmail->click();
        });
    // On an opened form the dialog is raised on demand by this button.
    form->btAtuCadSolicitante->click();
    QVERIFY(roteiro.concluido());
    ESPERAR_JOBS(form.get());
    QCOMPARE(emailMostrado, QString("ana+tk@exemplo.com"));
    QCOMPARE(mensagens().join("|"), QString("Erro: Código inválido."));

    const auto pedidos = fabricante->em("/mail/index.php/email/solicitar/codigo");
    QCOMPARE(pedidos.size(), size_t(1));
    QCOMPARE(pedidos[0].valor("email"), std::string("ana+tk@exemplo.com"));
    // The first name is trimmed, but the double blank inside the surname is kept, giving "Ana
    // Souza  Lima".
    QCOMPARE(pedidos[0].valor("nome"), std::string("Ana Souza  Lima"));
    QCOMPARE(QString::fromStdString(pedidos[0].valor("token")), TokenDiario("ana+tk@exemplo.com"));
    QCOMPARE(TestDatabase::rows(Sistema()->ConexaoDB, "SELECT NOME_COMPLETO_US, EMAIL_US FROM USUARIOS"),
             QStringList{"Ana Souza  Lima|ana+tk@exemplo.com"});
    QCOMPARE(form->edEmailUsuario->text(), QString("ana+tk@exemplo.com"));
    // no ticket user yet: created over https with the day token
    const auto criados = fabricante->em("/v2/index.php/redmine/usuario");
    QCOMPARE(criados.size(), size_t(1));
    QCOMPARE(QString::fromStdString(criados[0].token), TokenDiario("integracao"));
    // The form body is URL-encoded: the two blanks become %20%20, '+' becomes %2B and '@' becomes
    // %40, and the e-mail doubles as login.
    QCOMPARE(criados[0].corpo, std::string("nome=Ana&sobrenome=Souza%20%20Lima&email=ana%2Btk%40exemplo.com&usuario=ana%2Btk%40exemplo.com&senha=senha-ticket"));
    QVERIFY(fabricante->servidor->base().startsWith("https://"));
    QVERIFY(form->btAddTarefaRedmine->isEnabled());
}

// Keeping the stored e-mail skips the code request, yet the new surname is still written to the
// record.
void TestCadRedmine::unchangedValidatedEmailSendsNoCode()
{
    usuario("ANA", "Ana Souza", "ana@exemplo.com");
    auto form = abrir();
    Roteiro roteiro;
    roteiro.quando("Dados Solicitante", [&] {
        form->edSobrenomeSolicitante->setText("Souza Lima");
        form->btGravarDadosSolicitante->click();
    });
    form->btAtuCadSolicitante->click();
    QVERIFY(roteiro.concluido());
    ESPERAR_JOBS(form.get());
    QVERIFY(fabricante->em("/mail/index.php/email/solicitar/codigo").empty());
    QCOMPARE(TestDatabase::rows(Sistema()->ConexaoDB, "SELECT NOME_COMPLETO_US FROM USUARIOS"), QStringList{"Ana Souza Lima"});
}

// The login "ZE'X" has no USUARIOS row, so the dialog opens empty, and after validation a new row
// keeps the quotes in login and surname.
void TestCadRedmine::userWithoutARecordGetsOne()
{
    // One user whose login and mail both equal the typed e-mail, so its id 70 becomes the
    // requester with no user created.
    fabricante->busca = R"({"users":[{"id":70,"login":"ze@exemplo.com","mail":"ze@exemplo.com"}]})";
    Roteiro roteiro;
    TfrmCadRedmine *janela = nullptr;
    roteiro
        .quando("Dados Solicitante",
                [&] {
                    QVERIFY(janela->edNomeSolicitante->text().isEmpty());
                    janela->edNomeSolicitante->setText("Zé");
                    janela->edSobrenomeSolicitante->setText("O'Brien");
                    janela->edEmailSolicitante->setText("ze@exemplo.com");
                    janela->btGravarDadosSolicitante->click();
                })
        .quando("Validar Email", [&] {
            janela->edCodValidacaoEmail->setText(QString::fromStdString(CodigoCerto));
            janela->btValidarEmail->click();
        });
    std::unique_ptr<TfrmCadRedmine> form(TfMdiChild::Criar<TfrmCadRedmine>(
        chamadora.get(), QStringLiteral("Tela"), QStringLiteral("TfrmPrincipal"), QStringLiteral("ZE'X"),
        QStringLiteral("77")));
    // Set before show, as the dialog steps run during show and read the form through this pointer.
    janela = form.get();
    form->show();
    QVERIFY(roteiro.concluido());
    ESPERAR_JOBS(form.get());
    QCOMPARE(mensagens(), QStringList());
    QCOMPARE(TestDatabase::rows(Sistema()->ConexaoDB, "SELECT NOME_US, NOME_COMPLETO_US, EMAIL_US FROM USUARIOS"),
             QStringList{"ZE'X|Zé O'Brien|ze@exemplo.com"});
    // the ticket user existed already: none created; the requester is a watcher
    QVERIFY(fabricante->em("/v2/index.php/redmine/usuario").empty());
    QCOMPARE(form->IdSolicitante(), 70);
    QVERIFY(form->btAddTarefaRedmine->isEnabled());
}

// A reply with success false shows the service's own message prefixed "Erro: ", reopens the dialog
// and leaves the stored e-mail as it was.
void TestCadRedmine::refusedCodeRequestShowsTheServicesMessage()
{
    usuario("ANA", "Ana Souza", "ana@exemplo.com");
    fabricante->solicitar = R"({"success":false,"message":"Email bloqueado."})";
    auto form = abrir();
    Roteiro roteiro;
    roteiro
        .quando("Dados Solicitante",
                [&] {
                    form->edEmailSolicitante->setText("outro@exemplo.com");
                    form->btGravarDadosSolicitante->click();
                })
        .quando("Dados Solicitante", [&] { form->btFecharCadSolicitante->click(); });
    form->btAtuCadSolicitante->click();
    QVERIFY(roteiro.concluido());
    ESPERAR_JOBS(form.get());
    QCOMPARE(mensagens(), QStringList{"Erro: Email bloqueado."});
    QCOMPARE(TestDatabase::rows(Sistema()->ConexaoDB, "SELECT EMAIL_US FROM USUARIOS"), QStringList{"ana@exemplo.com"});
}

void TestCadRedmine::fourWordNameSplitsIntoFirstNameAndSurname()
{
    // "Ana  Maria da Silva" splits at the first word: "Ana" and "Maria da Silva", with the double
    // blank after the first name gone.
    usuario("ANA", "Ana  Maria da Silva", "ana@exemplo.com");
    auto form = abrir();
    Roteiro roteiro;
    QString nome, sobrenome;
    roteiro.quando("Dados Solicitante", [&] {
        nome = form->edNomeSolicitante->text();
        sobrenome = form->edSobrenomeSolicitante->text();
        form->btFecharCadSolicitante->click();
    });
    // No concluido check here; the comparisons rely on the click having run the single step before
    // it returns.
    form->btAtuCadSolicitante->click();
    QCOMPARE(nome, QString("Ana"));
    QCOMPARE(sobrenome, QString("Maria da Silva"));
}

// Each row leaves one field blank or spaces only, which counts as missing; the matching warning
// shows, the dialog returns, and no code is requested.
void TestCadRedmine::requesterDialogWarnings_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("sobrenome");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("aviso");
    QTest::newRow("name") << " " << "Souza" << "a@b.c" << "Alerta: Informe o Nome do Solicitante.";
    QTest::newRow("surname") << "Ana" << "  " << "a@b.c" << "Alerta: Informe o Sobrenome do Solicitante.";
    QTest::newRow("e-mail") << "Ana" << "Souza" << " " << "Alerta: Informe o Email do Solicitante.";
}

void TestCadRedmine::requesterDialogWarnings()
{
    QFETCH(QString, nome);
    QFETCH(QString, sobrenome);
    QFETCH(QString, email);
    QFETCH(QString, aviso);
    usuario("ANA", "Ana Souza", "ana@exemplo.com");
    auto form = abrir();
    Roteiro roteiro;
    roteiro
        .quando("Dados Solicitante",
                [&] {
                    form->edNomeSolicitante->setText(nome);
                    form->edSobrenomeSolicitante->setText(sobrenome);
                    form->edEmailSolicitante->setText(email);
                    form->btGravarDadosSolicitante->click();
                })
        .quando("Dados Solicitante", [&] { form->btFecharCadSolicitante->click(); });
    form->btAtuCadSolicitante->click();
    QVERIFY(roteiro.concluido());
    ESPERAR_JOBS(form.get());
    QCOMPARE(mensagens(), QStringList{aviso});
    QVERIFY(fabricante->em("/mail/index.php/email/solicitar/codigo").empty());
}

void TestCadRedmine::ticketIsSentWithAttachmentsCustomFieldsAndWatcher()
{
    usuario("ANA", "Ana Souza", "ana@exemplo.com");
    // Only id 88 has both login and mail equal to the stored e-mail, so it alone becomes the
    // requester and watcher.
    fabricante->busca = R"({"users":[{"id":88,"login":"ana@exemplo.com","mail":"ana@exemplo.com"},)"
                        R"({"id":89,"login":"outra","mail":"outra@exemplo.com"}]})";
    auto form = abrir();
    QCOMPARE(form->IdSolicitante(), 88);
    QTemporaryDir dir;
    const QString pdf = arquivo(dir, "Relatório Mensal.pdf", "%PDF-1.4\nconteudo");
    const QString txt = arquivo(dir, "nota \"final\".txt", "texto");
    // The mutable counter makes the first click pick the PDF and every later one the text file.
    form->pnAnexos->EscolherArquivo = [&, n = 0]() mutable { return n++ == 0 ? pdf : txt; };
    form->pnAnexos->btAddAnexo->click();
    form->pnAnexos->btAddAnexo->click();
    // Quotes, a backslash and a character outside the BMP in the title, plus over 100 KiB of
    // description, test that both survive the JSON unchanged.
    const QString titulo = QString::fromUtf8("Erro \"grave\" em C:\\pasta 😀");
    const QString texto = QString::fromUtf8("Linha com \"aspas\" e \\barra\n") + QString(100 * 1024, QLatin1Char('x'));
    form->dbTitulo->setText(titulo);
    form->dbDescricao->setPlainText(texto);
    // Ticking the screen picture adds ImgForm.jpg as a third upload and an image reference at the
    // end of the description.
    form->cbEnviarImgTela->setChecked(true);
    form->btAddTarefaRedmine->click();
    ESPERAR_JOBS(form.get());
    QCOMPARE(mensagens(), QStringList{"Informação: Ticket Cliente #101 criado com Sucesso."});
    QVERIFY(!form->btAddTarefaRedmine->isEnabled());

    QCOMPARE(servidor->criadas.size(), size_t(1));
    const QJsonObject issue = servidor->criadas.at(101);
    QCOMPARE(issue["project_id"].toInt(), 124);
    QCOMPARE(issue["tracker_id"].toInt(), 40);
    QCOMPARE(issue["status_id"].toInt(), 1);
    QCOMPARE(issue["priority_id"].toInt(), 2);
    QVERIFY(!issue.contains("assigned_to_id"));
    QCOMPARE(issue["subject"].toString(), titulo);
    const QString descricao = issue["description"].toString();
    // Description lines are joined with a lone carriage return, and the form name here is the one
    // the form reports, not the window title.
    QVERIFY(descricao.startsWith("Solicitante: Ana Souza\r\rCaminho da Tela: Expedição > Leitura\rFormulário: frmExpedicao\rVersão Sistema: "));
    QVERIFY(descricao.contains(" - 1.2.503\r\r" + texto + "\r\rImagem da Tela:\r![](ImgForm.jpg)"));
    QCOMPARE(issue["watcher_user_ids"].toArray(), QJsonArray{88});
    // Custom field values come from the "77" passed at opening, the login, the stored e-mail and a
    // fixed text, in that order.
    QCOMPARE(issue["custom_fields"].toArray(),
             (QJsonArray{QJsonObject{{"id", 4}, {"value", "77"}}, QJsonObject{{"id", 5}, {"value", "ANA"}},
                         QJsonObject{{"id", 6}, {"value", "ana@exemplo.com"}}, QJsonObject{{"id", 7}, {"value", "ZPX"}}}));
    QStringList uploads;
    for (const QJsonValue &u : issue["uploads"].toArray()) {
        // Every upload token in the issue must exist on the server under the same file name.
        const auto &[nome, bytes] = servidor->uploads.at(u["token"].toString().toStdString());
        QCOMPARE(QString::fromStdString(nome), u["filename"].toString());
        uploads << u["filename"].toString() + " " + u["content_type"].toString() + " " + QString::number(bytes.size());
    }
    QCOMPARE(uploads.size(), 3);
    // 17 is the byte count of "%PDF-1.4\nconteudo", and the name is the cleaned one.
    QCOMPARE(uploads[0], QString("RelatorioMensal.pdf application/pdf 17"));
    QCOMPARE(uploads[1], QString("nota\"final\".txt text/plain 5"));
    QVERIFY(uploads[2].startsWith("ImgForm.jpg image/jpeg "));
    // the key travels in a header, never in an address
    for (const Pedido &p : servidor->pedidos) {
        QCOMPARE(p.chave, ChaveTickets.toStdString());
        QVERIFY(!p.consulta.count("key"));
    }
    const auto upload = servidor->em("POST", "/uploads.json");
    QCOMPARE(upload[1].valor("filename"), std::string("nota\"final\".txt"));
    // The upload request itself is sent as octet-stream, while the issue carries each file's own
    // type.
    QCOMPARE(upload[0].tipo, std::string("application/octet-stream"));
}

void TestCadRedmine::twoMatchingTicketUsersSendNoWatcher()
{
    usuario("ANA", "Ana Souza", "ana@exemplo.com");
    // Each user matches the e-mail in one field only; two partial matches count as none, so
    // IdSolicitante stays 0.
    fabricante->busca = R"({"users":[{"id":88,"login":"ana@exemplo.com","mail":"x"},)"
                        R"({"id":89,"login":"y","mail":"ana@exemplo.com"}]})";
    auto form = abrir();
    QCOMPARE(form->IdSolicitante(), 0);
    // the search went over https with the e-mail encoded
    const auto buscas = fabricante->em("/v2/index.php/redmine/usuario/listar");
    QCOMPARE(buscas.size(), size_t(1));
    QCOMPARE(buscas[0].valor("name"), std::string("ana@exemplo.com"));
    // The search sends the e-mail as the name parameter with a bearer token in the header.
    QCOMPARE(buscas[0].autorizacao, std::string("Bearer tok-v1"));
    form->dbTitulo->setText("T");
    form->dbDescricao->setPlainText("D");
    form->btAddTarefaRedmine->click();
    ESPERAR_JOBS(form.get());
    QVERIFY(!servidor->criadas.at(101).contains("watcher_user_ids"));
}

void TestCadRedmine::failedUploadRetriesOnlyTheRest()
{
    usuario("ANA", "Ana Souza", "ana@exemplo.com");
    auto form = abrir();
    QTemporaryDir dir;
    const QStringList arquivos{arquivo(dir, "a.txt", "a"), arquivo(dir, "b.txt", "bb"), arquivo(dir, "c.txt", "ccc")};
    for (const QString &a : arquivos)
        form->Anexos->AdicionarAnexo(a);
    form->dbTitulo->setText("T");
    form->dbDescricao->setPlainText("D");
    form->cbEnviarImgTela->setChecked(true);
    // With 1 the first upload succeeds and the next fails, so the ticket is not created and the
    // button is enabled again; -1 below lets every upload through.
    servidor->falharUploadsApos = 1;
    form->btAddTarefaRedmine->click();
    ESPERAR_JOBS(form.get());
    QCOMPARE(MessageBox::recorded().size(), 1);
    QVERIFY2(MessageBox::recorded()[0].text.contains("Erro ao gerar Token do arquivo b.txt"),
             qPrintable(MessageBox::recorded()[0].text));
    QVERIFY(servidor->criadas.empty());
    QVERIFY(form->btAddTarefaRedmine->isEnabled());
    servidor->falharUploadsApos = -1;
    MessageBox::clearRecorded();
    // the screen picture, ticked for the first try, is left out of the second
    form->cbEnviarImgTela->setChecked(false);
    form->btAddTarefaRedmine->click();
    ESPERAR_JOBS(form.get());
    QStringList enviados;
    for (const Pedido &p : servidor->em("POST", "/uploads.json"))
        enviados << QString::fromStdString(p.valor("filename"));
    // a.txt is not sent again: its first token is reused, and only b.txt and c.txt go in the
    // second try, leaving three uploads on the issue.
    QCOMPARE(enviados, (QStringList{"a.txt", "b.txt", "b.txt", "c.txt"}));
    QCOMPARE(servidor->criadas.at(101)["uploads"].toArray().size(), 3);
    QVERIFY(!servidor->criadas.at(101)["description"].toString().contains("ImgForm"));
}

void TestCadRedmine::refusedCreationKeepsSendingOn()
{
    usuario("ANA", "Ana Souza", "ana@exemplo.com");
    auto form = abrir();
    form->dbTitulo->setText("T");
    form->dbDescricao->setPlainText("D");
    // The server refuses creation, expecting one error box with its validation text, no ticket key
    // in that text, and the button enabled again.
    servidor->recusarCriacao = true;
    form->btAddTarefaRedmine->click();
    ESPERAR_JOBS(form.get());
    QCOMPARE(MessageBox::recorded().size(), 1);
    const QString texto = MessageBox::recorded()[0].text;
    QVERIFY2(texto.contains("Erro na Requisição.\r") && texto.contains("Assunto não pode ficar vazio"), qPrintable(texto));
    QVERIFY(!texto.contains(QString::fromLatin1(ChaveTickets)));
    QVERIFY(form->btAddTarefaRedmine->isEnabled());
}

// A title or description of only spaces or line breaks counts as empty; the warning shows and no
// request reaches the ticket server.
void TestCadRedmine::sendingWarnings_data()
{
    QTest::addColumn<QString>("titulo");
    QTest::addColumn<QString>("descricao");
    QTest::addColumn<QString>("aviso");
    QTest::newRow("title") << "  " << "D" << "Alerta: Informe o Título da Tarefa";
    QTest::newRow("description") << "T" << " \n " << "Alerta: Informe a Descrição da Tarefa";
}

void TestCadRedmine::sendingWarnings()
{
    QFETCH(QString, titulo);
    QFETCH(QString, descricao);
    QFETCH(QString, aviso);
    usuario("ANA", "Ana Souza", "ana@exemplo.com");
    auto form = abrir();
    form->dbTitulo->setText(titulo);
    form->dbDescricao->setPlainText(descricao);
    form->btAddTarefaRedmine->click();
    ESPERAR_JOBS(form.get());
    QCOMPARE(mensagens(), QStringList{aviso});
    QVERIFY(servidor->pedidos.empty());
}

// Only a real creation counts: a server error, a bare 200 and a redirect are all reported as
// failures.
void TestCadRedmine::failedTicketUserKeepsTheStoredRequester_data()
{
    QTest::addColumn<int>("status");
    QTest::newRow("server error") << 500;
    QTest::newRow("a plain 200 is not a created user") << 200;
    QTest::newRow("a redirect is not a created user") << 302;
}

void TestCadRedmine::failedTicketUserKeepsTheStoredRequester()
{
    QFETCH(int, status);
    usuario("ANA", "Ana Souza", "ana@exemplo.com");
    fabricante->statusCriarUsuario = status;
    auto form = abrir();
    Roteiro roteiro;
    roteiro
        .quando("Dados Solicitante",
                [&] {
                    form->edSobrenomeSolicitante->setText("Souza Lima");
                    form->btGravarDadosSolicitante->click();
                })
        // the dialog stays up with what was typed, to try again or give up
        .quando("Dados Solicitante", [&] {
            QCOMPARE(form->edSobrenomeSolicitante->text(), QString("Souza Lima"));
            form->btFecharCadSolicitante->click();
        });
    form->btAtuCadSolicitante->click();
    QVERIFY(roteiro.concluido());
    ESPERAR_JOBS(form.get());
    QCOMPARE(MessageBox::recorded().size(), 1);
    const QString texto = MessageBox::recorded()[0].text;
    // The error text carries the status line, e.g. "Erro na Requisição.\rHTTP/1.1 302" for the
    // redirect row.
    QVERIFY2(texto.startsWith(QStringLiteral("Erro na Requisição.\rHTTP/1.1 %1").arg(status)), qPrintable(texto));
    QVERIFY2(texto.contains("Usuário não criado."), qPrintable(texto));
    // Exactly one creation attempt is made per save, with no automatic retry.
    QCOMPARE(fabricante->em("/v2/index.php/redmine/usuario").size(), size_t(1));
    // nothing of the new requester was stored or is used by the next ticket
    QCOMPARE(TestDatabase::rows(Sistema()->ConexaoDB, "SELECT NOME_COMPLETO_US, EMAIL_US FROM USUARIOS"),
             QStringList{"Ana Souza|ana@exemplo.com"});
    // The form's full name is unchanged, and the next ticket names the stored requester.
    QCOMPARE(form->edNomeCompleto->text(), QString("Ana Souza"));
    form->dbTitulo->setText("T");
    form->dbDescricao->setPlainText("D");
    form->btAddTarefaRedmine->click();
    ESPERAR_JOBS(form.get());
    QVERIFY(servidor->criadas.at(101)["description"].toString().startsWith("Solicitante: Ana Souza\r"));
}

void TestCadRedmine::captureOfAChildTakesOnlyItsOwnArea()
{
    QMdiArea area;
    area.resize(1000, 700);
    // A second subwindow lies elsewhere in the area, so a capture of the whole main window would
    // not match the expected size.
    auto *outra = area.addSubWindow(new QWidget);
    outra->setGeometry(500, 300, 400, 300);
    auto *filha = new QWidget;
    QMdiSubWindow *sub = area.addSubWindow(filha);
    sub->setGeometry(20, 30, 420, 260);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    const QImage imagem = CapturaTela::CapturarJanela(filha);
    QVERIFY(!imagem.isNull());
    // the child in its frame, not the main window with the other windows
    QCOMPARE(imagem.size(), sub->size());
}

void TestCadRedmine::staysResponsiveWhileTheServerMisbehaves_data()
{
    // Adds rows for both actions; each row supplies the acao, modo and saida columns fetched
    // below.
    responsividade::linhas({"requester lookup", "send"});
}

void TestCadRedmine::staysResponsiveWhileTheServerMisbehaves()
{
    QFETCH(QString, acao);
    QFETCH(MisbehavingPeer::Mode, modo);
    QFETCH(responsividade::Saida, saida);
    MisbehavingPeer par(modo);
    usuario("ANA", "Ana Souza", "ana@exemplo.com");
    std::unique_ptr<TfrmCadRedmine> form;
    StallMeter medidor;
    if (acao == "requester lookup") {
        // The Fabricante is re-aimed before the form exists, because the lookup starts while the
        // window opens.
        ambiente->apontarFabricante(par.url("https"), servidor->servidor.base());
        // Restarted just before the action so only stalls caused by it are counted.
        medidor.restart();
        form.reset(TfMdiChild::Criar<TfrmCadRedmine>(chamadora.get(), QStringLiteral("Tela"),
                                                     QStringLiteral("TfrmPrincipal"), QStringLiteral("ANA"),
                                                     QStringLiteral("77")));
        form->show();
        QVERIFY(!form->btAddTarefaRedmine->isEnabled()); // sending waits for the requester
    } else {
        form = abrir();
        // Re-aimed after abrir, so the lookup used the good fake and only the send meets the
        // misbehaving peer.
        ambiente->apontarTickets(par.url());
        QTemporaryDir dir;
        form->Anexos->AdicionarAnexo(arquivo(dir, "a.txt", "a"));
        form->dbTitulo->setText("T");
        form->dbDescricao->setPlainText("D");
        medidor.restart();
        form->btAddTarefaRedmine->click();
        QVERIFY(!form->btAddTarefaRedmine->isEnabled()); // no second send while one runs
    }
    TfrmCadRedmine *janela = form.get();
    // The busy check tests form first because the close action below resets it; verificar may
    // press Esc or close the form, depending on the expected outcome.
    responsividade::verificar(
        medidor, [&] { return form && TrabalhoJanela::Ocupada(janela); }, saida,
        [&] { responsividade::pressionarEsc(janela); },
        [&] {
            form->close();
            form.reset();
        });
    // If the form survived, the send must have ended and re-enabled the button.
    if (form)
        QVERIFY(form->btAddTarefaRedmine->isEnabled());
}

QTEST_MAIN(TestCadRedmine)
#include "tst_cadredmine.moc"
