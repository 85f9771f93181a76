#pragma once

#include <QString>

// Text to number conversions with the suite's rules: an optional sign, digits,
// surrounding blanks tolerated; anything else is not a number.
namespace Conversions {

bool tryStrToInt(const QString &text, qint64 &value);
// Throws EConvertError with the usual "'x' não é um valor inteiro válido".
int StrToInt(const QString &text);
int StrToIntDef(const QString &text, int defaultValue);

} // namespace Conversions
