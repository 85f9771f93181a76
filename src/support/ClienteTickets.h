#pragma once

#include "platform/net/HttpClient.h"

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

class QIODevice;

// Query fields of a request, in order; every value is percent-encoded.
using TConsulta = QList<QPair<QString, QString>>;

// What the ticket server answered to a new issue.
struct TTarefaCriada {
    int Id = 0;
    QString Tipo; // tracker name
};

// The maker's ticket server (Redmine REST API). The API key travels in the
// X-Redmine-API-Key header and never in an address, so that no address,
// error text or server log carries it; every query value is encoded.
// A copy is independent of the original: each job works on its own.
class TClienteTickets {
public:
    // Time limits, in milliseconds. A short call has a total limit; a file
    // (up to 64 MB on a slow link) only fails when nothing moves for
    // SemProgressoMs.
    struct TLimites {
        int ConexaoMs = 10000;
        int LeituraMs = 30000;
        int TotalMs = 120000;
        int SemProgressoMs = 60000;
    };

    explicit TClienteTickets(QString chave);

    // The installation's key of the customer ticket windows (Servico.ini).
    static QString ChaveInstalacao();

    const QString &Chave() const { return m_chave; }
    void setChave(const QString &chave) { m_chave = chave; }
    HttpClient &Conexao() { return m_conexao; }
    void setLimites(const TLimites &limites);
    const TLimites &Limites() const { return m_limites; }
    // Progress and cancel of every request (a job's hook).
    void Acompanhar(HttpClient::ProgressHook gancho) { m_conexao.setProgressHook(std::move(gancho)); }

    // Address of a path on the ticket server with its encoded query.
    QString Url(const QString &caminho, const TConsulta &consulta = {}) const;
    // Whether an address (an attachment's content_url) is on the ticket server.
    bool NoServidor(const QString &url) const;

    // GET of a JSON object; an error status becomes "Erro na Requisição - "
    // + rotulo + CR + the status line.
    QJsonObject Get(const QString &caminho, const TConsulta &consulta, const QString &rotulo);
    // PUT of a JSON body; an error status becomes "Erro na Requisição." + CR + the status line.
    void Put(const QString &caminho, const QJsonObject &corpo);
    // Uploads a file; returns its upload token.
    QString EnviarArquivo(const QString &caminho, const QString &nome);
    // Creates an issue from {"issue": {...}}.
    TTarefaCriada CriarTarefa(const QJsonObject &tarefa);
    // Streams a file of the server (an attachment) into destino.
    void Baixar(const QString &url, QIODevice &destino);

private:
    void Autenticar();
    // The client for a file: no total limit, only the limit without progress.
    HttpClient ConexaoArquivo() const;

    QString m_chave;
    TLimites m_limites;
    QString m_base;
    HttpClient m_conexao;
};

// A JSON body as the server reads it: UTF-8, compact.
QByteArray CorpoJson(const QJsonObject &objeto);
