// The ticket windows against a real Redmine 5 (scripts/redmine-server,
// started by test.sh); skipped when none runs. The maker's API and mail
// service are still local stand-ins.

#include "Roteiro.h"
#include "TicketPeers.h"
#include "platform/db/ClientDataSet.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/MessageBox.h"
#include "support/AnexosTicket.h"
#include "support/FCadRedmine.h"
#include "support/FPesqRedmine.h"
#include "support/FRedmineInterno.h"
#include "support/PainelAnexos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace tickets;

namespace {

// The server's base URL comes only from the environment; an empty value is what makes initTestCase
// skip the whole suite.
QString url() { return qEnvironmentVariable("EXPEDORA_REDMINE_URL"); }
// Returns the raw key from the named environment variable; the default is the administrator key,
// and init also reads the analyst key through the same helper.
QByteArray chave(const char *nome = "EXPEDORA_REDMINE_KEY") { return qgetenv(nome); }

// Reads the server directly, as an administrator.
QJsonObject ler(const QString &caminho)
{
    // A new client per call, so the administrator key header goes only on this request. A body
    // that is not JSON parses to a null document whose object() is empty, so later field checks
    // fail instead of crashing.
    HttpClient c;
    c.setHeader("X-Redmine-API-Key", chave());
    return QJsonDocument::fromJson(c.get(url() + caminho).body).object();
}

// Wraps the given fields under "issue" for the PUT. The reply is ignored, so a rejected change
// only shows up later as a wrong search result.
void alterar(int id, const QJsonObject &issue)
{
    HttpClient c;
    c.setHeader("X-Redmine-API-Key", chave());
    c.put(url() + QStringLiteral("/issues/%1.json").arg(id), QJsonDocument(QJsonObject{{"issue", issue}}).toJson(),
          "application/json");
}

// Reads ID_REDMINE by row index without moving the dataset's cursor, then sorts the ids so
// comparisons do not depend on the order the server returns. An empty dataset gives an empty list.
QList<int> ids(TClientDataSet *cds)
{
    QList<int> r;
    for (int linha = 0; linha < cds->RecordCount(); ++linha)
        r << cds->valueAt(linha, cds->FieldByName("ID_REDMINE")->Index()).toInt();
    std::sort(r.begin(), r.end());
    return r;
}

// Waits for the window's server calls, in helpers that return a value.
void esperar(QWidget *janela)
{
    // Polls for up to 30 seconds. QtTest's failure macros return void, so a helper that returns a
    // value can only warn here; the caller's next check is what fails.
    if (!QTest::qWaitFor([janela] { return !TrabalhoJanela::Ocupada(janela); }, 30000))
        qWarning("the window's calls did not end");
}

} // namespace

// Each test gets a fresh maker server, environment and parent window from init, and cleanup drops
// them.
class TestTicketsRedmine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void ticketIsStoredAsSentAndFoundWithEachFilter();
    void noteAndAttachmentReachTheTicket();
    void internalTaskIsFiledWithItsWatcher();
    void loginOfAUserTheMakerDoesNotListFails();

private:
    // Returns the new issue's id, or -1 when the send did not end with exactly one information
    // message.
    int criarTicket(const QString &titulo, const QString &descricao, const QStringList &anexos);
    std::unique_ptr<TfrmPesqRedmine> pesquisa();

    std::unique_ptr<Fabricante> fabricante;
    std::unique_ptr<Ambiente> ambiente;
    std::unique_ptr<TfrmChamadora> chamadora;
    // Company code written into every ticket, so each test's searches see only its own tickets.
    QString empresa;
};

void TestTicketsRedmine::initTestCase()
{
    // The skip comes before the certificate check, so a run with no server skips rather than
    // fails.
    if (url().isEmpty())
        QSKIP("no Redmine server (scripts/redmine-server start; eval \"$(scripts/redmine-server env)\")");
    QVERIFY2(maker::certificados().isValid(), qPrintable(maker::certificados().error()));
    // Message boxes are recorded instead of shown, so no dialog blocks the run and mensagens() can
    // check their texts.
    MessageBox::startRecording();
}

