#pragma once

#include <QFlags>
#include <QString>
#include <QVector>

// Kinds of dataset fields. Names follow the data-access layer the suite was
// written against, so code reads the same on both sides.
enum TFieldType {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftLargeint,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftMemo,
    ftBlob,
    ftDataSet
};

// How a field takes part in the statements a provider writes back.
enum TProviderFlag {
    pfInUpdate = 0x1, // written in SET / VALUES
    pfInWhere = 0x2,  // compared in the WHERE of updates and deletes
    pfInKey = 0x4,    // identifies the record (WHERE as well)
    pfHidden = 0x8
};
Q_DECLARE_FLAGS(TProviderFlags, TProviderFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TProviderFlags)

// Definition of one column of a dataset. Origin is the table the column was
// read from (empty for expressions); nested datasets carry their own columns.
struct TFieldDef {
    QString Name;
    TFieldType DataType = ftUnknown;
    int Size = 0;
    int Precision = 0;
    bool Required = false;
    QString Origin;
    TProviderFlags ProviderFlags = TProviderFlags(pfInUpdate | pfInWhere);
    QVector<TFieldDef> ChildDefs;
};

class TFieldDefs {
public:
    int Count() const { return int(m_items.size()); }
    bool isEmpty() const { return m_items.isEmpty(); }
    TFieldDef &operator[](int i) { return m_items[i]; }
    const TFieldDef &operator[](int i) const { return m_items[i]; }
    // Index of the definition named so (ignoring case), -1 when absent.
    int IndexOf(const QString &name) const;
    TFieldDef &Add(const QString &name, TFieldType type, int size = 0, bool required = false);
    void Clear() { m_items.clear(); }
    const QVector<TFieldDef> &items() const { return m_items; }
    void setItems(QVector<TFieldDef> items) { m_items = std::move(items); }

private:
    QVector<TFieldDef> m_items;
};

QString fieldTypeName(TFieldType type);
