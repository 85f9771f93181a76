#pragma once

#include "platform/net/HttpClient.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

class QIODevice;

// What the token endpoint answered: a token with its lifetime, or the
// refusal text shown to the user.
struct TRespostaToken {
    QString AccessToken;
    qint64 ExpiresIn = 0; // seconds
    QString Erro;         // empty when a token came
};

// Reads the token endpoint's answer; raises ERespostaInvalida for an
// answer that is neither a refusal nor a token with its lifetime.
TRespostaToken LerRespostaToken(const QByteArray &resposta);

// Access to the maker's API with an OAuth 2.0 client-credentials token that
// is kept until it expires.
class THttpZpx {
public:
    static constexpr const char *CaminhoToken = "/v1/index.php/auth/token";

    THttpZpx(QString clientId, QString clientSecret);

    // A valid token, asked for when there is none or it has expired.
    // Raises the refusal text when the endpoint refuses.
    QString GetToken();
    // Asks for a new token; erro is empty on success.
    void GerarToken(QString &erro);
    // Progress and cancel of the token request (a job's hook).
    void Acompanhar(HttpClient::ProgressHook gancho) { m_acompanhar = std::move(gancho); }

private:
    HttpClient::ProgressHook m_acompanhar;
    QString FClientId;
    QString FClientSecret;
    QString FAccessToken;
    QDateTime FValidade;
};

// The version-1 credentials of this installation (Servico.ini).
THttpZpx HttpZpxV1();

// GET with a fresh bearer token; any answer but 200 is raised as
// "Erro na Requisição - " + rotulo + CR + the status and the server's message.
// acompanhar: progress and cancel of both requests (a job's hook).
void GetComToken(const QString &url, const QString &rotulo, QIODevice &resposta,
                 const HttpClient::ProgressHook &acompanhar = {});

// The day token of the maker's mail and ticket-user services.
QString TokenDiario(const QString &texto);

// Version-2 calls with the caller's client: answers returned unparsed.
QString TokenV2(HttpClient &cliente, const QString &clientId, const QString &clientSecret);
QString CompanyKey(const QString &codEmpresa, const QString &usuario);
QString ConsultarSaldo(HttpClient &cliente, const QString &codEmpresa, const QString &token, const QString &usuario);
QString ConsultarEmpresa(HttpClient &cliente, const QString &codEmpresa, const QString &token, const QString &cnpj,
                         const QString &usuario);