void TestTicketsRedmine::init()
{
    MessageBox::clearRecorded();
    // The maker answers a lookup of the requester with user 17 and lists users 17 and 60; the
    // tests later expect 17 as watcher and assignee and 60 as the current user and author.
    fabricante = std::make_unique<Fabricante>();
    // the requester is the server's user 17, made a watcher of the ticket
    fabricante->busca = R"({"users":[{"id":17,"login":"dora@expedora.test","mail":"dora@expedora.test"}]})";
    fabricante->lista = R"({"users":[{"id":17,"firstname":"Dora","lastname":"Desenvolvedora"},)"
                        R"({"id":60,"firstname":"Ana","lastname":"Analista"}]})";
    // every test its own company: tickets of earlier runs stay out of the searches
    empresa = QString::number(QDateTime::currentMSecsSinceEpoch() % 100000000);
    // The settings text carries the analyst key under [REDMINE]. The last test builds the
    // environment without that KEY line, and there the window asks for a login.
    ambiente = std::make_unique<Ambiente>(url(), fabricante->servidor->base(), chave(), "[REDMINE]\nKEY="
                                                                                     + chave("EXPEDORA_REDMINE_KEY_ANALISTA") + "\n");
    // The local user ANA has the same full name and mail as server user 17, which is why the
    // description starts with that requester and custom field 6 holds that mail.
    TestDatabase::exec(ambiente->banco, {"INSERT INTO USUARIOS (NOME_US, NOME_COMPLETO_US, EMAIL_US) "
                                         "VALUES ('ANA', 'Dora Desenvolvedora', 'dora@expedora.test')"});
    chamadora = std::make_unique<TfrmChamadora>(nullptr);
    chamadora->resize(500, 300);
    chamadora->show();
}

void TestTicketsRedmine::cleanup()
{
    // Resets run in reverse order of creation: the parent window, then the environment it uses,
    // then the maker server.
    chamadora.reset();
    ambiente.reset();
    fabricante.reset();
}

int TestTicketsRedmine::criarTicket(const QString &titulo, const QString &descricao, const QStringList &anexos)
{
    std::unique_ptr<TfrmCadRedmine> form(TfMdiChild::Criar<TfrmCadRedmine>(
        chamadora.get(), QStringLiteral("Expedição > Leitura"), QStringLiteral("TfrmPrincipal"), QStringLiteral("ANA"),
        empresa));
    form->show();
    // Waits for the form's initial server calls before filling fields, so loading cannot overwrite
    // them.
    esperar(form.get());
    for (const QString &a : anexos)
        form->Anexos->AdicionarAnexo(a);
    form->dbTitulo->setText(titulo);
    form->dbDescricao->setPlainText(descricao);
    // With the screen image on, the ticket gets an extra ImgForm.jpg attachment, which the first
    // test counts.
    form->cbEnviarImgTela->setChecked(true);
    // Cleared right before the click, so only messages from the send are counted.
    MessageBox::clearRecorded();
    form->btAddTarefaRedmine->click();
    esperar(form.get());
    const QStringList m = mensagens();
    if (m.size() != 1 || !m[0].startsWith("Informação: "))
        return -1;
    MessageBox::clearRecorded();
    // The id is the text after the first '#' up to the next space; "…#123 …" gives 123.
    // Non-numeric text gives 0, which callers reject with id > 0.
    return m[0].section('#', 1).section(' ', 0, 0).toInt();
}

std::unique_ptr<TfrmPesqRedmine> TestTicketsRedmine::pesquisa()
{
    std::unique_ptr<TfrmPesqRedmine> form(
        TfMdiChild::Criar<TfrmPesqRedmine>(nullptr, QStringLiteral("Tela"), QStringLiteral("ANA"), empresa));
    form->show();
    esperar(form.get());
    return form;
}

