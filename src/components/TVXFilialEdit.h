#pragma once

#include <QLineEdit>
#include <QStringList>

class TDataFieldLink;

// A branch-number edit: digits only, and on leaving it for another control of
// its window the text must be one of the user's authorised branches (green),
// else it turns red, keeps the focus and reports "Filial inválida.". The text
// is compared as typed (untrimmed).
class TVXFilialEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QStringList Filial_Autorizada READ Filial_Autorizada WRITE setFilial_Autorizada)
    Q_PROPERTY(int Value READ Value WRITE setValue)
public:
    explicit TVXFilialEdit(QWidget *parent = nullptr);

    const QStringList &Filial_Autorizada() const { return m_autorizadas; }
    void setFilial_Autorizada(const QStringList &filiais) { m_autorizadas = filiais; }
    // The text as a whole number, 0 when it is not one.
    int Value() const;
    void setValue(int value);

    // The check run on leaving: true when the focus may leave.
    bool Validar();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void Colorir(const QColor &fundo, const QColor &texto);

    QStringList m_autorizadas;
};

// The data-aware twin, bound to a dataset field.
class TVXDBFilialEdit : public TVXFilialEdit {
    Q_OBJECT
public:
    explicit TVXDBFilialEdit(QWidget *parent = nullptr);
    TDataFieldLink *DataLink() const { return m_link; }

private:
    TDataFieldLink *m_link;
};
