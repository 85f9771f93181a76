/*
 * Ties one column definition to a dataset and keeps no value of its own: every read and write goes
 * through the owning dataset at the stored column index, so it acts on the current record or the
 * edit buffer. Setters convert the value to the field's data type first, and typed getters convert
 * the dataset's value through a TField. Display and edit text come from OnGetText when it is set,
 * otherwise from DisplayFormat or EditFormat.
 */
#include "platform/db/DataField.h"

#include "platform/db/ClientDataSet.h"
#include "platform/db/Decimal.h"
#include "platform/db/Field.h"
#include "platform/db/FieldValues.h"

TDataField::TDataField(TClientDataSet *dataSet, const TFieldDef &def, int index)
    : DisplayLabel(def.Name), Required(def.Required), ProviderFlags(def.ProviderFlags), Origin(def.Origin),
      m_dataSet(dataSet), m_def(def), m_index(index)
{
    // Numeric types are right-aligned; every other type keeps the default left alignment.
    if (IsNumeric())
        Alignment = Qt::AlignRight;
    if (def.DataType == ftString)
        DisplayWidth = def.Size > 0 ? def.Size : 20;
}

void TDataField::setDefinition(const TFieldDef &def, int index)
{
    // Only the definition and index change; the display settings stay as they are.
    m_def = def;
    m_index = index;
}

bool TDataField::IsNumeric() const
{
    switch (m_def.DataType) {
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        return true;
    default:
        return false;
    }
}

QVariant TDataField::Value() const
{
    return m_dataSet->fieldValue(m_index);
}

void TDataField::setValue(const QVariant &value)
{
    QVariant v = value;
    // An empty text clears a field that does not hold text.
    if (v.typeId() == QMetaType::QString && v.toString().isEmpty() && m_def.DataType != ftString
        && m_def.DataType != ftMemo)
        v = QVariant();
    // The value is converted to the field's data type before the dataset stores it.
    m_dataSet->setFieldValue(m_index, FieldValues::coerce(v, m_def.DataType));
}

QString TDataField::AsString() const
{
    return TField(m_def.Name, Value()).AsString();
}

void TDataField::setAsString(const QString &text)
{
    // Goes through setValue, so an empty text clears a field that does not hold text.
    setValue(text);
}

int TDataField::AsInteger() const
{
    return TField(m_def.Name, Value()).AsInteger();
}

qint64 TDataField::AsLargeInt() const
{
    return TField(m_def.Name, Value()).AsLargeInt();
}

double TDataField::AsFloat() const
{
    return TField(m_def.Name, Value()).AsFloat();
}

TDecimal TDataField::AsCurrency() const
{
    return TField(m_def.Name, Value()).AsCurrency();
}

bool TDataField::AsBoolean() const
{
    const QVariant v = Value();
    // A null value reads as false instead of being converted.
    return !v.isNull() && FieldValues::coerce(v, ftBoolean).toBool();
}

QDateTime TDataField::AsDateTime() const
{
    return TField(m_def.Name, Value()).AsDateTime();
}

QByteArray TDataField::AsBytes() const
{
    const QVariant v = Value();
    // Text is encoded as UTF-8 bytes; other values use QVariant's byte-array conversion.
    return v.typeId() == QMetaType::QString ? v.toString().toUtf8() : v.toByteArray();
}

QString TDataField::formatted(const QString &mask) const
{
    const QVariant v = Value();
    // A null value shows as empty text whatever the mask or type.
    if (v.isNull())
        return QString();
    if (!mask.isEmpty()) {
        if (IsNumeric())
            return FieldValues::formatFloat(mask, AsFloat());
        switch (m_def.DataType) {
        case ftDate:
        case ftTime:
        case ftDateTime:
            // When the value gives no valid date-time, such as a time on its own, its time is
            // joined to a fixed base date so the mask can still format it.
            return FieldValues::formatDateTime(mask, AsDateTime().isValid() ? AsDateTime()
                                                                             : QDateTime(QDate(1899, 12, 30), v.toTime()));
        default:
            break;
        }
    }
    // Without a mask, a currency value still shows grouping and two decimals, so 1234.5 shows as
    // 1,234.50.
    if (m_def.DataType == ftCurrency)
        return FieldValues::formatFloat(QStringLiteral("#,##0.00"), AsFloat());
    return AsString();
}

QString TDataField::DisplayText() const
{
    if (OnGetText)
        return OnGetText(const_cast<TDataField *>(this), true);
    return formatted(DisplayFormat);
}

QString TDataField::Text() const
{
    if (OnGetText)
        return OnGetText(const_cast<TDataField *>(this), false);
    return formatted(EditFormat);
}

QVariant TDataField::OldValue() const
{
    return m_dataSet->fieldOldValue(m_index);
}

bool TDataField::IsAssigned() const
{
    return m_dataSet->fieldAssigned(m_index);
}

void TDataField::copySettingsFrom(const TDataField &other)
{
    DisplayLabel = other.DisplayLabel;
    DisplayWidth = other.DisplayWidth;
    Alignment = other.Alignment;
    Visible = other.Visible;
    ReadOnly = other.ReadOnly;
    Required = other.Required;
    EditMask = other.EditMask;
    DisplayFormat = other.DisplayFormat;
    EditFormat = other.EditFormat;
    Tag = other.Tag;
    ProviderFlags = other.ProviderFlags;
    Origin = other.Origin;
    // The text handler is copied too, so a clone shows the same text as its source.
    OnGetText = other.OnGetText;
}
