/*
 * Tests the THttpZpx token client and the request helpers against a local HTTPS host. The host
 * hands out numbered tokens (or an answer a test sets) and records the body, content type, target,
 * Authorization and company-key headers it receives. init replaces Relogio's clock with one that
 * returns g_agora; tests move g_agora to cross a token's lifetime or a day boundary, and cleanup
 * removes the override. Settings written through maker::Pasta point the client at the host, and
 * the remaining tests cover form and query encoding, errors for malformed answers and missing
 * settings, and refusal of a server certified by another authority.
 */
#include "MakerPeers.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpError.h"
#include "platform/net/NetEncoding.h"
#include "support/HttpZpx.h"
#include "support/LeitorJson.h"
#include "support/Relogio.h"
#include "support/ServicosZenvik.h"

#include <QBuffer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QtTest>
#include <atomic>
#include <mutex>

namespace {

// The API host: a token endpoint that hands out numbered tokens (or the
// answer a test sets) and records what it was sent.
class Api {
public:
    // Uses maker's HTTPS server, so its certificate is the one initTestCase validates.
    Api() : servidor(maker::servidorHttps())
    {
        // Counts and records each token request under the lock. When respostaToken is set it is
        // returned as the answer; otherwise the token is named after the count with a 60-second
        // lifetime, so the first request gets "tk1" and the second "tk2".
        servidor->server().Post(THttpZpx::CaminhoToken, [this](const httplib::Request &req, httplib::Response &res) {
            std::lock_guard lock(mutex);
            ++pedidosToken;
            corpoToken = req.body;
            tipoToken = req.get_header_value("Content-Type");
            if (!respostaToken.empty()) {
                res.set_content(respostaToken, "application/json");
                return;
            }
            res.set_content("{\"access_token\":\"tk" + std::to_string(pedidosToken)
                                + "\",\"token_type\":\"Bearer\",\"expires_in\":60}",
                            "application/json");
        });
        // Shared by the three GET routes below. It stores the target, including any query, and the
        // two headers, then answers with statusConsulta and respostaConsulta.
        auto registrar = [this](const httplib::Request &req, httplib::Response &res) {
            std::lock_guard lock(mutex);
            alvo = req.target;
            autorizacao = req.get_header_value("Authorization");
            chaveEmpresa = req.get_header_value("company-key");
            res.status = statusConsulta;
            res.set_content(respostaConsulta, "text/plain");
        };
        servidor->server().Get("/v2/index.php/empresa/saldo", registrar);
        servidor->server().Get("/v2/index.php/empresa/consulta", registrar);
        servidor->server().Get("/v2/index.php/redmine/usuario/listar", registrar);
        // The second-version token route only records the body and gives a fixed answer; it does
        // not add to pedidosToken.
        servidor->server().Post("/v2/index.php/auth/token", [this](const httplib::Request &req, httplib::Response &res) {
            std::lock_guard lock(mutex);
            corpoToken = req.body;
            res.set_content("{\"access_token\":\"v2\"}", "application/json");
        });
    }

    std::unique_ptr<LocalWebServer> servidor;
    std::mutex mutex;
    int pedidosToken = 0;
    std::string respostaToken;
    std::string corpoToken, tipoToken, alvo, autorizacao, chaveEmpresa;
    int statusConsulta = 200;
    // These defaults are the status and body the balance check expects.
    std::string respostaConsulta = "1234";
};

// The moment the replaced clock reports; tests change it to move time.
QDateTime g_agora;

} // namespace

class TestHttpZpx : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void tokenIsKeptUntilItExpires();
    void refusedTokenIsAskedAgain_data();
    void refusedTokenIsAskedAgain();
    void malformedTokenAnswersAreClearErrors_data();
    void malformedTokenAnswersAreClearErrors();
    void tokenFormValuesCannotAddFields();
    void getComTokenSendsBearerAndLabelsErrors();
    void tokenDiarioFollowsTheDay();
    void companyKeyIsTheSameWithinADay();
    void companyKeyEscapesItsValues();
    void consultarSaldoHasNoQueryAndConsultarEmpresaEncodesCnpj();
    void missingSettingsAreClearErrors_data();
    void missingSettingsAreClearErrors();
    void serverOfAnotherAuthorityIsRefused();
};

void TestHttpZpx::initTestCase()
{
    // The Brazilian Portuguese date format, day/month/year with slashes, becomes part of
    // CompanyKey's proof.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QVERIFY2(maker::certificados().isValid(), qPrintable(maker::certificados().error()));
}

