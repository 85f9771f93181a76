/*
 * Classifies a column by its server type code, subtype and scale, converts its byte length to
 * characters, and finds columns by name.
 */
#include "platform/db/ColumnInfo.h"

#include <ibase.h>

namespace {
constexpr int CharsetUtf8 = 4;
} // namespace

bool TColumnInfo::IsText() const
{
    return SqlType == SQL_TEXT || SqlType == SQL_VARYING;
}

bool TColumnInfo::IsTextBlob() const
{
    return SqlType == SQL_BLOB && SubType == 1;
}

int TColumnInfo::Characters() const
{
    // A 40-byte column in this character set holds 10 characters; any other set counts one byte
    // per character.
    if (CharacterSet() == CharsetUtf8)
        return Length / 4;
    return Length;
}

bool TColumnInfo::IsExactNumeric() const
{
    return (SqlType == SQL_SHORT || SqlType == SQL_LONG || SqlType == SQL_INT64) && Scale < 0;
}

int TColumns::indexOf(const QString &name) const
{
    // Names are nearly always asked for as the database spells them.
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i].Name == name)
            return i;
    // Reached only when no name matches exactly; the first case-insensitive match wins.
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}
