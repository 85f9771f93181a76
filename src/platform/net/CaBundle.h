#pragma once

#include <QByteArray>
#include <QString>

namespace CaBundle {
// The system's certificate authorities followed by those of an extra file:
// libcurl takes one bundle, and the extra file must add, not replace.
// Raises EHttpError when the extra file cannot be read.
QByteArray caBundleWith(const QString &extraCaFile);
}
