#pragma once

#include <QStringList>
#include <memory>

class TCRSQLConnection;

// A connection of its own for work on a worker thread: a Firebird attachment
// is never used from two threads, so the work attaches with the settings of
// the window's connection (copied on the window's thread) and detaches when
// it ends.
namespace ConexaoPropria {

struct Configuracao {
    QString connectionName;
    QString driverName;
    QString getDriverFunc;
    QString libraryName;
    QString vendorLib;
    QStringList params;
};

// The settings of the session's main connection, to hand to a job.
Configuracao DaSessao();
std::unique_ptr<TCRSQLConnection> Abrir(const Configuracao &configuracao);

} // namespace ConexaoPropria
