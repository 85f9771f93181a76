/*
 * Puts the program behind an operator login when the EXPEDORA parameter EXIGIR_LOGIN_OPERADOR is
 * S. It also lets a user holding the operator-passwords option set an operator's password. Both
 * work on the access database from OpcoesAcesso and call GarantirTabela on the operator passwords
 * first. Entrar sets the session user and records the login with the privilege mark O, the
 * workstation's address and its host name.
 */
#include "app/LoginOperador.h"

#include "app/FLoginOperador.h"
#include "platform/core/Exception.h"
#include "platform/db/SQLQuery.h"
#include "platform/ui/MessageBox.h"
#include "session/IbAcesso.h"
#include "session/OpcoesAcesso.h"
#include "session/SenhasOperador.h"
#include "session/Sistema.h"

#include <QHostAddress>
#include <QInputDialog>
#include <QNetworkInterface>
#include <QSysInfo>

namespace {

// Returns the first non-loopback IPv4 address in the order Qt lists them, or the loopback text
// when there is none.
QString EnderecoDaEstacao()
{
    for (const QHostAddress &a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
            return a.toString();
    return QStringLiteral("127.0.0.1");
}

// the login history marks the desk's operators apart from the suite's logins
const QString PrivilegioOperador = QStringLiteral("O");

} // namespace

namespace LoginOperador {

bool Exigido()
{
    // without a database the program comes up to show what is wrong (its
    // errors are told where the database is first used); nobody can log in
    // and nothing can be scanned there anyway
    try {
        TSistema *s = Sistema();
        if (!s->ConexaoDB)
            return false;
        TSQLQuery q;
        q.SQLConnection = s->ConexaoDB;
        q.SQL << QStringLiteral("select VALOR_PA from PARAM where GRUPO_PA = 'EXPEDORA' and "
                                "PARAM_PA = 'EXIGIR_LOGIN_OPERADOR'");
        q.Open();
        // A missing row or any value other than S means no login is required, and so does any
        // std::exception raised while reading the parameter.
        return !q.Eof() && q.FieldByName(QStringLiteral("VALOR_PA")).AsString() == QLatin1String("S");
    } catch (const std::exception &) {
        return false;
    }
}

TCRSQLConnection *ConexaoAcesso()
{
    // Throws instead of returning null, so callers use the connection without a check.
    if (TCRSQLConnection *acesso = OpcoesAcesso::ConexaoAcesso())
        return acesso;
    throw Exception(QStringLiteral("Banco de dados de acesso não configurado."));
}

bool Entrar(QWidget *parent)
{
    // When no login is required the caller goes on as if a login had succeeded.
    if (!Exigido())
        return true;
    TCRSQLConnection *acesso = ConexaoAcesso();
    TSenhasOperador(acesso).GarantirTabela();
    TfrmLoginOperador janela(acesso, parent);
    // Closing or cancelling the dialog returns false and records nothing.
    if (janela.exec() != QDialog::Accepted)
        return false;
    TSistema *s = Sistema();
    s->Usuario = janela.Usuario();
    s->dmIbAcesso->RegistrarLogin(janela.Usuario(), PrivilegioOperador, EnderecoDaEstacao(),
                                  QSysInfo::machineHostName());
    return true;
}

void RedefinirSenha(QWidget *parent)
{
    TCRSQLConnection *acesso = ConexaoAcesso();
    const QString quem = Sistema()->Usuario;
    // The permission is checked for the session user.
    if (!OpcoesAcesso::UsuarioTemOpcao(acesso, quem, OpcoesAcesso::GrupoExpedora, OpcoesAcesso::SenhasOperadores))
        throw Exception(QStringLiteral("Você não tem permissão para definir senhas de operadores."));
    TSenhasOperador senhas(acesso);
    senhas.GarantirTabela();
    QStringList usuarios;
    {
        TSQLQuery q;
        q.SQLConnection = acesso;
        q.SQL << QStringLiteral("select NOME_US from USUARIOS order by NOME_US");
        for (q.Open(); !q.Eof(); q.Next())
            usuarios << q.FieldByName(QStringLiteral("NOME_US")).AsString();
    }
    bool ok = false;
    const QString titulo = QStringLiteral("Senha do operador");
    // A non-editable list that starts on the first user; cancelling or an empty choice, as when
    // there are no users, ends without a message.
    const QString usuario = QInputDialog::getItem(parent, titulo, QStringLiteral("Operador"), usuarios, 0, false, &ok);
    if (!ok || usuario.isEmpty())
        return;
    // An empty password is not refused here, and a cancel at either prompt leaves the stored
    // password unchanged.
    const QString senha = QInputDialog::getText(parent, titulo, QStringLiteral("Nova senha de %1").arg(usuario),
                                                QLineEdit::Password, QString(), &ok);
    if (!ok)
        return;
    const QString confirmacao = QInputDialog::getText(parent, titulo, QStringLiteral("Confirme a nova senha"),
                                                      QLineEdit::Password, QString(), &ok);
    if (!ok)
        return;
    // A mismatch throws before anything is stored.
    if (confirmacao != senha)
        throw Exception(QStringLiteral("As senhas digitadas não conferem."));
    senhas.Definir(usuario, senha, quem);
    MessageBox::show(QStringLiteral("Informação"), QStringLiteral("Senha de %1 definida.").arg(usuario),
                     QMessageBox::Information);
}

} // namespace LoginOperador
