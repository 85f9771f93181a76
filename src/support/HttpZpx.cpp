/*
 * Gets OAuth client-credentials tokens from the service API and makes authenticated calls with
 * them. HttpZpxV1 builds a THttpZpx from stored secrets, and its GetToken caches the token until
 * the clock passes its validity, calling GerarToken only when needed; LerRespostaToken turns the
 * token reply into a token and lifetime or an error text. GetComToken downloads a URL with such a
 * token. The v2 calls instead take a token from the caller and add a company-key header built by
 * CompanyKey from a daily hash.
 */
#include "support/HttpZpx.h"

#include "platform/net/HttpClient.h"
#include "platform/net/HttpError.h"
#include "platform/net/NetEncoding.h"
#include "support/LeitorJson.h"
#include "support/Relogio.h"
#include "support/RespostaHttp.h"
#include "support/ServicosZenvik.h"

#include <QLocale>
#include <cmath>

namespace {

using THost = TServicosZenvik::THost;
using TEsquema = TServicosZenvik::TEsquema;

const QString PrefixoErroToken = QStringLiteral("Erro ao gerar o Token da Zenvik Sistemas");
// Short read timeout, used for token requests, downloads and the balance query; the company lookup
// uses the two-minute one below.
constexpr int TempoLeituraMs = 5000;
constexpr int TempoLeituraConsultaMs = 120000;
// No token lives longer than this; a larger lifetime is not a lifetime.
constexpr double MaiorValidade = 366.0 * 24 * 3600;

// The workstation's date separator, from its short date format.
QChar SeparadorData()
{
    // The separator is the first non-letter in the short date format, so "dd.MM.yyyy" gives '.'. A
    // format with no such character falls back to '/'.
    const QString formato = QLocale().dateFormat(QLocale::ShortFormat);
    for (QChar c : formato)
        if (!c.isLetter())
            return c;
    return QLatin1Char('/');
}

// Shared GET for the v2 endpoints: bearer token plus company-key header over HTTPS. Any status
// other than 200 is passed to RespostaHttp::Exigir, and the body is returned as UTF-8 text.
QString ConsultarV2(HttpClient &cliente, const QString &caminho, const QString &codEmpresa, const QString &token,
                    const QString &usuario, int tempoLeituraMs)
{
    const TServicosZenvik servicos = TServicosZenvik::Carregar();
    const QString chave = CompanyKey(codEmpresa, usuario);
    const QString url = servicos.Url(THost::API, TEsquema::Https, caminho);
    servicos.Configurar(cliente);
    cliente.clearHeaders();
    cliente.setHeader("Authorization", "Bearer " + token.toUtf8());
    cliente.setHeader("company-key", chave.toUtf8());
    cliente.setReadTimeout(tempoLeituraMs);
    return QString::fromUtf8(RespostaHttp::Exigir(cliente.send("GET", url), {200}).body);
}

} // namespace

// "error" is checked before "message". Only a reply with neither is read as a token. The error
// text is the fixed prefix, two carriage returns, then the server's description.
TRespostaToken LerRespostaToken(const QByteArray &resposta)
{
    const QJsonObject objeto = LeitorJson::Objeto(resposta);
    TRespostaToken r;
    if (objeto.contains(QLatin1String("error"))) {
        r.Erro = PrefixoErroToken + QStringLiteral("\r\r") + LeitorJson::TextoLivre(objeto, QStringLiteral("error_description"));
        return r;
    }
    if (objeto.contains(QLatin1String("message"))) {
        r.Erro = PrefixoErroToken + QStringLiteral("\r\r") + LeitorJson::TextoLivre(objeto, QStringLiteral("message"));
        return r;
    }
    r.AccessToken = LeitorJson::Texto(objeto, QStringLiteral("access_token"));
    const double validade = LeitorJson::Numero(objeto, QStringLiteral("expires_in"));
    // Written as a negation, so a NaN lifetime also fails and throws. A fractional lifetime is
    // floored: 3599.9 becomes 3599 seconds.
    if (!(validade >= 0 && validade <= MaiorValidade))
        throw ERespostaInvalida(QStringLiteral("Resposta inválida do servidor: validade do token fora do esperado."));
    r.ExpiresIn = qint64(std::floor(validade));
    return r;
}

THttpZpx::THttpZpx(QString clientId, QString clientSecret)
    : FClientId(std::move(clientId)), FClientSecret(std::move(clientSecret))
{
}

// Failures reported by GerarToken through erro are raised here as Exception; HTTP failures come
// from RespostaHttp::Exigir instead.
QString THttpZpx::GetToken()
{
    QString erro;
    if (FAccessToken.isEmpty() || Relogio::Agora() > FValidade)
        GerarToken(erro);
    if (!erro.isEmpty())
        throw Exception(erro);
    return FAccessToken;
}

void THttpZpx::GerarToken(QString &erro)
{
    erro.clear();
    const TServicosZenvik servicos = TServicosZenvik::Carregar();
    const QString url = servicos.Url(THost::API, TEsquema::Https, QString::fromLatin1(CaminhoToken));
    HttpClient cliente;
    servicos.Configurar(cliente);
    cliente.setProgressHook(m_acompanhar);
    cliente.setHeader("Accept", "application/json");
    const HttpResponse resposta = RespostaHttp::Exigir(
        cliente.send("POST", url,
                     NetEncoding::formBody({{"grant_type", QStringLiteral("client_credentials")},
                                            {"client_id", FClientId},
                                            {"client_secret", FClientSecret}}),
                     NetEncoding::FormContentType),
        {200});
    const TRespostaToken token = LerRespostaToken(resposta.body);
    if (!token.Erro.isEmpty()) {
        // Clearing the token makes the next GetToken try again instead of reusing a stale one.
        FAccessToken.clear();
        erro = token.Erro;
        return;
    }
    FAccessToken = token.AccessToken;
    // An expires_in of 3600 makes the token stale one hour after this moment, by Relogio.
    FValidade = Relogio::Agora().addSecs(token.ExpiresIn);
}

