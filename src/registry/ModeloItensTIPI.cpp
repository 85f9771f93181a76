/*
 * Limits in-place editing of the item grid to a list of field names set by the window. Flags,
 * background colour and writes all depend on editavel.
 */
#include "registry/ModeloItensTIPI.h"

#include "platform/db/ClientDataSet.h"
#include "platform/ui/ErrorDisplay.h"

#include <QBrush>

void TModeloItensTIPI::setCamposEditaveis(const QStringList &campos)
{
    m_editaveis = campos;
    // Changing the list repaints every cell, so views re-read the flags and the white background.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

bool TModeloItensTIPI::editavel(const QModelIndex &index) const
{
    const int campo = fieldIndex(index.column());
    TClientDataSet *ds = dataSet();
    // A field marked ReadOnly stays locked even when its name is on the list.
    return index.isValid() && campo >= 0 && ds && ds->Active() && !ds->Fields(campo)->ReadOnly
           && m_editaveis.contains(ds->Fields(campo)->FieldName());
}

Qt::ItemFlags TModeloItensTIPI::flags(const QModelIndex &index) const
{
    const Qt::ItemFlags f = TDataSetTableModel::flags(index);
    return editavel(index) ? f | Qt::ItemIsEditable : f;
}

QVariant TModeloItensTIPI::data(const QModelIndex &index, int role) const
{
    if (!editavel(index))
        return TDataSetTableModel::data(index, role);
    if (role == Qt::BackgroundRole)
        return QBrush(Qt::white);
    if (role == Qt::EditRole) // the editor works on text; the field reads it back (decimal comma or point)
        return TDataSetTableModel::data(index, Qt::DisplayRole);
    return TDataSetTableModel::data(index, role);
}

bool TModeloItensTIPI::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !editavel(index))
        return false;
    TClientDataSet *ds = dataSet();
    TDataField *campo = ds->Fields(fieldIndex(index.column()));
    const QString texto = value.toString().trimmed();
    const QVariant anterior = ds->valueAt(index.row(), campo->Index());
    // an unchanged cell leaves the record as it is
    if (texto == TDataSetTableModel::data(index, Qt::DisplayRole).toString().trimmed()
        || (texto.isEmpty() && anterior.isNull()))
        return true;
    return ErrorDisplay::guarded([&] {
        // The dataset's record numbers start at 1 and grid rows at 0, so row 0 is record 1.
        ds->setRecNo(index.row() + 1);
        // The edit is cancelled on failure only when it began here, so an edit already pending on
        // the record is not thrown away.
        const bool iniciou = ds->State() == dsBrowse;
        ds->Edit();
        try {
            if (texto.isEmpty())
                campo->Clear();
            else
                campo->setAsString(texto);
        } catch (...) {
            if (iniciou)
                ds->Cancel(); // a text that is no number leaves the stored value
            throw;
        }
    });
}
