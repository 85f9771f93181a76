#pragma once

#include "platform/core/Exception.h"

#include <QString>
#include <QStringList>

class TClientDataSet;

// A check of the mail-client sender that failed.
class EOleOutLook : public Exception {
public:
    using Exception::Exception;
};

// No mail client on this desk: the text names the one expected; the caller
// adds how to send without it.
class EClienteEmailAusente : public EOleOutLook {
public:
    using EOleOutLook::EOleOutLook;
};

// What a hand-over did: how many messages the mail client got, the
// recipients that failed and, when the list of those could not be written
// to ErrosEmail.txt, why.
struct TEntregaClienteEmail {
    int Entregues = 0;
    QStringList Erros;
    QString FalhaArquivoErros;
};

// Hands each row of a dataset of messages to the desktop's mail client as a
// message to review and send: Thunderbird's -compose (HTML body, files
// attached), otherwise xdg-email (text body). The program is the setting
// Parametros.ini [EMAIL] ClienteEmail (default: thunderbird when installed,
// else xdg-email); a name containing "thunderbird" is spoken to the
// Thunderbird way. Programs run without a shell, every value as one
// argument, and detached: the client outlives this program and nobody
// waits for it. Rows that fail are listed in ErrosEmail.txt beside the
// executable, one recipient a line.
class TOleOutLook {
public:
    TClientDataSet *DataSet = nullptr;
    QString CampoDestinatario;
    QString CampoAssunto;
    QString CampoCorpo;
    QString CampoAnexo; // optional; paths separated by ";"

    // Raises EClienteEmailAusente before any row when there is no client.
    TEntregaClienteEmail Enviar();

    static QString Programa();
    static QString ArquivoErros();
    // The client's executable; raises EClienteEmailAusente when missing.
    static QString LocalizarPrograma(const QString &programa);

    // Hands one message to the mail client for review; an empty recipient
    // leaves the address for the user to fill in. Raises when the client
    // cannot be started.
    void ComporMensagem(const QString &destino, const QString &assunto, const QString &corpo,
                        const QStringList &anexos) const;

private:
    void Verificar() const;
    // Raises with the reason when the row cannot be handed over.
    void EnviarLinha(const QString &programa, const QString &destino, const QString &assunto, const QString &corpo,
                     const QStringList &anexos) const;
};
