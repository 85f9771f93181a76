#include "app/FPrincExpedora.h"
#include "app/Suporte.h"
#include "data/DmGlobal.h"
#include "finders/JanelasPesquisa.h"
#include "platform/core/Localidade.h"
#include "session/Sistema.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Expedora"));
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
