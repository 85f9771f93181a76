/*
 * Exercises HttpClient against in-process peers. LocalWebServer wraps an httplib server whose
 * handlers record what each request carried, and MisbehavingPeer breaks the protocol mid-answer.
 * An answer with an error status raises EHttpProtocolError, which carries the response, while a
 * failure with no usable answer raises EHttpError with a kind such as Network, ReadTimeout,
 * Deadline, Cancelled or TooLarge. Other tests cover the read time-out, the total deadline and the
 * answer size cap, a single Basic retry on 401, proxy routing, redirects left unfollowed, streamed
 * downloads, HTTPS checked against an extra CA file, and the NetEncoding helpers.
 */
#include "platform/net/HttpClient.h"
#include "platform/net/HttpError.h"
#include "platform/net/NetEncoding.h"

#include "LocalWebServer.h"
#include "MisbehavingPeer.h"
#include "TestCertificates.h"

#include <QBuffer>
#include <QtTest>
#include <atomic>
#include <condition_variable>
#include <httplib.h>
#include <mutex>
#include <thread>

namespace {

using LocalServer = LocalWebServer;

// Builds the expected header from "user:password" as given. A password that itself contains a
// colon, as in "zpx:s3cr:et", is encoded whole.
QByteArray basic(const char *userAndPassword) { return "Basic " + QByteArray(userAndPassword).toBase64(); }

} // namespace

class TestHttpClient : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void getReturnsStatusBodyAndHeaders();
    void environmentProxyIsIgnored();
    void bodyMethodsSendBodyAndContentType_data();
    void bodyMethodsSendBodyAndContentType();
    void basicAuthenticationRetriesOnceOn401_data();
    void basicAuthenticationRetriesOnceOn401();
    void errorStatusRaisesProtocolError_data();
    void errorStatusRaisesProtocolError();
    void silentServerHitsReadTimeout();
    void answerCutInItsHeadersIsNoAnswer();
    void refusedConnectionIsNetworkError();
    void progressHookSeesTransferAndCanCancel();
    void proxyGetsRequestAndCredentials();
    void answerBeyondCapIsRefused_data();
    void answerBeyondCapIsRefused();
    void tricklingServerHitsDeadline();
    void redirectIsNotFollowed();
    void downloadStreamsBodyAndKeepsErrorsOut();
    void httpsVerifiesAgainstExtraAuthority_data();
    void httpsVerifiesAgainstExtraAuthority();
    void encodings();
};

void TestHttpClient::getReturnsStatusBodyAndHeaders()
{
    LocalServer local;
    std::string seenHeader, seenAuthorization;
    local.server().Get("/ok", [&](const httplib::Request &req, httplib::Response &res) {
        seenHeader = req.get_header_value("X-Custom");
        seenAuthorization = req.get_header_value("Authorization");
        res.set_header("X-Answer", "42");
        res.set_content("olá", "text/plain; charset=utf-8");
    });

    HttpClient client;
    // The two names differ only in case, and the server sees only "second". A later setHeader
    // therefore replaces an earlier one regardless of case.
    client.setHeader("X-Custom", "first");
    client.setHeader("x-custom", "second");
    const HttpResponse response = client.get(local.url("/ok"));

    QCOMPARE(response.statusCode, 200);
    QCOMPARE(response.statusLine, QString("HTTP/1.1 200 OK"));
    QCOMPARE(QString::fromUtf8(response.body), QString("olá"));
    // Response header lookup ignores case, since "x-answer" finds X-Answer.
    QCOMPARE(response.header("x-answer"), QByteArray("42"));
    QCOMPARE(response.header("Content-Type"), QByteArray("text/plain; charset=utf-8"));
    QCOMPARE(QByteArray::fromStdString(seenHeader), QByteArray("second"));
    // A client with no credentials configured sends no Authorization header.
    QVERIFY(seenAuthorization.empty());
}

