#pragma once

#include "platform/db/ColumnInfo.h"

#include <QVariant>
#include <QVector>

// Rules for text values bound to parameters, applied once the statement's
// parameter types are known: a text that is not a number is refused for a
// numeric parameter with the server's own conversion message (it must never
// find the wrong row), and a blank text there means "no number" and is bound
// as null. values holds the value bound at each marker and may be adjusted.
// Returns false when a text value is longer than the text parameter it goes
// to (the server would refuse it with a truncation error).
bool checkParamTypes(const TColumns &inputs, QVector<QVariant> &values);
