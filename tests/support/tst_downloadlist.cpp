/*
 * Tests the download list against a local web server that serves files under /dw/, counts the
 * requests for each name, and can cut one file off halfway or hold one until it is released. Each
 * test fills a TVXDownloadList through item(), points UrlServidor at the server, calls Iniciar and
 * waits for OnDownloadComplete. It then checks the files under a temporary program folder from
 * maker::Pasta, the request counts, and the OnProgress, OnDownloadError and OnDownloadCanceled
 * signals. The server handler runs on the server's thread and reads the same maps the test writes,
 * so the request counts are guarded by one mutex.
 */
#include "MakerPeers.h"
#include "MisbehavingPeer.h"
#include "StallMeter.h"
#include "platform/core/Job.h"
#include "platform/core/Exception.h"
#include "support/VXDownloadList.h"

#include <QDir>
#include <QSignalSpy>
#include <QtTest>
#include <atomic>
#include <map>
#include <mutex>

namespace {

// The maker's download folder: files by name, request counts, and a file
// that breaks off halfway or waits until released.
class Publicados {
public:
    // The handler registered below captures this, so it depends on servidor being a member that is
    // destroyed together with this object.
    explicit Publicados(bool https = false)
        : servidor(https ? maker::servidorHttps() : std::make_unique<LocalWebServer>())
    {
        // The route takes everything after /dw/ as the first capture group, so a request for
        // /dw/TIPI.CSV gives the name "TIPI.CSV".
        servidor->server().Get(R"(/dw/(.+))", [this](const httplib::Request &req, httplib::Response &res) {
            const std::string nome = req.matches[1];
            std::string conteudo;
            {
                std::lock_guard lock(mutex);
                // The request is counted before the existence check, so pedidosDe also records
                // requests that end in a 404.
                ++pedidos[nome];
                if (!arquivos.count(nome)) {
                    // This is the answer the "error status" row relies on; the list reports it as
                    // the status line "HTTP/1.1 404 Not Found".
                    res.status = 404;
                    res.set_content("nao existe", "text/html");
                    return;
                }
                // The content is copied while the lock is held, so the broken and held paths below
                // run without the mutex and pedidosDe can still answer during them.
                conteudo = arquivos[nome];
            }
            if (nome == quebrado) {
                // announces the whole file, sends half of it and hangs up
                res.set_content_provider(conteudo.size(), "text/csv",
                                         [conteudo](size_t offset, size_t, httplib::DataSink &sink) {
                                             // The full size is announced, but the provider stops
                                             // once the offset reaches half. For 200000 bytes, the
                                             // call at offset 0 writes 100000 bytes, and the call
                                             // at offset 100000 returns false, which aborts the
                                             // answer.
                                             if (offset >= conteudo.size() / 2)
                                                 return false;
                                             sink.write(conteudo.data(), conteudo.size() / 2);
                                             return true;
                                         });
                return;
            }
            if (nome == demorado)
                servidor->holdUntilReleased(20000);
            res.set_content(conteudo, "text/csv");
        });
    }
    // Reads under the lock; operator[] yields 0 for a name that was never requested.
    int pedidosDe(const std::string &nome)
    {
        std::lock_guard lock(mutex);
        return pedidos[nome];
    }
    // The base ends in /dw/, so the list only has to append each item's Arquivo.
    QString base() const { return servidor->url("/dw/"); }

