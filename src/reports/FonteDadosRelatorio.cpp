/*
 * Adapts a client dataset to the engine's data source. Names and field names pass through, values
 * are read by row position, and followRow moves the cursor only when needed. Through the QPointer,
 * a dataset that has been destroyed yields no fields and no rows.
 */
#include "reports/FonteDadosRelatorio.h"

#include "platform/db/ClientDataSet.h"
#include "platform/db/DataField.h"
#include "platform/db/Decimal.h"

TFonteDadosRelatorio::TFonteDadosRelatorio(QString nome, TClientDataSet *dataSet)
    : m_nome(std::move(nome)), m_dataSet(dataSet)
{
}

TClientDataSet *TFonteDadosRelatorio::dataSet() const { return m_dataSet.data(); }

QStringList TFonteDadosRelatorio::fieldNames() const
{
    QStringList nomes;
    if (!m_dataSet)
        return nomes;
    for (int i = 0; i < m_dataSet->FieldCount(); ++i)
        nomes << m_dataSet->Fields(i)->FieldName();
    return nomes;
}

int TFonteDadosRelatorio::rowCount() const
{
    return m_dataSet && m_dataSet->Active() ? m_dataSet->RecordCount() : 0;
}

QVariant TFonteDadosRelatorio::value(int row, int field) const
{
    if (!m_dataSet)
        return {};
    const QVariant v = m_dataSet->valueAt(row, field);
    // Expressions do arithmetic in JavaScript numbers; the exact value is
    // kept until here.
    if (v.metaType() == QMetaType::fromType<TDecimal>())
        return v.value<TDecimal>().toDouble();
    return v;
}

void TFonteDadosRelatorio::followRow(int row)
{
    // Row 0 is RecNo 1. An out-of-range row, or one that is already current, leaves the cursor
    // alone.
    if (m_dataSet && m_dataSet->Active() && row >= 0 && row < m_dataSet->RecordCount() && m_dataSet->RecNo() != row + 1)
        m_dataSet->setRecNo(row + 1);
}