void TestTicketsRedmine::ticketIsStoredAsSentAndFoundWithEachFilter()
{
    QTemporaryDir dir;
    QByteArray pdf = "%PDF-1.4\n1 0 obj<<>>endobj\ntrailer<<>>\n%%EOF\n";
    // Quotes, a backslash, a dash and an emoji check that JSON escaping and UTF-8 survive the
    // round trip unchanged.
    const QString titulo = QString::fromUtf8("Falha \"grave\" em C:\\x — ação 😀");
    const QString texto = QString::fromUtf8("Quando leio o código \"123\"\\n a tela trava.");
    const int id = criarTicket(titulo, texto,
                               {arquivo(dir, "Relatório Mensal.pdf", pdf), arquivo(dir, "log da tela.txt", "linha 1\n")});
    QVERIFY2(id > 0, qPrintable(mensagens().join('\n')));

    const QJsonObject issue = ler(QStringLiteral("/issues/%1.json?include=attachments,watchers").arg(id))["issue"].toObject();
    QCOMPARE(issue["subject"].toString(), titulo);
    QCOMPARE(issue["project"]["id"].toInt(), TfrmCadRedmine::IdProjeto);
    QCOMPARE(issue["tracker"]["id"].toInt(), TfrmCadRedmine::IdTipo);
    const QString descricao = issue["description"].toString();
    // The window builds the description with CRLF line breaks, starting with the requester and the
    // screen path given to the form.
    QVERIFY2(descricao.startsWith("Solicitante: Dora Desenvolvedora\r\n\r\nCaminho da Tela: Expedição > Leitura\r\n"),
             qPrintable(descricao));
    // The screenshot is referenced inline as image markup after the user's text.
    QVERIFY(descricao.contains(texto + "\r\n\r\nImagem da Tela:\r\n![](ImgForm.jpg)"));
    QStringList campos;
    for (const QJsonValue &cf : issue["custom_fields"].toArray())
        campos << QString::number(cf["id"].toInt()) + "=" + cf["value"].toString();
    // Custom fields 4 to 7 carry the company, the user, the requester's mail and a fixed system
    // code.
    QCOMPARE(campos, (QStringList{"4=" + empresa, "5=ANA", "6=dora@expedora.test", "7=ZPX"}));
    QCOMPARE(issue["watchers"].toArray().size(), 1);
    QCOMPARE(issue["watchers"][0]["id"].toInt(), 17);
    QStringList anexos;
    for (const QJsonValue &a : issue["attachments"].toArray())
        anexos << a["filename"].toString() + " " + a["content_type"].toString() + " "
                      + QString::number(a["filesize"].toInt());
    // Sorting compares UTF-16 units, so uppercase names come first: 'I' < 'R' < 'l' gives ImgForm,
    // Relatorio, logdatela.
    anexos.sort();
    QCOMPARE(anexos.size(), 3);
    QVERIFY(anexos[0].startsWith("ImgForm.jpg image/jpeg "));
    // Stored names lose spaces and accents. The text file is 8 bytes, the length of "linha 1" plus
    // its newline.
    QCOMPARE(anexos[1], "RelatorioMensal.pdf application/pdf " + QString::number(pdf.size()));
    QCOMPARE(anexos[2], QString("logdatela.txt text/plain 8"));

    // a second ticket, closed, to tell the status filters apart
    const int fechado = criarTicket("Outro assunto", "Outra descricao", {});
    QVERIFY(fechado > 0);
    // Status 5 closes the second ticket; the "Fechada" status filter at index 5 later finds only
    // it.
    alterar(fechado, QJsonObject{{"status_id", 5}});

    auto form = pesquisa();
    form->btPesq->click();
    ESPERAR_JOBS(form.get());
    QCOMPARE(mensagens(), QStringList());
    // An unfiltered search returns exactly this test's two tickets, because of the per-test
    // company.
    QCOMPARE(ids(form->cdsRedmine), (QList<int>{id, fechado}));
    // Locate makes the first ticket current, and the attachment list below follows that record.
    form->cdsRedmine->Locate("ID_REDMINE", id);
    QCOMPARE(form->cdsRedmine->FieldByName("TITULO")->AsString(), titulo);
    // The search shows the description without the screenshot markup.
    QVERIFY(!form->cdsRedmine->FieldByName("DESCRICAO")->AsString().contains("ImgForm"));
    QCOMPARE(form->cdsRedmine->FieldByName("CF_SISTEMA_DESC")->AsString(), QString("ZPX"));
    QStringList nomes;
    for (int l = 0; l < form->cdsAnexos->RecordCount(); ++l)
        nomes << form->cdsAnexos->valueAt(l, form->cdsAnexos->FieldByName("NOME_ARQ")->Index()).toString();
    nomes.sort();
    // The attachment list leaves out ImgForm.jpg.
    QCOMPARE(nomes, (QStringList{"RelatorioMensal.pdf", "logdatela.txt"}));

    // Puts every filter back to empty text, the first combo item and the minimum date before
    // applying one setting, so each search checks that one filter alone; it returns sorted ids.
    auto procurar = [&](auto preparar) {
        form->ceIdRedmine->clear();
        form->edAssuntoDescricao->clear();
        form->cbAssuntoDescricao->setCurrentIndex(0);
        form->dtCriacaoIni->setDate(form->dtCriacaoIni->minimumDate());
        form->dtCriacaoFim->setDate(form->dtCriacaoFim->minimumDate());
        form->cbSituacoes->setCurrentIndex(0);
        preparar();
        form->btPesq->click();
        esperar(form.get());
        return ids(form->cdsRedmine);
    };
    QCOMPARE(procurar([&] { form->ceIdRedmine->setText(QString::number(id)); }), QList<int>{id});
    // Quotes and a backslash in the search text must match the subject literally.
    QCOMPARE(procurar([&] { form->edAssuntoDescricao->setText("\"grave\" em C:\\x"); }), QList<int>{id});
    QCOMPARE(procurar([&] {
                 // Index 1 switches the text match to the description; "Outra desc" appears only
                 // in the closed ticket.
                 form->cbAssuntoDescricao->setCurrentIndex(1);
                 form->edAssuntoDescricao->setText("Outra desc");
             }),
             QList<int>{fechado});
    QCOMPARE(procurar([&] { form->cbSituacoes->setCurrentIndex(1); }), QList<int>{id}); // "Nova"
    QCOMPARE(procurar([&] { form->cbSituacoes->setCurrentIndex(5); }), QList<int>{fechado}); // "Fechada"
    // Creation dates are compared in UTC; a range from yesterday to tomorrow holds both tickets,
    // while a range eight or nine days back holds neither.
    const QDate hoje = QDateTime::currentDateTimeUtc().date();
    QCOMPARE(procurar([&] {
                 form->dtCriacaoIni->setDate(hoje.addDays(-1));
                 form->dtCriacaoFim->setDate(hoje.addDays(1));
             }),
             (QList<int>{id, fechado}));
    QCOMPARE(procurar([&] {
                 form->dtCriacaoIni->setDate(hoje.addDays(-9));
                 form->dtCriacaoFim->setDate(hoje.addDays(-8));
             }),
             QList<int>{});
    // None of the searches raised a message box.
    QCOMPARE(mensagens(), QStringList());
}

