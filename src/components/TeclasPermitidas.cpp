#include "components/TeclasPermitidas.h"

#include <QKeyEvent>

namespace TeclasPermitidas {

bool DigitoOuControle(const QKeyEvent *event, bool virgula)
{
    if (event->key() == Qt::Key_Backspace)
        return true;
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