void TestHttpClient::environmentProxyIsIgnored()
{
    LocalServer local;
    local.server().Get("/ok", [](const httplib::Request &, httplib::Response &res) { res.set_content("ok", "text/plain"); });
    // The variable is restored on both paths. QFAIL returns from the function, so restoring it
    // after QFAIL would never run, and later tests would inherit the proxy.
    const QByteArray saved = qgetenv("http_proxy");
    qputenv("http_proxy", "http://127.0.0.1:1");
    HttpClient client;
    HttpResponse response;
    try {
        response = client.get(local.url("/ok"));
    } catch (const Exception &e) {
        qputenv("http_proxy", saved);
        QFAIL(qPrintable(e.message()));
    }
    qputenv("http_proxy", saved);
    QCOMPARE(response.body, QByteArray("ok"));
}

void TestHttpClient::bodyMethodsSendBodyAndContentType_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::newRow("POST") << QByteArray("POST");
    QTest::newRow("PUT") << QByteArray("PUT");
}

void TestHttpClient::bodyMethodsSendBodyAndContentType()
{
    QFETCH(QByteArray, method);
    LocalServer local;
    // The echo handler returns method, content type and body joined by "|" with status 201, so the
    // test sees what arrived and that a non-200 success is not raised.
    auto echo = [](const httplib::Request &req, httplib::Response &res) {
        res.status = 201;
        res.set_content(req.method + "|" + req.get_header_value("Content-Type") + "|" + req.body, "text/plain");
    };
    local.server().Post("/echo", echo);
    local.server().Put("/echo", echo);

    HttpClient client;
    const QByteArray body = "{\"a\":1}";
    const HttpResponse response = method == "POST" ? client.post(local.url("/echo"), body, "application/json")
                                                   : client.put(local.url("/echo"), body, "application/json");
    QCOMPARE(response.statusCode, 201);
    QCOMPARE(response.body, method + "|application/json|" + body);
}

// refusals is the number of initial requests answered with 401, and 99 means every request is
// refused. expectedRequests shows that at most one retry happens, and none when Basic
// authentication is off.
void TestHttpClient::basicAuthenticationRetriesOnceOn401_data()
{
    QTest::addColumn<bool>("basicAuthentication");
    QTest::addColumn<int>("refusals"); // how many requests the server refuses first
    QTest::addColumn<int>("expectedStatus");
    QTest::addColumn<int>("expectedRequests");
    QTest::newRow("accepted at once") << true << 0 << 200 << 1;
    QTest::newRow("accepted on retry") << true << 1 << 200 << 2;
    QTest::newRow("refused twice") << true << 99 << 401 << 2;
    QTest::newRow("no credentials, no retry") << false << 1 << 401 << 1;
}

void TestHttpClient::basicAuthenticationRetriesOnceOn401()
{
    QFETCH(bool, basicAuthentication);
    QFETCH(int, refusals);
    QFETCH(int, expectedStatus);
    QFETCH(int, expectedRequests);

    LocalServer local;
    // The handler writes these while the client waits, so the count is atomic and the list is
    // guarded by the mutex.
    std::atomic<int> requests = 0;
    std::vector<std::string> authorizations;
    std::mutex mutex;
    local.server().Get("/secret", [&](const httplib::Request &req, httplib::Response &res) {
        {
            std::lock_guard lock(mutex);
            authorizations.push_back(req.get_header_value("Authorization"));
        }
        // Post-increment compares the old count. With refusals 1, the first request sees 0 < 1 and
        // gets 401, and the retry sees 1 < 1 and gets the content.
        if (requests++ < refusals) {
            res.status = 401;
            res.set_header("WWW-Authenticate", "Basic realm=\"zpx\"");
            return;
        }
        res.set_content("dentro", "text/plain");
    });

    HttpClient client;
    client.setBasicAuthentication(basicAuthentication);
    client.setCredentials("zpx", "s3cr:et");
    int status = 0;
    try {
        status = client.get(local.url("/secret")).statusCode;
    } catch (const EHttpProtocolError &e) {
        status = e.statusCode();
        // On a refused request, the exception message is the server's status line.
        QCOMPARE(e.message(), QString("HTTP/1.1 401 Unauthorized"));
    }
    QCOMPARE(status, expectedStatus);
    QCOMPARE(requests.load(), expectedRequests);
    // With Basic on, every recorded request carries the credentials, including the first one in
    // the "accepted at once" row, which has no earlier 401. With Basic off, none does.
    for (const std::string &authorization : authorizations)
        QCOMPARE(QByteArray::fromStdString(authorization), basicAuthentication ? basic("zpx:s3cr:et") : QByteArray());
}

