/*
 * Makes a temporary folder that AppPaths reports as the executable folder while the object lives.
 * Settings go to Parametros.ini in it, and databases are copied under bdados.
 */
#include "TestFolder.h"

#include "TestDatabase.h"
#include "platform/core/AppPaths.h"

#include <QDir>
#include <QFile>

TestFolder::TestFolder() : m_dir(QDir::tempPath() + QStringLiteral("/expedora-test-XXXXXX"))
{
    AppPaths::setExecutableDir(m_dir.path());
}

TestFolder::~TestFolder()
{
    // The executable folder is cleared on destruction, not restored to an earlier value.
    AppPaths::setExecutableDir(QString());
}

void TestFolder::writeSettings(const QByteArray &content) const
{
    QFile f(filePath(QStringLiteral("Parametros.ini")));
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(content);
}

QString TestFolder::createDatabase(const QString &name, const QStringList &extraSql) const
{
    return TestDatabase::createAt(filePath(QStringLiteral("bdados/") + name), extraSql);
}
