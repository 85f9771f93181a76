/*
 * Sends the ticket windows' requests to the ticket server and reads its JSON answers. The
 * constructor takes the base address and connection settings from the loaded service settings,
 * then sets the limits and headers. Each request method calls Autenticar, builds the address with
 * Url, and sends through m_conexao (for files, through a copy from ConexaoArquivo). It then passes
 * the answer to RespostaHttp::Exigir with the statuses it accepts, and reads bodies with
 * LeitorJson.
 */
#include "support/ClienteTickets.h"

#include "platform/net/HttpError.h"
#include "platform/net/NetEncoding.h"
#include "support/LeitorJson.h"
#include "support/RespostaHttp.h"
#include "support/ServicosZenvik.h"

#include <QFile>
#include <QJsonDocument>
#include <QUrl>

namespace {

constexpr const char *TipoJson = "application/json";
// Attachments are uploaded whole; this is the server's default limit too.
constexpr qint64 MaiorAnexo = 64 * 1024 * 1024;

// Same-server key: the scheme and host, lowercased, and the port, joined by '|'. Path and query
// are left out. A port not written in the address counts as 443 for https and 80 for any other
// scheme, so an https address gives the same key with or without ':443'.
QString PortaUrl(const QUrl &u)
{
    return u.scheme().toLower() + QLatin1Char('|') + u.host().toLower() + QLatin1Char('|')
           + QString::number(u.port(u.scheme() == QLatin1String("https") ? 443 : 80));
}

} // namespace

QByteArray CorpoJson(const QJsonObject &objeto) { return QJsonDocument(objeto).toJson(QJsonDocument::Compact); }

TClienteTickets::TClienteTickets(QString chave) : m_chave(std::move(chave))
{
    const TServicosZenvik servicos = TServicosZenvik::Carregar();
    m_base = servicos.Url(TServicosZenvik::THost::Tickets, TServicosZenvik::TEsquema::Http, QString());
    servicos.Configurar(m_conexao);
    // At this point m_limites still holds the defaults of TLimites. Passing them through
    // setLimites puts those timeouts on the connection even if setLimites is never called again.
    setLimites(m_limites);
    m_conexao.setHeader("Accept", "application/json, text/html, */*");
    m_conexao.setHeader("User-Agent", "Mozilla/3.0 (compatible; Indy Library)");
}

void TClienteTickets::setLimites(const TLimites &limites)
{
    m_limites = limites;
    m_conexao.setConnectTimeout(limites.ConexaoMs);
    m_conexao.setReadTimeout(limites.LeituraMs);
    m_conexao.setDeadline(limites.TotalMs);
}

HttpClient TClienteTickets::ConexaoArquivo() const
{
    // This works on a copy, so m_conexao keeps its total deadline for the short calls. The copy
    // reads with SemProgressoMs instead of LeituraMs.
    HttpClient conexao = m_conexao;
    conexao.setReadTimeout(m_limites.SemProgressoMs);
    conexao.setDeadline(0);
    return conexao;
}

QString TClienteTickets::ChaveInstalacao()
{
    return TServicosZenvik::Carregar().Segredo(TServicosZenvik::ChaveTickets);
}

QString TClienteTickets::Url(const QString &caminho, const TConsulta &consulta) const
{
    QString url = m_base + caminho;
    // caminho is appended to the base as is. The first field starts with '?' unless caminho
    // already has one, and every later field starts with '&'. For example, '/uploads.json' with
    // the field filename gives base + '/uploads.json?filename=' + the encoded name.
    QChar separador = caminho.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?');
    for (const auto &[nome, valor] : consulta) {
        url += separador + QString::fromLatin1(NetEncoding::urlEncode(nome)) + QLatin1Char('=')
               + QString::fromLatin1(NetEncoding::urlEncode(valor));
        separador = QLatin1Char('&');
    }
    return url;
}

bool TClienteTickets::NoServidor(const QString &url) const
{
    const QUrl alvo(url);
    return alvo.isValid() && PortaUrl(alvo) == PortaUrl(QUrl(m_base));
}

void TClienteTickets::Autenticar()
{
    // Dropping any Authorization header leaves the key header as the only credential sent. Every
    // request method calls this before sending.
    m_conexao.removeHeader("Authorization");
    m_conexao.setHeader("X-Redmine-API-Key", m_chave.toUtf8());
}

