#include "textutil/OtimizarSQL.h"

#include <QList>
#include <QStringList>
#include <QStringView>
#include <algorithm>

namespace {

const QString LineBreak = QStringLiteral("\r\n");
const QString Where = QStringLiteral("where");
const QString LeftJoin = QStringLiteral("left join");

bool isLineBreak(QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n'); }
bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }
bool isWordCharacter(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }
bool isParenthesis(QChar c) { return c == QLatin1Char('(') || c == QLatin1Char(')'); }
bool isWhitespace(QChar c) { return isBlank(c) || isLineBreak(c); }

// Puts a line break before the character that precedes each occurrence of
// the keyword, unless it already starts a line (or the text); "where" only
// when a blank precedes it, so that names containing it stay whole.
QString breakLinesBefore(const QString &sql, const QString &keyword)
{
    const bool onlyAfterBlank = keyword == Where;
    QString out;
    out.reserve(sql.size() + 64);
    qsizetype copied = 0;
    for (qsizetype at = sql.indexOf(keyword, 0, Qt::CaseInsensitive); at >= 0;
         at = sql.indexOf(keyword, at + keyword.size(), Qt::CaseInsensitive)) {
        if (at < 2)
            continue;
        const QChar before = sql.at(at - 1);
        if (isLineBreak(before) || (onlyAfterBlank && !isBlank(before)))
            continue;
        out.append(QStringView(sql).mid(copied, at - 1 - copied));
        out.append(LineBreak);
        copied = at - 1;
    }
    out.append(QStringView(sql).mid(copied));
    return out;
}

qsizetype skipWhile(const QString &text, qsizetype at, bool (*skip)(QChar))
{
    while (at < text.size() && skip(text.at(at)))
        ++at;
    return at;
}

// Words that open the next part of a statement after a join's condition.
// "left(" and "right(" are functions, a qualified name is a column, and
// "starting with" is a condition.
bool startsClause(const QString &sql, qsizetype wordStart, qsizetype wordEnd)
{
    static const QStringList clauseWords = {
        QStringLiteral("inner"), QStringLiteral("left"),   QStringLiteral("right"),   QStringLiteral("full"),
        QStringLiteral("cross"), QStringLiteral("join"),   QStringLiteral("natural"), QStringLiteral("where"),
        QStringLiteral("group"), QStringLiteral("order"),  QStringLiteral("having"),  QStringLiteral("union"),
        QStringLiteral("plan"),  QStringLiteral("rows"),   QStringLiteral("offset"),  QStringLiteral("fetch"),
        QStringLiteral("for"),   QStringLiteral("with")};
    if (wordStart > 0 && sql.at(wordStart - 1) == QLatin1Char('.'))
        return false;
    const QStringView word = QStringView(sql).mid(wordStart, wordEnd - wordStart);
    if (word.compare(QLatin1String("with"), Qt::CaseInsensitive) == 0) {
        qsizetype previousEnd = wordStart;
        while (previousEnd > 0 && isWhitespace(sql.at(previousEnd - 1)))
            --previousEnd;
        if (QStringView(sql).left(previousEnd).endsWith(QLatin1String("starting"), Qt::CaseInsensitive))
            return false;
    }
    const qsizetype next = skipWhile(sql, wordEnd, isWhitespace);
    if (next < sql.size() && sql.at(next) == QLatin1Char('('))
        return false;
    return clauseWords.contains(word, Qt::CaseInsensitive);
}

// End (exclusive) of the join clause whose keyword starts at `start`: its
// condition, over as many lines as it takes, up to the next clause of the
// statement, a parenthesis closing a group opened before the join, a ";" or
// the end of the text; trailing blanks and line breaks stay outside. -1 when
// parentheses stay open to the end: such a clause cannot be cut out safely.
qsizetype clauseEnd(const QString &sql, qsizetype start, qsizetype keywordLength)
{
    int depth = 0;
    qsizetype at = start + keywordLength;
    while (at < sql.size()) {
        const QChar c = sql.at(at);
        if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')') || c == QLatin1Char(';')) {
            if (depth == 0)
                break;
            if (c == QLatin1Char(')'))
                --depth;
        } else if (isWordCharacter(c)) {
            const qsizetype wordEnd = skipWhile(sql, at, isWordCharacter);
            if (depth == 0 && startsClause(sql, at, wordEnd))
                break;
            at = wordEnd;
            continue;
        }
        ++at;
    }
    if (depth > 0)
        return -1;
    while (at > start && isWhitespace(sql.at(at - 1)))
        --at;
    return at;
}

