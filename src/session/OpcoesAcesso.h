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

bool UsuarioTemOpcao(TCRSQLConnection *conexao, const QString &usuario, const QString &grupo, const QString &opcao);

} // namespace OpcoesAcesso
