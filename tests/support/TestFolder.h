#pragma once

#include <QString>
#include <QTemporaryDir>

// A temporary program folder: the executable folder the code under test sees,
// with its own Parametros.ini and bdados subfolder.
class TestFolder {
public:
    TestFolder();
    ~TestFolder();

    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    void writeSettings(const QByteArray &content) const;
    // A fresh database in bdados/<name>; returns its full path.
    QString createDatabase(const QString &name = QStringLiteral("expedora.fdb"), const QStringList &extraSql = {}) const;

private:
    QTemporaryDir m_dir;
};