void TestHttpZpx::init()
{
    // Every test starts at the same morning time. The installed function reads g_agora on each
    // call, so the code under test sees every change to it.
    g_agora = QDateTime(QDate(2026, 3, 14), QTime(10, 0, 0));
    Relogio::Definir([] { return g_agora; });
}

// An empty function removes the override, so later tests use the real clock.
void TestHttpZpx::cleanup() { Relogio::Definir({}); }

void TestHttpZpx::tokenIsKeptUntilItExpires()
{
    Api api;
    // The API setting points THttpZpx at the local host.
    maker::Pasta pasta({"API=" + api.servidor->base()});
    THttpZpx zpx(QStringLiteral("id"), QStringLiteral("segredo"));

    QCOMPARE(zpx.GetToken(), QString("tk1"));
    QCOMPARE(api.tipoToken, std::string("application/x-www-form-urlencoded"));
    // The credentials are sent as a form body with the client_credentials grant.
    QCOMPARE(api.corpoToken, std::string("grant_type=client_credentials&client_id=id&client_secret=segredo"));
    g_agora = g_agora.addSecs(60); // the last second of its life
    // A token issued at the start with expires_in 60 is still reused 60 s later; one second more
    // makes the next call fetch tk2.
    QCOMPARE(zpx.GetToken(), QString("tk1"));
    QCOMPARE(api.pedidosToken, 1);
    g_agora = g_agora.addSecs(1);
    QCOMPARE(zpx.GetToken(), QString("tk2"));
    QCOMPARE(api.pedidosToken, 2);
}

void TestHttpZpx::refusedTokenIsAskedAgain_data()
{
    QTest::addColumn<QByteArray>("resposta");
    QTest::addColumn<QString>("erro");
    QTest::newRow("error") << QByteArray("{\"error\":\"invalid_client\",\"error_description\":\"Cliente desconhecido\"}")
                           << "Erro ao gerar o Token da Zenvik Sistemas\r\rCliente desconhecido";
    QTest::newRow("message") << QByteArray("{\"message\":\"Servi\xC3\xA7o parado\"}")
                             << "Erro ao gerar o Token da Zenvik Sistemas\r\rServiço parado";
    QTest::newRow("error before message")
        << QByteArray("{\"message\":\"m\",\"error\":\"e\",\"error_description\":\"d\"}")
        << "Erro ao gerar o Token da Zenvik Sistemas\r\rd";
}

void TestHttpZpx::refusedTokenIsAskedAgain()
{
    QFETCH(QByteArray, resposta);
    QFETCH(QString, erro);
    Api api;
    maker::Pasta pasta({"API=" + api.servidor->base()});
    THttpZpx zpx(QStringLiteral("id"), QStringLiteral("segredo"));
    QCOMPARE(zpx.GetToken(), QString("tk1"));

    // Past the 60-second lifetime, and with the refusal answer armed.
    g_agora = g_agora.addSecs(61);
    api.respostaToken = resposta.toStdString();
    QString texto;
    // GerarToken writes the error into its out parameter instead of throwing, while GetToken
    // throws an Exception with the same text. The text is a fixed heading, two \r, and then
    // error_description, or message when no error is present; error_description wins when both are
    // present.
    zpx.GerarToken(texto);
    QCOMPARE(texto, erro);
    try {
        zpx.GetToken();
        QFAIL("a refused token must raise");
    } catch (const Exception &e) {
        QCOMPARE(e.message(), erro);
    }
    // Three requests: the first token, GerarToken and GetToken, so a refusal is never cached.
    QCOMPARE(api.pedidosToken, 3);
    // the refusal left no token: the next call asks again, within the old lifetime too
    g_agora = g_agora.addSecs(-61);
    api.respostaToken.clear();
    // The fourth request yields tk4, even though the clock is back inside the first token's
    // lifetime.
    QCOMPARE(zpx.GetToken(), QString("tk4"));
}