    std::unique_ptr<LocalWebServer> servidor;
    std::mutex mutex;
    // Maps each published name to its body. Tests fill it before Iniciar; a name missing here is
    // answered with 404.
    std::map<std::string, std::string> arquivos;
    std::map<std::string, int> pedidos;
    // Names the file served half and then cut (quebrado), and the file held until release
    // (demorado).
    std::string quebrado, demorado;
};

// Adds an item through Arquivos().Add(), which returns a pointer into the list, so the pointer is
// valid only while the list lives. The default destination uses the %APP% placeholder that
// CaminhoLocal resolves.
TVXDownloadItem *item(TVXDownloadList &lista, const QString &arquivo, TVXDownloadType tipo, bool enabled = true,
                      const QString &destino = QStringLiteral("%APP%\\tabela_tipi\\"))
{
    TVXDownloadItem *i = lista.Arquivos().Add();
    i->Arquivo = arquivo;
    i->Destino = destino;
    i->Tipo = tipo;
    i->Enabled = enabled;
    return i;
}

// Returns a marker instead of an empty array when the file can't be opened, so a missing file
// shows up clearly in a failed comparison.
QByteArray ler(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
}

// Creates the parent folders first, because a fresh Pasta has no tabela_tipi folder. A failed
// QVERIFY here returns only from this helper.
void escrever(const QString &caminho, const QByteArray &conteudo)
{
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    QFile f(caminho);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(conteudo);
}

} // namespace

class TestDownloadList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void localPath_data();
    void localPath();
    void itemDefaultsAndDisplayName();
    void addressComesFromTheSettings();
    void allDisabledCompletesAtOnce();
    void downloadsEnabledItemsInOrderWithProgress_data();
    void downloadsEnabledItemsInOrderWithProgress();
    void existingFileIsSkippedWithoutARequest();
    void failedDownloadKeepsTheOldFileAndGoesOn_data();
    void failedDownloadKeepsTheOldFileAndGoesOn();
    void startingDuringARunIsRefused();
    void destroyingTheListStopsTheTransfer();
    void staysResponsiveWhileThePeerMisbehaves_data();
    void staysResponsiveWhileThePeerMisbehaves();
};

// Registers the mode enum so it can be used as a QTest data column.
Q_DECLARE_METATYPE(MisbehavingPeer::Mode)

void TestDownloadList::initTestCase()
{
    // Every HTTPS server in these tests depends on maker's certificates. A failure here skips the
    // rest of the suite and shows the certificate error.
    QVERIFY2(maker::certificados().isValid(), qPrintable(maker::certificados().error()));
}

void TestDownloadList::localPath_data()
{
    QTest::addColumn<QString>("destino");
    QTest::addColumn<QString>("arquivo");
    QTest::addColumn<QString>("esperado"); // "<app>" stands for the program folder
    QTest::newRow("suite's form") << "%APP%\\tabela_tipi\\" << "TIPI.CSV" << "<app>/tabela_tipi/TIPI.CSV";
    // The placeholder is matched regardless of case, and a separator is added when it is missing:
    // "%app%tabela" with "ncm.csv" gives <app>/tabela/ncm.csv.
    QTest::newRow("lower case, no separator") << "%app%tabela" << "ncm.csv" << "<app>/tabela/ncm.csv";
    QTest::newRow("mixed case") << "%ApP%dados/x/" << "a.csv" << "<app>/dados/x/a.csv";
    // A destination without the placeholder is used exactly as given.
    QTest::newRow("absolute folder") << "/var/tmp/zpx" << "b.csv" << "/var/tmp/zpx/b.csv";
    // Only the file-name part of Arquivo is kept: its folders and ".." are dropped, so the file
    // lands directly in the destination.
    QTest::newRow("file-name part only") << "%APP%" << "tabelas/2026/../LISTA_NCM.csv" << "<app>/LISTA_NCM.csv";
}

void TestDownloadList::localPath()
{
    QFETCH(QString, destino);
    QFETCH(QString, arquivo);
    QFETCH(QString, esperado);
    // The expected text has <app> replaced by this Pasta's folder path, which is the folder %APP%
    // must resolve to.
    maker::Pasta pasta;
    TVXDownloadItem i;
    i.Destino = destino;
    i.Arquivo = arquivo;
    QCOMPARE(TVXDownloadList::CaminhoLocal(i), QString(esperado).replace("<app>", pasta.folder.path()));
}

