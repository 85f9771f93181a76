/*
 * Implements DataSource's default look-ups and an in-memory dataset. Detail rows are found by
 * comparing field values as text. The base matchingRows scans every row, while MemoryDataSource
 * builds a RowIndex for each field list on first use and drops all its indexes whenever its rows
 * change.
 */
#include "reports/engine/DataSource.h"


namespace rpt {

RowIndex::RowIndex(const DataSource &source, const QVector<int> &fields)
{
    const int count = source.rowCount();
    QVariantList values;
    for (int r = 0; r < count; ++r) {
        values.clear();
        for (int f : fields)
            values.append(source.value(r, f));
        // Rows with the same key stay in row order, so rows() returns them as the scanning
        // matchingRows would.
        m_rows[key(values)].append(r);  // rows go in in order
    }
}

// Values compare as text, as the link of a master and its details does.
QString RowIndex::key(const QVariantList &values)
{
    QString key;
    for (const QVariant &v : values) {
        key += v.toString();
        // The separator after each value keeps ("ab","c") and ("a","bc") from sharing a key.
        key += QChar(0x1f);
    }
    return key;
}

int DataSource::fieldIndex(const QString &fieldName) const
{
    const QStringList fields = fieldNames();
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVector<int> DataSource::matchingRows(const QVector<int> &fields, const QVariantList &values) const
{
    QVector<int> rows;
    const int count = rowCount();
    for (int r = 0; r < count; ++r) {
        bool match = true;
        for (int i = 0; i < fields.size() && match; ++i)
            match = value(r, fields[i]).toString() == values.value(i).toString();
        if (match)
            rows.append(r);
    }
    return rows;
}

MemoryDataSource::MemoryDataSource(QString name, QStringList fields)
    : m_name(std::move(name)), m_fields(std::move(fields))
{
}

void MemoryDataSource::appendRow(QVariantList row)
{
    // Short rows are padded with invalid values and long rows are cut to the field count.
    row.resize(m_fields.size());
    m_rows.append(std::move(row));
    // Built indexes would miss the new row, so they are all dropped and rebuilt on the next
    // look-up.
    m_indexes.clear();
}

void MemoryDataSource::clear()
{
    m_rows.clear();
    m_indexes.clear();
}

QVariant MemoryDataSource::value(int row, int field) const
{
    if (row < 0 || row >= m_rows.size() || field < 0 || field >= m_fields.size())
        return {};
    return m_rows[row][field];
}

QVector<int> MemoryDataSource::matchingRows(const QVector<int> &fields, const QVariantList &values) const
{
    QString indexKey;
    for (int f : fields)
        indexKey += QString::number(f) + QLatin1Char(',');
    // The key lists field numbers in order, so "1,3," and "3,1," build separate indexes.
    std::shared_ptr<RowIndex> &index = m_indexes[indexKey];
    if (!index)
        index = std::make_shared<RowIndex>(*this, fields);
    return index->rows(values);
}

} // namespace rpt
