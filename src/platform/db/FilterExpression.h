#pragma once

#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

// A dataset filter compiled once and evaluated per record. Understands field
// names (plain or in brackets), 'texts' with doubled quotes, numbers, NULL,
// = <> < > <= >=, LIKE with % and _, IS [NOT] NULL, IN (...), UPPER, LOWER,
// TRIM, NOT, AND, OR and parentheses. A text it cannot read is refused with
// an EDatabaseError naming the problem.
class TFilterExpression {
public:
    // Resolves a field name to its column, -1 when there is no such field.
    using Resolver = std::function<int(const QString &)>;

    TFilterExpression();
    ~TFilterExpression();
    TFilterExpression(TFilterExpression &&) noexcept;
    TFilterExpression &operator=(TFilterExpression &&) noexcept;

    static TFilterExpression compile(const QString &text, const Resolver &resolve);
    bool isEmpty() const { return !m_root; }
    bool matches(const QVector<QVariant> &values) const;

    struct Node;

private:
    std::unique_ptr<Node> m_root;
};

// LIKE with % (any run) and _ (one character).
bool likeMatch(const QString &text, const QString &pattern);
