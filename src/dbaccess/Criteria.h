#pragma once

#include <QString>
#include <memory>
#include <vector>

class TVXSQLQuery;

// A named optional condition of a criteria query; only enabled ones enter the
// statement. The condition may hold [PARAM] text placeholders.
class TCriterionItem {
public:
    const QString &Name() const { return m_name; }
    void setName(const QString &name) { m_name = name.trimmed(); }
    bool Enabled = true;
    QString Criterion;

    // The name, or "Item <index>" for an unnamed one.
    QString DisplayName(int index) const;
    void Assign(const TCriterionItem &other);

private:
    QString m_name;
};

class TCriteria {
public:
    explicit TCriteria(TVXSQLQuery *owner = nullptr) : m_owner(owner) {}
    TCriteria(const TCriteria &other);
    TCriteria &operator=(const TCriteria &other);

    TVXSQLQuery *Owner() const { return m_owner; }
    TCriterionItem *Add();
    // Convenience for code that declares its criteria: name, condition, enabled.
    TCriterionItem *Add(const QString &name, const QString &criterion, bool enabled = true);
    int Count() const { return int(m_items.size()); }
    TCriterionItem *Items(int index) const { return m_items.at(size_t(index)).get(); }
    // First criterion whose name matches ignoring case; nullptr when none.
    TCriterionItem *CriterionByName(const QString &name) const;
    void Clear() { m_items.clear(); }

private:
    TVXSQLQuery *m_owner;
    std::vector<std::unique_ptr<TCriterionItem>> m_items;
};
