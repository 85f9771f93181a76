/*
 * Starts the dispatch desk program. It answers --version without needing a display, then sets up
 * the Qt application, the locale and the failure handler for background jobs. It registers the
 * support, search, registry and e-mail hooks, and only then builds the global data module and the
 * main window. A shutdown request already pending at start ends the program before the event loop
 * runs.
 */
#include "app/EmailRelatorios.h"
#include "app/Encerramento.h"
#include "app/FPrincExpedora.h"
#include "app/Suporte.h"
#include "data/DmGlobal.h"
#include "platform/core/AppVersion.h"
#include "finders/JanelasPesquisa.h"
#include "platform/core/Job.h"
#include "platform/core/Localidade.h"
#include "platform/ui/ErrorDisplay.h"
#include "registry/FAtualizarCadClienteSintegra.h"
#include "registry/FCadTabelaTIPI.h"
#include "session/Sistema.h"

#include <QApplication>
#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    // answered before any window or display is needed
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("Expedora %s\n", AppVersion::text().toUtf8().constData());
        return 0;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Expedora"));
    QApplication::setApplicationVersion(AppVersion::text());
    QApplication::setApplicationDisplayName(QString());
    Localidade::AplicarPadrao();
    // Failures in background jobs go to ErrorDisplay by default.
    Job::setDefaultFailureHandler([](const std::exception &e) { ErrorDisplay::show(e); });
    RegistrarJanelasSuporte();
    RegistrarJanelasPesquisa();
    RegistrarConsultaCadastro();
    RegistrarTabelaTIPI();
    RegistrarEmailRelatorios();

    Encerramento encerramento;
    CriarDmGlobal(&app);
    TfrmPrinc principal;
    encerramento.setJanelaPrincipal(&principal);
    principal.show();
    if (encerramento.pedidoNaPartida()) {
        LiberarSistema();
        return 0;
    }
    encerramento.iniciarLaco();
    const int codigo = app.exec();
    // works of closed windows end on their cancel flag; none outlives the program
    Job::cancelAll();
    // Waiting after cancelling means no job is still running when LiberarSistema runs.
    Job::waitForAll();
    LiberarSistema();
    return codigo;
}
