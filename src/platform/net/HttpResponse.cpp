/*
 * Linear header lookup ignoring case; the first match in arrival order wins.
 */
#include "platform/net/HttpResponse.h"

QByteArray HttpResponse::header(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}
