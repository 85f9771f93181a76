/*
 * Maps the selected entry of a non-editable drop-down to the value at the same position in Values.
 */
#include "components/TVXComboBox.h"

#include "platform/core/Exception.h"

TVXComboBox::TVXComboBox(QWidget *parent) : QComboBox(parent)
{
    setEditable(false);
}

QString TVXComboBox::SelectedValue() const
{
    const int i = currentIndex();
    if (i < 0)
        return QString();
    if (i >= m_values.size())
        throw Exception(QStringLiteral("Valor não encontrado para o item ") + currentText());
    return m_values[i];
}
