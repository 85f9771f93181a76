/*
 * Tests the ticket search window TfrmPesqRedmine against a fake ticket server (ServidorTickets)
 * and a Fabricante server, both wired into configuration by Ambiente in init. Each test opens a
 * fresh shown form through abrir, drives buttons or public methods, and waits for background jobs
 * with ESPERAR_JOBS. It then checks the datasets cdsRedmine, cdsNotas and cdsAnexos, the requests
 * the server logged (looked up with em by method and path), and the recorded message boxes. Some
 * tests replace EscolherArquivo and AbrirArquivo, so no file dialog or external program runs.
 * Others exercise TClienteTickets' transfer limits directly, or check responsiveness against a
 * MisbehavingPeer through the responsividade helpers.
 */
#include "Responsividade.h"
#include "Roteiro.h"
#include "TicketPeers.h"
#include "platform/db/ClientDataSet.h"
#include "platform/net/HttpError.h"
#include "platform/ui/ErrorDisplay.h"
#include "platform/ui/MessageBox.h"
#include "support/FPesqRedmine.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QTableView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QBuffer>
#include <QTemporaryDir>
#include <QtTest>

using namespace tickets;

namespace {

// Reads ID_REDMINE by record position without moving the cursor, so the result shows the dataset's
// current order.
QList<int> ids(TClientDataSet *cds)
{
    QList<int> r;
    const int campo = cds->FieldByName("ID_REDMINE")->Index();
    for (int linha = 0; linha < cds->RecordCount(); ++linha)
        r << cds->valueAt(linha, campo).toInt();
    return r;
}

// Same as ids, but for any named column, read as text.
QStringList coluna(TClientDataSet *cds, const char *nome)
{
    QStringList r;
    const int campo = cds->FieldByName(nome)->Index();
    for (int linha = 0; linha < cds->RecordCount(); ++linha)
        r << cds->valueAt(linha, campo).toString();
    return r;
}

} // namespace

class TestPesqRedmine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void filtersAreSentEncodedInOrder_data();
    void filtersAreSentEncodedInOrder();
    void searchLoadsTicketsWithNotesAndAttachments();
    void serverDatesAreShownAsWritten_data();
    void serverDatesAreShownAsWritten();
    void cellColoursFollowTheStatus_data();
    void cellColoursFollowTheStatus();
    void noteMovesTheTicketAndKeepsItSelected();
    void noteWarningsAndRefusal();
    void attachmentIsUploadedWithItsTypeAndListed();
    void attachmentWithAnExistingNameIsRefused();
    void downloadSendsTheKeyInAHeaderOnly();
    void searchErrorIsWrapped();
    void ticketWithoutOptionalMembersLoads();
    void gridColumnsAreInTheirOrder();
    void detailsAreReadFourAtATimeInTheListsOrder();
    void failedDetailKeepsTheTicketsBeforeIt();
    void programsAreSavedNotOpened_data();
    void programsAreSavedNotOpened();
    void fileTransfersFailOnlyWithoutProgress_data();
    void fileTransfersFailOnlyWithoutProgress();
    void staysResponsiveWhileTheServerMisbehaves_data();
    void staysResponsiveWhileTheServerMisbehaves();

private:
    std::unique_ptr<TfrmPesqRedmine> abrir();

    // These three are rebuilt for every test in init and released in cleanup.
    std::unique_ptr<Fabricante> fabricante;
    std::unique_ptr<ServidorTickets> servidor;
    std::unique_ptr<Ambiente> ambiente;
};

void TestPesqRedmine::initTestCase()
{
    QVERIFY2(maker::certificados().isValid(), qPrintable(maker::certificados().error()));
    MessageBox::startRecording();
}

void TestPesqRedmine::init()
{
    MessageBox::clearRecorded();
    fabricante = std::make_unique<Fabricante>();
    servidor = std::make_unique<ServidorTickets>();
    // Ambiente receives the base addresses of both servers, so the form talks to them.
    ambiente = std::make_unique<Ambiente>(servidor->servidor.base(), fabricante->servidor->base());
}

void TestPesqRedmine::cleanup()
{
    // Released in the reverse of init's order.
    ambiente.reset();
    servidor.reset();
    fabricante.reset();
}

