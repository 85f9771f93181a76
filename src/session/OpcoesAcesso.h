#pragma once

#include <QString>

class TCRSQLConnection;

// Rights of the dispatch desk, kept as the suite keeps every menu right: an
// option of the user's menu group "EXPEDORA" (GRUPOS_MENU_USUARIO and
// OPCOES_MENU_USUARIO of the access-control database).
namespace OpcoesAcesso {

inline const QString GrupoExpedora = QStringLiteral("EXPEDORA");
// sets and resets the operators' passwords
inline const QString SenhasOperadores = QStringLiteral("SENHAS_OPERADORES");
// undoes a shipment so the invoice can be scanned again
inline const QString EstornarEmbarque = QStringLiteral("ESTORNAR_EMBARQUE");
// opens the report designer from the report manager
inline const QString ProjetarRelatorios = QStringLiteral("PROJETAR_RELATORIOS");

bool UsuarioTemOpcao(TCRSQLConnection *conexao, const QString &usuario, const QString &grupo, const QString &opcao);

// The access-control database's connection (connLogin of the access module);
// null when the session has none.
TCRSQLConnection *ConexaoAcesso();
// Whether the session's user holds an option of the group "EXPEDORA": false
// with nobody logged in or no access-control database.
bool UsuarioAtualTemOpcao(const QString &opcao);

} // namespace OpcoesAcesso
