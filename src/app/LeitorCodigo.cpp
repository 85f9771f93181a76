/*
 * Turns the scanner framing settings into two decoded strings and uses them twice. Classificar
 * looks at each key typed into the code field and either drops framing control characters or ends
 * the code on the suffix's last control character. Limpar strips the printable parts of the
 * framing from the finished text. A prefix of <AIM> makes Limpar remove a three-character
 * symbology identifier instead.
 */
#include "app/LeitorCodigo.h"

#include <QKeyEvent>
#include <QRegularExpression>

namespace {

const QLatin1String PrefixoAim("<AIM>");

// C0 control characters and DEL count as control characters.
bool EhControle(QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; }

QString SoImprimiveis(const QString &texto)
{
    QString r;
    for (QChar c : texto)
        if (!EhControle(c))
            r += c;
    return r;
}

// The control character a key stands for (0 for none).
QChar ControleDaTecla(const QKeyEvent &tecla)
{
    // Tab and Enter are mapped by key code. Any other key counts only when its text is exactly one
    // control character.
    switch (tecla.key()) {
    case Qt::Key_Tab:
        return QLatin1Char('\t');
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QLatin1Char('\r');
    default:
        break;
    }
    const QString texto = tecla.text();
    if (texto.size() == 1 && EhControle(texto.at(0)))
        return texto.at(0);
    return QChar(0);
}

} // namespace

// The suffix is always decoded. The prefix is compared trimmed and ignoring case with <AIM>; on a
// match m_prefixo stays empty.
LeitorCodigo::LeitorCodigo(const QString &prefixo, const QString &sufixo) : m_sufixo(Decodificar(sufixo))
{
    if (prefixo.trimmed().compare(PrefixoAim, Qt::CaseInsensitive) == 0)
        m_prefixoAim = true;
    else
        m_prefixo = Decodificar(prefixo);
}

QString LeitorCodigo::Decodificar(const QString &texto)
{
    static const QList<QPair<QString, QChar>> nomes = {
        {QStringLiteral("<STX>"), QChar(0x02)}, {QStringLiteral("<ETX>"), QChar(0x03)},
        {QStringLiteral("<TAB>"), QChar(0x09)}, {QStringLiteral("<CR>"), QChar(0x0d)},
        {QStringLiteral("<LF>"), QChar(0x0a)},  {QStringLiteral("<ESC>"), QChar(0x1b)},
        {QStringLiteral("<GS>"), QChar(0x1d)},  {QStringLiteral("<RS>"), QChar(0x1e)}};
    static const QRegularExpression hexa(QStringLiteral("^\\\\x([0-9A-Fa-f]{2})"));
    QString r;
    // At each position it tries, in order, a named control (any case), a \xNN escape and then \t,
    // else it copies the character; e.g. "<stx>A\x03" gives 0x02, 'A', 0x03.
    for (qsizetype i = 0; i < texto.size();) {
        bool achou = false;
        for (const auto &[nome, c] : nomes) {
            if (texto.mid(i, nome.size()).compare(nome, Qt::CaseInsensitive) == 0) {
                r += c;
                i += nome.size();
                achou = true;
                break;
            }
        }
        if (achou)
            continue;
        const QRegularExpressionMatch m = hexa.match(QStringView(texto).mid(i));
        if (m.hasMatch()) {
            r += QChar(m.captured(1).toUShort(nullptr, 16));
            // The match covers the backslash, the x and two hex digits.
            i += 4;
            continue;
        }
        if (texto.mid(i, 2) == QLatin1String("\\t")) {
            r += QLatin1Char('\t');
            i += 2;
            continue;
        }
        r += texto.at(i++);
    }
    return r;
}

LeitorCodigo::Tecla LeitorCodigo::Classificar(const QKeyEvent &tecla) const
{
    const QChar c = ControleDaTecla(tecla);
    if (c.isNull() || c == QLatin1Char('\r'))
        return Tecla::Normal; // Enter is the window's own end of a code
    // Only a suffix ending in a control character can end the code. This test runs before the
    // discard test, so it wins even when the prefix holds the same character.
    if (!m_sufixo.isEmpty() && EhControle(m_sufixo.back()) && c == m_sufixo.back())
        return Tecla::FimDoCodigo;
    // Any other control character found anywhere in the prefix or suffix is kept out of the field.
    if (m_prefixo.contains(c) || m_sufixo.contains(c))
        return Tecla::Descartar;
    return Tecla::Normal;
}

QString LeitorCodigo::Limpar(const QString &lido) const
{
    QString codigo = lido;
    if (m_prefixoAim) {
        // A ']' followed by a letter and then a letter or digit, removed only at the start of the
        // text.
        static const QRegularExpression aim(QStringLiteral("^\\][A-Za-z][0-9A-Za-z]"));
        codigo.remove(aim);
    } else if (const QString p = SoImprimiveis(m_prefixo); !p.isEmpty() && codigo.startsWith(p)) {
        codigo.remove(0, p.size());
    }
    if (const QString s = SoImprimiveis(m_sufixo); !s.isEmpty() && codigo.endsWith(s))
        codigo.chop(s.size());
    return codigo;
}