std::unique_ptr<TfrmPesqRedmine> TestPesqRedmine::abrir()
{
    // The program and company values given here come back in the search as cf_5 ("ANA & CIA") and
    // cf_4 ("77"). The ampersand checks that they are encoded.
    std::unique_ptr<TfrmPesqRedmine> form(TfMdiChild::Criar<TfrmPesqRedmine>(
        nullptr, QStringLiteral("Tela"), QStringLiteral("ANA & CIA"), QStringLiteral("77")));
    // Shown because the tests click its widgets and dialogs.
    form->show();
    return form;
}

void TestPesqRedmine::filtersAreSentEncodedInOrder_data()
{
    QTest::addColumn<QString>("ticket");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("seletor");
    QTest::addColumn<QDate>("inicio");
    QTest::addColumn<QDate>("fim");
    QTest::addColumn<int>("situacao");
    QTest::addColumn<QStringList>("esperado");
    // 1900-01-01 stands for an empty date in the date edits.
    const QDate vazia(1900, 1, 1);
    // Combo index 0 is "Todas" and sends status_id=*. Index 4 sends 3, index 1 sends 1 and index 7
    // sends 8, so the index is not the status id. Seletor 1 searches the description and 0 the
    // subject. A ticket of "0" sends no issue_id, a date filter needs both ends, and blank text
    // sends nothing, while non-blank text keeps its leading space.
    QTest::newRow("all statuses, nothing else")
        << "" << "" << 0 << vazia << vazia << 0 << QStringList{"status_id=*"};
    QTest::newRow("every filter")
        << "15" << " a&b=c \"x\"" << 1 << QDate(2026, 1, 2) << QDate(2026, 2, 3) << 4
        << QStringList{"issue_id=15", "description=~ a&b=c \"x\"", "created_on=><2026-01-02|2026-02-03", "status_id=3"};
    QTest::newRow("subject; one date only is no date filter")
        << "0" << "tela" << 0 << QDate(2026, 1, 2) << vazia << 1 << QStringList{"subject=~tela", "status_id=1"};
    QTest::newRow("blank text is no filter") << "" << "   " << 0 << vazia << QDate(2026, 1, 2) << 7
                                              << QStringList{"status_id=8"};
}

void TestPesqRedmine::filtersAreSentEncodedInOrder()
{
    QFETCH(QString, ticket);
    QFETCH(QString, texto);
    QFETCH(int, seletor);
    QFETCH(QDate, inicio);
    QFETCH(QDate, fim);
    QFETCH(int, situacao);
    QFETCH(QStringList, esperado);
    auto form = abrir();
    QCOMPARE(form->cbSituacoes->currentText(), QString("Todas"));
    form->ceIdRedmine->setText(ticket);
    form->edAssuntoDescricao->setText(texto);
    form->cbAssuntoDescricao->setCurrentIndex(seletor);
    form->dtCriacaoIni->setDate(inicio);
    form->dtCriacaoFim->setDate(fim);
    form->cbSituacoes->setCurrentIndex(situacao);
    QStringList filtros;
    // MontarFiltros returns name/value pairs in the order they are sent.
    for (const auto &[nome, valor] : form->MontarFiltros())
        filtros << nome + "=" + valor;
    QCOMPARE(filtros, esperado);

    form->btPesq->click();

    // After the real search, each value the server decoded must equal the typed one, including &,
    // = and quotes.
    ESPERAR_JOBS(form.get());
    const auto pedidos = servidor->em("GET", "/issues.json");
    QCOMPARE(pedidos.size(), size_t(1));
    // what the server decoded is exactly what was typed
    QCOMPARE(pedidos[0].valor("project_id"), std::string("124"));
    QCOMPARE(pedidos[0].valor("cf_4"), std::string("77"));
    QCOMPARE(pedidos[0].valor("cf_5"), std::string("ANA & CIA"));
    for (const QString &f : esperado) {
        const int igual = f.indexOf('=');
        QCOMPARE(QString::fromStdString(pedidos[0].valor(f.left(igual).toUtf8().constData())), f.mid(igual + 1));
    }
    // The key never travels in the query string.
    QVERIFY(!pedidos[0].consulta.count("key"));
}

