#pragma once

#include <QFlags>
#include <QString>
#include <QVector>

enum TIndexOption { ixPrimary = 0x1, ixUnique = 0x2, ixDescending = 0x4, ixCaseInsensitive = 0x8 };
Q_DECLARE_FLAGS(TIndexOptions, TIndexOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TIndexOptions)

// A named order of a dataset: fields separated by ";", options for all of
// them, and DescFields / CaseInsFields naming the fields that sort downwards
// or without regard to case on their own.
struct TIndexDef {
    QString Name;
    QString Fields;
    TIndexOptions Options;
    QString DescFields;
    QString CaseInsFields;
};

class TIndexDefs {
public:
    int Count() const { return int(m_items.size()); }
    const TIndexDef &operator[](int i) const { return m_items[i]; }
    TIndexDef &Add(const QString &name, const QString &fields, TIndexOptions options = {});
    // Definition named so (ignoring case), nullptr when absent.
    const TIndexDef *Find(const QString &name) const;
    void Clear() { m_items.clear(); }

private:
    QVector<TIndexDef> m_items;
};
