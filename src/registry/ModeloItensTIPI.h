#pragma once

#include "platform/db/DataSetTableModel.h"

#include <QStringList>

// The item grid's rows: read-only except the fields named editable, whose
// cells are edited in place on the dataset's current record and shown on a
// white background (the rest keep the grid's colour).
class TModeloItensTIPI : public TDataSetTableModel {
    Q_OBJECT
public:
    using TDataSetTableModel::TDataSetTableModel;

    void setCamposEditaveis(const QStringList &campos);

    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    bool editavel(const QModelIndex &index) const;

    QStringList m_editaveis;
};
