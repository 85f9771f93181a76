/*
 * Links a selection model and a table model's dataset both ways. The m_busy flag stops the echo:
 * moving the dataset from the grid makes the model report a row change, which would otherwise
 * select the row again.
 */
#include "platform/db/DataSetSelectionSync.h"

#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSetTableModel.h"

#include <QItemSelectionModel>

// The parent defaults to the selection model, so this object is destroyed with it. Grid rows count
// from 0 and RecNo from 1, so row 0 sets RecNo 1.
TDataSetSelectionSync::TDataSetSelectionSync(QItemSelectionModel *selection, TDataSetTableModel *model, QObject *parent)
    : QObject(parent ? parent : selection), m_selection(selection), m_model(model)
{
    connect(selection, &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &current) {
        if (m_busy || !current.isValid() || !m_model || !m_model->dataSet() || !m_model->dataSet()->Active())
            return;
        m_busy = true;
        try {
            m_model->dataSet()->setRecNo(current.row() + 1);
        } catch (...) {
            // The flag is cleared before rethrowing, so one failed move does not block every later
            // sync.
            m_busy = false;
            throw;
        }
        m_busy = false;
    });
    connect(model, &TDataSetTableModel::currentRowChanged, this, &TDataSetSelectionSync::selectRow);
    // after a reset the grid has lost its selection: give the current row back
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        if (m_model && m_model->dataSet() && m_model->dataSet()->Active())
            selectRow(m_model->dataSet()->RecNo() - 1);
    });
}

void TDataSetSelectionSync::selectRow(int row)
{
    if (m_busy || !m_selection || !m_model)
        return;
    m_busy = true;
    // A row outside the model, such as -1 for no record, clears the current index.
    if (row >= 0 && row < m_model->rowCount())
        m_selection->setCurrentIndex(m_model->index(row, 0),
                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    else
        m_selection->clearCurrentIndex();
    m_busy = false;
}
