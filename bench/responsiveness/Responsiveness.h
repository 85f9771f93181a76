#pragma once

// Actions of bench-responsiveness: each one starts a window action against a
// stalling peer (or a long job), measures the longest gap of the window
// thread's 10 ms timer while it runs, then cancels and measures how long the
// cancel took. Each area registers its actions from its own file.

#include <QString>

#include <functional>

struct ResponsivenessResult {
    qint64 longestStallMs = -1;
    qint64 cancelMs = -1;
};

using ResponsivenessAction = std::function<ResponsivenessResult()>;

bool registerResponsivenessAction(const QString &name, ResponsivenessAction action);

#define EXPEDORA_RESPONSIVENESS_ACTION(id, name, function)                                                            \
    static const bool responsivenessRegistered_##id = registerResponsivenessAction(QStringLiteral(name), function)
