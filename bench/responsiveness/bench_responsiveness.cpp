// bench-responsiveness: for every window action that waits on a server or a
// long job, the longest stall of the window thread and the time a cancel takes.
// Goal: every stall at most 100 ms and every cancel at most 1 s.
//   longest-stall <action>: N ms
//   cancel <action>: N ms

#include "Responsiveness.h"

#include "platform/core/Job.h"

#include <QApplication>
#include <QList>
#include <QPair>

#include <cstdio>

namespace {

QList<QPair<QString, ResponsivenessAction>> &actions()
{
    static QList<QPair<QString, ResponsivenessAction>> list;
    return list;
}

} // namespace

bool registerResponsivenessAction(const QString &name, ResponsivenessAction action)
{
    actions().append({name, std::move(action)});
    return true;
}

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QApplication app(argc, argv);
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    int failures = 0;
    for (const auto &[name, action] : actions()) {
        if (!only.isEmpty() && !name.contains(only))
            continue;
        const ResponsivenessResult r = action();
        std::printf("longest-stall %s: %lld ms\n", qPrintable(name), static_cast<long long>(r.longestStallMs));
        std::printf("cancel %s: %lld ms\n", qPrintable(name), static_cast<long long>(r.cancelMs));
        std::fflush(stdout);
        if (r.longestStallMs < 0 || r.longestStallMs > 100 || r.cancelMs < 0 || r.cancelMs > 1000)
            ++failures;
    }
    Job::cancelAll();
    Job::waitForAll();
    std::printf("%d of %lld actions outside the goal\n", failures, static_cast<long long>(actions().size()));
    return 0;
}
