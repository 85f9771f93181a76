// The support windows' server calls against a peer that never answers: the
// ticket windows, the version log and the download list.

#include "Responsiveness.h"

#include "MisbehavingPeer.h"
#include "StallMeter.h"
#include "TestDatabase.h"
#include "TestFolder.h"
#include "components/FMdiChild.h"
#include "platform/core/Job.h"
#include "platform/ui/MessageBox.h"
#include "session/Sistema.h"
#include "support/FCadRedmine.h"
#include "support/FLogAtuAplic.h"
#include "support/FPesqRedmine.h"
#include "support/FRedmineInterno.h"
#include "support/TrabalhoJanela.h"
#include "support/VXDownloadList.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QShortcut>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// How long each action is left stalling before it is measured and cancelled. It is also the delay
// of the version log's cancel timer.
constexpr int StallWatchMs = 1000;

// A program folder whose maker hosts and ticket server are the stalling
// peer, with a database holding the user "ANA".
class Ambiente {
public:
    // Writes settings that use the peer as the Servicos, API and Tickets host, with the optional
    // redmine text appended as an extra section. It then writes Servico.ini and creates the
    // database with user ANA. Finally it builds the connections and data modules.
    explicit Ambiente(const QString &peer, const QByteArray &redmine = {})
    {
        folder.writeSettings("[Banco]\nBanco=DevartFireBird\nVersaoFirebird=3\n[Paths]\nDB=MONO:expedora.fdb\n"
                             "ACESSO=MONO:expedora.fdb\n[CodigoDaEmpresa]\nCodEmpresa=77\n[ServicosZenvik]\nServicos="
                             + peer.toUtf8() + "\nAPI=" + peer.toUtf8() + "\nTickets=" + peer.toUtf8() + "\n" + redmine);
        // Servico.ini goes into the same folder. If it cannot be opened, no file is written and
        // setup carries on.
        QFile segredos(folder.filePath(QStringLiteral("Servico.ini")));
        if (segredos.open(QIODevice::WriteOnly))
            segredos.write("[ZENVIK]\nClienteV1=cliente\nSegredoV1=segredo\nProvaDiaria=diaria\n"
                           "ChaveTickets=0123456789abcdef0123456789abcdef01234567\n");
        segredos.close();
        TestDatabase::exec(folder.createDatabase(),
                           {QStringLiteral("INSERT INTO USUARIOS (NOME_US, NOME_COMPLETO_US, EMAIL_US) "
                                           "VALUES ('ANA', 'Ana Souza', 'ana@exemplo.com')")});
        TSistema *s = Sistema();
        s->CriarConexoes();
        s->ConfigurarConexoes();
        s->CriarDataModules();
    }
    // The folder member is destroyed after this body runs, so the session is released while its
    // files still exist.
    ~Ambiente() { LiberarSistema(); }

    TestFolder folder;
};

// Time until every worker is gone, from now.
qint64 workersGoneMs()
{
    QElapsedTimer clock;
    clock.start();
    // Returns the elapsed time even on timeout, so a value near 10000 means workers were still
    // active.
    while (Job::activeWorks() > 0 && clock.elapsed() < 10000)
        QTest::qWait(5);
    return clock.elapsed();
}

// Lets the call stall for a while, then presses Esc on the busy window.
ResponsivenessResult stallThenEsc(QWidget *window, StallMeter &meter)
{
    // qWait keeps serving events during the wait, which lets the meter see the window thread's
    // gaps while the call hangs.
    QTest::qWait(StallWatchMs);
    ResponsivenessResult r;
    r.longestStallMs = meter.longestGapMs();
    const QList<QShortcut *> esc = window->findChildren<QShortcut *>(QStringLiteral("atalhoCancelarJob"));
    // cancelMs keeps its default when the window is not busy or has no cancel shortcut.
    if (!TrabalhoJanela::Ocupada(window) || esc.isEmpty())
        return r; // the call is not running: outside the goal
    QElapsedTimer clock;
    clock.start();
    // The shortcut's signal is emitted directly, as a key press would. When several exist, the
    // last one found is used.
    emit esc.last()->activated();
    workersGoneMs();
    r.cancelMs = clock.elapsed();
    return r;
}

template <typename Window, typename... Args>
std::unique_ptr<Window> open(Args &&...args)
{
    // The window is created without a parent under the name "Tela". The unique_ptr owns it, so it
    // is deleted before the Ambiente and peer declared earlier in each action.
    std::unique_ptr<Window> window(TfMdiChild::Criar<Window>(nullptr, QStringLiteral("Tela"), std::forward<Args>(args)...));
    window->show();
    return window;
}

