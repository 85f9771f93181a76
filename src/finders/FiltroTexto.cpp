/*
 * Turns typed text into SQL conditions whose value is bound as a parameter. Escapar and Padrao
 * build LIKE patterns, and CondicaoLike builds the LIKE clause. CondicaoTexto uses LIKE for a
 * search anywhere and STARTING WITH for a search at the start.
 */
#include "finders/FiltroTexto.h"

namespace FiltroTexto {

QString Escapar(const QString &texto)
{
    QString r;
    r.reserve(texto.size() + 8);
    for (const QChar c : texto) {
        // Each wildcard, and the escape character itself, gets a backslash in front of it: 50%_a
        // becomes 50\%\_a.
        if (c == QLatin1Char(Escape) || c == QLatin1Char('%') || c == QLatin1Char('_'))
            r += QLatin1Char(Escape);
        r += c;
    }
    return r;
}

QString Padrao(const QString &texto, bool emQualquerParte)
{
    return (emQualquerParte ? QStringLiteral("%") : QString()) + Escapar(texto) + QStringLiteral("%");
}

QString CondicaoLike(const QString &coluna, const QString &param, bool maiusculas)
{
    const QString valor = QStringLiteral("CAST(:%1 AS VARCHAR(8000))").arg(param);
    if (maiusculas)
        return QStringLiteral("UPPER(%1) LIKE UPPER(%2) ESCAPE '\\'").arg(coluna, valor);
    return QStringLiteral("%1 LIKE %2 ESCAPE '\\'").arg(coluna, valor);
}

TCondicaoTexto CondicaoTexto(const QString &coluna, const QString &param, const QString &texto,
                             bool emQualquerParte, bool maiusculas)
{
    if (emQualquerParte)
        return {CondicaoLike(coluna, param, maiusculas), Padrao(texto, true)};
    // STARTING WITH has no wildcards, so the value here is the raw text, not an escaped pattern.
    const QString valor = QStringLiteral("CAST(:%1 AS VARCHAR(8000))").arg(param);
    if (maiusculas)
        return {QStringLiteral("UPPER(%1) STARTING WITH UPPER(%2)").arg(coluna, valor), texto};
    return {QStringLiteral("%1 STARTING WITH %2").arg(coluna, valor), texto};
}

} // namespace FiltroTexto
