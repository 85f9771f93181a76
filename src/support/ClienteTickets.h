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
class TClienteTickets {
public:
    explicit TClienteTickets(QString chave);

    // The installation's key of the customer ticket windows (Servico.ini).
    static QString ChaveInstalacao();

    const QString &Chave() const { return m_chave; }
    void setChave(const QString &chave) { m_chave = chave; }
    HttpClient &Conexao() { return m_conexao; }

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

    QString m_chave;
    QString m_base;
    HttpClient m_conexao;
};

// A JSON body as the server reads it: UTF-8, compact.
QByteArray CorpoJson(const QJsonObject &objeto);
