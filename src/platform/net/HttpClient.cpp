/*
 * Runs one blocking libcurl easy transfer per request. Each call builds a fresh handle and copies
 * the client's limits into a Transfer, which three callbacks share: onHeader resets it at each
 * status line, onBody stores or streams the body under the size cap, and onProgress enforces the
 * read time-out, the deadline and the caller's hook. A callback that stops the transfer leaves a
 * flag set, and transferError turns those flags and the libcurl code into one EHttpError kind.
 * get, post and put also raise on statuses of 400 and above.
 */
#include "platform/net/HttpClient.h"

#include "platform/net/CaBundle.h"
#include "platform/net/HttpError.h"

#include <QFile>
#include <QIODevice>
#include <QUrl>
#include <chrono>
#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace {

using Clock = std::chrono::steady_clock;

// Every HttpClient constructor calls this; the once_flag makes curl_global_init run a single time
// in the process, even when clients are built from several threads at once.
void initialiseCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// State shared with libcurl's callbacks during one transfer.
struct Transfer {
    // Kept so onProgress can ask libcurl whether the connection is up yet.
    CURL *handle = nullptr;
    HttpResponse response;
    int readTimeoutMs = 0;
    // Points at the client's hook object, which may itself be empty; onProgress checks both.
    const HttpClient::ProgressHook *progress = nullptr;
    Clock::time_point started = Clock::now();
    // Moved forward by each header line, body piece and progress change; the read time-out
    // measures silence from here.
    Clock::time_point lastActivity = started;
    std::chrono::milliseconds deadline{0}; // 0: none
    qint64 maxAnswerSize = 0;              // 0: no cap
    qint64 received = 0;                   // body bytes of the current answer
    QIODevice *target = nullptr;           // where a good answer's body goes, if not in memory
    int status = 0;                        // from the latest status line
    // Byte counts seen at the previous progress call, to tell whether anything moved since.
    curl_off_t lastReceived = 0;
    curl_off_t lastSent = 0;
    // These flags record why a callback stopped the transfer, because libcurl then reports only a
    // write error or an abort by callback, not the cause.
    bool readTimedOut = false;
    bool deadlinePassed = false;
    bool tooLarge = false;
    bool writeFailed = false;
    bool cancelled = false;
    bool headersEnded = false; // the blank line after the headers came

    // False when no deadline is set; with a deadline of 300000 ms it turns true five minutes after
    // the Transfer was made, which is just before the handle is configured.
    bool pastDeadline(Clock::time_point now) const
    {
        return deadline.count() > 0 && now - started >= deadline;
    }
};

// Write callback: libcurl hands it each piece of body, size times count bytes. The cap is checked
// before anything is stored, so with a 1000-byte cap, 900 bytes received and a 200-byte piece, the
// transfer stops and none of the 200 is kept. Only a 2xx answer goes to target; any other status
// keeps its body in memory so the caller can read the error.
size_t onBody(char *data, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const qint64 n = qint64(size * count);
    t->lastActivity = Clock::now();
    // Returning less than offered stops the transfer at once: an endless or
    // oversized answer never fills the memory or the disk.
    if (t->maxAnswerSize > 0 && t->received + n > t->maxAnswerSize) {
        t->tooLarge = true;
        return 0;
    }
    t->received += n;
    if (t->target && t->status >= 200 && t->status < 300) {
        // A short write counts as failure; returning 0 ends the transfer, and writeFailed lets
        // transferError report the device's own error text.
        if (t->target->write(data, n) != n) {
            t->writeFailed = true;
            return 0;
        }
        return size_t(n);
    }
    t->response.body.append(data, qsizetype(n));
    return size_t(n);
}

