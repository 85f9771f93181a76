#pragma once

#include "platform/db/Decimal.h"
#include "platform/db/FieldDef.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>

class TClientDataSet;

// A field of a client dataset: its definition, display settings, provider
// flags, and access to its value in the dataset's current record (or in the
// edit buffer while the dataset is editing or inserting).
class TDataField {
public:
    TDataField(TClientDataSet *dataSet, const TFieldDef &def, int index);

    TClientDataSet *DataSet() const { return m_dataSet; }
    const QString &FieldName() const { return m_def.Name; }
    TFieldType DataType() const { return m_def.DataType; }
    int Size() const { return m_def.Size; }
    int Precision() const { return m_def.Precision; }
    int Index() const { return m_index; }
    const TFieldDef &Def() const { return m_def; }
    bool IsNumeric() const;

    // Display and editing settings (kept across reopening the dataset).
    QString DisplayLabel;
    int DisplayWidth = 10;
    Qt::Alignment Alignment = Qt::AlignLeft;
    bool Visible = true;
    bool ReadOnly = false;
    bool Required = false;
    QString EditMask;
    QString DisplayFormat; // numbers: "#,##0.00"; dates: "dd/mm/yyyy hh:nn"
    QString EditFormat;
    int Tag = 0;
    TProviderFlags ProviderFlags = TProviderFlags(pfInUpdate | pfInWhere);
    QString Origin;
    // Replaces the text shown (displayText true) or edited (false).
    std::function<QString(TDataField *sender, bool displayText)> OnGetText;

    QVariant Value() const;
    void setValue(const QVariant &value);
    bool IsNull() const { return Value().isNull(); }
    void Clear() { setValue(QVariant()); }

    QString AsString() const;
    void setAsString(const QString &text);
    int AsInteger() const;
    void setAsInteger(int value) { setValue(value); }
    qint64 AsLargeInt() const;
    double AsFloat() const;
    void setAsFloat(double value) { setValue(value); }
    TDecimal AsCurrency() const;
    bool AsBoolean() const;
    void setAsBoolean(bool value) { setValue(value); }
    QDateTime AsDateTime() const;
    void setAsDateTime(const QDateTime &value) { setValue(value); }
    QByteArray AsBytes() const;

    // Text for grids and labels (DisplayFormat, OnGetText) and for editing.
    QString DisplayText() const;
    QString Text() const;

    // Value before the unapplied change of the current record.
    QVariant OldValue() const;
    // False only for the fields a changed row of a change-log copy leaves unassigned.
    bool IsAssigned() const;

    // Display settings copied from another field (clone cursors).
    void copySettingsFrom(const TDataField &other);
    void setDefinition(const TFieldDef &def, int index);

private:
    QString formatted(const QString &mask) const;

    TClientDataSet *m_dataSet;
    TFieldDef m_def;
    int m_index;
};
