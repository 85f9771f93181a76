#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <QVector>

class TClientDataSet;

// Grid rows over a client dataset: one column per visible field, headed by its
// display label, cells in its display text and alignment. The model follows
// the dataset (records added, removed, reordered, edited); EditRole gives the
// raw value.
class TDataSetTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TDataSetTableModel(TClientDataSet *dataSet = nullptr, QObject *parent = nullptr);

    void setDataSet(TClientDataSet *dataSet);
    TClientDataSet *dataSet() const { return m_dataSet; }
    // Field shown in a column, -1 when none.
    int fieldIndex(int column) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // A dataset read in packets gives the view its next packet as it
    // scrolls to the end.
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

Q_SIGNALS:
    // The dataset's current record moved to this row (-1: none).
    void currentRowChanged(int row);
    // Reading the next packet failed (the view asked for it: nobody else
    // would see the error).
    void fetchFailed(const QString &message);

private:
    void reset();

    QPointer<TClientDataSet> m_dataSet;
    QVector<int> m_columns;
    bool m_inserting = false;
};
