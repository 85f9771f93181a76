#pragma once

#include "app/FechamentoExpedicao.h"

#include <QDialog>
#include <QPointer>

class Job;
class QDateEdit;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QLineEdit;

// "Fechar expedição do dia": the day and branch to close, where the manifests
// go (the printer or PDF files in a folder), and the close running in the
// background with its progress ("Cancelar", Esc or closing the window stops
// it before anything is recorded).
class TfrmFechamentoDia : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFechamentoDia(QWidget *parent = nullptr);

    // Asks first when the day was closed already.
    void Fechar();
    bool Fechando() const;

    QDateEdit *deDia;
    QSpinBox *edFilial;
    QRadioButton *rbImpressora;
    QRadioButton *rbPdf;
    QLineEdit *edPasta;
    QPushButton *btFechar;
    QPushButton *btCancelar;
    QLabel *lbStatus;

signals:
    // the close was recorded (tests, the history)
    void fechado(const FechamentoExpedicao::Resultado &resultado);

private:
    void Concluir(const FechamentoExpedicao::Resultado &resultado);

    QPointer<Job> m_job;
};