void TestHttpClient::errorStatusRaisesProtocolError_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("statusLine");
    QTest::newRow("not found") << 404 << "HTTP/1.1 404 Not Found";
    QTest::newRow("server error") << 500 << "HTTP/1.1 500 Internal Server Error";
    QTest::newRow("bad request") << 400 << "HTTP/1.1 400 Bad Request";
}

void TestHttpClient::errorStatusRaisesProtocolError()
{
    QFETCH(int, status);
    QFETCH(QString, statusLine);
    LocalServer local;
    // The handler answers each row's status with a JSON body, which must travel inside the
    // exception.
    local.server().Get("/fail", [&](const httplib::Request &, httplib::Response &res) {
        res.status = status;
        res.set_content("{\"erro\":\"detalhe\"}", "application/json");
    });

    HttpClient client;
    try {
        client.get(local.url("/fail"));
        QFAIL("an error status must raise");
    } catch (const EHttpProtocolError &e) {
        QCOMPARE(e.statusCode(), status);
        QCOMPARE(e.message(), statusLine);
        QCOMPARE(e.kind(), EHttpError::Kind::Protocol);
        QCOMPARE(e.response().body, QByteArray("{\"erro\":\"detalhe\"}"));
    }
    // send() hands the same answer back without raising.
    const HttpResponse response = client.send("GET", local.url("/fail"));
    QCOMPARE(response.statusCode, status);
    // isError flags the status without turning it into an exception.
    QVERIFY(response.isError());
}

void TestHttpClient::silentServerHitsReadTimeout()
{
    LocalServer local;
    local.server().Get("/slow", [&](const httplib::Request &, httplib::Response &res) {
        // The handler stays silent for up to 10 s, so the 300 ms read time-out fires well before
        // any reply.
        local.holdUntilReleased(10000);
        res.set_content("tarde", "text/plain");
    });

    HttpClient client;
    client.setReadTimeout(300);
    try {
        client.get(local.url("/slow"));
        QFAIL("a silent server must time out");
    } catch (const EHttpProtocolError &) {
        QFAIL("a time-out is not an answer");
    } catch (const EHttpError &e) {
        QCOMPARE(e.kind(), EHttpError::Kind::ReadTimeout);
        QVERIFY(e.isTimeout());
        // which server did not answer, as the other network errors say
        QCOMPARE(e.message(), QString("Tempo de espera da resposta esgotado (127.0.0.1)."));
    }
}

void TestHttpClient::answerCutInItsHeadersIsNoAnswer()
{
    // The peer cuts the connection partway through the status line and headers.
    MisbehavingPeer peer(MisbehavingPeer::Mode::CloseMidAnswer);
    HttpClient client;
    QBuffer target;
    target.open(QIODevice::WriteOnly);
    // Both get and download must report a Network failure naming the peer's address.
    for (bool download : {false, true}) {
        try {
            if (download)
                client.download(peer.url() + "/file", target);
            else
                client.get(peer.url() + "/file");
            QFAIL("half a status and headers is not an answer");
        } catch (const EHttpProtocolError &) {
            QFAIL("no answer is not an error status");
        } catch (const EHttpError &e) {
            QCOMPARE(e.kind(), EHttpError::Kind::Network);
            QVERIFY2(e.message().contains("127.0.0.1"), qPrintable(e.message()));
        }
    }
    // The download path wrote nothing to the device for the broken answer.
    QCOMPARE(target.size(), 0);
}

void TestHttpClient::refusedConnectionIsNetworkError()
{
    // The port belongs to a server that is destroyed at the end of the block, so nothing is
    // expected to listen on it when the client connects.
    int port = 0;
    {
        LocalServer closed;
        port = closed.port();
    }
    HttpClient client;
    try {
        client.get(QStringLiteral("http://127.0.0.1:%1/").arg(port));
        QFAIL("nothing listens there");
    } catch (const EHttpProtocolError &) {
        QFAIL("no answer is not an error status");
    } catch (const EHttpError &e) {
        QCOMPARE(e.kind(), EHttpError::Kind::Network);
        QVERIFY2(e.message().startsWith("Falha na comunicação com 127.0.0.1"), qPrintable(e.message()));
    }
}

