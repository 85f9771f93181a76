/*
 * Rewrites a report expression into a JavaScript body in which dataset fields and totals become
 * numbered parameters __a0, __a1, and so on. Variables are replaced by their own translated text.
 * translate starts translateInto at depth 0, which scans the text once. It copies string literals
 * through and looks at identifiers only where a word starts. It asks the resolver for dataset,
 * field and total numbers and appends each to result.args, so parameter n always matches args[n].
 * Variable bodies are translated recursively into the same Result, at most MaxVariableDepth levels
 * deep. Every error is thrown as std::invalid_argument with its reason.
 */
#include "reports/engine/ExpressionTranslator.h"

#include <QRegularExpression>
#include <QStringList>
#include <stdexcept>

namespace rpt {

namespace {

// A variable may be expanded 16 levels deep; a 17th level throws, which also ends cycles such as A
// using B while B uses A.
constexpr int MaxVariableDepth = 16;

std::invalid_argument invalid(const QString &why)
{
    return std::invalid_argument(why.toStdString());
}

bool isIdentStart(QChar c)
{
    return ExpressionTranslator::isIdentifierStart(c);
}

bool isIdentPart(QChar c)
{
    return ExpressionTranslator::isIdentifierChar(c);
}

// Index just past the string literal that starts at `i`.
qsizetype skipString(const QString &s, qsizetype i)
{
    const qsizetype end = ExpressionTranslator::endOfQuoted(s, i);
    if (end < 0)
        throw invalid(QStringLiteral("texto entre aspas sem fim"));
    return end;
}

// Index of the parenthesis that closes the one at `open`.
qsizetype matchingParen(const QString &s, qsizetype open)
{
    // Counts only round parentheses and skips quoted text, so a ')' inside 'a)b' does not close
    // anything; for "SUM(f(x))" starting at the first '(' the depth goes 1, 2, 1, 0 and the final
    // ')' is returned.
    int depth = 0;
    for (qsizetype i = open; i < s.size();) {
        const QChar c = s[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            i = skipString(s, i);
            continue;
        }
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')') && --depth == 0)
            return i;
        ++i;
    }
    throw invalid(QStringLiteral("parêntese sem fechamento"));
}

// Splits an argument list at commas outside parentheses, brackets and quotes, trimming each part:
// "a, f(b,c), 'x,y'" gives three parts.
QStringList splitTopLevel(const QString &s)
{
    QStringList parts;
    int depth = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < s.size();) {
        const QChar c = s[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            i = skipString(s, i);
            continue;
        }
        if (c == QLatin1Char('(') || c == QLatin1Char('['))
            ++depth;
        else if (c == QLatin1Char(')') || c == QLatin1Char(']'))
            --depth;
        else if (c == QLatin1Char(',') && depth == 0) {
            parts.append(s.mid(start, i - start).trimmed());
            start = i + 1;
        }
        ++i;
    }
    // The last part is always appended, so empty input yields one empty part and "x," yields "x"
    // and "", which callers read through value() as missing arguments.
    parts.append(s.mid(start).trimmed());
    return parts;
}

// Copies the single-quoted literal at `i`, where a doubled quote stands for
// one quote (as in the suite's stored variables: 'd''Ávila'); returns the
// index past it.
qsizetype copySingleQuoted(const QString &s, qsizetype i, QString &out)
{
    // A backslash escape is copied together with the character it escapes, and a doubled quote is
    // emitted as \' so the output is a JavaScript literal: 'd''Ávila' comes out as 'd\'Ávila'.
    out += QLatin1Char('\'');
    for (qsizetype j = i + 1; j < s.size(); ++j) {
        const QChar c = s[j];
        if (c == QLatin1Char('\\') && j + 1 < s.size()) {
            out += c;
            out += s[++j];
        } else if (c == QLatin1Char('\'')) {
            if (j + 1 < s.size() && s[j + 1] == QLatin1Char('\'')) {
                out += QStringLiteral("\\'");
                ++j;
                continue;
            }
            out += c;
            return j + 1;
        } else {
            out += c;
        }
    }
    throw invalid(QStringLiteral("texto entre aspas sem fim"));
}

