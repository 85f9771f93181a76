#include "MakerPeers.h"
#include "MisbehavingPeer.h"
#include "StallMeter.h"
#include "platform/core/Job.h"
#include "app/Suporte.h"
#include "components/FMdiChild.h"
#include "platform/core/AppVersion.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSetTableModel.h"
#include "platform/net/HttpError.h"
#include "platform/ui/MessageBox.h"
#include "session/Sistema.h"
#include "support/FLogAtuAplic.h"
#include "support/LeitorJson.h"
#include "support/NavegadorHtml.h"
#include "support/RespostaLogVersoes.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <atomic>
#include <mutex>

// Registers the mode enum as a metatype so it can serve as a QTest data column in the
// responsiveness rows.
Q_DECLARE_METATYPE(MisbehavingPeer::Mode)

namespace {

// A working window of the suite, to open the support menu from.
class TfrmTeste : public TfMdiChild {
public:
    // The fixed object name gives the calling window a known identity; supportMenuOpensTheLog
    // expects the request to carry form=FRMTESTE.
    explicit TfrmTeste(QWidget *owner) : TfMdiChild(owner) { setObjectName(QStringLiteral("frmTeste")); }
};

// The services host: the version-log endpoint answers what the test sets.
class Servicos {
public:
    // With https set, the server comes from maker::servidorHttps(); otherwise it is a plain
    // LocalWebServer. The same handlers are registered on either kind.
    explicit Servicos(bool https) : servidor(https ? maker::servidorHttps() : std::make_unique<LocalWebServer>())
    {
        // The handler runs on the server's thread. It takes the mutex while it stores the body and
        // reads status and resposta, so a test may change both after construction, as long as it
        // does so before opening the window.
        servidor->server().Post("/index.php/aplicativolog/listar", [this](const httplib::Request &req, httplib::Response &res) {
            std::lock_guard lock(mutex);
            corpo = req.body;
            ++pedidos;
            res.status = status;
            res.set_content(resposta, "text/html");
        });
        // Counts image fetches. descriptionLoadsNoRemoteContent expects this counter to stay at
        // zero.
        servidor->server().Get("/img.png", [this](const httplib::Request &, httplib::Response &res) {
            ++imagens;
            res.set_content("png", "image/png");
        });
        // Must run after servidor is built, because amostra embeds the server's own image URL in
        // the last record.
        resposta = amostra();
    }

    // Builds four records with day-first dates. Empresa "" means every company; 77 and 99 exercise
    // the company filter, since an ordinary test user sees 77 but not 99. Version 500.4 is
    // expected back as 500. Record 502 has the earliest date, 31/01 with a time, and an img tag
    // pointing at this server.
    std::string amostra() const
    {
        return "{\"success\":true,\"message\":\"\",\"result\":["
               "{\"versao\":499,\"data\":\"01/02/2026\",\"descricao\":\"<p>CORRECAO DO FILTRO</p>\",\"empresa\":\"\"},"
               "{\"versao\":500.4,\"data\":\"02/02/2026\",\"descricao\":\"<b>NOVO RELATORIO</b>\",\"empresa\":\"77\"},"
               "{\"versao\":501,\"data\":\"03/02/2026\",\"descricao\":\"<p>AJUSTE D'AGUA</p>\",\"empresa\":\"99\"},"
               "{\"versao\":502,\"data\":\"31/01/2026 10:30\",\"descricao\":\"<p>NOVO CAMPO</p><img src='"
               + servidor->url("/img.png").toStdString() + "'>\",\"empresa\":\"\"}]}";
    }

    std::unique_ptr<LocalWebServer> servidor;
    std::mutex mutex;
    std::string resposta;
    std::string corpo;
    int status = 200;
    // Atomic because the server thread increments it while the test thread reads it.
    std::atomic<int> pedidos = 0;
    std::atomic<int> imagens = 0;
};

// Reads VERSAO by record position through valueAt without moving the cursor. The result follows
// the dataset's current filter and index order.
QList<int> versoes(TfrmLogAtuAplic *janela)
{
    QList<int> v;
    const int campo = janela->cdsLog->FieldByName("VERSAO")->Index();
    for (int linha = 0; linha < janela->cdsLog->RecordCount(); ++linha)
        v << janela->cdsLog->valueAt(linha, campo).toInt();
    return v;
}

} // namespace

