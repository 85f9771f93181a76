#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class CodePage;

namespace Fb {

// How text travels between the program and one attachment: the connection
// character set the server converts to and from, and the code page that
// gives meaning to text kept in character set NONE (older suite databases
// hold Windows-1252 bytes there). Bytes that are no text of their code page,
// and characters it cannot hold, are refused, never replaced.
class TextEncoding {
public:
    // UTF8, NONE text read as Windows-1252.
    TextEncoding();
    // Raises when a name is not a character set this layer knows.
    TextEncoding(const QString &connectionCharset, const QString &legacyCodePage);

    // The name given to the server (isc_dpb_lc_ctype).
    QByteArray connectionCharset() const { return m_charsetName; }

    // Text of a column of the given Firebird character set id (column: its
    // name as the server gives it, for the error).
    QString decode(const char *data, qsizetype size, int charset, QByteArrayView column) const;
    QByteArray encode(const QString &text, int charset) const;
    // A statement's text, in the connection character set.
    QByteArray encodeStatement(const QString &text) const;

private:
    const CodePage &pageOf(int charset) const;

    QByteArray m_charsetName;
    const CodePage *m_connection; // the page the server sends text in (NONE: the legacy one)
    const CodePage *m_legacy;
};

} // namespace Fb
