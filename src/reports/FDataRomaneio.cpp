/*
 * Builds a modal date question: a calendar editor that starts on today's date, above a Confirmar
 * and a Cancelar button that accept or reject the dialog. The caller reads Data() once the dialog
 * returns accepted.
 */
#include "reports/FDataRomaneio.h"

#include "components/TVXButton.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

TfrmDataRomaneio::TfrmDataRomaneio(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDataRomaneio"));
    setWindowTitle(QStringLiteral("Data do Embarque"));
    deDataEmbarque = new QDateEdit(QDate::currentDate(), this);
    deDataEmbarque->setObjectName(QStringLiteral("deDataEmbarque"));
    deDataEmbarque->setCalendarPopup(true);
    // Day first with a four-digit year, both for showing dates and for reading typed ones.
    deDataEmbarque->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    btConfirmar = new TVXButton(this);
    btConfirmar->setObjectName(QStringLiteral("btConfirmar"));
    btConfirmar->setText(QStringLiteral("Confirmar"));
    btConfirmar->setAction(QStringLiteral("OK2"));
    // Enter pressed in the editor confirms.
    btConfirmar->setDefault(true);
    btCancelar = new TVXButton(this);
    btCancelar->setObjectName(QStringLiteral("btCancelar"));
    btCancelar->setText(QStringLiteral("Cancelar"));
    btCancelar->setAction(QStringLiteral("DESISTIR"));
    auto *campos = new QFormLayout;
    campos->addRow(QStringLiteral("Data do embarque"), deDataEmbarque);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btConfirmar);
    botoes->addWidget(btCancelar);
    auto *tudo = new QVBoxLayout(this);
    tudo->addLayout(campos);
    tudo->addLayout(botoes);
    connect(btConfirmar, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

// Reads the editor when called, so after a rejected dialog it still returns whatever date was
// shown.
QDate TfrmDataRomaneio::Data() const { return deDataEmbarque->date(); }
