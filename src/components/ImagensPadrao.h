#pragma once

#include <QStringList>

class QObject;
class TVXImageList;

// The shared button pictures: one item per action name, in the order the
// windows' stored layouts refer to them by position. The 56th has no action.
QStringList AcoesImagensPadrao();

// Creates the shared image list (16 x 16 pictures), owned by owner. Pictures
// come from the desktop's icon theme where it has a fitting one, otherwise
// they are drawn here.
TVXImageList *CriarImagensPadrao(QObject *owner);
