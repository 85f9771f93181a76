#pragma once

#include <QStringList>
#include <memory>

class TCRSQLConnection;

// A connection of its own for work on a worker thread: a Firebird attachment
// is never used from two threads, so the work attaches with the parameters of
// the window's connection (copied on the window's thread) and detaches when
// it ends.
namespace ConexaoPropria {

// The parameters of the session's main connection, to hand to a job.
QStringList ParametrosDaSessao();
std::unique_ptr<TCRSQLConnection> Abrir(const QStringList &parametros);

} // namespace ConexaoPropria
