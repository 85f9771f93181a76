#pragma once

#include "mail/ClienteSmtp.h"
#include "mail/MensagemMime.h"

#include <QString>
#include <QStringList>
#include <functional>

// Where a batch stands: the address being sent (Indice from 0, of Total)
// and the bytes of its message sent so far (of Tamanho).
struct TAndamentoEnvio {
    QString Endereco;
    int Indice = 0;
    int Total = 0;
    qint64 Enviado = 0;
    qint64 Tamanho = 0;
};

// The SMTP way of the e-mail window: settings from the parameter group
// "SMTP", one message per address, every address's outcome in the log.
// Configured on the window's thread (the parameters come from the
// database); the sending itself runs anywhere, the object is copied there.
class TEnvioSmtp {
public:
    using LerParametro = std::function<QString(const QString &nome)>;
    using Log = std::function<void(const QString &linha)>;
    // False stops the batch: the message under way is abandoned (the server
    // never accepts a message cut short) and EJobCanceled is raised.
    using Andamento = std::function<bool(const TAndamentoEnvio &andamento)>;

    // Reads the group's parameters (HOST, PORTA, USUARIO, EMAIL_REMETENTE,
    // NOME_REMETENTE, SSL, AUTENTICAR, VERSAO_SSL). The password is the one
    // typed, except for the maker's shared sending account, whose password
    // is a setting of the installation. Raises ESmtp for a PORTA or
    // AUTENTICAR that is not a whole number.
    void ConfigurarSmtp(const LerParametro &ler, const QString &senhaDigitada);

    // Builds the content once (the attachment is read and encoded once for
    // every address), connects once (a server down stops here, before any
    // message), then sends to each address in order; a failure is logged
    // and the next address follows. Raises for what stops the whole batch.
    void EnviarPorSmtp(const QStringList &enderecos, const QString &assunto, const QString &html, const QString &anexo,
                       const Log &log, const Andamento &andamento = {}) const;

    const TConfiguracaoSmtp &Configuracao() const { return m_config; }
    const QString &Remetente() const { return m_remetente; }

private:
    TConfiguracaoSmtp m_config;
    QString m_remetente;
    QString m_nomeRemetente;
};
