#pragma once

#include <QString>
#include <functional>

class TZPXConnection;

// The session's way to its databases when a connection service is
// configured ([ZPXSERVER] HOST): fetch the list, let the user pick a company
// when the first one has several main databases, and hand back the chosen
// location, the first company's catalogue (when it has one) and the password.
// Any failure is shown in a box titled "Falha ao conectar." and ends the
// process with exit code 0, as does cancelling the company choice (silently).
// The outputs are only written on success.
void ConectarPeloServico(TZPXConnection &cliente, const QString &host, QString &pathDB, QString &pathDBCatalogo,
                         QString &senha);

namespace ServicoConexao {

// How the process ends (default: at once, without running the program's
// clean-up). Tests observe instead; when the handler returns, so does
// ConectarPeloServico, leaving its outputs untouched. Empty restores the default.
void setExitHandler(std::function<void(int)> handler);

} // namespace ServicoConexao
