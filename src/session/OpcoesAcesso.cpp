/*
 * Checks dispatch-desk menu rights on the access-control database. UsuarioAtualTemOpcao finds
 * connLogin through the session's access module, then asks UsuarioTemOpcao whether the session's
 * user holds the option under the EXPEDORA group.
 */
#include "session/OpcoesAcesso.h"

#include "platform/db/SQLQuery.h"
#include "session/IbAcesso.h"
#include "session/Sistema.h"

namespace OpcoesAcesso {

bool UsuarioTemOpcao(TCRSQLConnection *conexao, const QString &usuario, const QString &grupo, const QString &opcao)
{
    // An empty user returns false without touching the database.
    if (usuario.isEmpty())
        return false;
    TSQLQuery q;
    q.SQLConnection = conexao;
    // A row exists only when the option's group code joins to a group of the same user that has
    // the given description.
    q.SQL << QStringLiteral("select 1 from OPCOES_MENU_USUARIO O")
          << QStringLiteral("join GRUPOS_MENU_USUARIO G on G.USUARIO_GM = O.USUARIO_OP and G.CODGRUPO_GM = O.GRUPO_MENU_OP")
          << QStringLiteral("where O.USUARIO_OP = :USU and G.DESC_GM = :GRUPO and O.OPCAO_OP = :OPCAO");
    q.ParamByName(QStringLiteral("USU")).setAsString(usuario);
    q.ParamByName(QStringLiteral("GRUPO")).setAsString(grupo);
    q.ParamByName(QStringLiteral("OPCAO")).setAsString(opcao);
    q.Open();
    return !q.Eof();
}

TCRSQLConnection *ConexaoAcesso()
{
    // dynamic_cast yields null when the session's module is not a TdmIbAcesso, and that case is
    // treated as having no access database.
    auto *acesso = dynamic_cast<TdmIbAcesso *>(Sistema()->dmIbAcesso);
    return acesso ? acesso->connLogin : nullptr;
}

bool UsuarioAtualTemOpcao(const QString &opcao)
{
    TCRSQLConnection *conexao = ConexaoAcesso();
    if (!conexao || Sistema()->Usuario.isEmpty())
        return false;
    // a right that cannot be checked (no access database) is not granted;
    // the window that asks goes on without what it would have allowed
    try {
        return UsuarioTemOpcao(conexao, Sistema()->Usuario, GrupoExpedora, opcao);
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace OpcoesAcesso
