#pragma once

#include "platform/core/Exception.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

// An SMTP exchange that failed; the text says what the server or the
// connection answered.
class ESmtp : public Exception {
public:
    using Exception::Exception;
};

// Where and how to send. Certificates and host names are always verified.
struct TConfiguracaoSmtp {
    QString Host;
    int Porta = 25;
    QString Usuario;
    QString Senha;
    bool Autenticar = false;
    // TLS from the start of the connection; otherwise STARTTLS whenever the
    // server offers it, and required when authenticating: the password never
    // goes over a connection without TLS.
    bool TlsImplicito = false;
    // Lowest TLS version accepted (0: the library's default).
    long VersaoTls = 0;
    // A PEM file of further certificate authorities (empty: the system's).
    QString CertificadoCA;
    int TempoConexaoMs = 6000;
    // Overall limit of one message: a base plus time per megabyte sent.
    int TempoBaseMs = 120000;
    int TempoPorMegabyteMs = 10000;
};

// Sends messages with libcurl's SMTP, one connection per message.
class TClienteSmtp {
public:
    // Called while the exchange runs, also while the server is silent (at
    // least once a second), with the bytes of the message sent so far and
    // its size; false cancels: the exchange stops and EJobCanceled is raised.
    using Progresso = std::function<bool(qint64 enviado, qint64 total)>;

    explicit TClienteSmtp(TConfiguracaoSmtp configuracao);

    void setProgresso(Progresso progresso) { m_progresso = std::move(progresso); }

    // Opens a connection, greets, agrees on TLS and logs in, then leaves:
    // a server that cannot be reached stops a batch before any message.
    void Conectar();
    // Sends one message; raises ESmtp with the reason on any failure. A
    // message cut short is never accepted by the server.
    void Enviar(const QString &remetente, const QStringList &destinatarios, const QByteArray &mensagem);
    // After a send or Conectar: whether the connection ran over TLS.
    bool UsouTls() const { return m_usouTls; }

private:
    void Executar(const QString &remetente, const QStringList &destinatarios, const QByteArray *mensagem);

    TConfiguracaoSmtp m_config;
    Progresso m_progresso;
    bool m_usouTls = false;
};
