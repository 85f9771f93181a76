/*
 * Named optional conditions are held by pointer in a TCriteria, which owns them and copies them
 * deeply.
 */
#include "dbaccess/Criteria.h"

QString TCriterionItem::DisplayName(int index) const
{
    return m_name.isEmpty() ? QStringLiteral("Item %1").arg(index) : m_name;
}

void TCriterionItem::Assign(const TCriterionItem &other)
{
    m_name = other.m_name;
    Enabled = other.Enabled;
    Criterion = other.Criterion;
}

// A copy has no owner, and its items are duplicated through operator=.
TCriteria::TCriteria(const TCriteria &other) : m_owner(nullptr)
{
    *this = other;
}

TCriteria &TCriteria::operator=(const TCriteria &other)
{
    // Without this guard, clear would destroy the items that are about to be copied.
    if (this == &other)
        return *this;
    // The target keeps its own owner; only its items are replaced, by new copies.
    m_items.clear();
    for (const auto &item : other.m_items)
        Add()->Assign(*item);
    return *this;
}

TCriterionItem *TCriteria::Add()
{
    m_items.push_back(std::make_unique<TCriterionItem>());
    // The pointer stays owned by m_items and lives until Clear or an assignment.
    return m_items.back().get();
}

TCriterionItem *TCriteria::Add(const QString &name, const QString &criterion, bool enabled)
{
    TCriterionItem *item = Add();
    item->setName(name);
    item->Criterion = criterion;
    item->Enabled = enabled;
    return item;
}

TCriterionItem *TCriteria::CriterionByName(const QString &name) const
{
    for (const auto &item : m_items)
        if (item->Name().compare(name, Qt::CaseInsensitive) == 0)
            return item.get();
    return nullptr;
}
