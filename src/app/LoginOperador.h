#pragma once

class QWidget;
class TCRSQLConnection;

// The dispatch desk's optional operator login (parameter EXPEDORA /
// EXIGIR_LOGIN_OPERADOR = "S"). Without it the program runs as it always
// did, with no user name.
namespace LoginOperador {

bool Exigido();
// The access-control database, where the users and their passwords are.
TCRSQLConnection *ConexaoAcesso();

// Asks for the operator when the login is required: on success the name goes
// to the session (shipments, audit, refusals) and the login is recorded as the
// suite records logins. False when nobody logged in.
bool Entrar(QWidget *parent);

// Sets or resets an operator's password; only for users with the right.
void RedefinirSenha(QWidget *parent);

} // namespace LoginOperador