void TestPesqRedmine::searchLoadsTicketsWithNotesAndAttachments()
{
    // Rows are ordered oldest first by the date passed to Ticket, so 32 comes before 31.
    servidor->tickets = {ServidorTickets::Ticket(31, 5, "2026-03-09T10:00:00Z", "Fechado"),
                         ServidorTickets::Ticket(32, 1, "2026-03-07T10:00:00Z", QString::fromUtf8("Ação \"nova\""))};
    auto form = abrir();
    form->btPesq->click();
    ESPERAR_JOBS(form.get());
    QCOMPARE(mensagens(), QStringList());
    QCOMPARE(ids(form->cdsRedmine), (QList<int>{32, 31}));
    // Each ticket's detail is fetched once, with journals and attachments included.
    const auto buscas = servidor->em("GET", "/issues/32.json");
    QCOMPARE(buscas.size(), size_t(1));
    QCOMPARE(buscas[0].valor("include"), std::string("journals,attachments"));
    form->cdsRedmine->First();
    QCOMPARE(form->cdsRedmine->FieldByName("TITULO")->AsString(), QString::fromUtf8("Ação \"nova\""));
    // The description is stored with CR LF line breaks.
    QCOMPARE(form->cdsRedmine->FieldByName("DESCRICAO")->AsString(), QString("Solicitante: Ana\r\n\r\nTexto"));
    QCOMPARE(form->cdsRedmine->FieldByName("CF_CHAVE_DESC")->AsString(), QString("77"));
    QCOMPARE(form->cdsRedmine->FieldByName("CF_SISTEMA_ID")->AsInteger(), 7);
    QCOMPARE(form->cdsRedmine->FieldByName("CF_SISTEMA_DESC")->AsString(), QString("ZPX"));
    QVERIFY(form->cdsRedmine->FieldByName("CF_EMAIL_ID")->IsNull());
    QCOMPARE(form->cdsRedmine->FieldByName("ATRIBUIDO_ID")->IsNull(), true);
    QCOMPARE(form->cdsRedmine->FieldByName("AUTOR_DESC")->AsString(), QString("Suporte"));
    QCOMPARE(coluna(form->cdsNotas, "DESC_NOTA"), QStringList{"Primeira"});
    QCOMPARE(coluna(form->cdsAnexos, "NOME_ARQ"), QStringList{"nota.pdf"});
    form->cdsRedmine->Next();
    // The notes dataset follows the current ticket; both fake tickets carry the note "Primeira".
    QCOMPARE(coluna(form->cdsNotas, "DESC_NOTA"), QStringList{"Primeira"});
    // a new search replaces everything
    servidor->tickets = {ServidorTickets::Ticket(40, 1, "2026-03-07T10:00:00Z")};
    form->btPesq->click();
    ESPERAR_JOBS(form.get());
    QCOMPARE(ids(form->cdsRedmine), QList<int>{40});
}

void TestPesqRedmine::serverDatesAreShownAsWritten_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QDateTime>("esperado");
    // Z and numeric offsets are dropped without shifting the time. A date with no time becomes
    // midnight, and an empty string gives an invalid QDateTime.
    QTest::newRow("utc suffix ignored") << "2026-03-04T08:09:10Z" << QDateTime(QDate(2026, 3, 4), QTime(8, 9, 10));
    QTest::newRow("offset ignored") << "2026-12-31T23:59:58-03:00" << QDateTime(QDate(2026, 12, 31), QTime(23, 59, 58));
    QTest::newRow("date only") << "2026-03-04" << QDateTime(QDate(2026, 3, 4), QTime(0, 0));
    QTest::newRow("empty") << "" << QDateTime();
}

void TestPesqRedmine::serverDatesAreShownAsWritten()
{
    QFETCH(QString, texto);
    QFETCH(QDateTime, esperado);
    QCOMPARE(TfrmPesqRedmine::ConverterData(texto), esperado);
}

void TestPesqRedmine::cellColoursFollowTheStatus_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QColor>("fundo");
    // Rejected, closed, pending and resolved each get their own background. New gets none, and a
    // selected row is always blue with white text.
    QTest::newRow("rejected") << 6 << QColor(251, 197, 187);
    QTest::newRow("closed") << 5 << QColor(225, 225, 225);
    QTest::newRow("pending") << 7 << QColor(255, 255, 196);
    QTest::newRow("resolved") << 3 << QColor(185, 255, 183);
    QTest::newRow("new keeps the grid's") << 1 << QColor();
}

