/*
 * Turns termination signals into a call made from the event loop: the signal handler only writes
 * one byte to one end of a nonblocking socket pair, and a QSocketNotifier on the other end drains
 * it and calls the stored handler. install creates the pair and the notifier once, so later calls
 * only replace the handler and take the signals again; reclaim re-registers the same signal
 * handler only when the pair exists.
 */
#include "platform/core/TerminationSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int Signals[] = {SIGTERM, SIGINT, SIGHUP};

// The signal handler only writes to this socket; its other end is read by
// the event loop.
int g_pipe[2] = {-1, -1};
std::function<void()> g_handler;

extern "C" void onSignal(int)
{
    // errno is saved and restored so that the interrupted code never sees a value left by the
    // write.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[0], &byte, 1);
    errno = saved;
}

void takeSignals()
{
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int s : Signals)
        ::sigaction(s, &action, nullptr);
}

void readRequests()
{
    char buffer[64];
    // Signals that arrive before the loop reads the socket collapse into one handler call.
    while (::read(g_pipe[1], buffer, sizeof buffer) > 0) {
    }
    if (g_handler)
        g_handler();
}

} // namespace

namespace TerminationSignals {

void install(std::function<void()> handler)
{
    g_handler = std::move(handler);
    if (g_pipe[0] < 0) {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, g_pipe) != 0) {
            g_pipe[0] = g_pipe[1] = -1;
            return; // without the socket the signals keep their usual effect
        }
        auto *notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] { readRequests(); });
    }
    takeSignals();
}

void reclaim()
{
    if (g_pipe[0] >= 0)
        takeSignals();
}

} // namespace TerminationSignals
