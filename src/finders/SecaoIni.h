#pragma once

#include <QPair>
#include <QString>
#include <QVector>

// Replaces the keys of one section of a settings file and leaves every other
// line (other sections, comments, blank lines) as it was. The file is written
// to a temporary file beside it and renamed over it, so a failure midway
// leaves the old file whole. Throws Exception when it cannot be written.
void RegravarSecaoIni(const QString &arquivo, const QString &secao, const QVector<QPair<QString, QString>> &chaves);
