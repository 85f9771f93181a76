#pragma once

#include "reports/engine/ExpressionTranslator.h"
#include "reports/engine/UserFunction.h"

#include <QJSEngine>
#include <QJSValue>
#include <QObject>
#include <QSet>
#include <QVector>
#include <memory>

namespace rpt {

class EvaluationWatchdog;

// A compiled expression: a script function taking the fields and totals it
// reads as parameters.
struct Expression {
    QJSValue function;
    QVector<ExpressionArg> args;
    QString text;   // as the layout wrote it, for messages
    QString owner;  // the object or band it belongs to
    bool direct = false;  // the whole expression is one field or total: no script to run
};

// Gives the values of an expression's parameters at evaluation time.
class ArgumentSource {
public:
    virtual ~ArgumentSource() = default;
    virtual QVariant fieldValue(int dataset, int field) const = 0;
    virtual QVariant aggregateValue(int aggregate) const = 0;
};

// Lets script code call the host's functions.
class HostBridge : public QObject {
    Q_OBJECT
public:
    explicit HostBridge(QJSEngine *engine) : m_engine(engine) {}
    void add(const UserFunction &function) { m_functions.append(function); }
    Q_INVOKABLE QVariant call(int index, const QVariantList &args);

private:
    QJSEngine *m_engine;
    QVector<UserFunction> m_functions;
};

// The JavaScript engine behind the expressions, with a time limit on every
// evaluation, one on the whole run and one on the memory its scripts take.
// Failures are ExpressionErrors naming the object and expression.
class ScriptEngine {
public:
    static constexpr int DefaultTimeLimitMs = 2000;
    static constexpr long long DefaultMemoryLimit = 512LL * 1024 * 1024;
    // A text a script makes at one stroke ('x'.repeat(n)) is refused beyond this.
    static constexpr int MaxTextLength = 16 * 1024 * 1024;

    ScriptEngine();
    ~ScriptEngine();

    void setTimeLimit(int milliseconds) { m_timeLimit = milliseconds; }
    // The whole run, from now: an evaluation after it is over fails.
    void setTotalTimeLimit(int milliseconds);
    // How much the memory may grow while scripts run.
    void setMemoryLimit(long long bytes);
    void registerFunction(const UserFunction &function);
    void runScript(const QString &script);
    // The engine's own values (Page, Line, Date...): expressions read them,
    // and one that assigns to them fails instead of renumbering the report.
    void setGlobal(const QString &name, const QVariant &value);

    Expression compile(const ExpressionTranslator::Result &translation, const QString &text, const QString &owner);
    QVariant evaluate(const Expression &expression, const ArgumentSource &arguments);

private:
    [[noreturn]] void fail(const Expression &expression, const QString &why) const;
    [[noreturn]] void failStopped(const Expression &expression, int why) const;
    QString stopReason(int why) const;
    // Runs script code under the limits; `stopped` tells which one ended it.
    QJSValue guarded(const std::function<QJSValue()> &run, int &stopped);

    QJSEngine m_engine;
    QJSValue m_globals;      // what the read-only globals return
    QJSValue m_defineGlobal; // makes one of them
    QSet<QString> m_globalNames;
    HostBridge m_bridge;
    std::unique_ptr<EvaluationWatchdog> m_watchdog;
    int m_timeLimit = DefaultTimeLimitMs;
    int m_totalTimeLimit = 0;
    long long m_memoryLimit = DefaultMemoryLimit;
    int m_functionCount = 0;
};

} // namespace rpt
