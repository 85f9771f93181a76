#pragma once

#include "components/TVXButton.h"

#include <QLayout>
#include <QStringList>
#include <QWidget>
#include <algorithm>

// The buttons shown on area, left to right, as "name|caption|image action";
// hidden ones are left out, so the line is what the user sees.
inline QStringList BotoesVisiveis(QWidget *area)
{
    if (QWidget *janela = area->window(); janela->layout())
        janela->layout()->activate();
    QList<TVXButton *> botoes;
    for (TVXButton *b : area->findChildren<TVXButton *>())
        if (b->isVisibleTo(area))
            botoes.append(b);
    std::sort(botoes.begin(), botoes.end(), [area](TVXButton *a, TVXButton *b) {
        return a->mapTo(area, QPoint()).x() < b->mapTo(area, QPoint()).x();
    });
    QStringList linhas;
    for (TVXButton *b : botoes)
        linhas << b->objectName() + '|' + b->text() + '|' + b->Action();
    return linhas;
}
