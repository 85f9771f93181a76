#pragma once

#include "platform/net/HttpResponse.h"
#include "platform/net/ProxySettings.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>

class QIODevice;

// Synchronous HTTP/HTTPS client. Every call blocks until the answer is in, a
// time-out or the overall deadline strikes, the answer outgrows its cap or
// the progress hook cancels. TLS certificates and host names are always
// verified against the system's trust store (plus an optional extra CA
// file); redirects are not followed.
//
// get/post/put raise EHttpProtocolError for an answer of 400 and above and
// EHttpError when there is no answer at all; send() hands back any answer.
class HttpClient {
public:
    // Called while data moves; returning false cancels the transfer.
    using ProgressHook = std::function<bool(qint64 received, qint64 receiveTotal, qint64 sent, qint64 sendTotal)>;

    static constexpr qint64 DefaultMaxAnswerSize = 16 * 1024 * 1024;
    static constexpr int DefaultDeadlineMs = 5 * 60 * 1000;

    HttpClient();

    // Longest silence of the server, in milliseconds, once connected (0: wait forever).
    void setReadTimeout(int ms) { m_readTimeoutMs = ms; }
    int readTimeout() const { return m_readTimeoutMs; }
    // Longest wait for the connection, in milliseconds (0: the library's default).
    void setConnectTimeout(int ms) { m_connectTimeoutMs = ms; }
    int connectTimeout() const { return m_connectTimeoutMs; }
    // Longest a whole request may take, connection included (0: no limit).
    void setDeadline(int ms) { m_deadlineMs = ms; }
    int deadline() const { return m_deadlineMs; }
    // Largest answer body accepted; reading stops as soon as it is passed.
    void setMaxAnswerSize(qint64 bytes) { m_maxAnswerSize = bytes; }
    qint64 maxAnswerSize() const { return m_maxAnswerSize; }
    // A PEM file of further certificate authorities trusted besides the
    // system's (empty: the system's only).
    void setExtraCaFile(const QString &fileName) { m_extraCaFile = fileName; }
    const QString &extraCaFile() const { return m_extraCaFile; }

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
    // GET whose body is written to target as it arrives (the size cap still
    // applies). Any answer but a success (2xx) raises EHttpProtocolError and
    // writes nothing.
    HttpResponse download(const QString &url, QIODevice &target);

private:
    HttpResponse perform(const QByteArray &method, const QString &url, const QByteArray &body,
                         const QByteArray &contentType, QIODevice *target = nullptr) const;
    static HttpResponse raiseOnError(HttpResponse response);

    int m_readTimeoutMs = 0;
    int m_connectTimeoutMs = 30000;
    int m_deadlineMs = DefaultDeadlineMs;
    qint64 m_maxAnswerSize = DefaultMaxAnswerSize;
    QString m_extraCaFile;
    bool m_basicAuthentication = false;
    QString m_userName;
    QString m_password;
    ProxySettings m_proxy;
    QList<QPair<QByteArray, QByteArray>> m_headers;
    ProgressHook m_progress;
};
