#pragma once

#include <QList>

class QWidget;
class TVXButton;

// Gives buttons of a report window the shared pictures of the global module;
// a window opened without that module (as in tests) draws its own.
void UsarImagensPadrao(QWidget *janela, const QList<TVXButton *> &botoes);
