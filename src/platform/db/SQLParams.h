#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// One named statement parameter. A parameter with no value assigned is null.
class TParam {
public:
    explicit TParam(QString name = {}) : m_name(std::move(name)) {}

    const QString &Name() const { return m_name; }
    const QVariant &Value() const { return m_value; }
    bool IsNull() const { return m_value.isNull(); }

    // Text is never null once assigned: an empty text is stored as empty.
    void setValue(const QVariant &v);
    void setAsString(const QString &v) { m_value = v.isNull() ? QStringLiteral("") : v; }
    void setAsInteger(int v) { m_value = v; }
    void setAsFloat(double v) { m_value = v; }
    void setAsDateTime(const QDateTime &v) { m_value = v; }
    void Clear() { m_value = QVariant(); }

    QString AsString() const;

private:
    QString m_name;
    QVariant m_value;
};

// The statement text with ":NAME" parameters turned into positional markers,
// the order in which names occur (a name may repeat) and the distinct
// parameters in order of first appearance. Quoted strings, quoted identifiers
// and comments are left alone.
struct ParsedStatement {
    QString text;
    QStringList occurrences;
    QStringList names;
};
ParsedStatement parseNamedParameters(const QString &sql);

// Ordered list of distinct parameters, rebuilt from the statement text when it
// changes while keeping the values of parameters that survive.
class TParams {
public:
    int Count() const { return int(m_items.size()); }
    TParam &operator[](int i) { return m_items[i]; }
    const TParam &operator[](int i) const { return m_items[i]; }
    TParam *FindParam(const QString &name);
    const TParam *FindParam(const QString &name) const;
    // Throws EDatabaseError when there is no such parameter.
    TParam &ParamByName(const QString &name);
    void rebuild(const QStringList &names);

private:
    QVector<TParam> m_items;
};
