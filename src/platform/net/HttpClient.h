#pragma once

#include "platform/net/HttpResponse.h"
#include "platform/net/ProxySettings.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>

// Synchronous HTTP/HTTPS client. Every call blocks until the answer is in, a
// time-out strikes or the progress hook cancels. TLS certificates and host
// names are always verified against the system's trust store; redirects are
// not followed.
//
// get/post/put raise EHttpProtocolError for an answer of 400 and above and
// EHttpError when there is no answer at all; send() hands back any answer.
class HttpClient {
public:
    // Called while data moves; returning false cancels the transfer.
    using ProgressHook = std::function<bool(qint64 received, qint64 receiveTotal, qint64 sent, qint64 sendTotal)>;

    HttpClient();

    // Longest silence of the server, in milliseconds, once connected (0: wait forever).
    void setReadTimeout(int ms) { m_readTimeoutMs = ms; }
    int readTimeout() const { return m_readTimeoutMs; }
    // Longest wait for the connection, in milliseconds (0: the library's default).
    void setConnectTimeout(int ms) { m_connectTimeoutMs = ms; }
    int connectTimeout() const { return m_connectTimeoutMs; }

    // Basic authentication: the credentials go with every request, and when
    // the server still answers 401 they are offered once more.
    void setBasicAuthentication(bool on) { m_basicAuthentication = on; }
    bool basicAuthentication() const { return m_basicAuthentication; }
    void setCredentials(const QString &userName, const QString &password);
    QString userName() const { return m_userName; }

    void setProxy(const ProxySettings &proxy) { m_proxy = proxy; }
    const ProxySettings &proxy() const { return m_proxy; }

    // Extra request headers; a header set again replaces the earlier value.
    void setHeader(const QByteArray &name, const QByteArray &value);
    void removeHeader(const QByteArray &name);
    void clearHeaders() { m_headers.clear(); }

    void setProgressHook(ProgressHook hook) { m_progress = std::move(hook); }

    HttpResponse get(const QString &url);
    HttpResponse post(const QString &url, const QByteArray &body, const QByteArray &contentType);
    HttpResponse put(const QString &url, const QByteArray &body, const QByteArray &contentType);
    // Any method; the answer is returned whatever its status.
    HttpResponse send(const QByteArray &method, const QString &url, const QByteArray &body = {},
                      const QByteArray &contentType = {});

private:
    HttpResponse perform(const QByteArray &method, const QString &url, const QByteArray &body,
                         const QByteArray &contentType) const;
    static HttpResponse raiseOnError(HttpResponse response);

    int m_readTimeoutMs = 0;
    int m_connectTimeoutMs = 30000;
    bool m_basicAuthentication = false;
    QString m_userName;
    QString m_password;
    ProxySettings m_proxy;
    QList<QPair<QByteArray, QByteArray>> m_headers;
    ProgressHook m_progress;
};
