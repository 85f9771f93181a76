#pragma once

#include "platform/net/HttpClient.h"

#include <QString>

// The maker's services behind the ticket requester: ticket-server users
// (through the maker's API) and the e-mail validation codes (mail service).
// Every call that carries a token or a password goes over https. Each call
// takes a progress hook (a job's: progress and cancel).
namespace UsuariosTicket {

using TGancho = HttpClient::ProgressHook;

// The ticket-server user of an e-mail: the id of the one listed user whose
// login or mail is that e-mail; 0 for none, for several or for no e-mail.
int BuscarUsuarioTicket(const QString &email, const TGancho &gancho = {});
// Creates the ticket-server user of an e-mail (the e-mail is the login);
// only 201 Created is a success.
void CriarUsuarioTicket(const QString &nome, const QString &sobrenome, const QString &email,
                        const TGancho &gancho = {});

// What the mail service answered.
struct TRespostaEmail {
    bool Sucesso = false;
    QString Mensagem;
};
TRespostaEmail SolicitarCodigo(const QString &email, const QString &nome, const TGancho &gancho = {});
TRespostaEmail ValidarCodigo(const QString &email, const QString &codigo, const TGancho &gancho = {});

} // namespace UsuariosTicket
