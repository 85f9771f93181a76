/*
 * Decides whether a key press may reach a numeric edit. Named control keys pass and paste is
 * refused. Keys that produce no text pass, and typed text passes only when every character is a
 * digit or, when allowed, a comma.
 */
#include "components/TeclasPermitidas.h"

#include <QKeyEvent>

namespace TeclasPermitidas {

bool DigitoOuControle(const QKeyEvent *event, bool virgula)
{
    switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
        return true; // moving on, not typing
    default:
        break;
    }
    if (event->matches(QKeySequence::Paste))
        return false;
    const QString texto = event->text();
    if (texto.isEmpty())
        return true;
    for (const QChar c : texto) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            continue;
        if (virgula && c == QLatin1Char(','))
            continue;
        return false;
    }
    return true;
}

} // namespace TeclasPermitidas
