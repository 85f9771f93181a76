#include "app/EmailRelatorios.h"
#include "mail/FEnviarEmailPadrao.h"
#include "mail/OleOutLook.h"
#include "reports/EmailRelatorio.h"

#include <QLineEdit>

namespace {

// The standard window, modal over the caller but not one of its MDI
// children. Once it is closed the attachment has been sent or given up,
// so the exported files may go.
bool AbrirJanelaPadrao(QWidget *owner, const TEmailRelatorio &email)
{
    TfrmEnviarEmailPadrao janela(owner);
    janela.setWindowFlag(Qt::Window);
    janela.edAssunto->setText(email.assunto);
    janela.EscreverMensagem(email.corpo);
    janela.feArquivo->setText(email.anexo);
    janela.exec();
    return true;
}

// The mail client reads the attachment when the user sends the message,
// long after this returns: the files stay.
bool ComporNoClienteEmail(QWidget *, const TEmailRelatorio &email)
{
    try {
        TOleOutLook().ComporMensagem(QString(), email.assunto, email.corpo, {email.anexo});
    } catch (const EClienteEmailAusente &e) {
        throw EClienteEmailAusente(e.message() +
                                   QStringLiteral(" Para enviar pela janela de e-mail do próprio programa, grave \"S\" "
                                                  "no parâmetro EMAIL_PADRAO do grupo CONFIG_RELATORIOS."));
    }
    return false;
}

} // namespace

void RegistrarEmailRelatorios()
{
    EmailRelatorio::JanelaPadrao() = AbrirJanelaPadrao;
    EmailRelatorio::ClienteEmail() = ComporNoClienteEmail;
}