class TestLogAtuAplic : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void listShowsTheCompanysVersions_data();
    void listShowsTheCompanysVersions();
    void newerVersionsAreDrawnRed();
    void filterKeepsDescriptionsWithTheText();
    void titleClickOrdersByColumn();
    void emptyResultOpensEmpty();
    void descriptionLoadsNoRemoteContent();
    void failedLoadingPreventsTheWindow_data();
    void failedLoadingPreventsTheWindow();
    void supportMenuOpensTheLog_data();
    void supportMenuOpensTheLog();
    void supportMenuShowsServiceError();
    void staysResponsiveWhileTheServiceMisbehaves_data();
    void staysResponsiveWhileTheServiceMisbehaves();

private:
    // Creates the log window with no owner, for program ZPX and form FRMTESTE. Creation loads the
    // list, so a failed load raises an exception here and no window is returned.
    std::unique_ptr<TfrmLogAtuAplic> abrir() const;
};

void TestLogAtuAplic::initTestCase()
{
    // Dates and texts are checked under Brazilian Portuguese as the default locale.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // The https rows need valid test certificates; the error text explains any failure.
    QVERIFY2(maker::certificados().isValid(), qPrintable(maker::certificados().error()));
    // From here on, message boxes are recorded instead of shown, so no test blocks on a dialog.
    MessageBox::startRecording();
    RegistrarJanelasSuporte();
}

void TestLogAtuAplic::init()
{
    MessageBox::clearRecorded();
    // The third part, 500, is the program's own version. CoresCelula compares each row against it.
    AppVersion::setOverride(QStringLiteral("1.0.500.0"));
}

void TestLogAtuAplic::cleanup()
{
    AppVersion::setOverride(QString());
    // Releases the session so the Usuario set by one test does not carry into the next.
    LiberarSistema();
}

std::unique_ptr<TfrmLogAtuAplic> TestLogAtuAplic::abrir() const
{
    return std::unique_ptr<TfrmLogAtuAplic>(TfMdiChild::Criar<TfrmLogAtuAplic>(
        nullptr, QStringLiteral("/LogVersoes"), QStringLiteral("ZPX"), QStringLiteral("FRMTESTE")));
}

void TestLogAtuAplic::listShowsTheCompanysVersions_data()
{
    QTest::addColumn<QString>("usuario");
    QTest::addColumn<QList<int>>("esperadas");
    // An empty user sees its own company's rows and the all-company rows. Only the maker name in
    // exact upper case sees company 99, so the comparison is case sensitive.
    QTest::newRow("this company and all companies") << QString() << QList<int>{499, 500, 502};
    QTest::newRow("the maker sees every company") << QString("ZENVIK") << QList<int>{499, 500, 501, 502};
    QTest::newRow("maker's name in lower case is an ordinary user") << QString("zenvik") << QList<int>{499, 500, 502};
}

void TestLogAtuAplic::listShowsTheCompanysVersions()
{
    QFETCH(QString, usuario);
    QFETCH(QList<int>, esperadas);
    Servicos servicos(false);
    maker::Pasta pasta({"Servicos=" + servicos.servidor->base()});
    Sistema()->Usuario = usuario;
    auto janela = abrir();

    QCOMPARE(versoes(janela.get()), esperadas);
    // The request body is form-encoded and carries the program and the form name given to abrir.
    QCOMPARE(servicos.corpo, std::string("programa=ZPX&form=FRMTESTE"));
    TClientDataSet *cds = janela->cdsLog;
    cds->First();
    // 01/02/2026 is read day first as 1 February, and a date with no time becomes midnight.
    QCOMPARE(cds->FieldByName("DATA")->AsDateTime(), QDateTime(QDate(2026, 2, 1), QTime(0, 0)));
    QCOMPARE(cds->FieldByName("EMPRESA")->AsString(), QString());
    // The viewer follows the current record and shows its HTML description as plain text.
    QCOMPARE(janela->WebBrowser1->toPlainText(), QString("CORRECAO DO FILTRO"));
    cds->Last();
    QCOMPARE(cds->FieldByName("DATA")->AsDateTime(), QDateTime(QDate(2026, 1, 31), QTime(10, 30)));
    QVERIFY(janela->WebBrowser1->toPlainText().startsWith("NOVO CAMPO"));

    // grid: Versão, Data, Empresa in this order; the description is not a column
    QHeaderView *titulos = janela->dbgLog->horizontalHeader();
    // Collects the titles in visual order, so a moved or reordered section would fail the
    // comparison.
    QStringList colunas;
    for (int visual = 0; visual < titulos->count(); ++visual)
        colunas << janela->dsLog->headerData(titulos->logicalIndex(visual), Qt::Horizontal).toString();
    QCOMPARE(colunas, QStringList({"Versão", "Data", "Empresa"}));
    QCOMPARE(janela->windowTitle(), QString("Atualização do Aplicativo - Log de Versões"));
}

