/*
 * Maps the character set id the server gives each column to a code page, and turns column bytes
 * into QString and back through it. Bytes or characters a page cannot hold raise EDatabaseError;
 * nothing is substituted. The constructor chooses the connection page and the legacy page once,
 * pageOf then picks a page per column, and statement text goes through the connection's page.
 */
#include "platform/db/firebird/FbText.h"

#include "platform/core/CodePage.h"
#include "platform/core/Exception.h"

namespace Fb {

namespace {

// Firebird's numbers of the character sets this layer meets.
enum Charset { ConnectionCharset = -1, None = 0, Octets = 1, Ascii = 2, UnicodeFss = 3, Utf8 = 4, Iso8859_1 = 21, Win1252 = 53 };

// Looks a name up with CodePage::named; an unknown name raises, with what naming the setting in
// the message.
const CodePage &known(const QString &name, const char *what)
{
    if (const CodePage *page = CodePage::named(name))
        return *page;
    throw EDatabaseError(QStringLiteral("%1 \"%2\" não suportado (use UTF8, WIN1252, ISO8859_1 ou ASCII).")
                             .arg(QString::fromLatin1(what), name));
}

} // namespace

TextEncoding::TextEncoding()
    : m_charsetName("UTF8"), m_connection(&CodePage::utf8()), m_legacy(&CodePage::windows1252())
{
}

TextEncoding::TextEncoding(const QString &connectionCharset, const QString &legacyCodePage)
    : m_legacy(&known(legacyCodePage, "Página de código"))
{
    // Case and surrounding blanks don't matter: " win1252 " becomes WIN1252, which is both looked
    // up and later sent to the server.
    const QString charset = connectionCharset.trimmed().toUpper();
    // With NONE the server passes bytes unconverted, so they are read with the legacy page.
    if (charset == QLatin1String("NONE")) {
        m_connection = m_legacy;
    } else {
        m_connection = &known(charset, "Conjunto de caracteres da conexão");
        // The page lookup accepted the spelling UTF-8, but the server is sent UTF8.
        if (charset == QLatin1String("UTF-8"))
            m_charsetName = "UTF8";
    }
    if (m_charsetName.isEmpty())
        m_charsetName = charset.toLatin1();
}

const CodePage &TextEncoding::pageOf(int charset) const
{
    switch (charset) {
    case None:
        return *m_legacy;
    case UnicodeFss:
    case Utf8:
        return CodePage::utf8();
    case Win1252:
        return CodePage::windows1252();
    case Iso8859_1:
        return *CodePage::named(QStringLiteral("ISO8859_1"));
    case Ascii:
        return *CodePage::named(QStringLiteral("ASCII"));
    default:
        // any other character set arrives converted to the connection's
        return *m_connection;
    }
}

QString TextEncoding::decode(const char *data, qsizetype size, int charset, QByteArrayView column) const
{
    const CodePage &page = pageOf(charset);
    std::optional<QString> text = page.decode(QByteArrayView(data, size));
    if (!text)
        throw EDatabaseError(QStringLiteral("A coluna %1 tem um texto que não é %2 válido.").arg(QString::fromUtf8(column), page.name()),
                             QStringLiteral("-104"));
    return *std::move(text);
}

QByteArray TextEncoding::encode(const QString &text, int charset) const
{
    const CodePage &page = pageOf(charset);
    std::optional<QByteArray> bytes = page.encode(text);
    if (!bytes)
        throw EDatabaseError(QStringLiteral("O texto \"%1\" tem caracteres que %2 não representa.").arg(text, page.name()),
                             QStringLiteral("-104"));
    return *std::move(bytes);
}

QByteArray TextEncoding::encodeStatement(const QString &text) const
{
    // ConnectionCharset matches no case in pageOf, so it falls to the connection page.
    return encode(text, ConnectionCharset);
}

} // namespace Fb