// Header callback: gets one line at a time, line ending included, which trimmed removes. A status
// line starts a fresh answer, dropping the headers, body, count and end mark of an interim answer;
// the status is the second space-separated word, so "HTTP/1.1 404 Not Found" gives 404 and a
// malformed line gives 0.
size_t onHeader(char *data, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const QByteArray line = QByteArray(data, qsizetype(size * count)).trimmed();
    t->lastActivity = Clock::now();
    if (line.startsWith("HTTP/")) {
        // A new answer begins (after a 100 Continue, for instance).
        t->response.headers.clear();
        t->response.statusLine = QString::fromLatin1(line);
        t->status = line.split(' ').value(1).toInt();
        t->received = 0;
        t->response.body.clear();
        t->headersEnded = false;
        return size * count;
    }
    // The blank line after the headers arrives here as an empty line; perform needs it to tell a
    // complete header block from a cut connection.
    if (line.isEmpty())
        t->headersEnded = true;
    // A line without a name is skipped; only the first colon splits, so a value may hold more
    // colons.
    const qsizetype colon = line.indexOf(':');
    if (colon > 0)
        t->response.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    return size * count;
}

// Progress callback, called repeatedly by libcurl even while nothing moves. A nonzero return
// aborts the transfer, and the flag set just before tells transferError why; the hook is checked
// first, then read silence, then the deadline.
int onProgress(void *user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow)
{
    auto *t = static_cast<Transfer *>(user);
    const Clock::time_point now = Clock::now();
    curl_off_t connectTime = 0;
    curl_easy_getinfo(t->handle, CURLINFO_CONNECT_TIME_T, &connectTime);
    // The read time-out counts silence after the connection is made; the
    // connection itself has its own time-out.
    if (connectTime == 0 || dlNow != t->lastReceived || ulNow != t->lastSent)
        t->lastActivity = now;
    t->lastReceived = dlNow;
    t->lastSent = ulNow;
    // The hook runs only when set; a false from it cancels before the time-outs are looked at.
    if (t->progress && *t->progress && !(*t->progress)(dlNow, dlTotal, ulNow, ulTotal)) {
        t->cancelled = true;
        return 1;
    }
    // Example: with a 30000 ms read time-out, a server silent for 30001 ms after connecting trips
    // this at the next progress call.
    if (t->readTimeoutMs > 0
        && std::chrono::duration_cast<std::chrono::milliseconds>(now - t->lastActivity).count() > t->readTimeoutMs) {
        t->readTimedOut = true;
        return 1;
    }
    if (t->pastDeadline(now)) {
        t->deadlinePassed = true;
        return 1;
    }
    return 0;
}

// These deleters let unique_ptr free the easy handle and the header list on every exit from
// perform, throws included.
struct CurlDeleter {
    void operator()(CURL *h) const { curl_easy_cleanup(h); }
};
struct SlistDeleter {
    void operator()(curl_slist *l) const { curl_slist_free_all(l); }
};

// Builds the error for a failed curl_easy_perform. Callback flags come before the libcurl code,
// since an abort by callback says nothing of its cause. A cancel wins over all; a time-out code
// counts as the deadline only when the deadline has truly passed, because the connect time-out and
// the backstop overall time-out give the same code.
EHttpError transferError(CURLcode code, const Transfer &t, const QString &url, const char *detail)
{
    const QString host = QUrl(url).host();
    if (t.cancelled)
        return EHttpError(EHttpError::Kind::Cancelled, QStringLiteral("Transferência cancelada."));
    if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
        return EHttpError(EHttpError::Kind::TooLarge,
                          QStringLiteral("A resposta de %1 ultrapassa o limite de %2 bytes.").arg(host).arg(t.maxAnswerSize));
    if (t.writeFailed)
        return EHttpError(EHttpError::Kind::Network, QStringLiteral("Falha ao gravar o que %1 enviou: %2")
                                                         .arg(host, t.target ? t.target->errorString() : QString()));
    if (t.readTimedOut)
        return EHttpError(EHttpError::Kind::ReadTimeout,
                          QStringLiteral("Tempo de espera da resposta esgotado (%1).").arg(host));
    if (t.deadlinePassed || (code == CURLE_OPERATION_TIMEDOUT && t.pastDeadline(Clock::now())))
        return EHttpError(EHttpError::Kind::Deadline, QStringLiteral("Tempo limite da requisição esgotado (%1).").arg(host));
    // The deadline has not passed, so this time-out came from the connect limit.
    if (code == CURLE_OPERATION_TIMEDOUT)
        return EHttpError(EHttpError::Kind::ConnectTimeout,
                          QStringLiteral("Tempo de conexão esgotado (%1).").arg(host));
    // libcurl's error buffer is more specific than the generic text for the code, so it is
    // preferred when filled.
    QString text = QString::fromUtf8(detail && *detail ? detail : curl_easy_strerror(code)).trimmed();
    return EHttpError(EHttpError::Kind::Network, QStringLiteral("Falha na comunicação com %1: %2").arg(host, text));
}

} // namespace