void TestLogAtuAplic::newerVersionsAreDrawnRed()
{
    Servicos servicos(false);
    maker::Pasta pasta({"Servicos=" + servicos.servidor->base()});
    Sistema()->Usuario = QStringLiteral("ZENVIK");
    auto janela = abrir();
    QCOMPARE(versoes(janela.get()), QList<int>({499, 500, 501, 502}));

    // CoresCelula(row, selected) returns no colours for versions up to the program's own, here 499
    // and 500, even when the row is selected.
    QVERIFY(!janela->CoresCelula(0, false));
    QVERIFY(!janela->CoresCelula(1, true)); // 500 is the program's own
    // 501 is newer than 500, so it gets a red background with black text. The selected newer row
    // 502 gets blue with white text.
    QCOMPARE(janela->CoresCelula(2, false)->Fundo, QColor(255, 128, 128));
    QCOMPARE(janela->CoresCelula(2, false)->Texto, QColor(Qt::black));
    QCOMPARE(janela->CoresCelula(3, true)->Fundo, QColor(0, 128, 255));
    QCOMPARE(janela->CoresCelula(3, true)->Texto, QColor(Qt::white));

    // and so they are painted: 501 red, the selected 502 blue
    janela->show();
    janela->dbgLog->selectRow(3);
    QApplication::processEvents();
    const QImage imagem = janela->dbgLog->viewport()->grab().toImage();
    auto corEm = [&](int linha) {
        const QRect celula = janela->dbgLog->visualRect(janela->dsLog->index(linha, 0));
        return QColor(imagem.pixel(celula.left() + 6, celula.center().y()));
    };
    QCOMPARE(corEm(2), QColor(255, 128, 128));
    QCOMPARE(corEm(3), QColor(0, 128, 255));
    QVERIFY(corEm(0) != QColor(255, 128, 128));

    // Raising the override to 502 means 502 is no longer newer. The colour is worked out on every
    // call rather than cached.
    AppVersion::setOverride(QStringLiteral("1.0.502.0"));
    QVERIFY(!janela->CoresCelula(3, false));
}

void TestLogAtuAplic::filterKeepsDescriptionsWithTheText()
{
    Servicos servicos(false);
    maker::Pasta pasta({"Servicos=" + servicos.servidor->base()});
    Sistema()->Usuario = QStringLiteral("ZENVIK");
    auto janela = abrir();
    janela->show();

    // Lower-case typing appears as "NOVO", so the edit upper-cases its text.
    QTest::keyClicks(janela->edDescAtu, QStringLiteral("novo"));
    QCOMPARE(janela->edDescAtu->text(), QString("NOVO"));
    QTest::mouseClick(janela->btFiltrar, Qt::LeftButton);
    // The filter keeps rows whose description contains the text: 500 and 502. The viewer moves to
    // the first row that remains.
    QCOMPARE(versoes(janela.get()), QList<int>({500, 502}));
    QCOMPARE(janela->WebBrowser1->toPlainText(), QString("NOVO RELATORIO"));

    // An apostrophe in the text filters normally, matching only 501.
    janela->edDescAtu->setText(QStringLiteral("D'AGUA"));
    QTest::mouseClick(janela->btFiltrar, Qt::LeftButton);
    QCOMPARE(versoes(janela.get()), QList<int>({501}));

    // With no match the list is empty and the viewer blank.
    janela->edDescAtu->setText(QStringLiteral("NADA DISSO"));
    QTest::mouseClick(janela->btFiltrar, Qt::LeftButton);
    QCOMPARE(versoes(janela.get()), QList<int>());
    QCOMPARE(janela->WebBrowser1->toPlainText(), QString());

    // Text made only of spaces clears the filter rather than matching spaces, and no message is
    // shown.
    janela->edDescAtu->setText(QStringLiteral("   "));
    QTest::mouseClick(janela->btFiltrar, Qt::LeftButton);
    QCOMPARE(versoes(janela.get()), QList<int>({499, 500, 501, 502}));
    QVERIFY(MessageBox::recorded().isEmpty());
}