// The attachment's content_url points at the peer, so downloading it also goes to the silent host.
QJsonObject ticket(const MisbehavingPeer &peer)
{
    return QJsonObject{
        {"id", 31},
        {"subject", "Assunto"},
        {"created_on", "2026-03-04T08:09:10Z"},
        {"updated_on", "2026-03-05T08:09:10Z"},
        {"attachments", QJsonArray{QJsonObject{{"id", 8},
                                               {"filename", "nota.pdf"},
                                               {"content_url", peer.url() + "/attachments/download/8/nota.pdf"}}}}};
}

ResponsivenessResult ticketSearch()
{
    // The peer is declared first, so it outlives the Ambiente and the window, which are destroyed
    // in reverse order.
    MisbehavingPeer peer(MisbehavingPeer::Mode::Silent);
    Ambiente ambiente(peer.url());
    auto window = open<TfrmPesqRedmine>(QStringLiteral("ANA"), QStringLiteral("77"));
    StallMeter meter;
    window->btPesq->click();
    return stallThenEsc(window.get(), meter);
}

ResponsivenessResult ticketAttachmentDownload()
{
    MisbehavingPeer peer(MisbehavingPeer::Mode::Silent);
    Ambiente ambiente(peer.url());
    auto window = open<TfrmPesqRedmine>(QStringLiteral("ANA"), QStringLiteral("77"));
    window->CarregarTicket(ticket(peer));
    StallMeter meter;
    window->btBaixarAnexoClick();
    return stallThenEsc(window.get(), meter);
}

ResponsivenessResult ticketAttachmentUpload()
{
    MisbehavingPeer peer(MisbehavingPeer::Mode::Silent);
    Ambiente ambiente(peer.url());
    auto window = open<TfrmPesqRedmine>(QStringLiteral("ANA"), QStringLiteral("77"));
    window->CarregarTicket(ticket(peer));
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("anexo.txt")));
    if (file.open(QIODevice::WriteOnly))
        file.write("dados");
    file.close();
    // AnexarArquivo gets this file through EscolherArquivo instead of asking. The lambda captures
    // file by reference, and file lives until this function returns.
    window->EscolherArquivo = [&] { return file.fileName(); };
    StallMeter meter;
    window->AnexarArquivo();
    return stallThenEsc(window.get(), meter);
}

ResponsivenessResult ticketNote()
{
    MisbehavingPeer peer(MisbehavingPeer::Mode::Silent);
    Ambiente ambiente(peer.url());
    auto window = open<TfrmPesqRedmine>(QStringLiteral("ANA"), QStringLiteral("77"));
    window->CarregarTicket(ticket(peer));
    window->mmAddNota->setPlainText(QStringLiteral("nota"));
    StallMeter meter;
    window->GravarNota();
    return stallThenEsc(window.get(), meter);
}

ResponsivenessResult requesterLookup()
{
    MisbehavingPeer peer(MisbehavingPeer::Mode::Silent);
    Ambiente ambiente(peer.url("https"));
    StallMeter meter;
    auto window = open<TfrmCadRedmine>(QStringLiteral("TfrmPrincipal"), QStringLiteral("ANA"), QStringLiteral("77"));
    meter.restart(); // the window's own building (its screen picture) is not the call
    return stallThenEsc(window.get(), meter);
}

ResponsivenessResult ticketSend()
{
    MisbehavingPeer peer(MisbehavingPeer::Mode::Silent);
    Ambiente ambiente(peer.url("https"));
    auto window = open<TfrmCadRedmine>(QStringLiteral("TfrmPrincipal"), QStringLiteral("ANA"), QStringLiteral("77"));
    // the requester's lookup is given up on, the ticket goes without a watcher
    for (QShortcut *esc : window->findChildren<QShortcut *>(QStringLiteral("atalhoCancelarJob")))
        emit esc->activated();
    workersGoneMs();
    window->dbTitulo->setText(QStringLiteral("T"));
    window->dbDescricao->setPlainText(QStringLiteral("D"));
    StallMeter meter;
    window->btAddTarefaRedmine->click();
    return stallThenEsc(window.get(), meter);
}

