#pragma once

#include <QObject>
#include <QString>
#include <exception>
#include <functional>

// The application's standard error display: the exception's text in an error
// box titled with the application's name. Handlers run through guarded() so
// that nothing escapes into the event loop.
namespace ErrorDisplay {

// Text shown for an exception: its message, with a full stop added when its
// last character sorts after the full stop (letters, digits; not "!" or ")").
QString textOf(const std::exception &e);
void show(const std::exception &e);

// Runs work and shows any exception it throws; returns false when it threw.
bool guarded(const std::function<void()> &work);

// Connects `signal` of `sender` to `handler` of `receiver`, run through guarded().
template <typename Sender, typename Signal, typename Receiver>
QMetaObject::Connection connectGuarded(Sender *sender, Signal signal, Receiver *receiver,
                                       void (Receiver::*handler)())
{
    return QObject::connect(sender, signal, receiver,
                            [receiver, handler] { guarded([receiver, handler] { (receiver->*handler)(); }); });
}

} // namespace ErrorDisplay
