#pragma once

#include <QString>
#include <QVector>

// Description of one column of a statement's result or of one of its input
// parameters, as the server describes it. SqlType is Firebird's type code
// without the "nullable" bit; Length is in bytes; Scale is zero or negative.
struct TColumnInfo {
    QString Name;     // the column's alias in the result
    QString Relation; // table the column was read from, empty for expressions
    short SqlType = 0;
    short SubType = 0;
    short Scale = 0;
    short Length = 0;
    bool Nullable = true;

    int CharacterSet() const { return SubType & 0xFF; }
    bool IsText() const;
    bool IsTextBlob() const;
    // Characters a text column holds (its byte length over the bytes a
    // character of its character set may take).
    int Characters() const;
    bool IsExactNumeric() const;
};

class TColumns {
public:
    int count() const { return int(m_items.size()); }
    bool isEmpty() const { return m_items.isEmpty(); }
    const TColumnInfo &operator[](int i) const { return m_items[i]; }
    const TColumnInfo &field(int i) const { return m_items[i]; }
    QString fieldName(int i) const { return m_items[i].Name; }
    // Index of the column of that name, ignoring case; -1 when absent.
    int indexOf(const QString &name) const;
    void append(TColumnInfo column) { m_items.append(std::move(column)); }
    void clear() { m_items.clear(); }

private:
    QVector<TColumnInfo> m_items;
};
