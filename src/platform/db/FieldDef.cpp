/*
 * Looks up column definitions by name without regard to case, appends new definitions, and gives
 * each field type a printable name.
 */
#include "platform/db/FieldDef.h"

int TFieldDefs::IndexOf(const QString &name) const
{
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

TFieldDef &TFieldDefs::Add(const QString &name, TFieldType type, int size, bool required)
{
    TFieldDef def;
    def.Name = name;
    def.DataType = type;
    def.Size = size;
    def.Required = required;
    m_items << def;
    return m_items.last();
}

QString fieldTypeName(TFieldType type)
{
    static const char *const names[] = {"Unknown", "String", "Smallint", "Integer", "Largeint",
                                        "Boolean", "Float",  "Currency", "BCD",     "Date",
                                        "Time",    "DateTime", "Memo",   "Blob",    "DataSet"};
    // The table follows the enumerator order, so ftUnknown maps to the first entry and ftDataSet
    // to the last.
    return QString::fromLatin1(names[type]);
}