void TestDownloadList::itemDefaultsAndDisplayName()
{
    TVXDownloadItem i;
    // A new item defaults to downloading only when the file is missing, starts disabled, and shows
    // a fixed name until Arquivo is set.
    QCOMPARE(i.Tipo, tdBaixarInexistente);
    QVERIFY(!i.Enabled);
    QCOMPARE(i.DisplayName(), QString("Novo arquivo"));
    i.Arquivo = QStringLiteral("TIPI.CSV");
    QCOMPARE(i.DisplayName(), QString("TIPI.CSV"));
}

void TestDownloadList::addressComesFromTheSettings()
{
    maker::Pasta pasta({"Servicos=servicos.exemplo:8080"});
    QCOMPARE(TVXDownloadList().UrlServidor, QString("http://servicos.exemplo:8080/dw/"));
    pasta.escreverParametros({"Servicos=servicos.exemplo", "Downloads=https://arquivos.exemplo/publicados/"});
    QCOMPARE(TVXDownloadList().UrlServidor, QString("https://arquivos.exemplo/publicados/"));
    pasta.escreverParametros({});
    QCOMPARE(TVXDownloadList().UrlServidor, QString());
}

void TestDownloadList::allDisabledCompletesAtOnce()
{
    maker::Pasta pasta;
    TVXDownloadList lista;
    item(lista, QStringLiteral("a.csv"), tdSempreBaixar, false);
    item(lista, QStringLiteral("b.csv"), tdSempreBaixar, false);
    QSignalSpy fim(&lista, &TVXDownloadList::OnDownloadComplete);
    // With every item disabled, Iniciar emits completion before it returns and leaves the list
    // idle, so no event loop is needed.
    lista.Iniciar();
    QCOMPARE(fim.count(), 1);
    QVERIFY(!lista.EmAndamento());
}

void TestDownloadList::downloadsEnabledItemsInOrderWithProgress_data()
{
    QTest::addColumn<bool>("https");
    QTest::newRow("http") << false;
    QTest::newRow("https") << true;
}

void TestDownloadList::downloadsEnabledItemsInOrderWithProgress()
{
    QFETCH(bool, https);
    // The data rows run this test once over plain HTTP and once over HTTPS.
    Publicados dw(https);
    dw.arquivos["GRUPO_TIPI.CSV"] = "grupo;descricao\n01;animais\n";
    // The last progress report for this item must carry 300000 both as its maximum and as its
    // position.
    dw.arquivos["TIPI.CSV"] = std::string(300000, 't');
    dw.arquivos["nao.csv"] = "nunca";
    maker::Pasta pasta;
    TVXDownloadList lista;
    lista.UrlServidor = dw.base();
    TVXDownloadItem *grupo = item(lista, QStringLiteral("GRUPO_TIPI.CSV"), tdSempreBaixar);
    // A disabled item between the two enabled ones must never be requested and must not appear in
    // the progress order.
    item(lista, QStringLiteral("nao.csv"), tdSempreBaixar, false);
    TVXDownloadItem *tipi = item(lista, QStringLiteral("TIPI.CSV"), tdSempreBaixar);
    // The old content is written first, so the test proves that tdSempreBaixar replaces an
    // existing file.
    escrever(TVXDownloadList::CaminhoLocal(*tipi), "versao antiga");

    QList<TVXDownloadItem *> ordem;
    qint64 ultimoMax = 0, ultimaPosicao = 0;
    // Checks that progress is delivered on the test's own thread. An item is appended only when it
    // differs from the last one, so ordem ends up as the order in which the items reported.
    connect(&lista, &TVXDownloadList::OnProgress, this, [&](TVXDownloadItem *i, qint64 max, qint64 posicao) {
        QVERIFY(QThread::currentThread() == thread());
        if (ordem.isEmpty() || ordem.last() != i)
            ordem << i;
        if (i == tipi) {
            ultimoMax = max;
            ultimaPosicao = posicao;
        }
    });
    QSignalSpy erros(&lista, &TVXDownloadList::OnDownloadError);
    QSignalSpy fim(&lista, &TVXDownloadList::OnDownloadComplete);
    lista.Iniciar();
    QVERIFY(lista.EmAndamento());
    // wait runs the event loop for up to 20 s; the short qWait afterward lets any late, extra
    // signals arrive before they are counted.
    QVERIFY(fim.wait(20000));
    QTest::qWait(50);

    QCOMPARE(fim.count(), 1);
    QCOMPARE(erros.count(), 0);
    QCOMPARE(ordem, QList<TVXDownloadItem *>({grupo, tipi}));
    QCOMPARE(ultimoMax, qint64(300000));
    QCOMPARE(ultimaPosicao, qint64(300000));
    QCOMPARE(ler(pasta.folder.filePath("tabela_tipi/GRUPO_TIPI.CSV")), QByteArray("grupo;descricao\n01;animais\n"));
    QCOMPARE(ler(pasta.folder.filePath("tabela_tipi/TIPI.CSV")), QByteArray(300000, 't'));
    QCOMPARE(dw.pedidosDe("nao.csv"), 0);
    // Exactly two files means the download left no temporary file beside them.
    QCOMPARE(QDir(pasta.folder.filePath("tabela_tipi")).entryList(QDir::Files).size(), 2); // no temporary left
}