// Each call makes a new instance with an empty cache, so GetComToken requests a fresh token every
// time it runs.
THttpZpx HttpZpxV1()
{
    const TServicosZenvik servicos = TServicosZenvik::Carregar();
    return THttpZpx(servicos.Segredo(TServicosZenvik::ClienteV1), servicos.Segredo(TServicosZenvik::SegredoV1));
}

void GetComToken(const QString &url, const QString &rotulo, QIODevice &resposta,
                 const HttpClient::ProgressHook &acompanhar)
{
    THttpZpx zpx = HttpZpxV1();
    zpx.Acompanhar(acompanhar);
    const QString token = zpx.GetToken();
    HttpClient cliente;
    TServicosZenvik::Carregar().Configurar(cliente);
    cliente.setReadTimeout(TempoLeituraMs);
    cliente.setProgressHook(acompanhar);
    cliente.clearHeaders();
    cliente.setHeader("Authorization", "Bearer " + token.toUtf8());
    // The same prefix labels both protocol errors and non-200 replies, so the caller sees which
    // request failed.
    const QString prefixo = QStringLiteral("Erro na Requisição - ") + rotulo + QLatin1Char('\r');
    HttpResponse r;
    try {
        // The body is streamed into the caller's device; its status is only checked after the
        // download ends.
        r = cliente.download(url, resposta);
    } catch (const EHttpProtocolError &e) {
        throw EHttpProtocolError(e.response(), prefixo + RespostaHttp::Descrever(e.response()));
    }
    RespostaHttp::Exigir(std::move(r), {200}, prefixo);
}

// MD5 hex of the year, the text, the month, a stored secret word and the day. The same text gives
// the same value for the whole day, and the value changes when the date changes.
QString TokenDiario(const QString &texto)
{
    const QDate hoje = Relogio::Agora().date();
    const QString palavra = TServicosZenvik::Carregar().Segredo(TServicosZenvik::ProvaDiaria);
    const QString prova = hoje.toString(QStringLiteral("yyyy")) + texto + hoje.toString(QStringLiteral("MM")) + palavra
                          + hoje.toString(QStringLiteral("dd"));
    return NetEncoding::md5Hex(prova.toUtf8());
}

// Unlike GerarToken, this returns the raw reply body and leaves parsing to the caller.
QString TokenV2(HttpClient &cliente, const QString &clientId, const QString &clientSecret)
{
    const TServicosZenvik servicos = TServicosZenvik::Carregar();
    const QString url = servicos.Url(THost::API, TEsquema::Https, QStringLiteral("/v2/index.php/auth/token"));
    servicos.Configurar(cliente);
    cliente.setReadTimeout(TempoLeituraMs);
    const HttpResponse resposta = RespostaHttp::Exigir(
        cliente.send("POST", url,
                     NetEncoding::formBody({{"grant_type", QStringLiteral("client_credentials")},
                                            {"client_id", clientId},
                                            {"client_secret", clientSecret}}),
                     NetEncoding::FormContentType),
        {200});
    return QString::fromUtf8(resposta.body);
}

QString CompanyKey(const QString &codEmpresa, const QString &usuario)
{
    const QString texto = TServicosZenvik::Carregar().Segredo(TServicosZenvik::ProvaEmpresa);
    const QChar sep = SeparadorData();
    // The date uses the workstation's separator. With '/' it reads dd/MM/yyyy, so the hash depends
    // on the workstation's locale.
    const QString data = Relogio::Agora().date().toString(QStringLiteral("dd%1MM%1yyyy").arg(sep));
    const QString prova = NetEncoding::md5Hex((texto + codEmpresa + data + usuario).toUtf8());
    // Members in this order and without blanks, as the service reads them;
    // each value escaped, so no value can add a member.
    const QString json = QStringLiteral("{\"chave\":%1,\"usuario\":%2,\"token\":%3}")
                             .arg(LeitorJson::Literal(codEmpresa), LeitorJson::Literal(usuario),
                                  LeitorJson::Literal(prova));
    // The result is Base64 of the compact JSON, ready for the company-key header.
    return QString::fromLatin1(NetEncoding::base64Encode(json.toUtf8()));
}

QString ConsultarSaldo(HttpClient &cliente, const QString &codEmpresa, const QString &token, const QString &usuario)
{
    // Balance query with the short timeout.
    return ConsultarV2(cliente, QStringLiteral("/v2/index.php/empresa/saldo"), codEmpresa, token, usuario,
                       TempoLeituraMs);
}

QString ConsultarEmpresa(HttpClient &cliente, const QString &codEmpresa, const QString &token, const QString &cnpj,
                         const QString &usuario)
{
    // The CNPJ is URL-encoded before it goes into the query string. This lookup gets the
    // 120-second timeout.
    return ConsultarV2(cliente,
                       QStringLiteral("/v2/index.php/empresa/consulta?cnpj=")
                           + QString::fromLatin1(NetEncoding::urlEncode(cnpj)),
                       codEmpresa, token, usuario, TempoLeituraConsultaMs);
}
