#pragma once

#include <QString>

// The program keeps its settings file, its bdados folder and its diagnostic
// folders beside the executable. Tests point this somewhere else.
namespace AppPaths {

QString executableDir();
QString executableFileName();
// Overrides the folder (and file name) reported above; empty restores the real ones.
void setExecutableDir(const QString &dir);
void setExecutableFileName(const QString &name);

// The settings file beside the executable.
QString settingsFile();

} // namespace AppPaths