ResponsivenessResult internalTicketOpening()
{
    MisbehavingPeer peer(MisbehavingPeer::Mode::Silent);
    Ambiente ambiente(peer.url("https"), "[REDMINE]\nKEY=chave\n");
    StallMeter meter;
    auto window = open<TfrmRedmineInterno>(QStringLiteral("TfrmPrincipal"));
    meter.restart(); // the window's own building (its screen picture) is not the call
    return stallThenEsc(window.get(), meter);
}

ResponsivenessResult versionLog()
{
    MisbehavingPeer peer(MisbehavingPeer::Mode::Silent);
    Ambiente ambiente(peer.url());
    // A bare MDI child that serves as the owner of the log window.
    class Caller : public TfMdiChild {
    public:
        Caller() : TfMdiChild(nullptr) {}
    } caller;
    caller.show();
    StallMeter meter;
    ResponsivenessResult r;
    QElapsedTimer clock;
    // the log cannot open without its list: "Cancelar" on its progress
    QTimer::singleShot(StallWatchMs, &caller, [&] {
        r.longestStallMs = meter.longestGapMs();
        if (auto *progress = caller.findChild<QProgressDialog *>(QStringLiteral("progressoJob"))) {
            clock.start();
            progress->findChild<QPushButton *>()->click();
        }
    });
    try {
        // If Criar returns a window, it is deleted at once. The cancel is expected to end Criar by
        // throwing EJobCanceled.
        delete TfMdiChild::Criar<TfrmLogAtuAplic>(&caller, QStringLiteral("/LogVersoes"), QStringLiteral("ZPX"),
                                                  QStringLiteral("FRMTESTE"));
    } catch (const EJobCanceled &) {
        // clock is valid only if the timer really found the progress dialog and clicked.
        if (clock.isValid()) {
            workersGoneMs();
            r.cancelMs = clock.elapsed();
        }
    } catch (const std::exception &) {
        // the peer gave up before the cancel: outside the goal
    }
    return r;
}

ResponsivenessResult downloadList()
{
    MisbehavingPeer peer(MisbehavingPeer::Mode::Silent);
    Ambiente ambiente(peer.url());
    TVXDownloadList list;
    list.UrlServidor = peer.url() + QStringLiteral("/dw/");
    TVXDownloadItem *item = list.Arquivos().Add();
    item->Arquivo = QStringLiteral("TIPI.CSV");
    item->Destino = QStringLiteral("%APP%/tabela_tipi/");
    // tdSempreBaixar makes the single item a download that Iniciar must fetch from the silent
    // peer.
    item->Tipo = tdSempreBaixar;
    item->Enabled = true;
    StallMeter meter;
    list.Iniciar();
    QTest::qWait(StallWatchMs);
    ResponsivenessResult r;
    r.longestStallMs = meter.longestGapMs();
    // A list no longer running after the wait leaves cancelMs at its default.
    if (!list.EmAndamento())
        return r;
    QElapsedTimer clock;
    clock.start();
    list.Cancelar();
    workersGoneMs();
    r.cancelMs = clock.elapsed();
    return r;
}

// error boxes of the actions are not what is measured
const bool quietBoxes = [] {
    MessageBox::startRecording();
    return true;
}();

} // namespace

// Each registration pairs an identifier, the window's action label and the function measured.
EXPEDORA_RESPONSIVENESS_ACTION(ticketSearch, "Consultar Ticket: Pesquisar", ticketSearch);
EXPEDORA_RESPONSIVENESS_ACTION(ticketNote, "Consultar Ticket: Gravar Nota", ticketNote);
EXPEDORA_RESPONSIVENESS_ACTION(ticketAttachmentUpload, "Consultar Ticket: Adicionar Arquivo", ticketAttachmentUpload);
EXPEDORA_RESPONSIVENESS_ACTION(ticketAttachmentDownload, "Consultar Ticket: Download Arquivo", ticketAttachmentDownload);
EXPEDORA_RESPONSIVENESS_ACTION(requesterLookup, "Cadastro de Ticket: token e solicitante", requesterLookup);
EXPEDORA_RESPONSIVENESS_ACTION(ticketSend, "Cadastro de Ticket: Enviar", ticketSend);
EXPEDORA_RESPONSIVENESS_ACTION(internalTicketOpening, "Enviar Tarefa Redmine: abertura", internalTicketOpening);
EXPEDORA_RESPONSIVENESS_ACTION(versionLog, "Log de Alterações", versionLog);
EXPEDORA_RESPONSIVENESS_ACTION(downloadList, "Lista de downloads", downloadList);
