#pragma once

#include "platform/db/FieldDef.h"

#include <QVariant>

// Value rules shared by dataset fields, indexes, filters and the grid model.
namespace FieldValues {

// A null, or an empty (invalid) date, time or date-time: what the database
// keeps as NULL.
bool isNull(const QVariant &value);

// The value in the form a field of the given type keeps it (null stays null).
// Throws EConvertError for a text that is not a valid value of the type.
QVariant coerce(const QVariant &value, TFieldType type);

// Orders two values of one field; null comes first.
int compare(const QVariant &a, const QVariant &b, bool caseInsensitive = false);
bool equal(const QVariant &a, const QVariant &b, bool caseInsensitive = false);

// Number masks in the suite's style: "#,##0.00", "0.000", "#,###,##0.00".
// Thousands and decimal separators of the Brazilian locale.
QString formatFloat(const QString &mask, double value);
// Date masks in the suite's style: dd/mm/yyyy hh:nn:ss ("mm" after "h" is minutes).
QString formatDateTime(const QString &mask, const QDateTime &value);

} // namespace FieldValues
