#include "session/Windows1252.h"

#include "platform/core/CodePage.h"

namespace Windows1252 {

QString toUnicode(const QByteArray &bytes)
{
    // the five unassigned bytes keep their C1 code point, as Windows itself converts them
    return CodePage::windows1252().decodeLenient(bytes);
}

} // namespace Windows1252
