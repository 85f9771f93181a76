#pragma once

#include <QDateTime>
#include <QString>

// Numbers and dates follow the workstation's locale; a machine without one
// (C/POSIX) gets Brazilian Portuguese, the language of the program.
namespace Localidade {

void AplicarPadrao();
// A whole number with thousands separators ("###,##0").
QString FormatarInteiro(qint64 valor);

} // namespace Localidade
