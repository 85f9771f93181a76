#include "app/Encerramento.h"
#include "app/FPrincExpedora.h"
#include "app/Suporte.h"
#include "data/DmGlobal.h"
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
    LiberarSistema();
    return codigo;
}