void TestDownloadList::existingFileIsSkippedWithoutARequest()
{
    Publicados dw;
    dw.arquivos["ncm_un_trib.csv"] = "novo";
    dw.arquivos["LISTA_NCM.csv"] = "lista";
    maker::Pasta pasta;
    TVXDownloadList lista;
    lista.UrlServidor = dw.base();
    // An existing local file with tdBaixarInexistente is neither requested nor changed, while the
    // missing file next to it is still fetched.
    TVXDownloadItem *existente = item(lista, QStringLiteral("ncm_un_trib.csv"), tdBaixarInexistente);
    item(lista, QStringLiteral("LISTA_NCM.csv"), tdBaixarInexistente);
    escrever(TVXDownloadList::CaminhoLocal(*existente), "local");
    QSignalSpy fim(&lista, &TVXDownloadList::OnDownloadComplete);
    lista.Iniciar();
    QVERIFY(fim.wait(20000));
    QCOMPARE(dw.pedidosDe("ncm_un_trib.csv"), 0);
    QCOMPARE(ler(pasta.folder.filePath("tabela_tipi/ncm_un_trib.csv")), QByteArray("local"));
    QCOMPARE(ler(pasta.folder.filePath("tabela_tipi/LISTA_NCM.csv")), QByteArray("lista"));
    QCOMPARE(fim.count(), 1);
}

void TestDownloadList::failedDownloadKeepsTheOldFileAndGoesOn_data()
{
    QTest::addColumn<bool>("interrompido"); // else: not published (404)
    QTest::newRow("transfer broken off") << true;
    QTest::newRow("error status") << false;
}

