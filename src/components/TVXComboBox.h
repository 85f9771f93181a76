#pragma once

#include <QComboBox>
#include <QStringList>

// A drop-down list whose entries each carry a hidden value (Values, parallel
// to the entries).
class TVXComboBox : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(QStringList Values READ Values WRITE setValues)
    Q_PROPERTY(QString SelectedValue READ SelectedValue)
public:
    explicit TVXComboBox(QWidget *parent = nullptr);

    const QStringList &Values() const { return m_values; }
    void setValues(const QStringList &values) { m_values = values; }
    // Value of the selected entry; empty when nothing is selected. Raises
    // an error when the entry has no value.
    QString SelectedValue() const;

private:
    QStringList m_values;
};
