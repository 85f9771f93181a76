/*
 * Probes a server's TCP port before an attach. The location is parsed into host and port and the
 * host is resolved. Each resolved address is then tried with a non-blocking connect under one
 * shared deadline, and the first that connects ends the wait. Only a time-out raises an error.
 * Local locations, unresolvable hosts and refused connections return quietly and leave the attach
 * to report them.
 */
#include "platform/db/firebird/FbReachability.h"

#include "platform/db/firebird/FbError.h"

#include <QDeadlineTimer>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Fb {

namespace {

struct ServerAddress {
    QString host;
    QString port;
};

// "host:path", "host/port:path", "[v6]/port:path" or "inet://host[:port]/path";
// a plain path or a drive letter ("C:\...") is a local database.
bool serverOf(const QString &location, ServerAddress &out)
{
    static const QRegularExpression inet(QStringLiteral("^inet[46]?://(\\[[^\\]]+\\]|[^:/]+)(?::([^/]+))?/"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression classic(QStringLiteral("^(\\[[^\\]]+\\]|[^:/\\\\\\[]{2,}|[^:/\\\\\\[]+(?=/))(?:/([^:]+))?:"));
    QRegularExpressionMatch m = inet.match(location);
    if (!m.hasMatch())
        m = classic.match(location);
    if (!m.hasMatch())
        return false;
    out.host = m.captured(1);
    if (out.host.startsWith(QLatin1Char('[')))
        out.host = out.host.mid(1, out.host.size() - 2);
    // No port, or the service name gds_db, means the default port 3050.
    out.port = m.captured(2).isEmpty() ? QStringLiteral("3050") : m.captured(2);
    if (out.port.compare(QLatin1String("gds_db"), Qt::CaseInsensitive) == 0)
        out.port = QStringLiteral("3050");
    return true;
}

enum class Outcome { Connected, Refused, TimedOut };

Outcome tryAddress(const addrinfo *a, const QDeadlineTimer &deadline)
{
    const int s = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (s < 0)
        return Outcome::Refused;
    Outcome outcome = Outcome::Refused;
    if (::connect(s, a->ai_addr, a->ai_addrlen) == 0) {
        outcome = Outcome::Connected;
    } else if (errno == EINPROGRESS) {
        pollfd p{s, POLLOUT, 0};
        // Waits only for what remains of the shared deadline. A remaining time below zero becomes
        // 0, which is an immediate check.
        const int ready = ::poll(&p, 1, int(qMax<qint64>(0, deadline.remainingTime())));
        int error = 0;
        socklen_t length = sizeof error;
        // No answer in the time left gives TimedOut, and a writable socket with SO_ERROR 0 gives
        // Connected. A poll error or a socket error stays Refused.
        if (ready == 0)
            outcome = Outcome::TimedOut;
        else if (ready > 0 && ::getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0)
            outcome = Outcome::Connected;
    }
    ::close(s);
    return outcome;
}

} // namespace

void waitForServer(const QString &location, int timeoutSeconds)
{
    ServerAddress server;
    if (timeoutSeconds <= 0 || !serverOf(location, server))
        return;
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (::getaddrinfo(server.host.toUtf8().constData(), server.port.toUtf8().constData(), &hints, &found) != 0)
        return; // the attach reports the unknown host
    // One deadline covers all addresses. With 5 s and a first address that hangs, the loop stops
    // after that address without trying the rest.
    const QDeadlineTimer deadline(qint64(timeoutSeconds) * 1000);
    bool timedOut = false;
    for (const addrinfo *a = found; a; a = a->ai_next) {
        const Outcome outcome = tryAddress(a, deadline);
        if (outcome == Outcome::Connected) {
            ::freeaddrinfo(found);
            return;
        }
        timedOut = timedOut || outcome == Outcome::TimedOut;
        if (deadline.hasExpired())
            break;
    }
    ::freeaddrinfo(found);
    // Raised only when some address timed out and none connected. SQLCODE -902 makes
    // ConnectionLost true for this error.
    if (timedOut)
        throw EFbError(QStringLiteral("O servidor de banco de dados %1 não respondeu em %2 s.\n"
                                      "Unable to complete network request to host \"%1\".")
                           .arg(server.host)
                           .arg(timeoutSeconds),
                       -902, isc_network_error);
}

} // namespace Fb
