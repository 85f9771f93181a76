#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <optional>

// The single-byte code pages of the suite's older data (and UTF-8), by their
// Firebird names. Decoding and encoding are strict: a byte without a
// character, or a character without a byte, is refused, never replaced, so
// text read and written back stays what it was.
class CodePage {
public:
    // "UTF8", "WIN1252", "ISO8859_1" or "ASCII" in any case; nullptr for any other.
    static const CodePage *named(const QString &name);
    static const CodePage &utf8();
    static const CodePage &windows1252();

    const QString &name() const { return m_name; }
    std::optional<QString> decode(QByteArrayView bytes) const;
    std::optional<QByteArray> encode(QStringView text) const;
    // As Windows converts: a byte the code page leaves unassigned becomes the
    // control character of the same number.
    QString decodeLenient(QByteArrayView bytes) const;

private:
    CodePage(QString name, const char16_t *high);
    QString m_name;
    // The characters of the bytes 0x80-0xFF (0 where unassigned); null for UTF-8.
    const char16_t *m_high;
};