void TestLogAtuAplic::titleClickOrdersByColumn()
{
    Servicos servicos(false);
    maker::Pasta pasta({"Servicos=" + servicos.servidor->base()});
    Sistema()->Usuario = QStringLiteral("ZENVIK");
    auto janela = abrir();
    janela->show();
    QApplication::processEvents();
    QHeaderView *titulos = janela->dbgLog->horizontalHeader();
    // Finds the grid column bound to the named field and clicks 5 px into its header section.
    auto clicarTitulo = [&](const QString &campo) {
        for (int c = 0; c < janela->dsLog->columnCount(); ++c)
            if (janela->cdsLog->Fields(janela->dsLog->fieldIndex(c))->FieldName() == campo)
                QTest::mouseClick(titulos->viewport(), Qt::LeftButton, {},
                                  QPoint(titulos->sectionViewportPosition(c) + 5, titulos->height() / 2));
    };
    // Sorting by DATA puts 502 first (31/01), then 499, 500 and 501.
    clicarTitulo(QStringLiteral("DATA"));
    QCOMPARE(janela->cdsLog->IndexFieldNames(), QString("DATA"));
    QCOMPARE(versoes(janela.get()), QList<int>({502, 499, 500, 501}));
    clicarTitulo(QStringLiteral("EMPRESA"));
    QCOMPARE(janela->cdsLog->IndexFieldNames(), QString("EMPRESA"));
    // The two blank-company rows sort first in an order the test does not fix, so only the tail is
    // checked: 77 (500), then 99 (501).
    QCOMPARE(versoes(janela.get()).mid(2), QList<int>({500, 501}));
    clicarTitulo(QStringLiteral("VERSAO"));
    QCOMPARE(versoes(janela.get()), QList<int>({499, 500, 501, 502}));
}

void TestLogAtuAplic::emptyResultOpensEmpty()
{
    Servicos servicos(false);
    // An empty result list is not an error; the window opens with no rows.
    servicos.resposta = "{\"success\":true,\"result\":[]}";
    maker::Pasta pasta({"Servicos=" + servicos.servidor->base()});
    auto janela = abrir();
    QCOMPARE(janela->cdsLog->RecordCount(), 0);
    QCOMPARE(janela->WebBrowser1->toPlainText(), QString());
}

void TestLogAtuAplic::descriptionLoadsNoRemoteContent()
{
    Servicos servicos(false);
    maker::Pasta pasta({"Servicos=" + servicos.servidor->base()});
    auto janela = abrir();
    janela->show();
    // Moving to 502 loads the description that contains the remote image.
    janela->cdsLog->Last();
    QApplication::processEvents();
    QVERIFY(janela->WebBrowser1->toPlainText().startsWith("NOVO CAMPO"));
    // The viewer refuses the remote resource, the server never sees a fetch, and the viewer is
    // read-only and does not follow links.
    QVERIFY(janela->WebBrowser1->RecursosRecusados() > 0);
    QCOMPARE(servicos.imagens.load(), 0);
    QVERIFY(janela->WebBrowser1->isReadOnly());
    QVERIFY(!janela->WebBrowser1->openLinks());
}

void TestLogAtuAplic::failedLoadingPreventsTheWindow_data()
{
    QTest::addColumn<QByteArray>("resposta");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("erro");
    // Each row pairs a server answer with the start of the error the window must raise. Status 500
    // is reported by its HTTP status line.
    QTest::newRow("refused") << QByteArray("{\"success\":false,\"message\":\"Programa n\xC3\xA3o encontrado\"}") << 200
                             << "Programa não encontrado";
    QTest::newRow("not JSON") << QByteArray("<html>503</html>") << 200 << "Resposta inválida do servidor: não é JSON";
    QTest::newRow("success as text") << QByteArray("{\"success\":\"true\",\"result\":[]}") << 200
                                     << "Resposta inválida do servidor: o membro \"success\" falta ou não é um valor lógico.";
    QTest::newRow("no result") << QByteArray("{\"success\":true}") << 200
                               << "Resposta inválida do servidor: o membro \"result\" falta ou não é uma lista.";
    QTest::newRow("element not an object") << QByteArray("{\"success\":true,\"result\":[1]}") << 200
                                           << "Resposta inválida do servidor: o membro \"result\" falta ou não é um objeto.";
    QTest::newRow("version as text")
        << QByteArray("{\"success\":true,\"result\":[{\"versao\":\"5\",\"data\":\"01/02/2026\",\"descricao\":\"\",\"empresa\":\"\"}]}")
        << 200 << "Resposta inválida do servidor: o membro \"versao\" falta ou não é um número.";
    QTest::newRow("date in another format")
        << QByteArray("{\"success\":true,\"result\":[{\"versao\":5,\"data\":\"2026-02-01\",\"descricao\":\"\",\"empresa\":\"\"}]}")
        << 200 << "'2026-02-01' não é uma data válida";
    QTest::newRow("error status") << QByteArray("falhou") << 500 << "HTTP/1.1 500 Internal Server Error";
}