QJsonObject TClienteTickets::Get(const QString &caminho, const TConsulta &consulta, const QString &rotulo)
{
    Autenticar();
    const HttpResponse resposta = RespostaHttp::Exigir(m_conexao.send("GET", Url(caminho, consulta)), {200},
                                                       QStringLiteral("Erro na Requisição - ") + rotulo + QLatin1Char('\r'));
    return LeitorJson::Objeto(resposta.body);
}

void TClienteTickets::Put(const QString &caminho, const QJsonObject &corpo)
{
    Autenticar();
    // Redmine answers an update with 204 (older versions with 200)
    RespostaHttp::Exigir(m_conexao.send("PUT", Url(caminho), CorpoJson(corpo), TipoJson), {200, 204},
                         QStringLiteral("Erro na Requisição.\r"));
}

QString TClienteTickets::EnviarArquivo(const QString &caminho, const QString &nome)
{
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(caminho, arquivo.errorString()));
    // The size is checked before readAll, so a file over the limit is never read into memory. The
    // message gives the limit as 64 MB.
    if (arquivo.size() > MaiorAnexo)
        throw Exception(QStringLiteral("O arquivo %1 é maior que o permitido (%2 MB).")
                            .arg(nome)
                            .arg(MaiorAnexo / (1024 * 1024)));
    const QByteArray dados = arquivo.readAll();
    Autenticar();
    HttpResponse resposta;
    try {
        resposta = RespostaHttp::Exigir(
            ConexaoArquivo().send("POST", Url(QStringLiteral("/uploads.json"), {{QStringLiteral("filename"), nome}}),
                                  dados, "application/octet-stream"),
            {201});
    } catch (const EHttpError &e) {
        // The new error keeps the original kind and message, with the file name put in front.
        throw EHttpError(e.kind(), QStringLiteral("Erro ao gerar Token do arquivo ") + nome + QLatin1Char('\r')
                                       + e.message());
    }
    const QJsonObject upload = LeitorJson::Objeto(LeitorJson::Objeto(resposta.body).value(QStringLiteral("upload")),
                                                  QStringLiteral("upload"));
    return LeitorJson::Texto(upload, QStringLiteral("token"));
}

TTarefaCriada TClienteTickets::CriarTarefa(const QJsonObject &tarefa)
{
    Autenticar();
    // Redmine says why it refused (a required field, an unknown tracker...):
    // its "errors" go with the status
    const HttpResponse resposta =
        RespostaHttp::Exigir(m_conexao.send("POST", Url(QStringLiteral("/issues.json")), CorpoJson(tarefa), TipoJson),
                             {201}, QStringLiteral("Erro na Requisição.\r"));
    const QJsonObject issue = LeitorJson::Objeto(LeitorJson::Objeto(resposta.body).value(QStringLiteral("issue")),
                                                 QStringLiteral("issue"));
    TTarefaCriada criada;
    criada.Id = int(LeitorJson::Numero(issue, QStringLiteral("id")));
    criada.Tipo = LeitorJson::Texto(LeitorJson::Objeto(issue.value(QStringLiteral("tracker")), QStringLiteral("tracker")),
                                    QStringLiteral("name"));
    return criada;
}

void TClienteTickets::Baixar(const QString &url, QIODevice &destino)
{
    // This check runs before Autenticar, so an address off the ticket server is refused before any
    // request carries the key.
    if (!NoServidor(url))
        throw Exception(QStringLiteral("O endereço do anexo não pertence ao servidor de tickets: %1").arg(url));
    Autenticar();
    HttpClient conexao = ConexaoArquivo();
    conexao.setMaxAnswerSize(MaiorAnexo);
    const QString prefixo = QStringLiteral("Erro na Requisição - Download Arquivo\r");
    try {
        // a 2xx other than 200 carries no file: nothing of it may be kept
        RespostaHttp::Exigir(conexao.download(url, destino), {200}, prefixo);
    } catch (const EHttpProtocolError &e) {
        // An error whose message already starts with prefixo, as Exigir gives it, goes on
        // unchanged. One raised by the download itself is rethrown with prefixo and a description
        // of its response, so every protocol error of a download carries the prefix once.
        if (e.message().startsWith(prefixo))
            throw;
        throw EHttpProtocolError(e.response(), prefixo + RespostaHttp::Descrever(e.response()));
    }
}
