/*
 * Fetches the company and database list from the connection service and answers lookups on it.
 * setHost fixes the base URL, and setSistema and CarregarBancos set the HTTP credentials from the
 * secrets file. CarregarBancos then GETs the list, answerText turns the body into text, and
 * parseCompanies builds companies that own their database entries. The pointers handed out by
 * BancosDoTipo, PrimeiroBancoDoTipo and the selection point into m_companies, so they stay valid
 * only until the next CarregarBancos replaces it.
 */
#include "session/ZPXConnection.h"

#include "platform/core/Exception.h"
#include "session/FrmSelecionarBanco.h"
#include "session/Windows1252.h"
#include "session/ZPXAnswerDecoder.h"
#include "session/ZPXServiceSecrets.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString ServiceUser = QStringLiteral("zpx");

// The service sends numbers, but an id written as text is still an id.
int jsonInt(const QJsonValue &value)
{
    // Example: 42 or " 42 " give 42; text that is not a whole number, null and missing fields give
    // 0.
    if (value.isDouble())
        return value.toInt();
    if (value.isString())
        return value.toString().trimmed().toInt();
    return 0;
}

TDatabaseInfo parseDatabase(const QJsonObject &o, const TCompanyInfo *company)
{
    TDatabaseInfo entry;
    entry.Id = jsonInt(o.value(QLatin1String("id")));
    entry.Host = o.value(QLatin1String("host")).toString();
    entry.Password = o.value(QLatin1String("password")).toString();
    entry.Kind = DatabaseKindFromLetter(o.value(QLatin1String("type")).toString());
    entry.Description = o.value(QLatin1String("description")).toString();
    entry.Parent = jsonInt(o.value(QLatin1String("parent")));
    // Missing fields become empty text or 0. Company points back at the owning company, which sits
    // behind a unique_ptr and so keeps its address as the company vector grows.
    entry.Company = company;
    return entry;
}

} // namespace

TZPXConnection::TZPXConnection(QObject *owner) : QObject(owner)
{
    m_http.setReadTimeout(DefaultReadTimeout);
    m_http.setBasicAuthentication(true);
    setHost(QString());
    setSistema(TZPXSistema::ZPX);
}

TZPXConnection::~TZPXConnection() = default;

void TZPXConnection::setHost(const QString &host)
{
    // Splits at the first colon: "srv:9090" gives srv and 9090, while "srv:" and "srv:x" fail
    // toInt and give 8080.
    const qsizetype colon = host.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        m_host = host;
        m_port = DefaultPort;
    } else {
        m_host = host.left(colon);
        bool ok = false;
        const int port = host.mid(colon + 1).toInt(&ok);
        m_port = ok ? port : DefaultPort;
    }
    m_baseUrl = QStringLiteral("http://%1:%2").arg(m_host).arg(m_port);
}

void TZPXConnection::setSistema(TZPXSistema sistema)
{
    m_sistema = sistema;
    applyCredentials();
}

void TZPXConnection::applyCredentials()
{
    // The other products keep whatever credentials the client already has.
    if (m_sistema != TZPXSistema::ZPX && m_sistema != TZPXSistema::Folha)
        return;
    // The secrets file is read again on each call, so a changed password applies at the next
    // CarregarBancos.
    m_http.setCredentials(ServiceUser, TZPXServiceSecrets::load().password);
}

void TZPXConnection::CarregarBancos()
{
    m_http.setProxy(m_proxy);
    applyCredentials();
    // The key table is reloaded on each call; when its file is missing or not 4096 bytes long, the
    // table is empty and every encoded answer is rejected.
    m_keyTable = TZPXServiceSecrets::load().keyTable;
    // Offline and no selection are set before the request, so any thrown error leaves them that
    // way; only a ZPX client that parsed the whole list goes online, and other products end with
    // an empty list.
    m_offline = true;
    m_selected = nullptr;
    try {
        const HttpResponse response = m_http.get(m_baseUrl + QLatin1String(ListPath));
        auto companies = parseCompanies(answerText(response));
        m_companies.clear();
        if (m_sistema == TZPXSistema::ZPX) {
            m_companies = std::move(companies);
            m_offline = false;
        }
    } catch (const std::exception &) {
        // Unreachable, refused or garbled: the caller sees an offline client.
        m_companies.clear();
    }
}

QString TZPXConnection::answerText(const HttpResponse &response) const
{
    if (m_encrypt) {
        std::optional<QString> text = ZPXAnswerDecoder::decode(response.body, m_keyTable);
        if (!text)
            throw Exception(QStringLiteral("Resposta do servidor de conexões inválida."));
        return *text;
    }
    // The header is lowered first, so the charset match ignores case; any other or absent charset
    // is read as Windows-1252.
    if (response.header("Content-Type").toLower().contains("charset=utf-8"))
        return QString::fromUtf8(response.body);
    return Windows1252::toUnicode(response.body);
}

std::vector<std::unique_ptr<TCompanyInfo>> TZPXConnection::parseCompanies(const QString &json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    // A single non-object element rejects the whole list, while a company without "bancos" simply
    // has no entries.
    if (error.error != QJsonParseError::NoError || !document.isArray())
        throw Exception(QStringLiteral("Lista de bancos de dados inválida."));
    std::vector<std::unique_ptr<TCompanyInfo>> companies;
    for (const QJsonValue &element : document.array()) {
        if (!element.isObject())
            throw Exception(QStringLiteral("Lista de bancos de dados inválida."));
        const QJsonObject o = element.toObject();
        auto company = std::make_unique<TCompanyInfo>();
        company->Code = jsonInt(o.value(QLatin1String("codigo")));
        company->Name = o.value(QLatin1String("nome")).toString();
        for (const QJsonValue &database : o.value(QLatin1String("bancos")).toArray()) {
            if (!database.isObject())
                throw Exception(QStringLiteral("Lista de bancos de dados inválida."));
            company->Databases.push_back(parseDatabase(database.toObject(), company.get()));
        }
        companies.push_back(std::move(company));
    }
    return companies;
}

QList<const TDatabaseInfo *> TZPXConnection::BancosDoTipo(const TCompanyInfo &company, TDatabaseKind kind, int parent)
{
    QList<const TDatabaseInfo *> found;
    for (const TDatabaseInfo &entry : company.Databases)
        if (entry.Kind == kind && (parent <= 0 || entry.Parent == parent))
            found.append(&entry);
    return found;
}

const TDatabaseInfo *TZPXConnection::PrimeiroBancoDoTipo(const TCompanyInfo &company, TDatabaseKind kind, int parent,
                                                         bool fallback)
{
    QList<const TDatabaseInfo *> found = BancosDoTipo(company, kind, parent);
    // Example: parent 5 with no matching entry and fallback on returns the first entry of that
    // kind under any parent; with parent 0 or less, the second search repeats the first.
    if (found.isEmpty() && fallback)
        found = BancosDoTipo(company, kind, 0);
    return found.isEmpty() ? nullptr : found.first();
}

int TZPXConnection::SelecionarBanco(TDatabaseKind kind)
{
    TfrmSelecionarBanco dialog;
    for (const auto &company : m_companies)
        for (const TDatabaseInfo *entry : BancosDoTipo(*company, kind, 0))
            dialog.adicionarBanco(entry);
    const int result = dialog.executar();
    // Cancel, or OK with nothing chosen, leaves the previous selection in place.
    if (result == QDialog::Accepted && dialog.bancoEscolhido())
        m_selected = dialog.bancoEscolhido();
    return result;
}