void TestLogAtuAplic::failedLoadingPreventsTheWindow()
{
    QFETCH(QByteArray, resposta);
    QFETCH(int, status);
    QFETCH(QString, erro);
    Servicos servicos(false);
    servicos.resposta = resposta.toStdString();
    servicos.status = status;
    maker::Pasta pasta({"Servicos=" + servicos.servidor->base()});
    // Opening must throw, and the message must start with the row's text.
    try {
        abrir();
        QFAIL("the window must not open");
    } catch (const Exception &e) {
        QVERIFY2(e.message().startsWith(erro), qPrintable(e.message()));
    }
    // After the failure, no log window may be left, either as a child of the application or as a
    // top-level widget.
    QVERIFY(!qApp->findChild<TfrmLogAtuAplic *>());
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<TfrmLogAtuAplic *>(w));
}

void TestLogAtuAplic::supportMenuOpensTheLog_data()
{
    QTest::addColumn<bool>("https");
    QTest::newRow("http") << false;
    QTest::newRow("https with the installation's authority") << true;
}

void TestLogAtuAplic::supportMenuOpensTheLog()
{
    QFETCH(bool, https);
    Servicos servicos(https);
    maker::Pasta pasta({"Servicos=" + servicos.servidor->base()});
    // The calling window is the one whose support menu action Log1 opens the log.
    std::unique_ptr<TfrmTeste> janela(TfMdiChild::Criar<TfrmTeste>(nullptr, QStringLiteral("Expedora.exe")));

    bool aberta = false, botaoVisivel = true;
    QString titulo;
    int linhas = -1;
    // once the window is up (after the list came)
    QTimer vigia;
    vigia.setInterval(10);
    connect(&vigia, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *log = qobject_cast<TfrmLogAtuAplic *>(w); log && log->isVisible()) {
                vigia.stop();
                aberta = true;
                titulo = log->windowTitle();
                linhas = log->cdsLog->RecordCount();
                botaoVisivel = log->cpbLogSis->isVisible();
                QTest::mouseClick(log->btFechar, Qt::LeftButton);
            }
    });
    vigia.start();
    janela->Log1->trigger();

    QVERIFY(aberta);
    QCOMPARE(titulo, QString("Atualização do Aplicativo - Log de Versões"));
    // Three rows, as for the ordinary user in the first test, because company 99 is hidden.
    QCOMPARE(linhas, 3);
    // Inside the log window, cpbLogSis is hidden.
    QVERIFY(!botaoVisivel);
    QVERIFY(janela->cpbLogSis->isVisible() || !janela->isVisible());
    QCOMPARE(servicos.corpo, std::string("programa=ZPX&form=FRMTESTE"));
    QVERIFY(MessageBox::recorded().isEmpty());
    // Once events are processed, the log window has been freed.
    QApplication::processEvents();
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<TfrmLogAtuAplic *>(w)); // freed on return
}

void TestLogAtuAplic::supportMenuShowsServiceError()
{
    Servicos servicos(false);
    // The service refuses with a UTF-8 message.
    servicos.resposta = "{\"success\":false,\"message\":\"Sem permiss\xC3\xA3o\"}";
    maker::Pasta pasta({"Servicos=" + servicos.servidor->base()});
    std::unique_ptr<TfrmTeste> janela(TfMdiChild::Criar<TfrmTeste>(nullptr, QStringLiteral("Expedora.exe")));
    bool abriu = false;
    QTimer vigia;
    vigia.setInterval(10);
    connect(&vigia, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *log = qobject_cast<TfrmLogAtuAplic *>(w); log && log->isVisible()) {
                abriu = true;
                log->close();
            }
    });
    vigia.start();
    janela->Log1->trigger();
    QVERIFY(!abriu);
    QCOMPARE(MessageBox::recorded().size(), 1);
    // The refusal is shown once, as a critical box, with a full stop added.
    QCOMPARE(MessageBox::recorded().first().text, QString("Sem permissão."));
    QCOMPARE(MessageBox::recorded().first().icon, QMessageBox::Critical);

    // an address that is not configured is told the same way
    MessageBox::clearRecorded();
    // With the parameters emptied, no address is configured, and the same action reports that in a
    // single box.
    pasta.escreverParametros({});
    janela->Log1->trigger();
    QCOMPARE(MessageBox::recorded().size(), 1);
    QVERIFY(MessageBox::recorded().first().text.startsWith(
        "Endereço dos serviços da Zenvik não configurado: informe [ServicosZenvik] Servicos"));
}

