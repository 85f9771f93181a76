#include "app/ConexaoPropria.h"

#include "platform/db/SQLConnection.h"
#include "session/Sistema.h"

namespace ConexaoPropria {

QStringList ParametrosDaSessao()
{
    return Sistema()->ConexaoDB->Params;
}

std::unique_ptr<TCRSQLConnection> Abrir(const QStringList &parametros)
{
    auto conexao = std::make_unique<TCRSQLConnection>();
    conexao->LoginPrompt = false;
    conexao->Params = parametros;
    conexao->Open();
    return conexao;
}

} // namespace ConexaoPropria
