/*
 * Wraps the ticket-user and e-mail-code requests behind a few calls. Each call loads the service
 * settings with TServicosZenvik::Carregar, builds the URL for the API or services host over https,
 * and sends one request. NovoCliente sets up each HttpClient here, and RespostaHttp::Exigir checks
 * the expected status. The user search instead passes its URL to GetComToken and reads the reply
 * from a memory buffer. SolicitarCodigo and ValidarCodigo share GetServicos, which turns the JSON
 * reply into a TRespostaEmail.
 */
#include "support/UsuariosTicket.h"

#include "platform/net/HttpClient.h"
#include "platform/net/HttpError.h"
#include "platform/net/NetEncoding.h"
#include "support/HttpZpx.h"
#include "support/LeitorJson.h"
#include "support/RespostaHttp.h"
#include "support/ServicosZenvik.h"

#include <QBuffer>

namespace UsuariosTicket {

namespace {

using THost = TServicosZenvik::THost;
using TEsquema = TServicosZenvik::TEsquema;

// Timeouts in milliseconds: 10 s to connect, 15 s per read and 30 s for the whole request.
constexpr int TempoConexaoMs = 10000;
constexpr int TempoLeituraMs = 15000;
constexpr int TempoTotalMs = 30000;

// The pairs are form-encoded and converted from Latin-1, so the result can follow a '?' in a URL.
QString Consulta(std::initializer_list<std::pair<const char *, QString>> campos)
{
    return QString::fromLatin1(NetEncoding::formBody(campos));
}

// Every client built here gets the caller's progress hook, the service configuration, the same
// timeouts and fixed Accept and User-Agent headers.
HttpClient NovoCliente(const TServicosZenvik &servicos, const TGancho &gancho)
{
    HttpClient cliente;
    cliente.setProgressHook(gancho);
    servicos.Configurar(cliente);
    cliente.setConnectTimeout(TempoConexaoMs);
    cliente.setReadTimeout(TempoLeituraMs);
    cliente.setDeadline(TempoTotalMs);
    cliente.setHeader("Accept", "text/html, */*");
    cliente.setHeader("User-Agent", "Mozilla/3.0 (compatible; Indy Library)");
    return cliente;
}

// Only status 200 is accepted; any other status goes to Exigir with "Erro na Requisição - " plus
// the label. The reply body must be a JSON object whose "success" and "message" fill the result.
TRespostaEmail GetServicos(const QString &caminho, const QString &consulta, const QString &rotulo,
                           const TGancho &gancho)
{
    const TServicosZenvik servicos = TServicosZenvik::Carregar();
    HttpClient cliente = NovoCliente(servicos, gancho);
    const HttpResponse resposta = RespostaHttp::Exigir(
        cliente.send("GET", servicos.Url(THost::Servicos, TEsquema::Https, caminho) + QLatin1Char('?') + consulta),
        {200}, QStringLiteral("Erro na Requisição - ") + rotulo + QLatin1Char('\r'));
    const QJsonObject objeto = LeitorJson::Objeto(resposta.body);
    TRespostaEmail r;
    r.Sucesso = LeitorJson::Logico(objeto, QStringLiteral("success"));
    r.Mensagem = LeitorJson::TextoLivre(objeto, QStringLiteral("message"));
    return r;
}

} // namespace

int BuscarUsuarioTicket(const QString &email, const TGancho &gancho)
{
    // An empty e-mail returns 0 without sending any request.
    if (email.isEmpty())
        return 0;
    const QString url = TServicosZenvik::Carregar().Url(THost::API, TEsquema::Https,
                                                        QStringLiteral("/v2/index.php/redmine/usuario/listar?")
                                                            + Consulta({{"name", email}}));
    QBuffer resposta;
    resposta.open(QIODevice::WriteOnly);
    GetComToken(url, QStringLiteral("Pesquisa Usuário"), resposta, gancho);
    const QJsonArray usuarios = LeitorJson::Lista(LeitorJson::Objeto(resposta.data()), QStringLiteral("users"));
    // Matches are counted, and id keeps the last one. With one match its id is returned; with two
    // users sharing the mail, encontrados is 2 and the result is 0.
    int encontrados = 0;
    int id = 0;
    for (const QJsonValue &v : usuarios) {
        const QJsonObject u = v.toObject();
        if (u.value(QStringLiteral("login")).toString() == email || u.value(QStringLiteral("mail")).toString() == email) {
            ++encontrados;
            id = u.value(QStringLiteral("id")).toInt();
        }
    }
    return encontrados == 1 ? id : 0;
}

void CriarUsuarioTicket(const QString &nome, const QString &sobrenome, const QString &email, const TGancho &gancho)
{
    const TServicosZenvik servicos = TServicosZenvik::Carregar();
    const QString url = servicos.Url(THost::API, TEsquema::Https, QStringLiteral("/v2/index.php/redmine/usuario"));
    const QString senha = servicos.Segredo(TServicosZenvik::SenhaUsuarioTicket);
    HttpClient cliente = NovoCliente(servicos, gancho);
    // The Token header comes from TokenDiario with "integracao", not with the e-mail.
    cliente.setHeader("Token", TokenDiario(QStringLiteral("integracao")).toUtf8());
    // The e-mail is sent as both "email" and "usuario". The password comes from the stored secret,
    // and any status other than 201 goes to Exigir.
    RespostaHttp::Exigir(cliente.send("POST", url,
                                      NetEncoding::formBody({{"nome", nome},
                                                             {"sobrenome", sobrenome},
                                                             {"email", email},
                                                             {"usuario", email},
                                                             {"senha", senha}}),
                                      NetEncoding::FormContentType),
                         {201}, QStringLiteral("Erro na Requisição.\r"));
}

TRespostaEmail SolicitarCodigo(const QString &email, const QString &nome, const TGancho &gancho)
{
    // Here the token is computed from the e-mail being validated.
    return GetServicos(QStringLiteral("/mail/index.php/email/solicitar/codigo"),
                       Consulta({{"email", email}, {"nome", nome}, {"token", TokenDiario(email)}}),
                       QStringLiteral("Validação Email"), gancho);
}

TRespostaEmail ValidarCodigo(const QString &email, const QString &codigo, const TGancho &gancho)
{
    return GetServicos(QStringLiteral("/mail/index.php/email/validar/codigo"),
                       Consulta({{"email", email}, {"codigo", codigo}}), QStringLiteral("Validar Código Ativação"),
                       gancho);
}

} // namespace UsuariosTicket
