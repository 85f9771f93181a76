#pragma once

#include <QString>

// The maker's services behind the ticket requester: ticket-server users
// (through the maker's API) and the e-mail validation codes (mail service).
// Every call that carries a token or a password goes over https.
namespace UsuariosTicket {

// The ticket-server user of an e-mail: the id of the one listed user whose
// login or mail is that e-mail; 0 for none, for several or for no e-mail.
int BuscarUsuarioTicket(const QString &email);
// Creates the ticket-server user of an e-mail (the e-mail is the login).
void CriarUsuarioTicket(const QString &nome, const QString &sobrenome, const QString &email);

// What the mail service answered.
struct TRespostaEmail {
    bool Sucesso = false;
    QString Mensagem;
};
TRespostaEmail SolicitarCodigo(const QString &email, const QString &nome);
TRespostaEmail ValidarCodigo(const QString &email, const QString &codigo);

} // namespace UsuariosTicket
