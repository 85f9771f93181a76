#pragma once

#include <QObject>
#include <QPointer>

class QItemSelectionModel;
class TDataSetTableModel;

// Keeps a grid's current row and its dataset's current record together: a
// row chosen in the grid moves the dataset there, and a dataset that moves
// (code, Locate, a new record) selects its row in the grid.
class TDataSetSelectionSync : public QObject {
    Q_OBJECT
public:
    TDataSetSelectionSync(QItemSelectionModel *selection, TDataSetTableModel *model, QObject *parent = nullptr);

private:
    void selectRow(int row);

    QPointer<QItemSelectionModel> m_selection;
    QPointer<TDataSetTableModel> m_model;
    bool m_busy = false;
};
