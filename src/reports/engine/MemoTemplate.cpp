/*
 * Cuts memo text into literal and expression parts in order. closingBracket finds the matching
 * bracket for each "[". If none is found, that "[" is kept as literal text and scanning resumes at
 * the next character.
 */
#include "reports/engine/MemoTemplate.h"

namespace rpt {

namespace {

// Index of the "]" closing the "[" at `open`, or -1.
qsizetype closingBracket(const QString &s, qsizetype open)
{
    int depth = 0;
    for (qsizetype i = open; i < s.size(); ++i) {
        const QChar c = s[i];
        // Quotes are honoured only inside brackets. An unclosed quote there makes the whole
        // bracket literal.
        if ((c == QLatin1Char('\'') || c == QLatin1Char('"')) && depth > 0) {
            const qsizetype end = s.indexOf(c, i + 1);
            if (end < 0)
                return -1;
            i = end;
        } else if (c == QLatin1Char('[')) {
            ++depth;
        } else if (c == QLatin1Char(']') && --depth == 0) {
            return i;
        }
    }
    return -1;
}

} // namespace

QVector<MemoPart> splitMemo(const QString &text)
{
    QVector<MemoPart> parts;
    QString literal;
    for (qsizetype i = 0; i < text.size();) {
        // For example, "[a [b]" gives the literal "[a " and then the expression "b", because the
        // first bracket never closes.
        const qsizetype close = text[i] == QLatin1Char('[') ? closingBracket(text, i) : -1;
        if (close < 0) {
            literal += text[i++];
            continue;
        }
        if (!literal.isEmpty())
            parts.append({false, literal});
        literal.clear();
        parts.append({true, text.mid(i + 1, close - i - 1)});
        i = close + 1;
    }
    if (!literal.isEmpty())
        parts.append({false, literal});
    return parts;
}

} // namespace rpt
