/*
 * Holds the [NAME] text parameters owned by TStringParams; each lookup returns the first match or
 * nullptr.
 */
#include "dbaccess/StringParams.h"

QString TStringParam::DisplayName(int index) const
{
    return Name.isEmpty() ? QStringLiteral("Item %1").arg(index) : Name;
}

void TStringParam::Assign(const TStringParam &other)
{
    Name = other.Name;
    Value = other.Value;
}

// Duplicates are not checked here. TVXSQLQuery::scan calls FindExact first, so "[Nome]" and
// "[NOME]" become two parameters, and ParamByName returns the earlier one.
TStringParam *TStringParams::Add(const QString &name)
{
    m_items.push_back(std::make_unique<TStringParam>());
    m_items.back()->Name = name;
    return m_items.back().get();
}

TStringParam *TStringParams::ParamByName(const QString &name) const
{
    for (const auto &p : m_items)
        if (p->Name.compare(name, Qt::CaseInsensitive) == 0)
            return p.get();
    return nullptr;
}

TStringParam *TStringParams::FindExact(const QString &name) const
{
    for (const auto &p : m_items)
        if (p->Name == name)
            return p.get();
    return nullptr;
}
