#pragma once

#include <QString>

// Cleaning of texts that leave the suite (file names, ticket descriptions,
// XML for web services, e-mail bodies). The program works on Unicode text; the
// accented letters are the Latin-1 ones of the Windows code page.

// The suite's trim: every character up to the blank removed at both ends.
QString Trim(const QString &text);

// Accent table A: á â ã à é ê í ó õ ô ú ü ç (and capitals) to plain letters.
// No other accented letter is touched.
QString RemoverAcentos(const QString &text);

// Accent table B: table A plus ° º → o, ª → a, § → "Par." and ´ removed.
QString RemoverAcentosEspeciais(const QString &text);

// Table A, then every character above "~" becomes a blank.
QString SomenteAscii(const QString &text);

// Trimmed, with no blank following another.
QString RemoverEspacosDuplos(const QString &text);

// Control characters dropped (a carriage return becomes a blank), no doubled
// blanks, table B, then only ASCII.
QString LimparTexto(const QString &text);

// Text to be placed inside an XML element or attribute: cleaned, table A,
// markup characters escaped and every character above "~" as "&#code;".
QString TextoXml(const QString &text);
