#pragma once

#include "platform/net/HttpClient.h"
#include "platform/net/ProxySettings.h"
#include "session/CompanyInfo.h"

#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <vector>

// Which product of the suite asks the connection service; only ZPX lists are read.
enum class TZPXSistema { ZPX, Folha, PagamentoEscritural, CobrancaEscritural };

// Client of the site's connection service: fetches once which companies exist
// and where their databases are (with their passwords), and looks entries up
// by kind. Fetching never raises: any failure leaves it offline and empty.
class TZPXConnection : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Offline READ Offline)
    Q_PROPERTY(QString Host READ Host WRITE setHost)
    Q_PROPERTY(bool Encrypt READ Encrypt WRITE setEncrypt)
    Q_PROPERTY(int ReadTimeout READ ReadTimeout WRITE setReadTimeout)
public:
    static constexpr int DefaultPort = 8080;
    static constexpr int DefaultReadTimeout = 5000;
    static constexpr const char *ListPath = "/services/rest/TAccessMethods/ListDatabases";

    explicit TZPXConnection(QObject *owner = nullptr);
    ~TZPXConnection() override;

    bool Offline() const { return m_offline; }

    // "name" or "name:port"; a port that is not a whole number means 8080.
    void setHost(const QString &host);
    QString Host() const { return m_host; }
    int Port() const { return m_port; }
    QString BaseUrl() const { return m_baseUrl; }

    TZPXSistema Sistema() const { return m_sistema; }
    void setSistema(TZPXSistema sistema);

    ProxySettings &Proxy() { return m_proxy; }

    bool Encrypt() const { return m_encrypt; }
    void setEncrypt(bool on) { m_encrypt = on; }

    int ReadTimeout() const { return m_http.readTimeout(); }
    void setReadTimeout(int ms) { m_http.setReadTimeout(ms); }

    // Fetches and decodes the list; the selected entry is forgotten.
    void CarregarBancos();

    int CompanyCount() const { return int(m_companies.size()); }
    const TCompanyInfo &Company(int index) const { return *m_companies.at(size_t(index)); }

    // The company's entries of that kind whose parent is `parent` (any
    // parent when it is 0 or less), in list order.
    static QList<const TDatabaseInfo *> BancosDoTipo(const TCompanyInfo &company, TDatabaseKind kind, int parent);
    // The first of those; with fallback, else the first of that kind at all.
    static const TDatabaseInfo *PrimeiroBancoDoTipo(const TCompanyInfo &company, TDatabaseKind kind, int parent,
                                                    bool fallback);

    // Lets the user choose among the entries of that kind of every company;
    // on OK the choice becomes the selected entry. Returns the dialog's result.
    int SelecionarBanco(TDatabaseKind kind);

    const TDatabaseInfo *BancoSelecionado() const { return m_selected; }
    void setBancoSelecionado(const TDatabaseInfo *entry) { m_selected = entry; }

private:
    void applyCredentials();
    QString answerText(const HttpResponse &response) const;
    static std::vector<std::unique_ptr<TCompanyInfo>> parseCompanies(const QString &json);

    bool m_offline = true;
    QString m_host;
    int m_port = DefaultPort;
    QString m_baseUrl;
    TZPXSistema m_sistema = TZPXSistema::ZPX;
    ProxySettings m_proxy;
    bool m_encrypt = true;
    HttpClient m_http;
    QByteArray m_keyTable;
    std::vector<std::unique_ptr<TCompanyInfo>> m_companies;
    const TDatabaseInfo *m_selected = nullptr;
};
