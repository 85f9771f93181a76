#include "reports/engine/ScriptEngine.h"

#include "platform/core/Exception.h"
#include "reports/engine/EvaluationWatchdog.h"
#include "reports/engine/LayoutError.h"

#include <QDateTime>

namespace rpt {

namespace {

// Expressions are shown whole in messages, but a huge one is cut.
QString shown(const QString &text)
{
    return text.size() > 200 ? text.left(200) + QStringLiteral("...") : text;
}

// A date goes to the script as local midnight: handed over as it is, it would
// become midnight UTC and show the day before west of Greenwich.
QVariant forScript(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::QDate)
        return value.toDate().startOfDay();
    return value;
}

} // namespace

QVariant HostBridge::call(int index, const QVariantList &args)
{
    if (index < 0 || index >= m_functions.size())
        return {};
    try {
        return m_functions[index].call(args);
    } catch (const Exception &e) {
        m_engine->throwError(e.message());
    } catch (const std::exception &e) {
        m_engine->throwError(QString::fromLocal8Bit(e.what()));
    }
    return {};
}

ScriptEngine::ScriptEngine() : m_bridge(&m_engine), m_watchdog(std::make_unique<EvaluationWatchdog>(&m_engine))
{
    m_watchdog->setMemoryLimit(m_memoryLimit);
    // texts made at one stroke are too quick for the watchdog to stop: their
    // size is checked before they are made
    m_engine.evaluate(QStringLiteral(
        "(function (max) { var p = String.prototype;"
        " function guard(name, size) { var f = p[name]; Object.defineProperty(p, name, { writable: true, configurable: true,"
        "   value: function () { if (size(String(this), arguments) > max)"
        "     throw new RangeError('texto grande demais (mais de ' + max + ' caracteres)');"
        "   return f.apply(this, arguments); } }); }"
        " guard('repeat', function (s, a) { return s.length * Number(a[0]); });"
        " guard('padStart', function (s, a) { return Number(a[0]); });"
        " guard('padEnd', function (s, a) { return Number(a[0]); });"
        "})(%1)").arg(MaxTextLength));
    m_engine.globalObject().setProperty(QStringLiteral("__host"), m_engine.newQObject(&m_bridge));
    QJSEngine::setObjectOwnership(&m_bridge, QJSEngine::CppOwnership);
    m_globals = m_engine.newObject();
    m_defineGlobal = m_engine.evaluate(QStringLiteral(
        "(function (global, values, name) { Object.defineProperty(global, name, {"
        " get: function () { return values[name]; },"
        " set: function () { throw new Error(name + ' é um valor do relatório e não pode ser alterado'); } }); })"));
}

ScriptEngine::~ScriptEngine() = default;

void ScriptEngine::registerFunction(const UserFunction &function)
{
    m_bridge.add(function);
    const QString code = QStringLiteral("function %1() { return __host.call(%2, Array.prototype.slice.call(arguments)); }")
                             .arg(function.name)
                             .arg(m_functionCount++);
    const QJSValue result = m_engine.evaluate(code);
    if (result.isError())
        throw ExpressionError(QStringLiteral("Função \"%1\" não pode ser registrada: %2").arg(function.name, result.toString()));
}

void ScriptEngine::setTotalTimeLimit(int milliseconds)
{
    m_totalTimeLimit = milliseconds;
    m_watchdog->setTotalLimit(milliseconds);
}

void ScriptEngine::setMemoryLimit(long long bytes)
{
    m_memoryLimit = bytes;
    m_watchdog->setMemoryLimit(bytes);
}

QJSValue ScriptEngine::guarded(const std::function<QJSValue()> &run, int &stopped)
{
    m_watchdog->arm(m_timeLimit);
    QJSValue result = run();
    stopped = int(m_watchdog->disarm());
    return result;
}

QString ScriptEngine::stopReason(int why) const
{
    switch (EvaluationWatchdog::Stop(why)) {
    case EvaluationWatchdog::Stop::TotalTime:
        return QStringLiteral("excedeu o tempo limite de %1 s da preparação do relatório").arg(m_totalTimeLimit / 1000.0);
    case EvaluationWatchdog::Stop::Memory:
        return QStringLiteral("excedeu o limite de memória de %1 MB dos scripts").arg(m_memoryLimit / (1024 * 1024));
    default:
        return QStringLiteral("excedeu o tempo limite de %1 ms").arg(m_timeLimit);
    }
}

