/*
 * Fixed-title wrappers over MessageBox::show, each with one OK button except Confirmacao, so
 * recording tests see and answer them like any other box.
 */
#include "platform/ui/Mensagens.h"

#include "platform/ui/MessageBox.h"

void Alerta(const QString &texto)
{
    MessageBox::show(QStringLiteral("Alerta"), texto, QMessageBox::Warning, QMessageBox::Ok);
}

void Erro(const QString &texto)
{
    MessageBox::show(QStringLiteral("Erro"), texto, QMessageBox::Critical, QMessageBox::Ok);
}

void Informacao(const QString &texto)
{
    MessageBox::show(QStringLiteral("Informação"), texto, QMessageBox::Information, QMessageBox::Ok);
}

bool Confirmacao(const QString &texto, bool padraoNao)
{
    // With padraoNao, No is also the recorded answer when no answer is queued.
    return MessageBox::show(QStringLiteral("Confirmação"), texto, QMessageBox::Question,
                            QMessageBox::Yes | QMessageBox::No, padraoNao ? QMessageBox::No : QMessageBox::Yes)
        == QMessageBox::Yes;
}