// The clause without its parenthesized groups, innermost first; an opening
// parenthesis that is never closed ends the removal.
QString withoutParenthesizedGroups(QString text)
{
    for (;;) {
        const qsizetype open = text.lastIndexOf(QLatin1Char('('));
        if (open < 0)
            return text;
        const qsizetype close = text.indexOf(QLatin1Char(')'), open);
        if (close < 0)
            return text;
        text.remove(open, close - open + 1);
    }
}

QStringList wordsOf(const QString &text)
{
    QStringList words;
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype end = skipWhile(text, at, isWordCharacter);
        if (end > at)
            words.append(text.mid(at, end - at));
        at = end + 1;
    }
    return words;
}

// "join TABLE AS A ON ..." and "join TABLE A ON ..." name the alias A; any
// other form refers to the table by its own name.
QString aliasOf(const QString &table, const QString &textAfterTable)
{
    const QStringList words = wordsOf(textAfterTable);
    const auto is = [&words](qsizetype index, const char *word) {
        return words.size() > index && words.at(index).compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    };
    if (is(0, "AS") && is(2, "ON"))
        return words.at(1);
    if (is(1, "ON"))
        return words.at(0);
    return table;
}

struct JoinClause {
    qsizetype start = 0;
    qsizetype end = 0;
    QString alias;
};

// The LEFT joins that could be cut out, with the name the rest of the
// statement would use for their table.
QList<JoinClause> removableJoins(const QString &sql)
{
    QList<JoinClause> joins;
    for (qsizetype at = sql.indexOf(LeftJoin, 0, Qt::CaseInsensitive); at >= 0;
         at = sql.indexOf(LeftJoin, at + LeftJoin.size(), Qt::CaseInsensitive)) {
        const qsizetype end = clauseEnd(sql, at, LeftJoin.size());
        if (end < 0)
            continue;
        const qsizetype tableStart = skipWhile(sql, at + LeftJoin.size(), isBlank);
        qsizetype tableEnd = tableStart;
        while (tableEnd < end && !isWhitespace(sql.at(tableEnd)) && !isParenthesis(sql.at(tableEnd)))
            ++tableEnd;
        if (tableEnd == tableStart)
            continue; // a derived table or nothing at all: left as written
        const QString clause = withoutParenthesizedGroups(sql.mid(at, end - at));
        const QString table = sql.mid(tableStart, tableEnd - tableStart);
        joins.append({at, end, aliasOf(table, clause.mid(tableEnd - at))});
    }
    return joins;
}

bool isReferencedOutside(const QString &sql, const JoinClause &join)
{
    const QString reference = join.alias + QLatin1Char('.');
    const qsizetype first = sql.indexOf(reference, 0, Qt::CaseInsensitive);
    if (first < 0)
        return false;
    return first < join.start || sql.indexOf(reference, join.end, Qt::CaseInsensitive) >= 0;
}

// A bare "*" selects the columns of every joined table; "x.*" and
// "count(*)" do not. Anything else with an asterisk is left alone too.
bool selectsEveryColumn(const QString &sql)
{
    for (qsizetype at = sql.indexOf(QLatin1Char('*')); at >= 0; at = sql.indexOf(QLatin1Char('*'), at + 1)) {
        qsizetype before = at - 1;
        while (before >= 0 && isWhitespace(sql.at(before)))
            --before;
        if (before < 0 || (sql.at(before) != QLatin1Char('.') && sql.at(before) != QLatin1Char('(')))
            return true;
    }
    return false;
}

// One pass: cuts out every unreferenced join found in the text as it was at
// the start of the pass. Returns whether anything was removed.
bool removeUnreferencedJoins(QString &sql)
{
    QList<JoinClause> unreferenced;
    for (const JoinClause &join : removableJoins(sql))
        if (!isReferencedOutside(sql, join))
            unreferenced.append(join);
    if (unreferenced.isEmpty())
        return false;

    QString out;
    out.reserve(sql.size());
    qsizetype copied = 0;
    for (const JoinClause &join : unreferenced) {
        if (join.start > copied)
            out.append(QStringView(sql).mid(copied, join.start - copied));
        copied = std::max(copied, join.end); // a join nested in a removed one goes with it
    }
    out.append(QStringView(sql).mid(copied));
    sql = out;
    return true;
}

} // namespace

QString OtimizarSQL(const QString &sql)
{
    QString out = sql;
    for (const char *keyword : {"inner join", "left join", "right join", "where"})
        out = breakLinesBefore(out, QString::fromLatin1(keyword));
    if (selectsEveryColumn(out))
        return out.replace(LineBreak + LineBreak, LineBreak);
    bool removed = true;
    while (removed) {
        removed = removeUnreferencedJoins(out);
        out.replace(LineBreak + LineBreak, LineBreak);
    }
    return out;
}