void TestHttpClient::progressHookSeesTransferAndCanCancel()
{
    LocalServer local;
    const std::string big(200000, 'x');
    local.server().Get("/big", [&](const httplib::Request &, httplib::Response &res) { res.set_content(big, "text/plain"); });

    HttpClient client;
    qint64 lastReceived = 0, lastTotal = 0;
    // The hook receives bytes received and total, and the last two arguments are ignored here.
    // Returning true lets the transfer go on.
    client.setProgressHook([&](qint64 received, qint64 total, qint64, qint64) {
        lastReceived = received;
        lastTotal = total;
        return true;
    });
    QCOMPARE(client.get(local.url("/big")).body.size(), qsizetype(big.size()));
    // With a fixed-length body of 200000 bytes, the last call reports 200000 received out of
    // 200000.
    QCOMPARE(lastReceived, qint64(big.size()));
    QCOMPARE(lastTotal, qint64(big.size()));

    // A hook returning false aborts the transfer with the Cancelled kind instead of returning a
    // partial body.
    client.setProgressHook([](qint64, qint64, qint64, qint64) { return false; });
    try {
        client.get(local.url("/big"));
        QFAIL("the hook cancelled the transfer");
    } catch (const EHttpError &e) {
        QCOMPARE(e.kind(), EHttpError::Kind::Cancelled);
    }
}

void TestHttpClient::proxyGetsRequestAndCredentials()
{
    LocalServer proxy;
    std::string target, proxyAuthorization;
    // The ".*" route catches any target, because the proxy receives the full URL instead of a
    // path.
    proxy.server().Get(".*", [&](const httplib::Request &req, httplib::Response &res) {
        target = req.target;
        proxyAuthorization = req.get_header_value("Proxy-Authorization");
        res.set_content("via proxy", "text/plain");
    });

    HttpClient client;
    ProxySettings settings;
    settings.server = QStringLiteral("127.0.0.1");
    settings.port = proxy.port();
    settings.userName = QStringLiteral("ana");
    settings.password = QStringLiteral("pw");
    settings.basicAuthentication = true;
    client.setProxy(settings);
    // Names under .invalid never resolve, so this request can succeed only by going through the
    // proxy.
    const HttpResponse response = client.get(QStringLiteral("http://servico.invalid:8080/lista?x=1"));

    QCOMPARE(response.body, QByteArray("via proxy"));
    // The request line carries the absolute URL, scheme, host and port included, as is usual for a
    // request sent to a proxy.
    QCOMPARE(QByteArray::fromStdString(target), QByteArray("http://servico.invalid:8080/lista?x=1"));
    QCOMPARE(QByteArray::fromStdString(proxyAuthorization), basic("ana:pw"));
}

void TestHttpClient::answerBeyondCapIsRefused_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<qint64>("cap");
    QTest::addColumn<bool>("accepted");
    // The 1000-byte body passes a cap of 1000 and fails a cap of 999, so the cap counts as
    // allowed. The chunked row announces no length, so it is refused while reading, and the
    // endless row only stops at 64 KiB.
    QTest::newRow("announced length at the cap") << "/fixed" << qint64(1000) << true;
    QTest::newRow("announced length beyond the cap") << "/fixed" << qint64(999) << false;
    QTest::newRow("chunked, beyond the cap") << "/chunked" << qint64(999) << false;
    QTest::newRow("endless") << "/endless" << qint64(64 * 1024) << false;
}

