#include "app/FPrincExpedora.h"
#include "app/Suporte.h"
#include "data/DmGlobal.h"
#include "platform/core/Localidade.h"
#include "platform/core/TerminationSignals.h"
#include "session/Sistema.h"

#include <QApplication>
#include <QPointer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Expedora"));
    QApplication::setApplicationDisplayName(QString());
    Localidade::AplicarPadrao();
    RegistrarJanelasSuporte();

    // A logout, a shutdown or Ctrl+C closes the main window as the user
    // would, so that the program ends through its usual path and the
    // database is detached on the way out.
    QPointer<TfrmPrinc> janelaPrincipal;
    TerminationSignals::install([&janelaPrincipal] {
        if (janelaPrincipal)
            janelaPrincipal->close();
        QCoreApplication::quit(); // also from inside a box or a window shown modally
    });

    CriarDmGlobal(&app);
    TfrmPrinc principal;
    janelaPrincipal = &principal;
    principal.show();
    TerminationSignals::reclaim(); // the database client took SIGINT and SIGTERM when it was first used
    const int codigo = app.exec();
    LiberarSistema();
    return codigo;
}
