#pragma once

#include <QString>

// Typed text is data: searches bind it as a parameter, and a LIKE pattern is
// built from it with its own wildcard characters escaped, so that a "%" or
// "_" the user types matches itself.
namespace FiltroTexto {

// The escape character of the patterns below ("ESCAPE '\'").
inline constexpr char Escape = '\\';

// texto with "\", "%" and "_" escaped.
QString Escapar(const QString &texto);
// Pattern for the text at the start ("texto%") or anywhere ("%texto%").
QString Padrao(const QString &texto, bool emQualquerParte);
// "UPPER(coluna) LIKE UPPER(CAST(:param AS VARCHAR(n))) ESCAPE '\'": the cast
// keeps a pattern longer than the column from being refused by the server.
QString CondicaoLike(const QString &coluna, const QString &param, bool maiusculas = true);

} // namespace FiltroTexto

namespace FiltroTexto {

// A search for the text at the start or anywhere, with its parameter value.
// At the start it is "STARTING WITH", which finds what LIKE 'text%' finds but
// lets the server use an index on the column (LIKE with a parameter cannot).
struct TCondicaoTexto {
    QString Condicao;
    QString Valor;
};
TCondicaoTexto CondicaoTexto(const QString &coluna, const QString &param, const QString &texto, bool emQualquerParte,
                             bool maiusculas);

} // namespace FiltroTexto
