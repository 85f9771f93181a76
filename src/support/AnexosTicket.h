#pragma once

#include <QJsonArray>
#include <QObject>
#include <QString>

class TClienteTickets;
class TClientDataSet;

// The attachments of a ticket being written (cdsAnexo): local files with
// the name they get on the ticket server and, once uploaded, their token.
class TAnexosTicket : public QObject {
    Q_OBJECT
public:
    explicit TAnexosTicket(QObject *owner);

    TClientDataSet *cdsAnexo = nullptr;

    // The name a file gets on the ticket server: no folder, no control
    // characters, plain letters for accented ones, no blanks.
    static QString NomeAnexo(const QString &caminho);
    // Adds a file once: a path already listed is not added again.
    void AdicionarAnexo(const QString &caminho);
    // Adds the file when sim, else takes it out again (a screen picture
    // ticked, sent in vain and then unticked must not go with the retry).
    void IncluirSe(bool sim, const QString &caminho);
    void Limpar();
    // Uploads every row without a token, first to last. A failure leaves the
    // rows already uploaded with their tokens, so a retry sends only the rest.
    void EnviarAnexos(TClienteTickets &cliente);
    // The "uploads": token, name on the server, the file's real type.
    QJsonArray Uploads() const;
    QStringList Nomes() const;
};

// The content type of a local file, from its contents and name.
QString TipoConteudo(const QString &caminho);
