/*
 * Reads the service password and the key table from the ini file beside the executable, afresh on
 * each call to load.
 */
#include "session/ZPXServiceSecrets.h"

#include "platform/core/AppPaths.h"
#include "platform/core/IniFile.h"
#include "session/ZPXAnswerDecoder.h"

#include <QDir>
#include <QFile>

TZPXServiceSecrets TZPXServiceSecrets::load()
{
    const QDir folder(AppPaths::executableDir());
    const IniFile ini(folder.filePath(QString::fromLatin1(FileName)));
    TZPXServiceSecrets secrets;
    secrets.password = ini.readString(QStringLiteral("ZPXSERVER"), QStringLiteral("SENHA"), QString());

    const QString keyFile = ini.readString(QStringLiteral("ZPXSERVER"), QStringLiteral("CHAVES"), QString());
    if (keyFile.isEmpty())
        return secrets;
    QFile file(folder.filePath(keyFile)); // filePath keeps an absolute name as it is
    if (!file.open(QIODevice::ReadOnly))
        return secrets;
    // One byte more than the table is read so that a longer file is noticed; only a file of
    // exactly 4096 bytes is kept.
    const QByteArray table = file.read(ZPXAnswerDecoder::KeyTableSize + 1);
    if (table.size() == ZPXAnswerDecoder::KeyTableSize)
        secrets.keyTable = table;
    return secrets;
}
