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

// Stands for a character of quoted text or of a comment: no keyword, word,
// parenthesis, blank or line break.
constexpr QChar Data(0xE000);

// The statement and its skeleton: the same text with the inside of every
// quoted text and every comment (delimiters included) replaced by Data.
// Both have the same length, so the tidy-up reads the skeleton, where
// quoted text and comments are plain data, and edits both alike.
struct Statement {
    QString sql;
    QString skeleton;

    explicit Statement(const QString &text) : sql(text), skeleton(text)
    {
        const qsizetype n = text.size();
        qsizetype at = 0;
        auto mask = [this](qsizetype from, qsizetype to) {
            for (qsizetype i = from; i < to; ++i)
                skeleton[i] = Data;
        };
        while (at < n) {
            const QChar c = text.at(at);
            const QChar next = at + 1 < n ? text.at(at + 1) : QChar();
            if (c == QLatin1Char('\'')) {
                qsizetype end = at + 1;
                // a doubled quote is a quote inside the text; an unclosed text runs to the end
                while (end < n && (text.at(end) != QLatin1Char('\'') || (end + 1 < n && text.at(end + 1) == QLatin1Char('\''))))
                    end += text.at(end) == QLatin1Char('\'') ? 2 : 1;
                mask(at + 1, std::min(end, n));
                at = end + 1;
            } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
                qsizetype end = at;
                while (end < n && !isLineBreak(text.at(end)))
                    ++end;
                mask(at, end);
                at = end;
            } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
                const qsizetype close = text.indexOf(QLatin1String("*/"), at + 2);
                const qsizetype end = close < 0 ? n : close + 2;
                mask(at, end);
                at = end;
            } else {
                ++at;
            }
        }
    }

    // Rebuilds both texts from pieces [from, to) of the current ones, with
    // the given text between pieces.
    void rebuild(const QList<std::pair<qsizetype, qsizetype>> &pieces, const QString &between)
    {
        QString newSql, newSkeleton;
        newSql.reserve(sql.size() + 64);
        newSkeleton.reserve(sql.size() + 64);
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            if (i > 0) {
                newSql.append(between);
                newSkeleton.append(between);
            }
            newSql.append(QStringView(sql).mid(pieces[i].first, pieces[i].second - pieces[i].first));
            newSkeleton.append(QStringView(skeleton).mid(pieces[i].first, pieces[i].second - pieces[i].first));
        }
        sql = newSql;
        skeleton = newSkeleton;
    }

    // A doubled line break outside quoted text and comments becomes one,
    // left to right as a plain replacement would.
    void collapseDoubledLineBreaks()
    {
        const QString doubled = LineBreak + LineBreak;
        QList<std::pair<qsizetype, qsizetype>> pieces;
        qsizetype copied = 0;
        for (qsizetype at = skeleton.indexOf(doubled); at >= 0; at = skeleton.indexOf(doubled, at + doubled.size())) {
            pieces.append({copied, at});
            copied = at + doubled.size();
        }
        if (pieces.isEmpty())
            return;
        pieces.append({copied, skeleton.size()});
        rebuild(pieces, LineBreak);
    }
};

// Puts a line break before the character that precedes each occurrence of
// the keyword, unless it already starts a line (or the text); "where" only
// when a blank precedes it, so that names containing it stay whole.
void breakLinesBefore(Statement &st, const QString &keyword)
{
    const bool onlyAfterBlank = keyword == Where;
    const QString &sql = st.skeleton;
    QList<std::pair<qsizetype, qsizetype>> pieces;
    qsizetype copied = 0;
    for (qsizetype at = sql.indexOf(keyword, 0, Qt::CaseInsensitive); at >= 0;
         at = sql.indexOf(keyword, at + keyword.size(), Qt::CaseInsensitive)) {
        if (at < 2)
            continue;
        const QChar before = sql.at(at - 1);
        if (isLineBreak(before) || (onlyAfterBlank && !isBlank(before)))
            continue;
        pieces.append({copied, at - 1});
        copied = at - 1;
    }
    if (pieces.isEmpty())
        return;
    pieces.append({copied, sql.size()});
    st.rebuild(pieces, LineBreak);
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
bool removeUnreferencedJoins(Statement &st)
{
    QList<JoinClause> unreferenced;
    for (const JoinClause &join : removableJoins(st.skeleton))
        if (!isReferencedOutside(st.skeleton, join))
            unreferenced.append(join);
    if (unreferenced.isEmpty())
        return false;

    QList<std::pair<qsizetype, qsizetype>> pieces;
    qsizetype copied = 0;
    for (const JoinClause &join : unreferenced) {
        if (join.start > copied)
            pieces.append({copied, join.start});
        copied = std::max(copied, join.end); // a join nested in a removed one goes with it
    }
    pieces.append({copied, st.skeleton.size()});
    st.rebuild(pieces, QString());
    return true;
}

} // namespace

QString OtimizarSQL(const QString &sql)
{
    Statement st(sql);
    for (const char *keyword : {"inner join", "left join", "right join", "where"})
        breakLinesBefore(st, QString::fromLatin1(keyword));
    if (selectsEveryColumn(st.skeleton)) {
        st.collapseDoubledLineBreaks();
        return st.sql;
    }
    bool removed = true;
    while (removed) {
        removed = removeUnreferencedJoins(st);
        st.collapseDoubledLineBreaks();
    }
    return st.sql;
}
