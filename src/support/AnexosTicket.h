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
    // One row, copied for a job (which never reads the table itself).
    struct TArquivo {
        QString Caminho;
        QString Nome;
        QString Tipo;
        QString Token; // empty until uploaded
    };
    QList<TArquivo> Arquivos() const;
    // Keeps the upload token of a file, so that a retry does not send it again.
    void GuardarToken(const QString &caminho, const QString &token);
    // The "uploads": token, name on the server, the file's real type.
    QJsonArray Uploads() const;
    static QJsonArray Uploads(const QList<TArquivo> &arquivos);
    QStringList Nomes() const;
};

// The content type of a local file, from its contents and name.
QString TipoConteudo(const QString &caminho);

// Whether opening a file would run something: programs, installers, shell,
// batch and script files, shortcuts and archives that run on opening.
bool TipoExecutavel(const QString &arquivo);
