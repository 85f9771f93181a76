#pragma once

#include <QLineEdit>

// A read-only edit for amounts: holds a number and shows it with the
// locale's thousands separators. Input fields are cleared when a window is
// shown; amounts are not.
class TCurrencyEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TCurrencyEdit(QWidget *parent = nullptr);

    qint64 Value() const { return m_value; }
    void setValue(qint64 value);

private:
    qint64 m_value = 0;
};
