#pragma once

#include <QString>
#include <memory>
#include <vector>

class TVXSQLQuery;

// A text parameter of a criteria query: [Name] in the text becomes Value,
// inserted as it is (the text around it supplies any quotes).
class TStringParam {
public:
    QString Name;
    QString Value;

    QString DisplayName(int index) const;
    void Assign(const TStringParam &other);
};

class TStringParams {
public:
    explicit TStringParams(TVXSQLQuery *owner = nullptr) : m_owner(owner) {}

    TVXSQLQuery *Owner() const { return m_owner; }
    TStringParam *Add(const QString &name);
    int Count() const { return int(m_items.size()); }
    TStringParam *Items(int index) const { return m_items.at(size_t(index)).get(); }
    // First parameter whose name matches ignoring case; nullptr when none.
    TStringParam *ParamByName(const QString &name) const;
    // The parameter with exactly this name (case matters), nullptr when none.
    TStringParam *FindExact(const QString &name) const;
    void Clear() { m_items.clear(); }

private:
    TVXSQLQuery *m_owner;
    std::vector<std::unique_ptr<TStringParam>> m_items;
};
