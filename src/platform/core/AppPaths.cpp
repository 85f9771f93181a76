/*
 * Answers where the executable lives: first a set override, then Qt's view of the running
 * application, then the Linux /proc/self/exe link. settingsFile builds on executableDir.
 */
#include "platform/core/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
QString &overrideDir()
{
    static QString dir;
    return dir;
}
QString &overrideName()
{
    static QString name;
    return name;
}
} // namespace

namespace AppPaths {

QString executableDir()
{
    if (!overrideDir().isEmpty())
        return overrideDir();
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Without a QCoreApplication, canonicalPath resolves the /proc link to the real executable's
    // folder.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

QString executableFileName()
{
    if (!overrideName().isEmpty())
        return overrideName();
    if (QCoreApplication::instance())
        return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    return QFileInfo(QStringLiteral("/proc/self/exe")).fileName();
}

void setExecutableDir(const QString &dir) { overrideDir() = dir; }
void setExecutableFileName(const QString &name) { overrideName() = name; }

QString settingsFile()
{
    return QDir(executableDir()).filePath(QStringLiteral("Parametros.ini"));
}

} // namespace AppPaths
