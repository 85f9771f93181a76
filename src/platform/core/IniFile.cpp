/*
 * Parses a profile file once into sections of key=value entries with lower-cased lookup tables,
 * then answers typed reads from memory. decode picks UTF-8 or Latin-1, and parse fills m_sections
 * and the indexes. Every reader goes through findSection, and the typed reads also go through
 * readString.
 */
#include "platform/core/IniFile.h"

#include "platform/core/Conversions.h"

#include <QFile>
#include <QLocale>
#include <QStringDecoder>

IniFile::IniFile(const QString &fileName)
{
    QFile file(fileName);
    // A file that cannot be opened leaves no sections, so every read returns its default.
    if (file.open(QIODevice::ReadOnly))
        parse(file.readAll());
}

IniFile IniFile::fromText(const QByteArray &content)
{
    IniFile ini;
    ini.parse(content);
    return ini;
}

static QString decode(const QByteArray &content)
{
    // Files written on the suite's older workstations are Windows-1252; newer
    // ones are UTF-8. Valid UTF-8 wins, anything else is read as Latin-1.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(content);
    if (utf8.hasError())
        text = QString::fromLatin1(content);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

void IniFile::parse(const QByteArray &content)
{
    const QString text = decode(content);
    Section *current = nullptr;
    qsizetype start = 0;
    // The <= lets a last line without a newline be read, while a trailing newline yields one empty
    // line that is skipped. Trimming also drops the '\r' of CRLF files.
    while (start <= text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = text.size();
        const QString line = text.mid(start, end - start).trimmed();
        start = end + 1;
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype close = line.indexOf(QLatin1Char(']'));
            if (close < 0)
                continue;
            // Text after ']' is ignored, so "[Geral] x" names the section Geral. A line with '['
            // but no ']' is skipped, and the current section continues.
            const QString name = line.mid(1, close - 1).trimmed();
            const QString lower = name.toLower();
            // A repeated section reopens the first one, so its keys are added to it.
            if (m_sectionIndex.contains(lower)) {
                current = &m_sections[m_sectionIndex.value(lower)];
            } else {
                m_sectionIndex.insert(lower, int(m_sections.size()));
                m_sections.append(Section{name, {}, {}});
                current = &m_sections.last();
            }
            continue;
        }
        // Keys that come before the first section header are dropped.
        if (!current)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // A line with no '=' or an empty key name, as in "=x", is skipped.
        if (eq <= 0)
            continue;
        Entry entry{line.left(eq).trimmed(), line.mid(eq + 1).trimmed().left(MaxValueLength)};
        const QString lowerKey = entry.key.toLower();
        // A repeated key is still kept in entries for readSectionValues, but lookups keep pointing
        // at the first one.
        if (!current->index.contains(lowerKey))
            current->index.insert(lowerKey, int(current->entries.size()));
        current->entries.append(entry);
    }
}

const IniFile::Section *IniFile::findSection(const QString &name) const
{
    const auto it = m_sectionIndex.constFind(name.trimmed().toLower());
    return it == m_sectionIndex.constEnd() ? nullptr : &m_sections[it.value()];
}

bool IniFile::hasKey(const QString &section, const QString &key) const
{
    const Section *s = findSection(section);
    return s && s->index.contains(key.trimmed().toLower());
}

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const Section *s = findSection(section);
    if (!s)
        return defaultValue;
    const auto it = s->index.constFind(key.trimmed().toLower());
    return it == s->index.constEnd() ? defaultValue : s->entries[it.value()].value;
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    const QString value = readString(section, key, QString());
    // Hex is accepted as "0x1A" (26) or "$FF" (255); invalid hex digits give the default.
    if (value.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) || value.startsWith(QLatin1Char('$'))) {
        bool ok = false;
        const int v = value.mid(value.startsWith(QLatin1Char('$')) ? 1 : 2).toInt(&ok, 16);
        return ok ? v : defaultValue;
    }
    // Decimal goes through StrToIntDef, so " 42 " reads 42, while "4.2" or a missing key gives the
    // default.
    return Conversions::StrToIntDef(value, defaultValue);
}

double IniFile::readFloat(const QString &section, const QString &key, double defaultValue) const
{
    const QString value = readString(section, key, QString());
    if (value.isEmpty())
        return defaultValue;
    bool ok = false;
    QLocale locale;
    // With a comma-decimal locale, "3,5" reads 3.5, but "1.000,5" is refused because group
    // separators are rejected.
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    const double v = locale.toDouble(value, &ok);
    return ok ? v : defaultValue;
}

QStringList IniFile::readSectionValues(const QString &section) const
{
    QStringList result;
    if (const Section *s = findSection(section)) {
        for (const Entry &e : s->entries)
            result << e.key + QLatin1Char('=') + e.value;
    }
    return result;
}

QStringList IniFile::sections() const
{
    QStringList result;
    for (const Section &s : m_sections)
        result << s.name;
    return result;
}
