#pragma once

#include "mail/ClienteSmtp.h"
#include "mail/MensagemMime.h"

#include <QString>
#include <QStringList>
#include <functional>

// The SMTP way of the e-mail window: settings from the parameter group
// "SMTP", one message per address, every address's outcome in the log.
class TEnvioSmtp {
public:
    using LerParametro = std::function<QString(const QString &nome)>;
    using Log = std::function<void(const QString &linha)>;

    // Reads the group's parameters (HOST, PORTA, USUARIO, EMAIL_REMETENTE,
    // NOME_REMETENTE, SSL, AUTENTICAR, VERSAO_SSL). The password is the one
    // typed, except for the maker's shared sending account, whose password
    // is a setting of the installation. Raises ESmtp for a PORTA or
    // AUTENTICAR that is not a whole number.
    void ConfigurarSmtp(const LerParametro &ler, const QString &senhaDigitada);

    // Connects once (a server down stops here, before any message), then
    // sends to each address in order; a failure is logged and the next
    // address follows. Raises for what stops the whole batch.
    void EnviarPorSmtp(const QStringList &enderecos, const QString &assunto, const QString &html, const QString &anexo,
                       const Log &log, const TClienteSmtp::Progresso &progresso = {});

    const TConfiguracaoSmtp &Configuracao() const { return m_config; }
    const QString &Remetente() const { return m_remetente; }

private:
    TConfiguracaoSmtp m_config;
    QString m_remetente;
    QString m_nomeRemetente;
};
