#pragma once

#include "platform/core/Exception.h"
#include "platform/net/HttpResponse.h"

// A request that did not get an answer: no connection, a time-out, the
// overall deadline, an answer larger than allowed, a transfer cancelled by
// its progress hook.
class EHttpError : public Exception {
public:
    enum class Kind { Network, ConnectTimeout, ReadTimeout, Deadline, TooLarge, Cancelled, Protocol };

    EHttpError(Kind kind, QString message);
    Kind kind() const { return m_kind; }
    bool isTimeout() const
    {
        return m_kind == Kind::ConnectTimeout || m_kind == Kind::ReadTimeout || m_kind == Kind::Deadline;
    }

private:
    Kind m_kind;
};

// The server answered with an error status (400 and above). The message is
// the status line, as the suite shows it after its own label.
class EHttpProtocolError : public EHttpError {
public:
    explicit EHttpProtocolError(HttpResponse response);
    // The same answer told with the caller's own text.
    EHttpProtocolError(HttpResponse response, QString message);
    int statusCode() const { return m_response.statusCode; }
    const HttpResponse &response() const { return m_response; }

private:
    HttpResponse m_response;
};
