#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

// Reader of Windows profile files (sectioned key=value text). Section and key
// names compare without regard to case; values are trimmed; the first
// occurrence of a section or key wins; lines starting with ';' are comments.
// A missing or unreadable file behaves like a file without keys.
class IniFile {
public:
    // Longest value handed out, as the classic profile API did.
    static constexpr int MaxValueLength = 2047;

    explicit IniFile(const QString &fileName);
    static IniFile fromText(const QByteArray &content);

    bool hasKey(const QString &section, const QString &key) const;
    QString readString(const QString &section, const QString &key, const QString &defaultValue) const;
    // Whole number, or the default when the value is not one.
    int readInteger(const QString &section, const QString &key, int defaultValue) const;
    // Number with the locale's decimal separator, or the default.
    double readFloat(const QString &section, const QString &key, double defaultValue) const;
    // Every key=value line of a section, in file order, as "name=value".
    QStringList readSectionValues(const QString &section) const;
    QStringList sections() const;

private:
    IniFile() = default;
    void parse(const QByteArray &content);

    struct Entry {
        QString key;
        QString value;
    };
    struct Section {
        QString name;
        QVector<Entry> entries;
        QHash<QString, int> index; // lower-cased key -> first entry
    };
    const Section *findSection(const QString &name) const;

    QVector<Section> m_sections;
    QHash<QString, int> m_sectionIndex; // lower-cased name -> first section
};
