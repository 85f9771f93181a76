#include "support/ClienteTickets.h"

#include "platform/net/HttpError.h"
#include "platform/net/NetEncoding.h"
#include "support/LeitorJson.h"
#include "support/ServicosZenvik.h"

#include <QFile>
#include <QJsonDocument>
#include <QUrl>

namespace {

constexpr const char *TipoJson = "application/json";
// A ticket server that does not answer must not hold the window for long.
constexpr int TempoConexaoMs = 10000;
constexpr int TempoLeituraMs = 30000;
constexpr int TempoTotalMs = 120000;
// Attachments are uploaded whole; this is the server's default limit too.
constexpr qint64 MaiorAnexo = 64 * 1024 * 1024;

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
    m_conexao.setConnectTimeout(TempoConexaoMs);
    m_conexao.setReadTimeout(TempoLeituraMs);
    m_conexao.setDeadline(TempoTotalMs);
    m_conexao.setHeader("Accept", "application/json, text/html, */*");
    m_conexao.setHeader("User-Agent", "Mozilla/3.0 (compatible; Indy Library)");
}

QString TClienteTickets::ChaveInstalacao()
{
    return TServicosZenvik::Carregar().Segredo(TServicosZenvik::ChaveTickets);
}

QString TClienteTickets::Url(const QString &caminho, const TConsulta &consulta) const
{
    QString url = m_base + caminho;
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
    m_conexao.removeHeader("Authorization");
    m_conexao.setHeader("X-Redmine-API-Key", m_chave.toUtf8());
}

QJsonObject TClienteTickets::Get(const QString &caminho, const TConsulta &consulta, const QString &rotulo)
{
    Autenticar();
    try {
        return LeitorJson::Objeto(m_conexao.get(Url(caminho, consulta)).body);
    } catch (const EHttpProtocolError &e) {
        throw EHttpProtocolError(e.response(),
                                 QStringLiteral("Erro na Requisição - ") + rotulo + QLatin1Char('\r') + e.message());
    }
}

void TClienteTickets::Put(const QString &caminho, const QJsonObject &corpo)
{
    Autenticar();
    try {
        m_conexao.put(Url(caminho), CorpoJson(corpo), TipoJson);
    } catch (const EHttpProtocolError &e) {
        throw EHttpProtocolError(e.response(), QStringLiteral("Erro na Requisição.\r") + e.message());
    }
}

QString TClienteTickets::EnviarArquivo(const QString &caminho, const QString &nome)
{
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(caminho, arquivo.errorString()));
    if (arquivo.size() > MaiorAnexo)
        throw Exception(QStringLiteral("O arquivo %1 é maior que o permitido (%2 MB).")
                            .arg(nome)
                            .arg(MaiorAnexo / (1024 * 1024)));
    const QByteArray dados = arquivo.readAll();
    Autenticar();
    HttpResponse resposta;
    try {
        resposta = m_conexao.post(Url(QStringLiteral("/uploads.json"), {{QStringLiteral("filename"), nome}}), dados,
                                  "application/octet-stream");
    } catch (const EHttpError &e) {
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
    HttpResponse resposta;
    try {
        resposta = m_conexao.post(Url(QStringLiteral("/issues.json")), CorpoJson(tarefa), TipoJson);
    } catch (const EHttpProtocolError &e) {
        QString texto = QStringLiteral("Erro na Requisição.\r") + e.message();
        // Redmine says why it refused (a required field, an unknown tracker...)
        const QJsonObject erro = QJsonDocument::fromJson(e.response().body).object();
        for (const QJsonValue &v : erro.value(QStringLiteral("errors")).toArray())
            texto += QLatin1Char('\r') + v.toString();
        throw EHttpProtocolError(e.response(), texto);
    }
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
    if (!NoServidor(url))
        throw Exception(QStringLiteral("O endereço do anexo não pertence ao servidor de tickets: %1").arg(url));
    Autenticar();
    m_conexao.setMaxAnswerSize(MaiorAnexo);
    m_conexao.download(url, destino);
}