void TestLogAtuAplic::staysResponsiveWhileTheServiceMisbehaves_data()
{
    QTest::addColumn<MisbehavingPeer::Mode>("modo");
    QTest::addColumn<bool>("fechar");
    QTest::newRow("silent, cancel") << MisbehavingPeer::Mode::Silent << false;
    QTest::newRow("silent, calling window closed") << MisbehavingPeer::Mode::Silent << true;
    QTest::newRow("trickle, cancel") << MisbehavingPeer::Mode::Trickle << false;
    QTest::newRow("closes mid-answer") << MisbehavingPeer::Mode::CloseMidAnswer << false;
}

void TestLogAtuAplic::staysResponsiveWhileTheServiceMisbehaves()
{
    QFETCH(MisbehavingPeer::Mode, modo);
    QFETCH(bool, fechar);
    // A peer that never answers properly, in the row's way, is set as the services address.
    MisbehavingPeer par(modo);
    maker::Pasta pasta({"Servicos=" + par.url()});
    std::unique_ptr<TfrmTeste> chamadora(TfMdiChild::Criar<TfrmTeste>(nullptr, QStringLiteral("Expedora.exe")));
    chamadora->show();
    // StallMeter measures the longest pause of the GUI event loop.
    StallMeter medidor;
    QElapsedTimer relogio;
    bool carregando = true;
    qint64 pausaAntes = -1;
    // the list cannot come: after a while the user cancels, or closes the window
    QTimer::singleShot(1500, [&] {
        if (!carregando)
            return;
        pausaAntes = medidor.longestGapMs();
        relogio.start();
        if (fechar) {
            chamadora->close();
            return;
        }
        auto *progresso = chamadora->findChild<QProgressDialog *>(QStringLiteral("progressoJob"));
        QVERIFY(progresso && progresso->isVisible());
        QVERIFY(progresso->labelText().contains("Log de Alterações"));
        progresso->findChild<QPushButton *>()->click();
    });
    QString erro;
    bool cancelado = false;
    try {
        // Opened with the caller as owner, the window must never appear. The wait must end in
        // EJobCanceled or another Exception.
        std::unique_ptr<TfrmLogAtuAplic>(TfMdiChild::Criar<TfrmLogAtuAplic>(
            chamadora.get(), QStringLiteral("/LogVersoes"), QStringLiteral("ZPX"), QStringLiteral("FRMTESTE")));
        QFAIL("no list came, the window must not open");
    } catch (const EJobCanceled &) {
        cancelado = true;
    } catch (const Exception &e) {
        erro = e.message();
    }
    carregando = false;
    // Even while waiting on the peer, the event loop never stalled for a second.
    QVERIFY2(medidor.longestGapMs() < 1000, qPrintable(QString::number(medidor.longestGapMs())));
    // When the peer's failure ended the load before 1.5 s, the error names the local address.
    if (pausaAntes < 0) {
        // the service gave up on the call: its failure is the error
        QVERIFY(!cancelado);
        QVERIFY2(erro.contains("127.0.0.1"), qPrintable(erro));
    } else {
        QVERIFY(cancelado);
        // A cancel or close is honoured within 2 s. A close is applied only after the wait ends.
        QVERIFY(relogio.elapsed() < 2000);
        if (fechar) // the close is carried out once the wait is over
            QTRY_VERIFY(!chamadora->isVisible());
    }
    // Background jobs must finish within 3 s, with none left active and no log window alive.
    QVERIFY(Job::waitForAll(3000));
    QCOMPARE(Job::activeWorks(), 0);
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<TfrmLogAtuAplic *>(w));
}

QTEST_MAIN(TestLogAtuAplic)
#include "tst_logatuaplic.moc"
