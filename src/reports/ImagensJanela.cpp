/*
 * Points each listed button at the global module's standard picture list, or at one built for the
 * window when that list is missing.
 */
#include "reports/ImagensJanela.h"

#include "components/ImagensPadrao.h"
#include "components/TVXButton.h"
#include "data/DmGlobal.h"

void UsarImagensPadrao(QWidget *janela, const QList<TVXButton *> &botoes)
{
    TVXImageList *imagens = DmGlobal ? DmGlobal->imPadrao : nullptr;
    if (!imagens)
        imagens = CriarImagensPadrao(janela);
    for (TVXButton *botao : botoes)
        botao->setImageList(imagens);
}
