/*
 * Builds the two HTTP exceptions; a protocol error keeps the whole answer and, without a caller's
 * message, takes the status line as its text.
 */
#include "platform/net/HttpError.h"

#include <utility>

namespace {
// Without a status line the text is "HTTP" and the code, e.g. "HTTP 502".
QString statusText(const HttpResponse &response)
{
    if (!response.statusLine.isEmpty())
        return response.statusLine;
    return QStringLiteral("HTTP %1").arg(response.statusCode);
}
} // namespace

EHttpError::EHttpError(Kind kind, QString message) : Exception(std::move(message)), m_kind(kind) {}

EHttpProtocolError::EHttpProtocolError(HttpResponse response)
    : EHttpError(Kind::Protocol, statusText(response)), m_response(std::move(response))
{
}

EHttpProtocolError::EHttpProtocolError(HttpResponse response, QString message)
    : EHttpError(Kind::Protocol, std::move(message)), m_response(std::move(response))
{
}
