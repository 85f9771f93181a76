#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>

namespace rpt {

// What the engine knows of a dataset: a report-side name, named fields and rows
// read by number. Hosts wrap their own datasets in one of these.
class DataSource {
public:
    virtual ~DataSource() = default;

    virtual QString name() const = 0;
    virtual QStringList fieldNames() const = 0;
    virtual int rowCount() const = 0;
    virtual QVariant value(int row, int field) const = 0;

    // -1 when the dataset has no such field (names compare case-insensitively,
    // as the suite's field names do).
    virtual int fieldIndex(const QString &fieldName) const;
    // The rows whose given fields equal the values, in row order: the detail
    // rows of one master row. The default scans every row.
    virtual QVector<int> matchingRows(const QVector<int> &fields, const QVariantList &values) const;

    // The engine is at this row and prints the details under it next: a
    // dataset whose detail datasets are nested in its rows (they show the
    // details of its current row) moves there. The default does nothing.
    virtual void followRow(int row) { Q_UNUSED(row); }
};

// The rows of a dataset by the values of some of its fields, read once: the
// detail rows of each master row without a scan of all of them per master.
class RowIndex {
public:
    RowIndex(const DataSource &source, const QVector<int> &fields);
    QVector<int> rows(const QVariantList &values) const { return m_rows.value(key(values)); }

private:
    static QString key(const QVariantList &values);
    QHash<QString, QVector<int>> m_rows;
};

// Rows kept in memory: for tests, benchmarks and hosts that copy their data.
class MemoryDataSource : public DataSource {
public:
    MemoryDataSource(QString name, QStringList fields);

    void appendRow(QVariantList row);
    void clear();

    QString name() const override { return m_name; }
    QStringList fieldNames() const override { return m_fields; }
    int rowCount() const override { return int(m_rows.size()); }
    QVariant value(int row, int field) const override;
    QVector<int> matchingRows(const QVector<int> &fields, const QVariantList &values) const override;

private:
    QString m_name;
    QStringList m_fields;
    QVector<QVariantList> m_rows;
    // Detail look-ups built on first use per field list, so a master-detail
    // report does not scan the detail rows once per master row.
    mutable QHash<QString, std::shared_ptr<RowIndex>> m_indexes;
};

} // namespace rpt