void TestHttpClient::answerBeyondCapIsRefused()
{
    QFETCH(QString, path);
    QFETCH(qint64, cap);
    QFETCH(bool, accepted);
    LocalServer local;
    const std::string thousand(1000, 'x');
    local.server().Get("/fixed", [&](const httplib::Request &, httplib::Response &res) { res.set_content(thousand, "text/plain"); });
    local.server().Get("/chunked", [&](const httplib::Request &, httplib::Response &res) {
        // Each call writes 100 bytes from offset, which advances by what was written. After ten
        // chunks the offset reaches 1000 and the stream ends.
        res.set_chunked_content_provider("text/plain", [&](size_t offset, httplib::DataSink &sink) {
            if (offset >= thousand.size()) {
                sink.done();
                return true;
            }
            sink.write(thousand.data() + offset, 100);
            return true;
        });
    });
    // never ends: only the cap stops the client
    local.server().Get("/endless", [&](const httplib::Request &, httplib::Response &res) {
        res.set_chunked_content_provider("text/plain", [&](size_t, httplib::DataSink &sink) {
            return sink.write(thousand.data(), thousand.size());
        });
    });

    HttpClient client;
    // The default cap is 16 MiB, 16777216 bytes.
    QCOMPARE(client.maxAnswerSize(), qint64(16 * 1024 * 1024));
    client.setMaxAnswerSize(cap);
    try {
        const HttpResponse response = client.get(local.url(path.toUtf8().constData()));
        QVERIFY2(accepted, "an answer beyond the cap must be refused");
        QCOMPARE(response.body.size(), qsizetype(thousand.size()));
    } catch (const EHttpError &e) {
        QVERIFY2(!accepted, qPrintable(e.message()));
        QCOMPARE(e.kind(), EHttpError::Kind::TooLarge);
        // The message names the server and the cap that was exceeded.
        QCOMPARE(e.message(), QStringLiteral("A resposta de 127.0.0.1 ultrapassa o limite de %1 bytes.").arg(cap));
    }
}

void TestHttpClient::tricklingServerHitsDeadline()
{
    LocalServer local;
    // one byte every 50 ms: never silent long enough for the read time-out
    local.server().Get("/trickle", [&](const httplib::Request &, httplib::Response &res) {
        res.set_chunked_content_provider("text/plain", [&](size_t offset, httplib::DataSink &sink) {
            if (offset >= 200) {
                sink.done();
                return true;
            }
            // Each byte waits 50 ms, so 200 bytes would take about 10 s. The 1000 ms read time-out
            // never fires because no gap exceeds 50 ms, and only the 400 ms overall deadline can
            // end the request.
            local.holdUntilReleased(50);
            return sink.write("x", 1);
        });
    });

    HttpClient client;
    // The default deadline is 300000 ms, five minutes.
    QCOMPARE(client.deadline(), 5 * 60 * 1000);
    client.setReadTimeout(1000);
    client.setDeadline(400);
    QElapsedTimer timer;
    timer.start();
    try {
        client.get(local.url("/trickle"));
        QFAIL("the deadline must strike");
    } catch (const EHttpError &e) {
        QCOMPARE(e.kind(), EHttpError::Kind::Deadline);
        QVERIFY(e.isTimeout());
        QCOMPARE(e.message(), QString("Tempo limite da requisição esgotado (127.0.0.1)."));
    }
    // the same server answers in full without a deadline
    local.release();
    // After release() and with the deadline set to 0, the same request returns all 200 bytes.
    client.setDeadline(0);
    QCOMPARE(client.get(local.url("/trickle")).body.size(), qsizetype(200));
}

void TestHttpClient::redirectIsNotFollowed()
{
    LocalServer local;
    std::atomic<int> elsewhere = 0;
    local.server().Get("/moved", [&](const httplib::Request &, httplib::Response &res) {
        res.status = 302;
        res.set_header("Location", local.url("/elsewhere").toStdString());
    });
    local.server().Get("/elsewhere", [&](const httplib::Request &, httplib::Response &res) {
        ++elsewhere;
        res.set_content("no", "text/plain");
    });
    HttpClient client;
    // The 302 comes back as a normal response from get, and /elsewhere is never requested.
    QCOMPARE(client.get(local.url("/moved")).statusCode, 302);
    QCOMPARE(elsewhere.load(), 0);
}

