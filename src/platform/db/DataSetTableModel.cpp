/*
 * Shows a client dataset as a flat table. reset rebuilds the list of visible field indexes that
 * become the columns, and the dataset's signals are turned into the model's change, insert and
 * reset notifications. rowCount reports zero while there are no columns, so each notification path
 * checks m_columns to agree with it.
 */
#include "platform/db/DataSetTableModel.h"

#include "platform/db/ClientDataSet.h"

#include <exception>

TDataSetTableModel::TDataSetTableModel(TClientDataSet *dataSet, QObject *parent) : QAbstractTableModel(parent)
{
    setDataSet(dataSet);
}

// Every connection to the previous dataset is dropped first, so a replaced dataset no longer
// drives this model. The final reset builds columns for the new dataset, or none when it is null.
void TDataSetTableModel::setDataSet(TClientDataSet *dataSet)
{
    if (m_dataSet)
        disconnect(m_dataSet, nullptr, this, nullptr);
    m_dataSet = dataSet;
    if (m_dataSet) {
        connect(m_dataSet, &TClientDataSet::layoutReset, this, &TDataSetTableModel::reset);
        connect(m_dataSet, &TClientDataSet::rowChanged, this, [this](int row) {
            if (row >= 0 && row < rowCount() && !m_columns.isEmpty())
                emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
        });
        connect(m_dataSet, &TClientDataSet::currentRowChanged, this, &TDataSetTableModel::currentRowChanged);
        // Rows are announced only while columns exist, because rowCount is zero otherwise.
        // m_inserting records whether beginInsertRows was called, so rowsAppended ends exactly the
        // insertion that was begun.
        connect(m_dataSet, &TClientDataSet::rowsAboutToBeAppended, this, [this](int first, int last) {
            m_inserting = !m_columns.isEmpty();
            if (m_inserting)
                beginInsertRows(QModelIndex(), first, last);
        });
        connect(m_dataSet, &TClientDataSet::rowsAppended, this, [this] {
            if (m_inserting)
                endInsertRows();
            m_inserting = false;
        });
        connect(m_dataSet, &QObject::destroyed, this, &TDataSetTableModel::reset);
    }
    reset();
}

// Column c shows field m_columns[c]. With fields 0, 1 and 2 and field 1 hidden, the columns are
// {0, 2}, so column 1 shows field 2. An inactive dataset gives no columns, and so no rows.
void TDataSetTableModel::reset()
{
    beginResetModel();
    m_columns.clear();
    if (m_dataSet && m_dataSet->Active())
        for (int i = 0; i < m_dataSet->FieldCount(); ++i)
            if (m_dataSet->Fields(i)->Visible)
                m_columns << i;
    endResetModel();
}

int TDataSetTableModel::fieldIndex(int column) const
{
    return column >= 0 && column < m_columns.size() ? m_columns[column] : -1;
}

int TDataSetTableModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_dataSet || m_columns.isEmpty())
        return 0;
    return m_dataSet->RecordCount();
}

int TDataSetTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

// A column with no field, or an inactive dataset, gives an empty QVariant. Alignment adds vertical
// centring to the field's own alignment.
QVariant TDataSetTableModel::data(const QModelIndex &index, int role) const
{
    const int field = fieldIndex(index.column());
    if (!m_dataSet || field < 0 || !m_dataSet->Active())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return m_dataSet->displayTextAt(index.row(), field);
    case Qt::EditRole:
        return m_dataSet->valueAt(index.row(), field);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(m_dataSet->Fields(field)->Alignment | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

QVariant TDataSetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical || !m_dataSet)
        return QAbstractTableModel::headerData(section, orientation, role);
    const int field = fieldIndex(section);
    if (field < 0)
        return QVariant();
    if (role == Qt::DisplayRole)
        return m_dataSet->Fields(field)->DisplayLabel;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(m_dataSet->Fields(field)->Alignment | Qt::AlignVCenter);
    return QVariant();
}

bool TDataSetTableModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_dataSet && !m_columns.isEmpty() && m_dataSet->CanFetchMore();
}

// Only failures derived from std::exception become fetchFailed; any other exception propagates to
// the view.
void TDataSetTableModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    try {
        m_dataSet->GetNextPacket();
    } catch (const std::exception &e) {
        emit fetchFailed(QString::fromUtf8(e.what()));
    }
}
