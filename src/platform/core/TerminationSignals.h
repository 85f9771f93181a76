#pragma once

#include <functional>

// SIGTERM, SIGINT and SIGHUP (logout, shutdown, Ctrl+C, a closed terminal)
// as a request to end the program the normal way: the handler runs on the
// user-interface thread from the event loop, never inside the signal.
namespace TerminationSignals {

// Takes the three signals and routes them to handler; call once, after the
// application object exists.
void install(std::function<void()> handler);

// Takes the signals back: the database client library puts handlers of its
// own on SIGINT and SIGTERM when it is first used (which shut its
// connections down under the program's feet).
void reclaim();

} // namespace TerminationSignals