void TestPesqRedmine::cellColoursFollowTheStatus()
{
    QFETCH(int, status);
    QFETCH(QColor, fundo);
    servidor->tickets = {ServidorTickets::Ticket(31, status, "2026-03-09T10:00:00Z")};
    auto form = abrir();
    form->btPesq->click();
    ESPERAR_JOBS(form.get());
    const auto cores = form->CoresCelula(0, false);
    QCOMPARE(cores ? cores->Fundo : QColor(), fundo);
    if (cores)
        QCOMPARE(cores->Texto, QColor(Qt::black));
    QCOMPARE(form->CoresCelula(0, true)->Fundo, QColor(0, 128, 255));
    QCOMPARE(form->CoresCelula(0, true)->Texto, QColor(Qt::white));
}

void TestPesqRedmine::noteMovesTheTicketAndKeepsItSelected()
{
    servidor->tickets = {ServidorTickets::Ticket(31, 1, "2026-03-09T10:00:00Z"),
                         ServidorTickets::Ticket(32, 1, "2026-03-07T10:00:00Z"),
                         ServidorTickets::Ticket(33, 1, "2026-03-08T10:00:00Z")};
    auto form = abrir();
    form->btPesq->click();
    ESPERAR_JOBS(form.get());
    QCOMPARE(ids(form->cdsRedmine), (QList<int>{32, 33, 31}));
    form->cdsRedmine->First();
    const QString nota = QString::fromUtf8("Nota com \"aspas\", \\barra e 😀");
    // Roteiro reacts to dialogs by title. The steps are: open the details, add a note, open again
    // and add it a second time (the editor must start empty), then close. The click below returns
    // only after the script has run.
    Roteiro roteiro;
    roteiro
        .quando("Dados Ticket", [&] { form->btAddNotas->click(); })
        .quando("Adicionar Notas",
                [&] {
                    form->mmAddNota->setPlainText(nota);
                    form->btGravarNota->click();
                })
        .quando("Dados Ticket", [&] { form->btAddNotas->click(); })
        .quando("Adicionar Notas",
                [&] {
                    QVERIFY(form->mmAddNota->toPlainText().isEmpty());
                    form->mmAddNota->setPlainText(nota);
                    form->btGravarNota->click();
                })
        .quando("Dados Ticket", [&] { form->btFecharDadosRedmine->click(); });
    form->btAbrirDadosRedmine->click();
    QVERIFY(roteiro.concluido());
    QCOMPARE(mensagens(), QStringList());
    // After its notes, ticket 32 moves to the end, since it is now the newest, and stays the
    // current record.
    QCOMPARE(ids(form->cdsRedmine), (QList<int>{33, 31, 32}));
    QCOMPARE(form->cdsRedmine->FieldByName("ID_REDMINE")->AsInteger(), 32);
    QCOMPARE(coluna(form->cdsNotas, "DESC_NOTA"), (QStringList{"Primeira", nota, nota}));
    const auto puts = servidor->em("PUT", "/issues/32.json");
    QCOMPARE(puts.size(), size_t(2));
    // The PUT body carries the note unchanged, including quotes, backslash and emoji.
    QCOMPARE(QJsonDocument::fromJson(QByteArray::fromStdString(puts[0].corpo)).object(),
             (QJsonObject{{"issue", QJsonObject{{"notes", nota}}}}));
}

void TestPesqRedmine::noteWarningsAndRefusal()
{
    auto form = abrir();
    // Without a searched ticket GravarNota returns false with a warning, and a blank note is
    // refused the same way.
    QVERIFY(!form->GravarNota());
    QCOMPARE(mensagens(), QStringList{"Alerta: Pesquise o Ticket antes de Adicionar as Notas."});
    servidor->tickets = {ServidorTickets::Ticket(31, 1, "2026-03-09T10:00:00Z")};
    form->btPesq->click();
    ESPERAR_JOBS(form.get());
    MessageBox::clearRecorded();
    form->mmAddNota->setPlainText("  \n ");
    QVERIFY(!form->GravarNota());
    QCOMPARE(mensagens(), QStringList{"Alerta: Informe a Descrição da Nota."});
    MessageBox::clearRecorded();
    servidor->recusarAlteracao = true;
    form->mmAddNota->setPlainText("nota");
    // When the server refuses, GravarNota still returns true because the job was started. The
    // error arrives afterwards as one message, and the typed note is kept.
    QVERIFY(form->GravarNota());
    ESPERAR_JOBS(form.get());
    QCOMPARE(MessageBox::recorded().size(), 1);
    QVERIFY(MessageBox::recorded()[0].text.startsWith("Erro na Requisição.\r"));
    QCOMPARE(form->mmAddNota->toPlainText(), QString("nota"));
}

