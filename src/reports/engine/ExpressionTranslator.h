#pragma once

#include <QHash>
#include <QString>
#include <QVector>
#include <functional>

namespace rpt {

// One value an expression reads from outside the script: a dataset field or a
// running total. Each becomes a parameter of the compiled function, so that
// evaluating needs no call back from the script into the engine.
struct ExpressionArg {
    enum Kind { Field, Aggregate };
    Kind kind = Field;
    int source = 0;  // Field: the dataset's number; Aggregate: the total's number
    int field = 0;   // Field: the field's number in the dataset
};

struct AggregateSpec {
    QString function;    // SUM, COUNT, AVG, MIN, MAX
    QString expression;  // empty for COUNT
    QString band;        // data band it counts; empty = the default for its place
};

// Turns the text of an expression into plain JavaScript: dataset fields
// (`ds."F"`, `<ds."F">`) and totals (`SUM(...)`) become parameters, variables
// are put in place by their expressions, `Page#` becomes `Page`.
class ExpressionTranslator {
public:
    struct Resolver {
        // The dataset's number, or -1 when there is none of that name.
        std::function<int(const QString &dataset)> dataset;
        // The field's number, or -1 when the dataset lacks it.
        std::function<int(int dataset, const QString &field)> field;
        // Registers a total and gives its number.
        std::function<int(const AggregateSpec &)> aggregate;
        QHash<QString, QString> variables;
    };

    struct Result {
        QString javaScript;  // the body: an expression over __a0, __a1...
        QVector<ExpressionArg> args;
        bool usesTotalPages = false;
    };

    explicit ExpressionTranslator(const Resolver &resolver) : m_resolver(resolver) {}

    // Throws std::invalid_argument with the reason (unknown dataset or field,
    // unbalanced parentheses, variables that refer to each other endlessly).
    Result translate(const QString &expression);

    // True when the text uses the total page count (which costs a second pass).
    static bool mentionsTotalPages(const QString &text);

    // How identifiers are read (names of datasets, bands, objects, variables).
    static bool isIdentifierStart(QChar c);
    static bool isIdentifierChar(QChar c);
    // The index just past the quoted text starting at `open` (backslash escapes
    // as in JavaScript), or -1 when the quote is not closed.
    static qsizetype endOfQuoted(const QString &s, qsizetype open);

private:
    QString translateInto(const QString &expression, Result &result, int depth);

    const Resolver &m_resolver;
};

} // namespace rpt