void ScriptEngine::runScript(const QString &script)
{
    if (script.trimmed().isEmpty())
        return;
    int stopped = 0;
    // a thrown text or number comes back as the result; only the stack trace
    // ("%entry:<line>:...") tells it from a value
    QStringList trace;
    QString message;  // turned into text under the time limit: a thrown object's toString may not end
    const QJSValue result = guarded([&] {
        QJSValue r = m_engine.evaluate(script, QStringLiteral("script"), 1, &trace);
        if (r.isError() || !trace.isEmpty())
            message = r.toString();
        return r;
    }, stopped);
    if (stopped)
        throw ExpressionError(QStringLiteral("O script do relatório %1").arg(stopReason(stopped)));
    if (result.isError() || !trace.isEmpty())
        throw ExpressionError(QStringLiteral("Erro no script do relatório (linha %1): %2")
                                  .arg(result.isError() ? result.property(QStringLiteral("lineNumber")).toInt()
                                                        : trace.first().section(QLatin1Char(':'), 1, 1).toInt())
                                  .arg(message));
}

void ScriptEngine::setGlobal(const QString &name, const QVariant &value)
{
    if (!m_globalNames.contains(name)) {
        m_globalNames.insert(name);
        m_defineGlobal.call({m_engine.globalObject(), m_globals, name});
    }
    m_globals.setProperty(name, m_engine.toScriptValue(forScript(value)));
}

void ScriptEngine::fail(const Expression &expression, const QString &why) const
{
    throw ExpressionError(QStringLiteral("Erro na expressão \"%1\" do objeto %2: %3")
                              .arg(shown(expression.text), expression.owner, why));
}

void ScriptEngine::failStopped(const Expression &expression, int why) const
{
    throw ExpressionError(QStringLiteral("A expressão \"%1\" do objeto %2 %3")
                              .arg(shown(expression.text), expression.owner, stopReason(why)));
}

Expression ScriptEngine::compile(const ExpressionTranslator::Result &translation, const QString &text, const QString &owner)
{
    Expression e;
    e.text = text;
    e.owner = owner;
    e.args = translation.args;
    // most memo expressions are a bare field: they are read without the script
    // engine, which makes preparing several times faster
    if (translation.args.size() == 1 && translation.javaScript.trimmed() == QLatin1String("__a0")) {
        e.direct = true;
        return e;
    }
    QStringList params;
    for (int i = 0; i < translation.args.size(); ++i)
        params.append(QStringLiteral("__a%1").arg(i));
    // The line break keeps a trailing line comment from eating the parenthesis.
    // call() hands a thrown text or number back as if it were the result, so
    // whatever is thrown leaves the function as an Error.
    const QString code = QStringLiteral("(function(%1) { try { return (%2\n); } catch (e) {"
                                        " throw e instanceof Error ? e : new Error(String(e)); } })")
                             .arg(params.join(QLatin1Char(',')), translation.javaScript);
    int stopped = 0;
    e.function = guarded([&] { return m_engine.evaluate(code); }, stopped);
    if (stopped)
        fail(e, stopReason(stopped));
    if (e.function.isError() || !e.function.isCallable())
        fail(e, e.function.toString());
    return e;
}

QVariant ScriptEngine::evaluate(const Expression &expression, const ArgumentSource &arguments)
{
    if (m_watchdog->totalExpired())
        failStopped(expression, int(EvaluationWatchdog::Stop::TotalTime));
    if (expression.direct) {
        const ExpressionArg &a = expression.args.first();
        return a.kind == ExpressionArg::Field ? arguments.fieldValue(a.source, a.field) : arguments.aggregateValue(a.source);
    }
    QJSValueList args;
    args.reserve(expression.args.size());
    for (const ExpressionArg &a : expression.args) {
        const QVariant v = a.kind == ExpressionArg::Field ? arguments.fieldValue(a.source, a.field)
                                                           : arguments.aggregateValue(a.source);
        args.append(v.isNull() ? QJSValue(QJSValue::NullValue) : m_engine.toScriptValue(forScript(v)));
    }
    int stopped = 0;
    const QJSValue result = guarded([&] { return expression.function.call(args); }, stopped);
    if (stopped)
        failStopped(expression, stopped);
    if (result.isError())
        fail(expression, result.toString());
    if (result.isUndefined() || result.isNull())
        return {};
    const QVariant value = result.toVariant();
    const QMetaType type = value.metaType();
    if (type != QMetaType::fromType<QJSValue>() && type != QMetaType::fromType<QVariantList>() &&
        type != QMetaType::fromType<QVariantMap>())
        return value;
    // arrays, objects and functions print as the script shows them as text;
    // their own toString may be endless, so it runs under the time limit too
    const QJSValue text = guarded([&] { return QJSValue(result.toString()); }, stopped);
    if (stopped)
        failStopped(expression, stopped);
    return text.toString();
}

} // namespace rpt
