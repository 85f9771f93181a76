/*
 * Compiles filter text into a tree of Node objects and evaluates that tree against one record's
 * values at a time. tokenize splits the text into names, quoted texts, numbers and symbols. Parser
 * descends through OR, AND and NOT down to one comparison per condition, and resolves each field
 * name to a column index once through the caller's Resolver. evaluate walks the tree and reads
 * fields by index from the values vector. Comparisons, LIKE and IN with a null operand yield false
 * rather than null, and syntax or name errors throw EDatabaseError while compiling.
 */
#include "platform/db/FilterExpression.h"

#include "platform/core/Exception.h"
#include "platform/db/Field.h"
#include "platform/db/FieldValues.h"

#include <vector>

// Which members are used depends on kind. Constant uses constant, FieldRef uses field, Compare
// uses op, and Like, In and IsNull use negated. args holds the children; for In, the tested value
// comes first, followed by the list items.
struct TFilterExpression::Node {
    enum Kind { Constant, FieldRef, Upper, Lower, Trim, Not, And, Or, Compare, Like, IsNull, In };
    Kind kind = Constant;
    QVariant constant;
    int field = -1;
    QString op;
    bool negated = false;
    std::vector<std::unique_ptr<Node>> args;
};

namespace {

using Node = TFilterExpression::Node;

struct Token {
    enum Kind { End, Name, Text, Number, Symbol };
    Kind kind = End;
    QString text;
    // Offset of the token's first character in the filter text. The End token sits at the text's
    // length.
    qsizetype pos = 0;
};

[[noreturn]] void fail(const QString &expression, const QString &detail)
{
    throw EDatabaseError(QStringLiteral("Expressão de filtro inválida: %1\n%2").arg(expression, detail));
}

std::vector<Token> tokenize(const QString &s)
{
    std::vector<Token> tokens;
    qsizetype i = 0;
    while (i < s.size()) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        Token t;
        t.pos = i;
        // Inside quotes, a doubled apostrophe stands for one apostrophe, so 'copo d''água' yields
        // copo d'água.
        if (c == QLatin1Char('\'')) {
            t.kind = Token::Text;
            ++i;
            for (;;) {
                if (i >= s.size())
                    fail(s, QStringLiteral("Texto sem o apóstrofo de fechamento."));
                if (s[i] == QLatin1Char('\'')) {
                    if (i + 1 < s.size() && s[i + 1] == QLatin1Char('\'')) {
                        t.text += QLatin1Char('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                t.text += s[i++];
            }
        } else if (c == QLatin1Char('[')) {
            // A bracketed name runs verbatim up to the first ']', so it may contain spaces or
            // keywords.
            const qsizetype close = s.indexOf(QLatin1Char(']'), i);
            if (close < 0)
                fail(s, QStringLiteral("Nome de campo sem o colchete de fechamento."));
            t.kind = Token::Name;
            t.text = s.mid(i + 1, close - i - 1);
            i = close + 1;
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < s.size() && s[i + 1].isDigit())) {
            t.kind = Token::Number;
            while (i < s.size() && (s[i].isDigit() || s[i] == QLatin1Char('.')))
                t.text += s[i++];
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            // Names may contain dots and '$' after the first character. Keywords such as AND, LIKE
            // and NULL also arrive as Name tokens and are recognised by the parser.
            t.kind = Token::Name;
            while (i < s.size() && (s[i].isLetterOrNumber() || s[i] == QLatin1Char('_') || s[i] == QLatin1Char('$')
                                    || s[i] == QLatin1Char('.')))
                t.text += s[i++];
        } else {
            t.kind = Token::Symbol;
            // Two-character operators are checked first so that "<=" is not split into "<" and
            // "=".
            const QString two = s.mid(i, 2);
            if (two == QLatin1String("<>") || two == QLatin1String("<=") || two == QLatin1String(">=")
                || two == QLatin1String("!=")) {
                t.text = two;
                i += 2;
            } else if (QStringLiteral("=<>(),").contains(c)) {
                t.text = c;
                ++i;
            } else {
                fail(s, QStringLiteral("Caractere inesperado '%1'.").arg(c));
            }
        }
        tokens.push_back(t);
    }
    // The End sentinel lets peek always return a token. No parse step consumes it, so m_at never
    // passes it.
    tokens.push_back(Token{Token::End, QString(), s.size()});
    return tokens;
}

// Recursive descent with precedence from loosest to tightest: OR, AND, prefix NOT, then a single
// condition.
class Parser {
public:
    Parser(const QString &text, const TFilterExpression::Resolver &resolve)
        : m_text(text), m_tokens(tokenize(text)), m_resolve(resolve)
    {
    }

    std::unique_ptr<Node> parse()
    {
        auto root = parseOr();
        if (peek().kind != Token::End)
            fail(m_text, QStringLiteral("Texto inesperado '%1'.").arg(peek().text));
        return root;
    }

private:
    const Token &peek() const { return m_tokens[m_at]; }
    bool isWord(const char *word) const
    {
        return peek().kind == Token::Name && peek().text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool isSymbol(const char *symbol) const
    {
        return peek().kind == Token::Symbol && peek().text == QLatin1String(symbol);
    }
    void expectSymbol(const char *symbol)
    {
        if (!isSymbol(symbol))
            fail(m_text, QStringLiteral("Esperado '%1'.").arg(QLatin1String(symbol)));
        ++m_at;
    }

    static std::unique_ptr<Node> make(Node::Kind kind)
    {
        auto n = std::make_unique<Node>();
        n->kind = kind;
        return n;
    }

    std::unique_ptr<Node> binary(Node::Kind kind, std::unique_ptr<Node> a, std::unique_ptr<Node> b)
    {
        auto n = make(kind);
        n->args.push_back(std::move(a));
        n->args.push_back(std::move(b));
        return n;
    }

    std::unique_ptr<Node> parseOr()
    {
        auto left = parseAnd();
        while (isWord("OR")) {
            ++m_at;
            // The loop builds a left-leaning chain, so "a OR b OR c" becomes Or(Or(a, b), c). AND
            // at 655 works the same way.
            left = binary(Node::Or, std::move(left), parseAnd());
        }
        return left;
    }

    std::unique_ptr<Node> parseAnd()
    {
        auto left = parseNot();
        while (isWord("AND")) {
            ++m_at;
            left = binary(Node::And, std::move(left), parseNot());
        }
        return left;
    }

    std::unique_ptr<Node> parseNot()
    {
        if (isWord("NOT")) {
            ++m_at;
            auto n = make(Node::Not);
            // NOT recurses into itself, so "NOT NOT x" is accepted.
            n->args.push_back(parseNot());
            return n;
        }
        return parseCondition();
    }

    std::unique_ptr<Node> parseCondition()
    {
        // Parentheses at this level group whole conditions. At operand level they wrap only a
        // single value.
        if (isSymbol("(")) {
            ++m_at;
            auto inner = parseOr();
            expectSymbol(")");
            return inner;
        }
        auto left = parseOperand();
        bool negated = false;
        // NOT after an operand is accepted only before LIKE or IN, as in "Nome NOT LIKE 'A%'".
        if (isWord("NOT")) {
            negated = true;
            ++m_at;
        }
        if (isWord("LIKE")) {
            ++m_at;
            auto n = binary(Node::Like, std::move(left), parseOperand());
            n->negated = negated;
            return n;
        }
        if (isWord("IN")) {
            ++m_at;
            auto n = make(Node::In);
            n->negated = negated;
            n->args.push_back(std::move(left));
            expectSymbol("(");
            n->args.push_back(parseOperand());
            while (isSymbol(",")) {
                ++m_at;
                n->args.push_back(parseOperand());
            }
            expectSymbol(")");
            return n;
        }
        if (negated)
            fail(m_text, QStringLiteral("Esperado LIKE ou IN depois de NOT."));
        if (isWord("IS")) {
            ++m_at;
            auto n = make(Node::IsNull);
            if (isWord("NOT")) {
                n->negated = true;
                ++m_at;
            }
            if (!isWord("NULL"))
                fail(m_text, QStringLiteral("Esperado NULL depois de IS."));
            ++m_at;
            n->args.push_back(std::move(left));
            return n;
        }
        if (peek().kind == Token::Symbol && QStringList{"=", "<>", "!=", "<", ">", "<=", ">="}.contains(peek().text)) {
            // "!=" is stored as "<>", so evaluate checks only one spelling of inequality.
            const QString op = peek().text == QLatin1String("!=") ? QStringLiteral("<>") : peek().text;
            ++m_at;
            auto n = binary(Node::Compare, std::move(left), parseOperand());
            n->op = op;
            return n;
        }
        fail(m_text, QStringLiteral("Esperada uma comparação."));
    }

    std::unique_ptr<Node> parseOperand()
    {
        const Token t = peek();
        switch (t.kind) {
        case Token::Text: {
            ++m_at;
            auto n = make(Node::Constant);
            n->constant = t.text;
            return n;
        }
        case Token::Number: {
            ++m_at;
            bool ok = false;
            auto n = make(Node::Constant);
            // A literal with a dot becomes a double. Otherwise it becomes a qlonglong, and
            // overflow is reported as an invalid number.
            if (t.text.contains(QLatin1Char('.')))
                n->constant = t.text.toDouble(&ok);
            else
                n->constant = t.text.toLongLong(&ok);
            if (!ok)
                fail(m_text, QStringLiteral("Número inválido '%1'.").arg(t.text));
            return n;
        }
        case Token::Name: {
            ++m_at;
            static const struct {
                const char *name;
                Node::Kind kind;
            } functions[] = {{"UPPER", Node::Upper}, {"LOWER", Node::Lower}, {"TRIM", Node::Trim}};
            // A name directly followed by "(" must be UPPER, LOWER or TRIM. Each function takes
            // exactly one operand, not a condition.
            if (isSymbol("(")) {
                for (const auto &f : functions) {
                    if (t.text.compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0) {
                        ++m_at;
                        auto n = make(f.kind);
                        n->args.push_back(parseOperand());
                        expectSymbol(")");
                        return n;
                    }
                }
                fail(m_text, QStringLiteral("Função desconhecida '%1'.").arg(t.text));
            }
            // A bare NULL is a Constant holding a null QVariant. Since Compare gives false on
            // null, "x = NULL" never matches, and IS NULL is needed instead.
            if (t.text.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
                return make(Node::Constant);
            // The name is resolved to a column index here, once, so evaluating a record does no
            // name lookups.
            const int index = m_resolve(t.text);
            if (index < 0)
                fail(m_text, QStringLiteral("Campo '%1' não encontrado.").arg(t.text));
            auto n = make(Node::FieldRef);
            n->field = index;
            return n;
        }
        case Token::Symbol:
            if (t.text == QLatin1String("(")) {
                ++m_at;
                auto inner = parseOperand();
                expectSymbol(")");
                return inner;
            }
            break;
        case Token::End:
            break;
        }
        fail(m_text, t.kind == Token::End ? QStringLiteral("A expressão terminou antes do esperado.")
                                          : QStringLiteral("Texto inesperado '%1'.").arg(t.text));
    }

    QString m_text;
    std::vector<Token> m_tokens;
    size_t m_at = 0;
    // The resolver is held by reference, so it must outlive the parser. compile satisfies this by
    // using the parser only within its own call.
    const TFilterExpression::Resolver &m_resolve;
};

QVariant evaluate(const Node &n, const QVector<QVariant> &values);

bool truth(const Node &n, const QVector<QVariant> &values)
{
    const QVariant v = evaluate(n, values);
    // Null is taken as false wherever a condition's truth is needed.
    return !v.isNull() && v.toBool();
}

QString textOf(const QVariant &v)
{
    return FieldText::fromVariant(v);
}

QVariant evaluate(const Node &n, const QVector<QVariant> &values)
{
    switch (n.kind) {
    case Node::Constant:
        return n.constant;
    case Node::FieldRef:
        // An index outside the values vector yields a null QVariant.
        return values.value(n.field);
    case Node::Upper:
    case Node::Lower:
    case Node::Trim: {
        const QVariant v = evaluate(*n.args[0], values);
        // A function applied to null gives null. Otherwise it works on the value's text form, so
        // numbers and dates are converted first.
        if (v.isNull())
            return v;
        const QString s = textOf(v);
        return n.kind == Node::Upper ? s.toUpper() : n.kind == Node::Lower ? s.toLower() : s.trimmed();
    }
    case Node::Not:
        // Because truth turns null into false, NOT of a null operand gives true.
        return !truth(*n.args[0], values);
    case Node::And:
        // The && and || operators short-circuit, so the right operand is not evaluated when the
        // left one decides the result.
        return truth(*n.args[0], values) && truth(*n.args[1], values);
    case Node::Or:
        return truth(*n.args[0], values) || truth(*n.args[1], values);
    case Node::IsNull:
        return evaluate(*n.args[0], values).isNull() != n.negated;
    case Node::Like: {
        const QVariant a = evaluate(*n.args[0], values);
        const QVariant b = evaluate(*n.args[1], values);
        if (a.isNull() || b.isNull())
            return false;
        // LIKE is case-sensitive. A null operand gives false even for NOT LIKE, because the null
        // check comes before negation is applied.
        return likeMatch(textOf(a), textOf(b)) != n.negated;
    }
    case Node::In: {
        const QVariant a = evaluate(*n.args[0], values);
        if (a.isNull())
            return false;
        for (size_t i = 1; i < n.args.size(); ++i)
            if (FieldValues::equal(a, evaluate(*n.args[i], values)))
                return !n.negated;
        return n.negated;
    }
    case Node::Compare: {
        const QVariant a = evaluate(*n.args[0], values);
        const QVariant b = evaluate(*n.args[1], values);
        // A null operand gives false for every operator, "<>" included.
        if (a.isNull() || b.isNull())
            return false; // as in SQL, nothing compares with null
        const int c = FieldValues::compare(a, b);
        if (n.op == QLatin1String("="))
            return c == 0;
        if (n.op == QLatin1String("<>"))
            return c != 0;
        if (n.op == QLatin1String("<"))
            return c < 0;
        if (n.op == QLatin1String(">"))
            return c > 0;
        if (n.op == QLatin1String("<="))
            return c <= 0;
        // Only ">=" remains at this point, because the parser accepts no other operators.
        return c >= 0;
    }
    }
    return QVariant();
}

} // namespace

// For "abc" against "a%c": 'a' matches, then '%' records starP=1 and starT=1. 'b' fails against
// 'c', so matching retries from p=2 with t=2, where 'c' matches and both strings end together,
// giving true. No escape character is supported.
bool likeMatch(const QString &text, const QString &pattern)
{
    // Iterative matcher with backtracking to the last %, linear in practice.
    qsizetype t = 0, p = 0, starP = -1, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == QLatin1Char('_') || pattern[p] == text[t])
            && pattern[p] != QLatin1Char('%')) {
            ++t;
            ++p;
        } else if (p < pattern.size() && pattern[p] == QLatin1Char('%')) {
            starP = p++;
            starT = t;
        } else if (starP >= 0) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    // Leftover '%' characters match an empty tail, so "ab" matches "ab%".
    while (p < pattern.size() && pattern[p] == QLatin1Char('%'))
        ++p;
    return p == pattern.size();
}

TFilterExpression::TFilterExpression() = default;
TFilterExpression::~TFilterExpression() = default;
TFilterExpression::TFilterExpression(TFilterExpression &&) noexcept = default;
TFilterExpression &TFilterExpression::operator=(TFilterExpression &&) noexcept = default;

TFilterExpression TFilterExpression::compile(const QString &text, const Resolver &resolve)
{
    TFilterExpression e;
    // Blank or whitespace-only text leaves m_root empty, so the expression matches every record.
    if (!text.trimmed().isEmpty())
        e.m_root = Parser(text, resolve).parse();
    return e;
}

bool TFilterExpression::matches(const QVector<QVariant> &values) const
{
    // Without a tree every record matches; otherwise the root's truth decides.
    return !m_root || truth(*m_root, values);
}
