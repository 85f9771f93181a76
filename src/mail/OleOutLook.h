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

// Hands each row of a dataset of messages to the desktop's mail client as a
// message to review and send: Thunderbird's -compose (HTML body, files
// attached), otherwise xdg-email (text body). The program is the setting
// Parametros.ini [EMAIL] ClienteEmail (default: thunderbird when installed,
// else xdg-email); a name containing "thunderbird" is spoken to the
// Thunderbird way. Programs run without a shell, every value as one
// argument. Rows that fail are listed in ErrosEmail.txt beside the
// executable, one recipient a line.
class TOleOutLook {
public:
    TClientDataSet *DataSet = nullptr;
    QString CampoDestinatario;
    QString CampoAssunto;
    QString CampoCorpo;
    QString CampoAnexo; // optional; paths separated by ";"

    // Returns the recipients that failed (also written to ErrosEmail.txt).
    QStringList Enviar();

    static QString Programa();
    static QString ArquivoErros();

    // Hands one message to the mail client for review; an empty recipient
    // leaves the address for the user to fill in. Raises when the client
    // refuses it.
    void ComporMensagem(const QString &destino, const QString &assunto, const QString &corpo,
                        const QStringList &anexos) const;

private:
    void Verificar() const;
    // Raises with the reason when the mail client refuses the row.
    void EnviarLinha(const QString &programa, const QString &destino, const QString &assunto, const QString &corpo,
                     const QStringList &anexos) const;
};
