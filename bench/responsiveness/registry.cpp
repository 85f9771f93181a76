// The tax table's refresh ("Atualizar Tabela NCM") against a files' host that
// stalls: the window thread's longest stall while the files are awaited, and
// how long "Cancelar" takes to end the transfer.

#include "MisbehavingPeer.h"
#include "Responsiveness.h"
#include "StallMeter.h"
#include "TestFolder.h"

#include "components/FMdiChild.h"
#include "data/DmGlobal.h"
#include "platform/core/Job.h"
#include "registry/FCadTabelaTIPI.h"
#include "session/Sistema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMainWindow>
#include <QMdiArea>
#include <QPushButton>
#include <QTimer>

namespace {

// Runs a local event loop for ms milliseconds. Timers, signals and repaints keep being processed
// while the bench waits, so the stall meter sees the window thread's real gaps.
void servirEventos(int ms)
{
    QEventLoop laco;
    QTimer::singleShot(ms, &laco, &QEventLoop::quit);
    laco.exec();
}

// Writes settings whose Downloads address is the peer's URL plus "/dw/". It then creates the
// database, the global data module and the connections before measuring. Teardown goes in reverse:
// window, then DmGlobal, then the session.
ResponsivenessResult atualizarTabela(MisbehavingPeer::Mode modo)
{
    MisbehavingPeer servidor(modo);
    TestFolder pasta;
    pasta.writeSettings("[Banco]\nBanco=DevartFireBird\nVersaoFirebird=3\n[Paths]\nDB=MONO:expedora.fdb\n"
                        "[ServicosZenvik]\nDownloads="
                        + (servidor.url() + QStringLiteral("/dw/")).toUtf8() + "\n");
    pasta.createDatabase();
    CriarDmGlobal(nullptr);
    Sistema()->CriarConexoes();
    Sistema()->ConfigurarConexoes();

    ResponsivenessResult resultado;
    {
        QMainWindow principal;
        principal.setCentralWidget(new QMdiArea);
        principal.resize(1000, 700);
        principal.show();
        auto *janela = TfMdiChild::Criar<TfrmCadTabelaTIPI>(&principal, QStringLiteral("/TabelaTIPI"));
        StallMeter medidor;
        janela->btAtualizar->click();
        servirEventos(1500);
        resultado.longestStallMs = medidor.longestGapMs();
        QElapsedTimer relogio;
        relogio.start();
        // If no button of that name exists, nothing is clicked and the loop below runs to its 10 s
        // limit.
        if (auto *cancelar = janela->findChild<QPushButton *>(QStringLiteral("btCancelarAtualizacao")))
            cancelar->click();
        // the cancel counts once the transfer on the worker has really stopped
        while (Job::activeWorks() > 0 && relogio.elapsed() < 10000)
            servirEventos(5);
        // -1 marks that a worker was still running after 10 s.
        resultado.cancelMs = Job::activeWorks() == 0 ? relogio.elapsed() : -1;
        janela->subWindow()->close();
        // Delivers pending deferred deletes so the closed sub-window is really gone before the
        // main window and DmGlobal are destroyed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    delete DmGlobal;
    LiberarSistema();
    return resultado;
}

} // namespace

EXPEDORA_RESPONSIVENESS_ACTION(tabelaNcmMudo, "tabela NCM: atualizar, servidor mudo",
                               [] { return atualizarTabela(MisbehavingPeer::Mode::Silent); });
EXPEDORA_RESPONSIVENESS_ACTION(tabelaNcmGotejando, "tabela NCM: atualizar, um byte por segundo",
                               [] { return atualizarTabela(MisbehavingPeer::Mode::Trickle); });
