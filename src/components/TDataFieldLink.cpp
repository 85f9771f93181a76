/*
 * Keeps one QLineEdit and one dataset field in step. Mostrar copies the field into the edit
 * whenever the dataset reports a layout, row or current-row change. The edit's editingFinished
 * writes the typed text back through GravarCampo.
 */
#include "components/TDataFieldLink.h"

#include "platform/db/ClientDataSet.h"
#include "platform/db/DataField.h"

#include <QLineEdit>

TDataFieldLink::TDataFieldLink(QLineEdit *edit) : QObject(edit), m_edit(edit)
{
    connect(edit, &QLineEdit::editingFinished, this, [this] {
        // Writes only when the text differs from the field, so leaving an unchanged edit never
        // puts the dataset into edit state. m_mostrando blocks writes that come from Mostrar's own
        // setText.
        if (!m_mostrando && m_dataSet && m_dataSet->Active() && !m_field.isEmpty())
            if (TDataField *f = m_dataSet->FindField(m_field); f && f->Text() != m_edit->text())
                GravarCampo(m_edit->text());
    });
}

void TDataFieldLink::setDataSet(TClientDataSet *dataSet)
{
    // Drops every connection from the old dataset to this link, so its signals stop refreshing the
    // edit.
    if (m_dataSet)
        disconnect(m_dataSet, nullptr, this, nullptr);
    m_dataSet = dataSet;
    if (dataSet) {
        connect(dataSet, &TClientDataSet::layoutReset, this, &TDataFieldLink::Mostrar);
        connect(dataSet, &TClientDataSet::currentRowChanged, this, &TDataFieldLink::Mostrar);
        connect(dataSet, &TClientDataSet::rowChanged, this, &TDataFieldLink::Mostrar);
    }
    Mostrar();
}

void TDataFieldLink::setDataField(const QString &field)
{
    m_field = field;
    Mostrar();
}

bool TDataFieldLink::Editando() const
{
    return m_dataSet && (m_dataSet->State() == dsEdit || m_dataSet->State() == dsInsert);
}

void TDataFieldLink::GravarCampo(const QString &valor)
{
    if (!m_dataSet || m_field.isEmpty())
        return;
    if (!Editando())
        m_dataSet->Edit();
    TDataField *f = m_dataSet->FieldByName(m_field);
    // Empty text clears the field instead of storing an empty string.
    if (valor.isEmpty())
        f->Clear();
    else
        f->setAsString(valor);
}

void TDataFieldLink::Mostrar()
{
    QString texto;
    if (m_dataSet && m_dataSet->Active() && !m_field.isEmpty() && !m_dataSet->IsEmpty())
        if (TDataField *f = m_dataSet->FindField(m_field))
            texto = f->Text();
    // Skips setText when nothing changed.
    if (texto == m_edit->text())
        return;
    m_mostrando = true;
    m_edit->setText(texto);
    m_mostrando = false;
}
