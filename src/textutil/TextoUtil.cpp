#include "textutil/TextoUtil.h"

#include <QList>

namespace {

constexpr QChar Blank = QLatin1Char(' ');
constexpr uint LastAscii = 126;

// Accent table A. Each letter maps to a plain one, so applying the pairs one
// after the other or all in one walk gives the same text.
QChar plainLetter(QChar c)
{
    switch (c.unicode()) {
    case u'á': case u'â': case u'ã': case u'à': return QLatin1Char('a');
    case u'Á': case u'Â': case u'Ã': case u'À': return QLatin1Char('A');
    case u'é': case u'ê': return QLatin1Char('e');
    case u'É': case u'Ê': return QLatin1Char('E');
    case u'í': return QLatin1Char('i');
    case u'Í': return QLatin1Char('I');
    case u'ó': case u'õ': case u'ô': return QLatin1Char('o');
    case u'Ó': case u'Õ': case u'Ô': return QLatin1Char('O');
    case u'ú': case u'ü': return QLatin1Char('u');
    case u'Ú': case u'Ü': return QLatin1Char('U');
    case u'ç': return QLatin1Char('c');
    case u'Ç': return QLatin1Char('C');
    default: return c;
    }
}

// Replaces every character above "~" (a whole code point, so a character
// outside the basic plane counts once) by what the callback makes of it.
template <typename Replacement>
QString replaceNonAscii(const QString &text, Replacement replacement)
{
    QString out;
    out.reserve(text.size());
    for (const uint code : text.toUcs4()) {
        if (code <= LastAscii)
            out.append(QChar(char16_t(code)));
        else
            out.append(replacement(code));
    }
    return out;
}

// Control characters out, a carriage return turned into a blank, and no
// blank after another (nor at the start).
QString withoutControlCharacters(const QString &text)
{
    QString out;
    out.reserve(text.size());
    QChar previous = Blank;
    for (QChar c : text) {
        if (c == QLatin1Char('\r')) {
            if (previous == Blank)
                continue;
            c = Blank;
        } else if (c.unicode() < 32 || (c == Blank && previous == Blank)) {
            continue;
        }
        out.append(c);
        previous = c;
    }
    return out;
}

} // namespace

QString Trim(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size() - 1;
    while (first <= last && text.at(first).unicode() <= 32)
        ++first;
    while (last >= first && text.at(last).unicode() <= 32)
        --last;
    return text.mid(first, last - first + 1);
}

QString RemoverAcentos(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        c = plainLetter(c);
    return out;
}

QString RemoverAcentosEspeciais(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'°': case u'º': out.append(QLatin1Char('o')); break;
        case u'ª': out.append(QLatin1Char('a')); break;
        case u'§': out.append(QLatin1String("Par.")); break;
        case u'´': break;
        default: out.append(plainLetter(c));
        }
    }
    return out;
}

QString SomenteAscii(const QString &text)
{
    return replaceNonAscii(RemoverAcentos(text), [](uint) { return QString(Blank); });
}

QString RemoverEspacosDuplos(const QString &text)
{
    const QString trimmed = Trim(text);
    QString out;
    out.reserve(trimmed.size());
    for (const QChar c : trimmed)
        if (c != Blank || out.isEmpty() || out.back() != Blank)
            out.append(c);
    return out;
}

QString LimparTexto(const QString &text)
{
    return SomenteAscii(RemoverAcentosEspeciais(withoutControlCharacters(text)));
}

QString TextoXml(const QString &text)
{
    QString xml = RemoverAcentos(withoutControlCharacters(Trim(text)));
    xml.replace(QLatin1Char('&'), QLatin1String("&amp;"))
        .replace(QLatin1Char('<'), QLatin1String("&lt;"))
        .replace(QLatin1Char('>'), QLatin1String("&gt;"))
        .replace(QLatin1Char('"'), QLatin1String("&quot;"))
        .replace(QLatin1Char('\''), QLatin1String("&#39;"));
    return replaceNonAscii(xml, [](uint code) { return QStringLiteral("&#%1;").arg(code); });
}