void TestHttpZpx::malformedTokenAnswersAreClearErrors_data()
{
    QTest::addColumn<QByteArray>("resposta");
    QTest::addColumn<QString>("erro");
    // Each malformed shape has its own message. The check uses startsWith, so a message may carry
    // more detail after it. A lifetime given as text, a negative one (-5) and a huge one (1e300)
    // are all rejected.
    QTest::newRow("not JSON") << QByteArray("<html>erro</html>") << "Resposta inválida do servidor: não é JSON";
    QTest::newRow("array") << QByteArray("[1]") << "Resposta inválida do servidor: não é um objeto JSON.";
    QTest::newRow("no token") << QByteArray("{\"expires_in\":60}")
                              << "Resposta inválida do servidor: o membro \"access_token\" falta ou não é um texto.";
    QTest::newRow("no lifetime") << QByteArray("{\"access_token\":\"x\"}")
                                 << "Resposta inválida do servidor: o membro \"expires_in\" falta ou não é um número.";
    QTest::newRow("lifetime as text") << QByteArray("{\"access_token\":\"x\",\"expires_in\":\"60\"}")
                                      << "Resposta inválida do servidor: o membro \"expires_in\" falta ou não é um número.";
    QTest::newRow("negative lifetime") << QByteArray("{\"access_token\":\"x\",\"expires_in\":-5}")
                                       << "Resposta inválida do servidor: validade do token fora do esperado.";
    QTest::newRow("endless lifetime") << QByteArray("{\"access_token\":\"x\",\"expires_in\":1e300}")
                                      << "Resposta inválida do servidor: validade do token fora do esperado.";
}

void TestHttpZpx::malformedTokenAnswersAreClearErrors()
{
    QFETCH(QByteArray, resposta);
    QFETCH(QString, erro);
    Api api;
    api.respostaToken = resposta.toStdString();
    maker::Pasta pasta({"API=" + api.servidor->base()});
    THttpZpx zpx(QStringLiteral("id"), QStringLiteral("segredo"));
    try {
        zpx.GetToken();
        QFAIL("a malformed answer must raise");
    } catch (const ERespostaInvalida &e) {
        QVERIFY2(e.message().startsWith(erro), qPrintable(e.message()));
    }
}

void TestHttpZpx::tokenFormValuesCannotAddFields()
{
    Api api;
    maker::Pasta pasta({"API=" + api.servidor->base()});
    // The reserved characters are percent-encoded, so they can't add form fields: & becomes %26, =
    // becomes %3D, a space %20 and + %2B.
    THttpZpx zpx(QStringLiteral("id&grant_type=password"), QStringLiteral("a b+c=d"));
    zpx.GetToken();
    QCOMPARE(api.corpoToken,
             std::string("grant_type=client_credentials&client_id=id%26grant_type%3Dpassword&client_secret=a%20b%2Bc%3Dd"));
}

void TestHttpZpx::getComTokenSendsBearerAndLabelsErrors()
{
    Api api;
    maker::Pasta pasta({"API=" + api.servidor->base()});
    api.respostaConsulta = "{\"users\":[]}";
    QBuffer resposta;
    resposta.open(QIODevice::WriteOnly);
    // GetComToken fetches a token with maker's first-version client, sends it as a Bearer token,
    // and writes the answer body into the buffer.
    GetComToken(api.servidor->url("/v2/index.php/redmine/usuario/listar"), QStringLiteral("Usuários"), resposta);
    QCOMPARE(resposta.data(), QByteArray("{\"users\":[]}"));
    QCOMPARE(api.autorizacao, std::string("Bearer tk1"));
    QCOMPARE(api.corpoToken, "grant_type=client_credentials&client_id=" + maker::ClienteV1.toStdString()
                                 + "&client_secret=" + maker::SegredoV1.toStdString());

    // every call asks for a fresh token
    api.statusConsulta = 404;
    QBuffer outra;
    outra.open(QIODevice::WriteOnly);
    try {
        // On an error status it raises EHttpProtocolError with the label, \r and the status line,
        // plus the status code, and writes nothing into the buffer.
        GetComToken(api.servidor->url("/v2/index.php/redmine/usuario/listar"), QStringLiteral("Pesquisa Usuário"), outra);
        QFAIL("an error status must raise");
    } catch (const EHttpProtocolError &e) {
        QCOMPARE(e.message(), QString("Erro na Requisição - Pesquisa Usuário\rHTTP/1.1 404 Not Found"));
        QCOMPARE(e.statusCode(), 404);
    }
    // tk2 proves the second call fetched a new token even though tk1 was still valid.
    QCOMPARE(api.autorizacao, std::string("Bearer tk2"));
    QVERIFY(outra.data().isEmpty());
}

