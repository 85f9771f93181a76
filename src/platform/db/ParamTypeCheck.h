#pragma once

#include "platform/db/SQLParams.h"

#include <QVector>

class QSqlQuery;

// Qt's Firebird driver quietly turns a text that is not a number into 0 when
// the parameter is numeric, which could make a lookup find the wrong row.
// This asks the server for the parameter types of the prepared statement and
// refuses such values with the server's own conversion message.
// A blank text for a numeric parameter means "no number" and is bound as null.
// values holds the value bound at each occurrence and may be adjusted.
// Returns false when a text value is longer than the column it is compared
// with (the server would refuse it with a truncation error).
bool checkParamTypes(QSqlQuery &prepared, const QStringList &occurrences, QVector<QVariant> &values);