void TestPesqRedmine::attachmentIsUploadedWithItsTypeAndListed()
{
    servidor->tickets = {ServidorTickets::Ticket(31, 1, "2026-03-09T10:00:00Z")};
    auto form = abrir();
    form->btPesq->click();
    ESPERAR_JOBS(form.get());
    QTemporaryDir dir;
    // The accented name with a space is uploaded as RelatorioMensal.pdf.
    QFile f(dir.filePath("Relatório Mensal.pdf"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("%PDF-1.4\n");
    f.close();
    // Replaces the file dialog with a fixed choice.
    form->EscolherArquivo = [&] { return f.fileName(); };
    form->AnexarArquivo();
    ESPERAR_JOBS(form.get());
    QCOMPARE(mensagens(), QStringList());
    QCOMPARE(coluna(form->cdsAnexos, "NOME_ARQ"), (QStringList{"nota.pdf", "RelatorioMensal.pdf"}));
    const auto puts = servidor->em("PUT", "/issues/31.json");
    QCOMPARE(puts.size(), size_t(1));
    const QJsonObject upload =
        QJsonDocument::fromJson(QByteArray::fromStdString(puts[0].corpo))
            .object()["issue"]
            .toObject()["uploads"]
            .toArray()
            .at(0)
            .toObject();
    QCOMPARE(upload["filename"].toString(), QString("RelatorioMensal.pdf"));
    // The content type follows the .pdf extension. The PUT names the upload token, and the server
    // holds the exact bytes for that token.
    QCOMPARE(upload["content_type"].toString(), QString("application/pdf"));
    QCOMPARE(servidor->uploads.at(upload["token"].toString().toStdString()).second, std::string("%PDF-1.4\n"));
}

void TestPesqRedmine::attachmentWithAnExistingNameIsRefused()
{
    servidor->tickets = {ServidorTickets::Ticket(31, 1, "2026-03-09T10:00:00Z")};
    auto form = abrir();
    form->btPesq->click();
    ESPERAR_JOBS(form.get());
    QTemporaryDir dir;
    // The ticket already has nota.pdf, so the attachment is refused before any upload POST is
    // made.
    QFile f(dir.filePath("nota.pdf"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    form->EscolherArquivo = [&] { return f.fileName(); };
    form->AnexarArquivo();
    ESPERAR_JOBS(form.get());
    QCOMPARE(mensagens(), QStringList{"Alerta: Já existe um Anexo com esse Nome de Arquivo."});
    QVERIFY(servidor->em("POST", "/uploads.json").empty());
}

void TestPesqRedmine::downloadSendsTheKeyInAHeaderOnly()
{
    QJsonObject ticket = ServidorTickets::Ticket(31, 1, "2026-03-09T10:00:00Z");
    ticket["attachments"] = QJsonArray{QJsonObject{
        {"id", 8}, {"filename", "a b.pdf"}, {"content_url", servidor->servidor.url("/attachments/download/8/a%20b.pdf")}}};
    servidor->tickets = {ticket};
    auto form = abrir();
    form->btPesq->click();
    ESPERAR_JOBS(form.get());
    QString aberto;
    form->AbrirArquivo = [&](const QString &arquivo) { aberto = arquivo; };
    form->btBaixarAnexoClick();
    ESPERAR_JOBS(form.get());
    QCOMPARE(mensagens(), QStringList());
    // The file is saved without the space in a folder named by the attachment id, then handed to
    // AbrirArquivo.
    QVERIFY(aberto.endsWith("/8/ab.pdf"));
    QFile f(aberto);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("conteudo do anexo 8"));
    const auto pedidos = servidor->em("GET", "/attachments/download/8/a b.pdf");
    QCOMPARE(pedidos.size(), size_t(1));
    // The key goes only in the request header, never in the query.
    QCOMPARE(pedidos[0].chave, ChaveTickets.toStdString());
    QVERIFY(pedidos[0].consulta.empty());
    // an address off the ticket server does not get the key
    ticket["id"] = 32;
    // For an address outside the ticket server the key is not sent. The error comes out through
    // ErrorDisplay as one message, and nothing is opened.
    ticket["attachments"] = QJsonArray{QJsonObject{{"id", 9}, {"filename", "x.pdf"}, {"content_url", "http://192.0.2.1/x.pdf"}}};
    servidor->tickets = {ticket};
    form->btPesq->click();
    ESPERAR_JOBS(form.get());
    aberto.clear();
    ErrorDisplay::guarded([&] { form->btBaixarAnexoClick(); });
    ESPERAR_JOBS(form.get());
    QCOMPARE(aberto, QString());
    QCOMPARE(MessageBox::recorded().size(), 1);
    QVERIFY(MessageBox::recorded()[0].text.contains("não pertence ao servidor de tickets"));
}

void TestPesqRedmine::searchErrorIsWrapped()
{
    auto form = abrir();
    servidor->recusarPesquisa = true;
    form->btPesq->click();
    ESPERAR_JOBS(form.get());
    QCOMPARE(MessageBox::recorded().size(), 1);
    const QString texto = MessageBox::recorded()[0].text;
    QVERIFY2(texto.contains("Erro na Requisição - Pesquisa Tickets\r"), qPrintable(texto));
    // A refused search is reported under its own heading, and the message never contains the key.
    QVERIFY(!texto.contains(QString::fromLatin1(ChaveTickets)));
}

void TestPesqRedmine::ticketWithoutOptionalMembersLoads()
{
    // A ticket with only id, subject and the two dates loads. The missing status is null, and
    // notes and attachments are empty.
    servidor->tickets = {QJsonObject{{"id", 5}, {"subject", "Só o básico"}, {"created_on", "2026-01-01T00:00:00Z"},
                                     {"updated_on", "2026-01-02T00:00:00Z"}}};
    auto form = abrir();
    form->btPesq->click();
    ESPERAR_JOBS(form.get());
    QCOMPARE(mensagens(), QStringList());
    QCOMPARE(ids(form->cdsRedmine), QList<int>{5});
    QVERIFY(form->cdsRedmine->FieldByName("STATUS_ID")->IsNull());
    QCOMPARE(form->cdsNotas->RecordCount(), 0);
    QCOMPARE(form->cdsAnexos->RecordCount(), 0);
}

void TestPesqRedmine::gridColumnsAreInTheirOrder()
{
    auto form = abrir();
    QHeaderView *titulos = form->dbgRedmine->horizontalHeader();
    QStringList colunas;
    // Collects only visible columns, in visual order.
    for (int visual = 0; visual < titulos->count(); ++visual) {
        const int logica = titulos->logicalIndex(visual);
        if (!titulos->isSectionHidden(logica))
            colunas << form->dbgRedmine->model()->headerData(logica, Qt::Horizontal).toString();
    }
    QCOMPARE(colunas, (QStringList{"Ticket", "Assunto", "Status", "Data Criação", "Data Atualização", "Sistema"}));
}

void TestPesqRedmine::detailsAreReadFourAtATimeInTheListsOrder()
{
    // Ten tickets whose dates fall as the id rises, so the list runs 10 down to 1. With 150 ms per
    // answer the detail fetches overlap, and the peak concurrency must equal BuscasSimultaneas.
    for (int id = 1; id <= 10; ++id)
        servidor->tickets << ServidorTickets::Ticket(id, 1, QStringLiteral("2026-03-%1T10:00:00Z").arg(30 - id, 2, 10, QChar('0')));
    servidor->atrasoMs = 150;
    auto form = abrir();
    form->btPesq->click();
    // The search button stays disabled until the search ends.
    QVERIFY(!form->btPesq->isEnabled()); // no second search while one runs
    ESPERAR_JOBS(form.get());
    QCOMPARE(mensagens(), QStringList());
    QCOMPARE(ids(form->cdsRedmine), (QList<int>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
    QCOMPARE(servidor->maisAoMesmoTempo.load(), TfrmPesqRedmine::BuscasSimultaneas);
    QVERIFY(form->btPesq->isEnabled());
}

void TestPesqRedmine::failedDetailKeepsTheTicketsBeforeIt()
{
    // Six tickets in id order. The detail of ticket 4 fails with HTTP 500, so the message names
    // ticket 4, and only 1 to 3 remain.
    for (int id = 1; id <= 6; ++id)
        servidor->tickets << ServidorTickets::Ticket(id, 1, QStringLiteral("2026-03-%1T10:00:00Z").arg(10 + id));
    servidor->falharDetalhe = 4;
    auto form = abrir();
    form->btPesq->click();
    ESPERAR_JOBS(form.get());
    QCOMPARE(MessageBox::recorded().size(), 1);
    QVERIFY2(MessageBox::recorded()[0].text.contains("Erro na Requisição - Pesquisa Ticket \"4\"\rHTTP/1.1 500"),
             qPrintable(MessageBox::recorded()[0].text));
    QCOMPARE(ids(form->cdsRedmine), (QList<int>{1, 2, 3}));
}

void TestPesqRedmine::programsAreSavedNotOpened_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<bool>("executavel");
    // Names whose extensions are treated as runnable, checked regardless of case (MSI), must not
    // be opened.
    QTest::newRow("document") << "nota.pdf" << false;
    QTest::newRow("picture") << "tela.png" << false;
    QTest::newRow("program") << "setup.exe" << true;
    QTest::newRow("installer") << "Atualizar.MSI" << true;
    QTest::newRow("shell script") << "corrigir.sh" << true;
    QTest::newRow("batch file") << "limpar.bat" << true;
    QTest::newRow("script") << "macro.vbs" << true;
    QTest::newRow("shortcut") << "atalho.lnk" << true;
    QTest::newRow("desktop launcher") << "abrir.desktop" << true;
    QTest::newRow("runnable archive") << "ferramenta.jar" << true;
}

void TestPesqRedmine::programsAreSavedNotOpened()
{
    QFETCH(QString, nome);
    QFETCH(bool, executavel);
    QJsonObject ticket = ServidorTickets::Ticket(31, 1, "2026-03-09T10:00:00Z");
    ticket["attachments"] = QJsonArray{
        QJsonObject{{"id", 8}, {"filename", nome}, {"content_url", servidor->servidor.url("/attachments/download/8/x")}}};
    servidor->tickets = {ticket};
    auto form = abrir();
    form->btPesq->click();
    ESPERAR_JOBS(form.get());
    QString aberto;
    form->AbrirArquivo = [&](const QString &arquivo) { aberto = arquivo; };
    form->btBaixarAnexoClick();
    ESPERAR_JOBS(form.get());
    QVERIFY(!aberto.isEmpty());
    // Other files open directly from their /8/ folder.
    if (!executavel) {
        QCOMPARE(mensagens(), QStringList());
        QVERIFY(aberto.endsWith("/8/" + nome));
        return;
    }
    // the folder is shown, the file itself is not run
    QVERIFY2(QFileInfo(aberto).isDir(), qPrintable(aberto));
    QVERIFY(QFileInfo::exists(aberto + "/" + nome));
    QCOMPARE(MessageBox::recorded().size(), 1);
    QCOMPARE(MessageBox::recorded()[0].title, QString("Alerta"));
    QVERIFY(MessageBox::recorded()[0].text.contains(nome));
    QVERIFY(MessageBox::recorded()[0].text.contains(QDir::toNativeSeparators(aberto)));
}

void TestPesqRedmine::fileTransfersFailOnlyWithoutProgress_data()
{
    QTest::addColumn<bool>("baixar");
    QTest::newRow("upload") << false;
    QTest::newRow("download") << true;
}

void TestPesqRedmine::fileTransfersFailOnlyWithoutProgress()
{
    QFETCH(bool, baixar);
    // a slow link: the answer comes a few bytes at a time, well past the
    // limit a short call has, but never still for long
    LocalWebServer lento;
    // Builds a chunked provider that sends 3 bytes every 250 ms. The 17 bytes of "conteudo do
    // anexo" take 6 chunks, about 1.5 s in all, yet no gap exceeds 800 ms.
    auto aosPoucos = [](const std::string &conteudo) {
        return [conteudo](size_t offset, httplib::DataSink &sink) {
            if (offset >= conteudo.size()) {
                sink.done();
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            sink.write(conteudo.data() + offset, std::min<size_t>(3, conteudo.size() - offset));
            return true;
        };
    };
    lento.server().Get("/attachments/download/8/a.pdf", [&](const httplib::Request &, httplib::Response &res) {
        res.set_chunked_content_provider("application/pdf", aosPoucos("conteudo do anexo"));
    });
    lento.server().Post("/uploads.json", [&](const httplib::Request &, httplib::Response &res) {
        res.status = 201;
        res.set_chunked_content_provider("application/json", aosPoucos(R"({"upload":{"token":"t-lento"}})"));
    });
    // Points the ticket address at the slow server.
    ambiente->apontarTickets(lento.base());
    TClienteTickets cliente(QString::fromLatin1(ChaveTickets));
    TClienteTickets::TLimites limites;
    // The total limit of 1000 ms is shorter than the transfer. Only the 800 ms without progress
    // may stop it.
    limites.LeituraMs = 800;
    limites.TotalMs = 1000;
    limites.SemProgressoMs = 800;
    cliente.setLimites(limites);
    QTemporaryDir dir;
    QElapsedTimer relogio;
    relogio.start();
    if (baixar) {
        QBuffer destino;
        destino.open(QIODevice::WriteOnly);
        cliente.Baixar(lento.url("/attachments/download/8/a.pdf"), destino);
        QCOMPARE(destino.data(), QByteArray("conteudo do anexo"));
    } else {
        QCOMPARE(cliente.EnviarArquivo(arquivo(dir, "a.txt", "dados"), "a.txt"), QString("t-lento"));
    }
    // The transfer succeeded past TotalMs, so transfers are bounded by stalls rather than total
    // time.
    QVERIFY(relogio.elapsed() > limites.TotalMs); // longer than any short call may take

    // a server that goes still fails the transfer once nothing moved for that long
    MisbehavingPeer mudo(MisbehavingPeer::Mode::Silent);
    ambiente->apontarTickets(mudo.url());
    TClienteTickets parado(QString::fromLatin1(ChaveTickets));
    parado.setLimites(limites);
    try {
        QBuffer destino;
        destino.open(QIODevice::WriteOnly);
        if (baixar)
            parado.Baixar(mudo.url() + "/attachments/download/8/a.pdf", destino);
        else
            parado.EnviarArquivo(arquivo(dir, "b.txt", "dados"), "b.txt");
        QFAIL("a still server must fail the transfer");
    } catch (const EHttpError &e) {
        QVERIFY2(e.message().contains("Tempo de espera da resposta esgotado (127.0.0.1)."), qPrintable(e.message()));
    }
}

void TestPesqRedmine::staysResponsiveWhileTheServerMisbehaves_data()
{
    // Builds rows of acao, modo and saida for each of the four actions.
    responsividade::linhas({"search", "note", "upload", "download"});
}

void TestPesqRedmine::staysResponsiveWhileTheServerMisbehaves()
{
    QFETCH(QString, acao);
    QFETCH(MisbehavingPeer::Mode, modo);
    QFETCH(responsividade::Saida, saida);
    MisbehavingPeer par(modo);
    auto form = abrir();
    QJsonObject ticket = ServidorTickets::Ticket(31, 1, "2026-03-09T10:00:00Z");
    ticket["attachments"] = QJsonArray{
        QJsonObject{{"id", 8}, {"filename", "nota.pdf"}, {"content_url", par.url() + "/attachments/download/8/nota.pdf"}}};
    // Loads the ticket directly, with its attachment on the peer. The ticket address is then
    // pointed at the peer, so every action reaches it.
    form->CarregarTicket(ticket);
    ambiente->apontarTickets(par.url());
    QTemporaryDir dir;
    const QString anexo = arquivo(dir, "anexo.txt", "dados");
    form->EscolherArquivo = [&] { return anexo; };
    bool aberto = false;
    form->AbrirArquivo = [&](const QString &) { aberto = true; };

    StallMeter medidor;
    if (acao == "search") {
        form->btPesq->click();
    } else if (acao == "note") {
        form->mmAddNota->setPlainText("nota");
        QVERIFY(form->GravarNota());
    } else if (acao == "upload") {
        form->AnexarArquivo();
    } else {
        form->btBaixarAnexoClick();
    }
    TfrmPesqRedmine *janela = form.get();
    // While the form is busy, the helper checks the event loop and ends the wait as the row's
    // saida requires: either by pressing Esc or by closing and destroying the form.
    responsividade::verificar(
        medidor, [&] { return form && TrabalhoJanela::Ocupada(janela); }, saida,
        [&] { responsividade::pressionarEsc(janela); },
        [&] {
            form->close();
            form.reset();
        });
    // No action may open a file. If the form survived, its single row is still ticket 31.
    QVERIFY(!aberto);
    if (form)
        QCOMPARE(ids(form->cdsRedmine), QList<int>{31});
}

QTEST_MAIN(TestPesqRedmine)
#include "tst_pesqredmine.moc"
