#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QListWidget;
class QPushButton;

namespace Ui {
class TfrmOrdena;
}

// The sort dialog of the specialised search windows: the user moves the
// offered captions into the chosen list, in the order wanted; the choice is
// kept in a section of the settings file (caption = column) and the dialog
// hands back the ORDER BY clause. Each descendant names its section, its
// captions and the column each caption sorts by.
class TfrmOrdena : public QDialog {
    Q_OBJECT
public:
    ~TfrmOrdena() override;

    // "ORDER BY col1, col2[ DESC]", or empty: set when the dialog closes.
    QString Ordem;

    QListWidget *lbOrdena;
    QListWidget *lbFields;
    QCheckBox *ckDescendente;
    QPushButton *btnAdicionar;
    QPushButton *btnRemover;
    QPushButton *btnOk;

    // Moves the selected entries from one list to the other.
    void Mover(QListWidget *de, QListWidget *para);
    void done(int resultado) override;

    virtual QString Secao() const = 0;
    // The offered captions, in order, without blanks.
    QStringList Captions() const;
    virtual QString Coluna(const QString &caption) const = 0;

protected:
    explicit TfrmOrdena(QWidget *owner);
    // "a, b, c" as the descendant declares it.
    virtual QString ListaCaptions() const = 0;
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void FormClose();

    Ui::TfrmOrdena *ui;
    bool m_mostrada = false;
};

// Captions and columns of one descendant.
class TfrmOrdenaTabela : public TfrmOrdena {
    Q_OBJECT
public:
    QString Secao() const override { return m_secao; }
    QString Coluna(const QString &caption) const override;

protected:
    TfrmOrdenaTabela(QWidget *owner, QString secao, QStringList captions, QStringList colunas);
    QString ListaCaptions() const override { return m_captions.join(QStringLiteral(", ")); }

private:
    QString m_secao;
    QStringList m_captions;
    QStringList m_colunas;
};

class TfrmOrdenaCli : public TfrmOrdenaTabela {
    Q_OBJECT
public:
    explicit TfrmOrdenaCli(QWidget *owner = nullptr);
};

class TfrmOrdenaMP : public TfrmOrdenaTabela {
    Q_OBJECT
public:
    explicit TfrmOrdenaMP(QWidget *owner = nullptr);
};

class TfrmOrdenaPedC : public TfrmOrdenaTabela {
    Q_OBJECT
public:
    explicit TfrmOrdenaPedC(QWidget *owner = nullptr);
};

class TfrmOrdenaProd : public TfrmOrdenaTabela {
    Q_OBJECT
public:
    explicit TfrmOrdenaProd(QWidget *owner = nullptr);
};
