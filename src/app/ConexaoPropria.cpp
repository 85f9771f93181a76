/*
 * Copies the session's main connection settings into a Configuracao and opens a new
 * TCRSQLConnection from them. The caller owns that connection through the returned unique_ptr.
 */
#include "app/ConexaoPropria.h"

#include "platform/db/SQLConnection.h"
#include "session/Sistema.h"

namespace ConexaoPropria {

Configuracao DaSessao()
{
    // Reads Sistema()->ConexaoDB, so it needs a live session with its connection created.
    const TCRSQLConnection *c = Sistema()->ConexaoDB;
    return {c->ConnectionName, c->DriverName, c->GetDriverFunc, c->LibraryName, c->VendorLib, c->Params};
}

std::unique_ptr<TCRSQLConnection> Abrir(const Configuracao &configuracao)
{
    auto conexao = std::make_unique<TCRSQLConnection>();
    conexao->ConnectionName = configuracao.connectionName;
    conexao->DriverName = configuracao.driverName;
    conexao->GetDriverFunc = configuracao.getDriverFunc;
    conexao->LibraryName = configuracao.libraryName;
    conexao->VendorLib = configuracao.vendorLib;
    // Set so that opening never asks for a login.
    conexao->LoginPrompt = false;
    conexao->Params = configuracao.params;
    conexao->Open();
    return conexao;
}

} // namespace ConexaoPropria
