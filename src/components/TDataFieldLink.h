#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QLineEdit;
#include "platform/db/ClientDataSet.h"

// Binds a plain edit to a field of a dataset, as the suite's data-aware edits
// are: the edit shows the field of the current record, and text the user
// finishes typing goes into the field (the dataset is put in edit state when
// it is browsing).
class TDataFieldLink : public QObject {
    Q_OBJECT
public:
    explicit TDataFieldLink(QLineEdit *edit);

    TClientDataSet *DataSet() const { return m_dataSet; }
    void setDataSet(TClientDataSet *dataSet);
    const QString &DataField() const { return m_field; }
    void setDataField(const QString &field);

    // Whether the dataset is being edited or inserted.
    bool Editando() const;
    // Writes a value into the field (entering edit state when needed).
    void GravarCampo(const QString &valor);
    // Shows the field's value of the current record.
    void Mostrar();

private:
    QLineEdit *m_edit;
    QPointer<TClientDataSet> m_dataSet;
    QString m_field;
    bool m_mostrando = false;
};