void TestTicketsRedmine::noteAndAttachmentReachTheTicket()
{
    const int id = criarTicket("Nota e anexo", "Texto", {});
    QVERIFY(id > 0);
    auto form = pesquisa();
    form->btPesq->click();
    ESPERAR_JOBS(form.get());
    QCOMPARE(ids(form->cdsRedmine), QList<int>{id});
    const QString nota = QString::fromUtf8("Resposta com \"aspas\" e \\ — ok 😀");
    form->mmAddNota->setPlainText(nota);
    // GravarNota returns true when the note is accepted for sending.
    QVERIFY(form->GravarNota());
    ESPERAR_JOBS(form.get());
    QTemporaryDir dir;
    // The file is the 4 given bytes plus 60 'z' bytes, 64 in all, which the upload and the
    // download are checked against.
    const QString planilha = arquivo(dir, "Planilha Cálculo.xlsx", QByteArray("PK\x03\x04", 4) + QByteArray(60, 'z'));
    // Replacing the chooser avoids a file dialog; AnexarArquivo uploads whatever path it returns.
    form->EscolherArquivo = [&] { return planilha; };
    form->AnexarArquivo();
    ESPERAR_JOBS(form.get());
    QCOMPARE(mensagens(), QStringList());
    QCOMPARE(form->cdsNotas->RecordCount(), 1);
    QCOMPARE(form->cdsNotas->FieldByName("DESC_NOTA")->AsString(), nota);
    QCOMPARE(form->cdsAnexos->RecordCount(), 1);

    const QJsonObject issue = ler(QStringLiteral("/issues/%1.json?include=attachments,journals").arg(id))["issue"].toObject();
    QStringList notas;
    // Only journal entries with note text are compared, so entries without notes do not count.
    for (const QJsonValue &j : issue["journals"].toArray())
        if (!j["notes"].toString().isEmpty())
            notas << j["notes"].toString();
    QCOMPARE(notas, QStringList{nota});
    QStringList anexos;
    for (const QJsonValue &a : issue["attachments"].toArray())
        if (a["filename"].toString() != "ImgForm.jpg")
            anexos << a["filename"].toString() + " " + a["content_type"].toString() + " " + QString::number(a["filesize"].toInt());
    QCOMPARE(anexos, QStringList{"PlanilhaCalculo.xlsx application/vnd.openxmlformats-officedocument.spreadsheetml.sheet 64"});

    // the download goes with the key in a header
    QString aberto;
    // Captures the downloaded file's path instead of opening it, so the test can read the file.
    form->AbrirArquivo = [&](const QString &f) { aberto = f; };
    form->btBaixarAnexoClick();
    ESPERAR_JOBS(form.get());
    QFile baixado(aberto);
    QVERIFY(baixado.open(QIODevice::ReadOnly));
    QCOMPARE(baixado.readAll().size(), 64);
}

