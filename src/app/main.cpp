#include "app/FPrincExpedora.h"
#include "app/Suporte.h"
#include "data/DmGlobal.h"
#include "platform/core/AppVersion.h"
#include "finders/JanelasPesquisa.h"
#include "platform/core/Localidade.h"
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
    RegistrarJanelasSuporte();
    RegistrarJanelasPesquisa();

    CriarDmGlobal(&app);
    TfrmPrinc principal;
    principal.show();
    const int codigo = app.exec();
    LiberarSistema();
    return codigo;
}