void TestHttpClient::downloadStreamsBodyAndKeepsErrorsOut()
{
    LocalServer local;
    const std::string content(300000, 'd');
    local.server().Get("/file", [&](const httplib::Request &, httplib::Response &res) { res.set_content(content, "text/csv"); });
    local.server().Get("/missing", [](const httplib::Request &, httplib::Response &res) {
        res.status = 404;
        res.set_content("pagina de erro", "text/html");
    });

    HttpClient client;
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    // The body goes to the device, so the returned response has an empty body and the buffer holds
    // all 300000 bytes.
    const HttpResponse response = client.download(local.url("/file"), file);
    QCOMPARE(response.statusCode, 200);
    QVERIFY(response.body.isEmpty());
    QCOMPARE(file.data().size(), qsizetype(content.size()));

    // The /moved route is registered on the running server.
    local.server().Get("/moved", [&](const httplib::Request &, httplib::Response &res) {
        res.status = 302;
        res.set_header("Location", local.url("/file").toStdString());
        res.set_content("pagina de redirecionamento", "text/html");
    });
    // Unlike get, download raises on a 302 as it does on a 404. The error page stays in the
    // exception's response and never reaches the device.
    for (const char *path : {"/missing", "/moved"}) {
        QBuffer other;
        other.open(QIODevice::WriteOnly);
        try {
            client.download(local.url(path), other);
            QFAIL("only a success may be taken for the file");
        } catch (const EHttpProtocolError &e) {
            QCOMPARE(e.statusCode(), QByteArray(path) == "/missing" ? 404 : 302);
            QVERIFY(!e.response().body.isEmpty());
        }
        QVERIFY(other.data().isEmpty());
    }
}

void TestHttpClient::httpsVerifiesAgainstExtraAuthority_data()
{
    // Only a server certificate from the trusted authority, with that authority's CA file added,
    // is accepted. A certificate from another authority is refused, and so is the trusted one when
    // the client relies on the system store alone.
    QTest::addColumn<bool>("serverOfTrustedAuthority");
    QTest::addColumn<bool>("withExtraFile");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("trusted authority") << true << true << true;
    QTest::newRow("another authority") << false << true << false;
    QTest::newRow("system store only") << true << false << false;
}

void TestHttpClient::httpsVerifiesAgainstExtraAuthority()
{
    QFETCH(bool, serverOfTrustedAuthority);
    QFETCH(bool, withExtraFile);
    QFETCH(bool, accepted);
    // The certificates are static, so they are built once and shared by all three data rows.
    static const TestCertificates certificates;
    QVERIFY2(certificates.isValid(), qPrintable(certificates.error()));
    const TestCertificates::Authority &serverSide =
        serverOfTrustedAuthority ? certificates.trusted() : certificates.stranger();
    LocalWebServer local(serverSide.certFile, serverSide.keyFile);
    local.server().Get("/ok", [](const httplib::Request &, httplib::Response &res) { res.set_content("seguro", "text/plain"); });

    HttpClient client;
    if (withExtraFile)
        client.setExtraCaFile(certificates.trusted().caFile);
    QVERIFY(local.url("/ok").startsWith("https://"));
    try {
        const HttpResponse response = client.get(local.url("/ok"));
        QVERIFY2(accepted, "a certificate of an untrusted authority must be refused");
        QCOMPARE(response.body, QByteArray("seguro"));
    } catch (const EHttpProtocolError &) {
        QFAIL("no answer is expected");
    } catch (const EHttpError &e) {
        QVERIFY2(!accepted, qPrintable(e.message()));
        // A failed verification yields no answer, so it is reported as Network and not as
        // Protocol.
        QCOMPARE(e.kind(), EHttpError::Kind::Network);
    }
}

void TestHttpClient::encodings()
{
    // Non-ASCII characters are percent-encoded as UTF-8 bytes, a space becomes %20 rather than +,
    // and &, +, = and / are escaped as well.
    QCOMPARE(NetEncoding::urlEncode(QStringLiteral("São Paulo & 1+1=2/x")),
             QByteArray("S%C3%A3o%20Paulo%20%26%201%2B1%3D2%2Fx"));
    QCOMPARE(NetEncoding::urlDecode("S%C3%A3o%20Paulo"), QString("São Paulo"));
    // Base64 and MD5 hex output are compared with fixed strings, including the MD5 of empty input.
    QCOMPARE(NetEncoding::base64Encode("zpx:senha"), QByteArray("enB4OnNlbmhh"));
    QCOMPARE(NetEncoding::md5Hex(""), QString("d41d8cd98f00b204e9800998ecf8427e"));
    QCOMPARE(NetEncoding::md5Hex("abc"), QString("900150983cd24fb0d6963f7d28e17f72"));
}

QTEST_GUILESS_MAIN(TestHttpClient)
#include "tst_httpclient.moc"
