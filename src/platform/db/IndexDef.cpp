/*
 * Keeps index definitions in the order added; Add returns the stored entry for further changes,
 * and Find returns the first whose name matches ignoring case.
 */
#include "platform/db/IndexDef.h"

TIndexDef &TIndexDefs::Add(const QString &name, const QString &fields, TIndexOptions options)
{
    m_items << TIndexDef{name, fields, options, QString(), QString()};
    return m_items.last();
}

const TIndexDef *TIndexDefs::Find(const QString &name) const
{
    for (const TIndexDef &d : m_items)
        if (d.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &d;
    return nullptr;
}
