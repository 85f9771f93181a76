#pragma once

#include "platform/db/Decimal.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QVariant>

// A value read from a result row, with the suite's conversions.
class TField {
public:
    TField() = default;
    TField(QString name, QVariant value) : m_name(std::move(name)), m_value(std::move(value)) {}

    const QString &FieldName() const { return m_name; }
    const QVariant &Value() const { return m_value; }
    bool IsNull() const { return m_value.isNull(); }

    // Text of the value: whole numbers without decimals, dates as dd/mm/yyyy,
    // timestamps as dd/mm/yyyy hh:mm:ss; empty for null.
    QString AsString() const;
    // Throws EConvertError when the value is not a whole number.
    int AsInteger() const;
    qint64 AsLargeInt() const;
    double AsFloat() const;
    // Exactly four decimals, as money is kept: larger scales round half away
    // from zero; null is zero. Throws EConvertError when the value is not a
    // number or does not fit.
    TDecimal AsCurrency() const;
    QDateTime AsDateTime() const;

private:
    QString m_name;
    QVariant m_value;
};

// Shared rules for turning values into text, used by query fields and datasets.
namespace FieldText {
QString fromVariant(const QVariant &value);
}
