#pragma once

#include <QString>

namespace Fb {

// Before an attach to a server: waits at most timeoutSeconds for the
// server's port to accept a connection, so that a host that does not answer
// fails within the time-out instead of the system's TCP time-out of minutes
// (the client library's own time-out covers only the answer after the
// connection). Raises a lost-link error on time-out; does nothing for a
// local database, and leaves other failures to the attach, which names them.
void waitForServer(const QString &location, int timeoutSeconds);

} // namespace Fb