// Compared case-sensitively, so only the upper-case names count as totals; sum(...) passes through
// as an ordinary name.
bool isAggregate(const QString &ident)
{
    static const QStringList names = {QStringLiteral("SUM"), QStringLiteral("COUNT"), QStringLiteral("AVG"),
                                      QStringLiteral("MIN"), QStringLiteral("MAX")};
    return names.contains(ident);
}

// Walks back over whitespace and returns a null QChar when only whitespace, or nothing, comes
// before i; used to tell "obj . SUM" from a free-standing name.
QChar previousSignificant(const QString &s, qsizetype i)
{
    while (--i >= 0)
        if (!s[i].isSpace())
            return s[i];
    return {};
}

} // namespace

bool ExpressionTranslator::mentionsTotalPages(const QString &text)
{
    // A plain substring test over the raw text, with no parsing of the expression.
    return text.contains(QLatin1String("TotalPages"));
}

ExpressionTranslator::Result ExpressionTranslator::translate(const QString &expression)
{
    Result result;
    result.javaScript = translateInto(expression, result, 0);
    // Empty or whitespace-only input is rejected here instead of becoming a body with no value.
    if (result.javaScript.trimmed().isEmpty())
        throw invalid(QStringLiteral("expressão vazia"));
    return result;
}

QString ExpressionTranslator::translateInto(const QString &s, Result &result, int depth)
{
    if (depth > MaxVariableDepth)
        throw invalid(QStringLiteral("variáveis que se referem umas às outras sem fim"));
    // Anchored at the current offset; < ds."Customer name" > captures ds and Customer name. Spaces
    // are allowed just inside the angle brackets, but none between the name and the dot.
    static const QRegularExpression angleField(QStringLiteral(R"re(<\s*([A-Za-z_$][\w$]*)\."([^"]*)"\s*>)re"));
    QString out;
    out.reserve(s.size() + 16);
    // Both numbers are resolved before anything is emitted; the parameter's index is args.size()
    // taken before the append, so the first field becomes __a0 and args[0] describes it.
    auto addField = [&](const QString &dataset, const QString &field) {
        const int ds = m_resolver.dataset(dataset);
        if (ds < 0)
            throw invalid(QStringLiteral("o conjunto de dados \"%1\" não existe").arg(dataset));
        const int f = m_resolver.field(ds, field);
        if (f < 0)
            throw invalid(QStringLiteral("o campo \"%1\" não existe no conjunto de dados \"%2\"").arg(field, dataset));
        out += QStringLiteral("__a%1").arg(result.args.size());
        result.args.append({ExpressionArg::Field, ds, f});
    };

    for (qsizetype i = 0; i < s.size();) {
        const QChar c = s[i];
        // Double-quoted text is copied unchanged, escapes included.
        if (c == QLatin1Char('"')) {
            const qsizetype end = skipString(s, i);
            out += QStringView(s).mid(i, end - i);
            i = end;
            continue;
        }
        if (c == QLatin1Char('\'')) {
            i = copySingleQuoted(s, i, out);
            continue;
        }
        // A '<' that does not start the field form falls through and is copied as an ordinary
        // operator.
        if (c == QLatin1Char('<')) {
            const QRegularExpressionMatch m =
                angleField.match(s, i, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
            if (m.hasMatch()) {
                addField(m.captured(1), m.captured(2));
                i = m.capturedEnd();
                continue;
            }
        }
        // Only the start of a word is examined: a character that is not an identifier start, or
        // one that follows an identifier character (the x in 2x), is copied as it stands.
        if (!isIdentStart(c) || (i > 0 && isIdentPart(s[i - 1]))) {
            out += c;
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < s.size() && isIdentPart(s[end]))
            ++end;
        const QString ident = s.mid(i, end - i);
        // A name after a dot is a member (obj.Page, Math.MAX) and is never taken as a field,
        // total, page counter or variable.
        const bool member = previousSignificant(s, i) == QLatin1Char('.');
        // In the ds."F" form the field name runs up to the next double quote with no escapes, so
        // ds."Total" becomes a single parameter.
        if (!member && s.mid(end, 2) == QLatin1String(".\"")) {
            const qsizetype close = s.indexOf(QLatin1Char('"'), end + 2);
            if (close < 0)
                throw invalid(QStringLiteral("nome de campo sem aspas de fechamento"));
            addField(ident, s.mid(end + 2, close - end - 2));
            i = close + 1;
            continue;
        }
        qsizetype after = end;
        while (after < s.size() && s[after].isSpace())
            ++after;
        // A total needs '(' after optional spaces; SUM on its own stays a plain name.
        if (!member && isAggregate(ident) && after < s.size() && s[after] == QLatin1Char('(')) {
            const qsizetype close = matchingParen(s, after);
            const QStringList parts = splitTopLevel(s.mid(after + 1, close - after - 1));
            AggregateSpec spec;
            spec.function = ident;
            // COUNT takes only the band, as in COUNT(Band1). The others take an expression and
            // then the band: SUM(ds."Price" * 2, Band1) gives the expression ds."Price" * 2 and
            // the band Band1. The resolver receives the expression untranslated.
            if (ident == QLatin1String("COUNT")) {
                spec.band = parts.value(0);
            } else {
                spec.expression = parts.value(0);
                spec.band = parts.value(1);
                if (spec.expression.isEmpty())
                    throw invalid(QStringLiteral("%1 sem expressão").arg(ident));
            }
            out += QStringLiteral("__a%1").arg(result.args.size());
            // For totals the resolver's number goes in source, and field stays 0.
            result.args.append({ExpressionArg::Aggregate, m_resolver.aggregate(spec), 0});
            i = close + 1;
            continue;
        }
        // Page and TotalPages pass through as script names, and a trailing '#' is dropped, so
        // Page# becomes Page.
        if (!member && (ident == QLatin1String("Page") || ident == QLatin1String("TotalPages"))) {
            // Once any occurrence sets the flag it stays set, including occurrences inside
            // variable bodies.
            result.usesTotalPages = result.usesTotalPages || ident == QLatin1String("TotalPages");
            out += ident;
            i = (end < s.size() && s[end] == QLatin1Char('#')) ? end + 1 : end;
            continue;
        }
        const auto variable = m_resolver.variables.constFind(ident);
        if (!member && variable != m_resolver.variables.constEnd()) {
            // An empty variable becomes undefined, so the parentheses emitted below never enclose
            // nothing.
            const QString body = variable.value().trimmed().isEmpty() ? QStringLiteral("undefined") : variable.value();
            // The parentheses keep precedence: with V = a + b, V * 2 becomes (a + b) * 2. Fields
            // and totals inside the body join the same args list.
            out += QLatin1Char('(') + translateInto(body, result, depth + 1) + QLatin1Char(')');
            i = end;
            continue;
        }
        // Any other name, such as a script function or a JavaScript keyword, is copied unchanged.
        out += ident;
        i = end;
    }
    return out;
}

bool ExpressionTranslator::isIdentifierStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

bool ExpressionTranslator::isIdentifierChar(QChar c)
{
    return isIdentifierStart(c) || c.isDigit();
}

qsizetype ExpressionTranslator::endOfQuoted(const QString &s, qsizetype open)
{
    // open must index the opening quote; either quote character can open, but only the same one
    // closes. A backslash skips the next character, so an escaped quote does not end the text.
    const QChar quote = s[open];
    for (qsizetype i = open + 1; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('\\'))
            ++i;
        else if (s[i] == quote)
            return i + 1;
    }
    return -1;
}

} // namespace rpt