HttpClient::HttpClient() { initialiseCurlOnce(); }

void HttpClient::setCredentials(const QString &userName, const QString &password)
{
    m_userName = userName;
    m_password = password;
}

// Names compare without case, so setting "accept" after "Accept" leaves a single header, now at
// the end of the list.
void HttpClient::setHeader(const QByteArray &name, const QByteArray &value)
{
    removeHeader(name);
    m_headers.append({name, value});
}

void HttpClient::removeHeader(const QByteArray &name)
{
    m_headers.removeIf([&](const auto &h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
}

// Statuses below 400, redirects included, come back as they are; others raise EHttpProtocolError
// carrying the answer.
HttpResponse HttpClient::get(const QString &url) { return raiseOnError(send("GET", url)); }

HttpResponse HttpClient::post(const QString &url, const QByteArray &body, const QByteArray &contentType)
{
    return raiseOnError(send("POST", url, body, contentType));
}

HttpResponse HttpClient::put(const QString &url, const QByteArray &body, const QByteArray &contentType)
{
    return raiseOnError(send("PUT", url, body, contentType));
}

// The second try happens only with Basic authentication on and a first answer of 401; it repeats
// the same request with the same credentials, and its answer is returned whatever it is.
HttpResponse HttpClient::send(const QByteArray &method, const QString &url, const QByteArray &body,
                              const QByteArray &contentType)
{
    HttpResponse response = perform(method, url, body, contentType);
    // Some servers only take the credentials after asking for them.
    if (response.statusCode == 401 && m_basicAuthentication)
        response = perform(method, url, body, contentType);
    return response;
}

HttpResponse HttpClient::download(const QString &url, QIODevice &target)
{
    // With target passed, onBody streams a 2xx body into it; any other body stays in the response
    // that the exception carries.
    HttpResponse response = perform("GET", url, {}, {}, &target);
    // Only a success carries the content: a redirect (never followed) or an
    // error must not pass for the file.
    if (response.statusCode < 200 || response.statusCode >= 300)
        throw EHttpProtocolError(std::move(response));
    return response;
}

HttpResponse HttpClient::raiseOnError(HttpResponse response)
{
    if (response.isError())
        throw EHttpProtocolError(std::move(response));
    return response;
}

// Sets up and runs one transfer on a new handle. The byte arrays handed to libcurl, errorText and
// the Transfer whose address the callbacks get are all locals that live until curl_easy_perform
// returns.
HttpResponse HttpClient::perform(const QByteArray &method, const QString &url, const QByteArray &body,
                                 const QByteArray &contentType, QIODevice *target) const
{
    std::unique_ptr<CURL, CurlDeleter> handle(curl_easy_init());
    if (!handle)
        throw EHttpError(EHttpError::Kind::Network, QStringLiteral("Falha ao iniciar a comunicação HTTP."));
    CURL *h = handle.get();

    Transfer t;
    t.handle = h;
    t.readTimeoutMs = m_readTimeoutMs;
    t.deadline = std::chrono::milliseconds(m_deadlineMs);
    t.maxAnswerSize = m_maxAnswerSize;
    t.target = target;
    t.progress = &m_progress;
    // libcurl writes a readable failure message here; zero-filled so that an empty text means none
    // was written.
    char errorText[CURL_ERROR_SIZE] = {};

    const QByteArray urlBytes = url.toUtf8();
    curl_easy_setopt(h, CURLOPT_URL, urlBytes.constData());
    // Only HTTP and HTTPS are allowed, whatever scheme the URL names.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &t);
    // libcurl skips progress calls by default; turning them on is what lets onProgress enforce the
    // read time-out, the deadline and the hook.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);
    if (m_connectTimeoutMs > 0)
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(m_connectTimeoutMs));
    if (m_deadlineMs > 0) // a backstop: the progress callback normally strikes first
        curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, long(m_deadlineMs) + 2000L);
    if (m_maxAnswerSize > 0) // refused at once when the announced length is already too large
        curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(m_maxAnswerSize));
    // The bundle is read on each request, and an unreadable extra file throws before any
    // connection. CURL_BLOB_COPY has libcurl copy the bytes.
    QByteArray caBundle;
    if (!m_extraCaFile.isEmpty()) {
        caBundle = CaBundle::caBundleWith(m_extraCaFile);
        curl_blob blob{caBundle.data(), size_t(caBundle.size()), CURL_BLOB_COPY};
        curl_easy_setopt(h, CURLOPT_CAINFO_BLOB, &blob);
    }

    // HEAD uses NOBODY so no body is read; other methods go by name, and all but HEAD and DELETE
    // carry the body with an explicit size, so zero bytes inside it are sent and an empty body
    // goes as length 0.
    if (method == "GET") {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    } else {
        if (method == "HEAD")
            curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
        else
            curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.constData());
        if (method != "HEAD" && method != "DELETE") {
            curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
            curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.constData());
        }
    }

    const QByteArray user = m_userName.toUtf8();
    const QByteArray password = m_password.toUtf8();
    // Credentials are handed to libcurl only with Basic authentication on.
    if (m_basicAuthentication) {
        curl_easy_setopt(h, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
        curl_easy_setopt(h, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(h, CURLOPT_PASSWORD, password.constData());
    }

    const QByteArray proxyServer = m_proxy.server.toUtf8();
    const QByteArray proxyUser = m_proxy.userName.toUtf8();
    const QByteArray proxyPassword = m_proxy.password.toUtf8();
    curl_easy_setopt(h, CURLOPT_PROXY, proxyServer.constData()); // empty: no proxy at all
    // Port and credentials apply only when a proxy server is named; without a user name the proxy
    // gets no authentication, with one it gets Basic or whatever method libcurl picks.
    if (m_proxy.isSet()) {
        if (m_proxy.port > 0)
            curl_easy_setopt(h, CURLOPT_PROXYPORT, long(m_proxy.port));
        if (!m_proxy.userName.isEmpty()) {
            curl_easy_setopt(h, CURLOPT_PROXYUSERNAME, proxyUser.constData());
            curl_easy_setopt(h, CURLOPT_PROXYPASSWORD, proxyPassword.constData());
            curl_easy_setopt(h, CURLOPT_PROXYAUTH, long(m_proxy.basicAuthentication ? CURLAUTH_BASIC : CURLAUTH_ANY));
        }
    }

    std::unique_ptr<curl_slist, SlistDeleter> headerList;
    auto addHeader = [&](const QByteArray &line) {
        // Each append passes the list to curl_slist_append and takes the returned list back into
        // the unique_ptr.
        headerList.reset(curl_slist_append(headerList.release(), line.constData()));
    };
    addHeader("Expect:"); // no 100-continue round trip before a body
    if (!contentType.isEmpty())
        addHeader("Content-Type: " + contentType);
    // Client headers follow Content-Type, in the order they were set.
    for (const auto &header : m_headers)
        addHeader(header.first + ": " + header.second);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headerList.get());

    const CURLcode code = curl_easy_perform(h);
    // Any libcurl failure, including one a callback caused, becomes an EHttpError; nothing partly
    // received is returned.
    if (code != CURLE_OK)
        throw transferError(code, t, url, errorText);
    // a connection closed in the middle of the headers is no answer (the
    // library lets it pass as an empty one)
    if (!t.headersEnded)
        throw EHttpError(EHttpError::Kind::Network,
                         QStringLiteral("Falha na comunicação com %1: a resposta terminou antes de completa.")
                             .arg(QUrl(url).host()));
    // The status comes from libcurl for the final answer; onHeader kept the status line and
    // headers of that same answer.
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    t.response.statusCode = int(status);
    return std::move(t.response);
}