void TestDownloadList::failedDownloadKeepsTheOldFileAndGoesOn()
{
    QFETCH(bool, interrompido);
    Publicados dw;
    // The broken-off row publishes TIPI.CSV and cuts it in half; the other row leaves it
    // unpublished, so the server answers 404.
    if (interrompido) {
        dw.arquivos["TIPI.CSV"] = std::string(200000, 'n');
        dw.quebrado = "TIPI.CSV";
    }
    dw.arquivos["GRUPO_TIPI.CSV"] = "grupo";
    maker::Pasta pasta;
    TVXDownloadList lista;
    lista.UrlServidor = dw.base();
    TVXDownloadItem *tipi = item(lista, QStringLiteral("TIPI.CSV"), tdSempreBaixar);
    item(lista, QStringLiteral("GRUPO_TIPI.CSV"), tdSempreBaixar);
    // This content must survive both failures: the partial body must not replace it.
    escrever(TVXDownloadList::CaminhoLocal(*tipi), "tabela completa de ontem");

    QSignalSpy erros(&lista, &TVXDownloadList::OnDownloadError);
    QSignalSpy fim(&lista, &TVXDownloadList::OnDownloadComplete);
    lista.Iniciar();
    QVERIFY(fim.wait(20000));
    QTest::qWait(50);
    QCOMPARE(fim.count(), 1);
    QCOMPARE(erros.count(), 1);
    // The error signal carries the failed item and a message. Only the 404 row pins the exact
    // text; the broken-off row only requires it to be non-empty.
    QCOMPARE(erros.first().at(0).value<TVXDownloadItem *>(), tipi);
    QVERIFY(!erros.first().at(1).toString().isEmpty());
    if (!interrompido)
        QCOMPARE(erros.first().at(1).toString(), QString("HTTP/1.1 404 Not Found"));
    QCOMPARE(ler(pasta.folder.filePath("tabela_tipi/TIPI.CSV")), QByteArray("tabela completa de ontem"));
    QCOMPARE(ler(pasta.folder.filePath("tabela_tipi/GRUPO_TIPI.CSV")), QByteArray("grupo"));
    // Two files means the cut transfer left nothing behind.
    QCOMPARE(QDir(pasta.folder.filePath("tabela_tipi")).entryList(QDir::Files).size(), 2);
}

void TestDownloadList::startingDuringARunIsRefused()
{
    Publicados dw;
    dw.arquivos["lento.csv"] = "lento";
    dw.demorado = "lento.csv";
    maker::Pasta pasta;
    TVXDownloadList lista;
    lista.UrlServidor = dw.base();
    item(lista, QStringLiteral("lento.csv"), tdSempreBaixar);
    QSignalSpy fim(&lista, &TVXDownloadList::OnDownloadComplete);
    // The first Iniciar returns while the server is holding lento.csv, so the second call must
    // throw the "already downloading" Exception.
    lista.Iniciar();
    try {
        lista.Iniciar();
        QFAIL("a second start during a run must be refused");
    } catch (const Exception &e) {
        QCOMPARE(e.message(), QString("Os arquivos já estão sendo baixados."));
    }
    // Releases the held answer so the first run can finish.
    dw.servidor->release();
    QVERIFY(fim.wait(20000));
    QTest::qWait(50);
    QCOMPARE(fim.count(), 1);
    // The refused start made no second request.
    QCOMPARE(dw.pedidosDe("lento.csv"), 1);
    // a finished list starts again
    lista.Iniciar();
    QVERIFY(fim.wait(20000));
    QCOMPARE(fim.count(), 2);
}

void TestDownloadList::destroyingTheListStopsTheTransfer()
{
    Publicados dw;
    dw.arquivos["lento.csv"] = "lento";
    dw.demorado = "lento.csv";
    maker::Pasta pasta;
    bool terminou = false;
    {
        // The list lives in an inner scope, so its destructor runs while the server is still
        // holding the request.
        TVXDownloadList lista;
        lista.UrlServidor = dw.base();
        TVXDownloadItem *i = item(lista, QStringLiteral("lento.csv"), tdSempreBaixar);
        connect(&lista, &TVXDownloadList::OnDownloadComplete, this, [&] { terminou = true; });
        lista.Iniciar();
        // Runs the event loop until the request has arrived, so the destruction happens in the
        // middle of the transfer.
        QTRY_COMPARE(dw.pedidosDe("lento.csv"), 1);
        Q_UNUSED(i);
    } // waits for its worker, which gives up the transfer
    // After destruction the completion lambda must never run, and no file, partial or whole, may
    // appear.
    QTest::qWait(50);
    QVERIFY(!terminou);
    QVERIFY(!QFileInfo::exists(pasta.folder.filePath("tabela_tipi/lento.csv")));
    QCOMPARE(QDir(pasta.folder.filePath("tabela_tipi")).entryList(QDir::Files).size(), 0);
}