void TestTicketsRedmine::internalTaskIsFiledWithItsWatcher()
{
    // The internal window takes no user or company.
    std::unique_ptr<TfrmRedmineInterno> form(TfMdiChild::Criar<TfrmRedmineInterno>(
        chamadora.get(), QStringLiteral("Expedição > Leitura"), QStringLiteral("TfrmPrincipal")));
    form->show();
    ESPERAR_JOBS(form.get());
    QCOMPARE(mensagens(), QStringList());
    // The current user and later the task's author are both user 60.
    QCOMPARE(form->IdUsuarioAtual(), 60);
    // Project names appear indented, by three spaces for "Suporte" and six for "Fila".
    QVERIFY(form->cbProjeto->findText("   Suporte") >= 0);
    QVERIFY(form->cbProjeto->findText("      Fila") >= 0);
    // Selects the assignee by item data, the server's user id 17.
    form->cbAtribuido->setCurrentIndex(form->cbAtribuido->findData(17));
    // The ticket number ends up in the subject as "Ticket 4321 - " before the title.
    form->edTicket->setText("4321");
    form->dbTitulo->setText("Tarefa \"interna\"");
    form->dbDescricao->setPlainText("Detalhes");
    form->btAddTarefaRedmine->click();
    ESPERAR_JOBS(form.get());
    QCOMPARE(mensagens().size(), 1);
    QVERIFY2(mensagens()[0].startsWith("Informação: Suporte #"), qPrintable(mensagens()[0]));
    // Same id parsing as criarTicket: the digits after '#' up to the next space.
    const int id = mensagens()[0].section('#', 1).section(' ', 0, 0).toInt();
    const QJsonObject issue = ler(QStringLiteral("/issues/%1.json?include=attachments,watchers").arg(id))["issue"].toObject();
    QCOMPARE(issue["subject"].toString(), QString("Ticket 4321 - Tarefa \"interna\""));
    QCOMPARE(issue["project"]["id"].toInt(), 83);
    QCOMPARE(issue["tracker"]["id"].toInt(), 15);
    QCOMPARE(issue["assigned_to"]["id"].toInt(), 17);
    QCOMPARE(issue["author"]["id"].toInt(), 60);
    QCOMPARE(issue["watchers"].toArray().size(), 1);
    QCOMPARE(issue["watchers"][0]["id"].toInt(), 17);
    QCOMPARE(issue["attachments"].toArray().size(), 1);
    QCOMPARE(issue["attachments"][0]["filename"].toString(), QString("ImgForm.jpg"));
    // The description carries a "Banco Dados: " line.
    QVERIFY(issue["description"].toString().contains("Banco Dados: "));
}

void TestTicketsRedmine::loginOfAUserTheMakerDoesNotListFails()
{
    ambiente.reset();
    chamadora.reset();
    // Without a KEY line in [REDMINE], the window has to log in.
    ambiente = std::make_unique<Ambiente>(url(), fabricante->servidor->base(), chave(), "[REDMINE]\n");
    chamadora = std::make_unique<TfrmChamadora>(nullptr);
    chamadora->show();
    // Declared before the lambdas, which capture it by reference; it is set once the form exists,
    // before any login prompt can appear.
    TfrmRedmineInterno *janela = nullptr;
    Roteiro roteiro;
    // Each quando answers one appearance of the "Login Redmine" window, in order: unknown
    // credentials first, then the analyst's.
    roteiro
        .quando("Login Redmine",
                [&] {
                    janela->edUsuario->setText("estranho");
                    janela->edSenha->setText("senha-est-61");
                    janela->btLogar->click();
                })
        .quando("Login Redmine", [&] {
            janela->edUsuario->setText("analista");
            janela->edSenha->setText("senha-ana-60");
            janela->btLogar->click();
        });
    std::unique_ptr<TfrmRedmineInterno> form(
        TfMdiChild::Criar<TfrmRedmineInterno>(chamadora.get(), QStringLiteral("Tela"), QStringLiteral("TfrmPrincipal")));
    janela = form.get();
    form->show();
    // Waits until both scripted logins have run.
    QTRY_VERIFY_WITH_TIMEOUT(roteiro.concluido(), 30000);
    ESPERAR_JOBS(form.get());
    // Only the failed login produced a box; the second login succeeded silently.
    QCOMPARE(mensagens(), QStringList{"Erro: Usuário e/ou Senha Inválidos."});
    QCOMPARE(form->IdUsuarioAtual(), 60);
    // After the second login the user is 60 and sending is enabled.
    QVERIFY(form->btAddTarefaRedmine->isEnabled());
}

QTEST_MAIN(TestTicketsRedmine)
#include "tst_tickets_redmine.moc"
