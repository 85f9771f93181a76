#pragma once

#include "platform/core/Exception.h"

#include <QString>

class HttpClient;

// A maker service that is not configured on this installation.
class EServicosZenvik : public Exception {
public:
    using Exception::Exception;
};

// Where the maker's services live and what this installation shares with
// them. Addresses are settings of the installation, secrets are deployment
// secrets beside the connection service's; neither is in the program.
//
//   Parametros.ini  [ServicosZenvik]
//     Servicos=<services host: version log, mail codes>
//     API=<API host: tokens, ticket users, company consultation>
//     Tickets=<ticket server, Redmine REST API, e.g. host:3000>
//     Downloads=<base address of the published files; default http://<Servicos>/dw/>
//     CertificadoCA=<optional PEM file of a further certificate authority>
//   A host is "name[:port]" (each call chooses http or https) or a base
//   address with its scheme ("https://name:port"), used for every call.
//
//   Servico.ini  [ZENVIK]
//     ClienteV1, SegredoV1   client identifier and secret of the version-1 token
//     ClienteV2, SegredoV2   the same for the version-2 token
//     ProvaEmpresa           text of the company-key proof
//     ProvaDiaria            word of the day token
//     ChaveTickets           the ticket server's API key
//     SenhaUsuarioTicket     password given to created ticket users
//     ContaEmail             the maker's shared sending account (SMTP user)
//     SenhaContaEmail        its password
class TServicosZenvik {
public:
    static constexpr const char *SecaoEnderecos = "ServicosZenvik";
    static constexpr const char *SecaoSegredos = "ZENVIK";
    // Keys of the secrets, for Segredo().
    static constexpr const char *ClienteV1 = "ClienteV1";
    static constexpr const char *SegredoV1 = "SegredoV1";
    static constexpr const char *ClienteV2 = "ClienteV2";
    static constexpr const char *SegredoV2 = "SegredoV2";
    static constexpr const char *ProvaEmpresa = "ProvaEmpresa";
    static constexpr const char *ProvaDiaria = "ProvaDiaria";
    static constexpr const char *ChaveTickets = "ChaveTickets";
    static constexpr const char *SenhaUsuarioTicket = "SenhaUsuarioTicket";
    static constexpr const char *ContaEmail = "ContaEmail";
    static constexpr const char *SenhaContaEmail = "SenhaContaEmail";

    enum class THost { Servicos, API, Tickets };
    enum class TEsquema { Http, Https };

    // Reads both files beside the executable as they are now.
    static TServicosZenvik Carregar();

    // Address of a path on a host. A call made over https never goes out
    // over http: a host configured with "http://" is refused for it.
    QString Url(THost host, TEsquema esquema, const QString &caminho) const;
    // Base address of the published files (may be empty when unconfigured).
    QString UrlDownloads() const;
    // A secret; raises a clear error when the installation has none.
    QString Segredo(const char *chave) const;
    // A secret that an installation may leave out (empty when absent).
    QString SegredoOpcional(const char *chave) const;
    // The CA file to trust besides the system's (absolute; empty: none).
    const QString &CertificadoCA() const { return m_certificadoCA; }
    // Applies the trust settings to a client that talks to the maker.
    void Configurar(HttpClient &cliente) const;

private:
    static QString Chave(THost host);

    QString m_hosts[3];
    QString m_downloads;
    QString m_certificadoCA;
    QString m_arquivoSegredos;
};