void TestDownloadList::staysResponsiveWhileThePeerMisbehaves_data()
{
    QTest::addColumn<MisbehavingPeer::Mode>("modo");
    QTest::addColumn<bool>("destruir");
    // Each row pairs a misbehavior of the peer with an ending: Cancelar, or destroying the list.
    // Some peers may make the run end on its own.
    QTest::newRow("silent, cancel") << MisbehavingPeer::Mode::Silent << false;
    QTest::newRow("silent, list goes away") << MisbehavingPeer::Mode::Silent << true;
    QTest::newRow("trickle, cancel") << MisbehavingPeer::Mode::Trickle << false;
    QTest::newRow("closes mid-answer") << MisbehavingPeer::Mode::CloseMidAnswer << false;
}

void TestDownloadList::staysResponsiveWhileThePeerMisbehaves()
{
    QFETCH(MisbehavingPeer::Mode, modo);
    QFETCH(bool, destruir);
    MisbehavingPeer par(modo);
    maker::Pasta pasta;
    // Held in a unique_ptr so that the destruir rows can destroy the list mid-run with reset().
    auto lista = std::make_unique<TVXDownloadList>();
    lista->UrlServidor = par.url() + "/dw/";
    item(*lista, QStringLiteral("TIPI.CSV"), tdSempreBaixar);
    QSignalSpy erros(lista.get(), &TVXDownloadList::OnDownloadError);
    QSignalSpy fim(lista.get(), &TVXDownloadList::OnDownloadComplete);
    QSignalSpy cancelado(lista.get(), &TVXDownloadList::OnDownloadCanceled);
    // Its longestGapMs must stay under 1000 ms, both after the wait loop and at the end.
    StallMeter medidor;
    lista->Iniciar();
    QElapsedTimer relogio;
    relogio.start();
    // Polls for up to 1500 ms while the event loop runs; by then the peer has either ended the run
    // or the list is still busy.
    while (lista->EmAndamento() && relogio.elapsed() < 1500)
        QTest::qWait(20);
    QVERIFY2(medidor.longestGapMs() < 1000, qPrintable(QString::number(medidor.longestGapMs())));
    relogio.restart();
    // Three outcomes: the run already ended with exactly one error, the list is destroyed, or it
    // is cancelled.
    if (!lista->EmAndamento()) {
        // the peer gave up: told once, and the list went on to its end
        QCOMPARE(erros.count(), 1);
        QCOMPARE(fim.count(), 1);
    } else if (destruir) {
        lista.reset();
    } else {
        // Cancelar takes effect before it returns: the list is idle at once, with one canceled
        // signal and no later complete or error signal.
        lista->Cancelar();
        QVERIFY(!lista->EmAndamento());
        QCOMPARE(cancelado.count(), 1);
        QTest::qWait(50);
        QCOMPARE(fim.count(), 0);
        QCOMPARE(erros.count(), 0);
    }
    // the transfer ends at once, and no worker is left
    QTRY_VERIFY_WITH_TIMEOUT(Job::activeWorks() == 0, 2000);
    // Ending the transfer took under 2000 ms from the point where the ending was chosen.
    QVERIFY(relogio.elapsed() < 2000);
    // Every Job work must finish within 3000 ms, so nothing keeps running after the test.
    QVERIFY(Job::waitForAll(3000));
    QVERIFY2(medidor.longestGapMs() < 1000, qPrintable(QString::number(medidor.longestGapMs())));
    // Whichever way the run ended, no TIPI.CSV may have been written.
    QVERIFY(!QFileInfo::exists(pasta.folder.filePath("tabela_tipi/TIPI.CSV")));
}

QTEST_GUILESS_MAIN(TestDownloadList)
#include "tst_downloadlist.moc"
