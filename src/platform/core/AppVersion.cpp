#include "platform/core/AppVersion.h"

#include <QStringList>

namespace {
QString &overrideVersion()
{
    static QString version;
    return version;
}
} // namespace

namespace AppVersion {

QString text()
{
    if (!overrideVersion().isEmpty())
        return overrideVersion();
    return QStringLiteral(EXPEDORA_VERSION);
}

int part(int index)
{
    return text().split(QLatin1Char('.')).value(index).toInt();
}

void setOverride(const QString &version) { overrideVersion() = version; }

} // namespace AppVersion