void TestHttpZpx::tokenDiarioFollowsTheDay()
{
    maker::Pasta pasta;
    const QString hoje = TokenDiario(QStringLiteral("ana@x.com"));
    // The token is the MD5 hex of year, e-mail, month, the daily proof and day, so it has 32
    // characters and stays the same for a whole day.
    QCOMPARE(hoje, NetEncoding::md5Hex("2026ana@x.com03" + maker::ProvaDiaria + "14"));
    QCOMPARE(hoje.size(), 32);
    // 10:00 plus 13 h 59 min gives 23:59 on the same day; one more minute crosses midnight and
    // changes the token.
    g_agora = g_agora.addSecs(13 * 3600 + 59 * 60); // 23:59 the same day
    QCOMPARE(TokenDiario(QStringLiteral("ana@x.com")), hoje);
    g_agora = g_agora.addSecs(60);
    QVERIFY(TokenDiario(QStringLiteral("ana@x.com")) != hoje);
}

void TestHttpZpx::companyKeyIsTheSameWithinADay()
{
    maker::Pasta pasta;
    const QString chave = CompanyKey(QStringLiteral("77"), QStringLiteral("ANA"));
    // The key is base64 of a JSON object with chave, usuario and token. The token is the MD5 of
    // the company proof, the key, the locale's short date and the user, so it stays the same until
    // 23:59:59 and changes at midnight.
    const QByteArray json = QByteArray::fromBase64(chave.toLatin1());
    const QString prova = NetEncoding::md5Hex(maker::ProvaEmpresa + "77" + "14/03/2026" + "ANA");
    QCOMPARE(json, "{\"chave\":\"77\",\"usuario\":\"ANA\",\"token\":\"" + prova.toLatin1() + "\"}");

    g_agora = QDateTime(QDate(2026, 3, 14), QTime(23, 59, 59));
    QCOMPARE(CompanyKey(QStringLiteral("77"), QStringLiteral("ANA")), chave);
    g_agora = QDateTime(QDate(2026, 3, 15), QTime(0, 0, 0));
    QVERIFY(CompanyKey(QStringLiteral("77"), QStringLiteral("ANA")) != chave);

    // the workstation's date separator enters the proof
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    g_agora = QDateTime(QDate(2026, 3, 14), QTime(10, 0, 0));
    const QByteArray alemao = QByteArray::fromBase64(CompanyKey(QStringLiteral("77"), QStringLiteral("ANA")).toLatin1());
    // The locale is restored before the check, so a failure does not leave the German format for
    // the tests that follow.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QVERIFY(alemao.contains(NetEncoding::md5Hex(maker::ProvaEmpresa + "77" + "14.03.2026" + "ANA").toLatin1()));
}

void TestHttpZpx::companyKeyEscapesItsValues()
{
    maker::Pasta pasta;
    // The user name tries to close its string and add another chave. JSON escaping keeps the
    // object at three members, keeps chave at "77" and returns the name unchanged.
    const QString usuario = QStringLiteral("ANA\",\"chave\":\"99");
    const QByteArray json = QByteArray::fromBase64(CompanyKey(QStringLiteral("77"), usuario).toLatin1());
    const QJsonObject o = QJsonDocument::fromJson(json).object();
    QCOMPARE(o.size(), 3);
    QCOMPARE(o.value("chave").toString(), QString("77"));
    QCOMPARE(o.value("usuario").toString(), usuario);
    QVERIFY(json.startsWith("{\"chave\":\"77\",\"usuario\":"));
}

void TestHttpZpx::consultarSaldoHasNoQueryAndConsultarEmpresaEncodesCnpj()
{
    Api api;
    maker::Pasta pasta({"API=" + api.servidor->base()});
    HttpClient cliente;
    cliente.setHeader("X-Antigo", "sai");
    QCOMPARE(ConsultarSaldo(cliente, QStringLiteral("77"), QStringLiteral("tok"), QStringLiteral("ANA")),
             QString("1234"));
    // The balance target has no query; the given token is sent as Bearer, and company-key matches
    // CompanyKey for the same values at the same moment.
    QCOMPARE(api.alvo, std::string("/v2/index.php/empresa/saldo"));
    QCOMPARE(api.autorizacao, std::string("Bearer tok"));
    QCOMPARE(QString::fromStdString(api.chaveEmpresa), CompanyKey(QStringLiteral("77"), QStringLiteral("ANA")));
    // The read timeout is set on each call: 5000 ms for the balance and 120000 ms for the company
    // query.
    QCOMPARE(cliente.readTimeout(), 5000);

    api.respostaConsulta = "{\"nome\":\"x\"}";
    QCOMPARE(ConsultarEmpresa(cliente, QStringLiteral("77"), QStringLiteral("tok"), QStringLiteral("12&x=1"),
                              QStringLiteral("ANA")),
             QString("{\"nome\":\"x\"}"));
    // The cnpj is percent-encoded, so "12&x=1" stays a single parameter: 12%26x%3D1.
    QCOMPARE(api.alvo, std::string("/v2/index.php/empresa/consulta?cnpj=12%26x%3D1"));
    QCOMPARE(cliente.readTimeout(), 120000);

    // TokenV2 returns the raw answer body instead of a parsed token.
    QCOMPARE(TokenV2(cliente, QStringLiteral("c2"), QStringLiteral("s2")), QString("{\"access_token\":\"v2\"}"));
    QCOMPARE(api.corpoToken, std::string("grant_type=client_credentials&client_id=c2&client_secret=s2"));
}

