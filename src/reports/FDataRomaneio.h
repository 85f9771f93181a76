#pragma once

#include <QDate>
#include <QDialog>

class QDateEdit;
class TVXButton;

// Asks the shipping day the manifest lists (today unless changed).
class TfrmDataRomaneio : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDataRomaneio(QWidget *parent = nullptr);

    QDate Data() const;

    QDateEdit *deDataEmbarque;
    TVXButton *btConfirmar;
    TVXButton *btCancelar;
};
