// Any statement, however malformed, comes back tidied: the tidy-up ends, does
// not fail, and without a LEFT join to remove it only moves line breaks.
#include "textutil/OtimizarSQL.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

QString withoutLineBreaks(QString text)
{
    return text.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString sql = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString tidy = OtimizarSQL(sql);
    if (!sql.contains(QLatin1String("left join"), Qt::CaseInsensitive)
        && withoutLineBreaks(tidy) != withoutLineBreaks(sql))
        std::abort();
    return 0;
}