void TestHttpZpx::missingSettingsAreClearErrors_data()
{
    QTest::addColumn<QStringList>("hosts");
    QTest::addColumn<QByteArrayList>("segredos");
    QTest::addColumn<QString>("erro");
    // The four secrets; each row below omits or empties the setting it tests.
    const QByteArrayList todos = {"ClienteV1=a", "SegredoV1=b", "ProvaEmpresa=c", "ProvaDiaria=d"};
    QTest::newRow("no API host") << QStringList{"Servicos=127.0.0.1:1"} << todos
                                 << "Endereço dos serviços da Zenvik não configurado: informe [ServicosZenvik] API no "
                                    "arquivo Parametros.ini.";
    QTest::newRow("API over plain http") << QStringList{"API=http://127.0.0.1:1"} << todos
                                         << "O endereço em [ServicosZenvik] API do arquivo Parametros.ini deve usar https.";
    QTest::newRow("no version-1 client") << QStringList{"API=127.0.0.1:1"} << QByteArrayList{"SegredoV1=b"}
                                         << "Configuração ausente: informe [ZENVIK] ClienteV1 no arquivo Servico.ini.";
    // An empty secret counts as missing.
    QTest::newRow("empty secret") << QStringList{"API=127.0.0.1:1"} << QByteArrayList{"ClienteV1=a", "SegredoV1="}
                                  << "Configuração ausente: informe [ZENVIK] SegredoV1 no arquivo Servico.ini.";
}

void TestHttpZpx::missingSettingsAreClearErrors()
{
    QFETCH(QStringList, hosts);
    QFETCH(QByteArrayList, segredos);
    QFETCH(QString, erro);
    maker::Pasta pasta(hosts);
    // Writes the secret lines into the file the expected messages name.
    pasta.escreverSegredos(segredos);
    QBuffer resposta;
    resposta.open(QIODevice::WriteOnly);
    try {
        // The settings are checked on this call, and the exception's message must name the missing
        // entry and its file.
        GetComToken(QStringLiteral("https://127.0.0.1:1/x"), QStringLiteral("Usuários"), resposta);
        QFAIL("a missing setting must raise");
    } catch (const EServicosZenvik &e) {
        QCOMPARE(e.message(), erro);
    }
}

void TestHttpZpx::serverOfAnotherAuthorityIsRefused()
{
    // This server's certificate comes from another authority. EHttpProtocolError is caught first,
    // so any answer that was read fails the test, while a connection failure must surface as an
    // EHttpError of kind Network.
    auto estranho = maker::servidorEstranho();
    std::atomic<int> pedidos = 0;
    estranho->server().Post(THttpZpx::CaminhoToken, [&](const httplib::Request &, httplib::Response &res) {
        ++pedidos;
        res.set_content("{\"access_token\":\"roubado\",\"expires_in\":60}", "application/json");
    });
    maker::Pasta pasta({"API=" + estranho->base()});
    THttpZpx zpx(QStringLiteral("id"), QStringLiteral("segredo"));
    try {
        zpx.GetToken();
        QFAIL("a certificate of another authority must be refused");
    } catch (const EHttpProtocolError &) {
        QFAIL("no answer may be read");
    } catch (const EHttpError &e) {
        QCOMPARE(e.kind(), EHttpError::Kind::Network);
    }
    // Zero requests means the refused handshake kept the credentials from ever reaching the
    // handler.
    QCOMPARE(pedidos.load(), 0);
}

QTEST_GUILESS_MAIN(TestHttpZpx)
#include "tst_httpzpx.moc"
