/*
 * A read-only edit that holds an integer amount; setValue stores the number and shows it formatted
 * for the locale.
 */
#include "components/CurrencyEdit.h"

#include "platform/core/Localidade.h"

TCurrencyEdit::TCurrencyEdit(QWidget *parent) : QLineEdit(parent)
{
    setReadOnly(true);
    setValue(0);
}

void TCurrencyEdit::setValue(qint64 value)
{
    m_value = value;
    setText(Localidade::FormatarInteiro(value));
}
