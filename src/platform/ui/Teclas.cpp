#include "platform/ui/Teclas.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QWidget>

namespace Teclas {

bool EhEnter(const QKeyEvent *tecla)
{
    if (tecla->key() != Qt::Key_Return && tecla->key() != Qt::Key_Enter)
        return false;
    return (tecla->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) == Qt::NoModifier;
}

bool FocoFoiParaOutroControle(const QWidget *widget, const QFocusEvent *evento)
{
    if (evento->reason() == Qt::ActiveWindowFocusReason || evento->reason() == Qt::PopupFocusReason)
        return false;
    // the widget losing the focus is told after the new one has it
    const QWidget *novo = QApplication::focusWidget();
    return novo && novo != widget && novo->window() == widget->window();
}

} // namespace Teclas
