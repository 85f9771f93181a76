/*
 * Sets the program's default QLocale from the workstation, using Brazilian Portuguese when the
 * system reports the C locale, and formats whole numbers with it.
 */
#include "platform/core/Localidade.h"

#include <QLocale>

namespace Localidade {

void AplicarPadrao()
{
    const QLocale sistema = QLocale::system();
    if (sistema.language() == QLocale::C)
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    else
        QLocale::setDefault(sistema);
}

QString FormatarInteiro(qint64 valor)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::DefaultNumberOptions);
    return locale.toString(valor);
}

} // namespace Localidade
