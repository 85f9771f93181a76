/*
 * Runs one SMTP exchange per call with libcurl's easy interface. Executar validates the server and
 * sets TLS, login and callbacks. For a message it also sets the sender, the recipients and a
 * size-based timeout, then performs the exchange and maps failures to ESmtp or EJobCanceled. The
 * callbacks share one Envio on the stack, which feeds the message, records STARTTLS and the last
 * server reply, and lets the progress callback cancel.
 */
#include "mail/ClienteSmtp.h"

#include "platform/core/Job.h"
#include "platform/net/CaBundle.h"

#include <QUrl>
#include <curl/curl.h>
#include <memory>
#include <mutex>
#include <sys/socket.h>

namespace {

// State that one transfer shares with its callbacks through their data pointers. It lives on
// Executar's stack for the length of curl_easy_perform.
struct Envio {
    const QByteArray *mensagem = nullptr;
    qsizetype enviado = 0;
    const TClienteSmtp::Progresso *progresso = nullptr;
    bool usouStartTls = false;
    bool cancelado = false;
    curl_socket_t socket = CURL_SOCKET_BAD;
    QByteArray ultimaResposta;
};

size_t LerMensagem(char *destino, size_t tamanho, size_t itens, void *dados)
{
    auto *e = static_cast<Envio *>(dados);
    if (!e->mensagem)
        return 0;
    // Hands out the next slice of the message. A 1000-byte message with a 640-byte buffer goes as
    // 640, then 360, then 0, which ends the upload.
    const size_t resta = size_t(e->mensagem->size() - e->enviado);
    const size_t n = std::min(resta, tamanho * itens);
    memcpy(destino, e->mensagem->constData() + e->enviado, n);
    e->enviado += qsizetype(n);
    return n;
}

int Depurar(CURL *, curl_infotype tipo, char *texto, size_t tamanho, void *dados)
{
    auto *e = static_cast<Envio *>(dados);
    const QByteArray linha = QByteArray(texto, qsizetype(tamanho)).trimmed();
    // Outgoing lines are the commands sent and incoming lines are server replies; only the last
    // line of a reply is kept, for the error text.
    if (tipo == CURLINFO_HEADER_OUT && linha.toUpper().startsWith("STARTTLS"))
        e->usouStartTls = true;
    if (tipo == CURLINFO_HEADER_IN && !linha.isEmpty())
        e->ultimaResposta = linha.split('\n').last().trimmed();
    return 0;
}

int Andamento(void *dados, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto *e = static_cast<Envio *>(dados);
    const qint64 total = e->mensagem ? e->mensagem->size() : 0;
    // A nonzero return makes libcurl abort the transfer; cancelado keeps the callback from asking
    // again once the transfer is cancelled.
    if (!e->cancelado && e->progresso && *e->progresso && !(*e->progresso)(e->enviado, total)) {
        e->cancelado = true;
        // Cut the connection at once: after an abort the library still says
        // QUIT and would wait for the server's answer, which a stalled relay
        // never gives.
        if (e->socket != CURL_SOCKET_BAD)
            ::shutdown(e->socket, SHUT_RDWR);
    }
    return e->cancelado ? 1 : 0;
}

int GuardarSocket(void *dados, curl_socket_t socket, curlsocktype)
{
    // Called when libcurl creates the socket, before it connects, so that Andamento can shut the
    // socket down.
    static_cast<Envio *>(dados)->socket = socket;
    return CURL_SOCKOPT_OK;
}

struct LiberaLista {
    void operator()(curl_slist *l) const { curl_slist_free_all(l); }
};
struct LiberaCurl {
    void operator()(CURL *h) const { curl_easy_cleanup(h); }
};

} // namespace

TClienteSmtp::TClienteSmtp(TConfiguracaoSmtp configuracao) : m_config(std::move(configuracao))
{
    // curl_global_init runs once for the process, before the first handle is created.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void TClienteSmtp::Conectar() { Executar(QString(), {}, nullptr); }

void TClienteSmtp::Enviar(const QString &remetente, const QStringList &destinatarios, const QByteArray &mensagem)
{
    Executar(remetente, destinatarios, &mensagem);
}

void TClienteSmtp::Executar(const QString &remetente, const QStringList &destinatarios, const QByteArray *mensagem)
{
    QUrl url;
    url.setScheme(m_config.TlsImplicito ? QStringLiteral("smtps") : QStringLiteral("smtp"));
    // StrictMode rejects a host with characters a host name cannot have. An empty host, or a port
    // outside 1..65535, is refused as well.
    url.setHost(m_config.Host.trimmed(), QUrl::StrictMode);
    url.setPort(m_config.Porta);
    if (m_config.Host.trimmed().isEmpty() || !url.isValid() || url.host().isEmpty() || m_config.Porta <= 0 ||
        m_config.Porta > 65535)
        throw ESmtp(QStringLiteral("Servidor SMTP inválido: %1:%2").arg(m_config.Host).arg(m_config.Porta));

    std::unique_ptr<CURL, LiberaCurl> h(curl_easy_init());
    if (!h)
        throw ESmtp(QStringLiteral("Não foi possível iniciar o envio de email."));
    Envio e;
    e.mensagem = mensagem;
    e.progresso = &m_progresso;
    char erro[CURL_ERROR_SIZE] = {};
    const QByteArray urlTexto = url.toEncoded();
    CURL *c = h.get();
    curl_easy_setopt(c, CURLOPT_URL, urlTexto.constData());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, erro);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(m_config.TempoConexaoMs));
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    // Without implicit TLS, authenticating requires STARTTLS and fails with CURLE_USE_SSL_FAILED
    // without it; an anonymous send only tries STARTTLS.
    if (!m_config.TlsImplicito)
        curl_easy_setopt(c, CURLOPT_USE_SSL, long(m_config.Autenticar ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    if (m_config.VersaoTls)
        curl_easy_setopt(c, CURLOPT_SSLVERSION, m_config.VersaoTls);
    QByteArray bundle;
    if (!m_config.CertificadoCA.isEmpty()) {
        try {
            bundle = CaBundle::caBundleWith(m_config.CertificadoCA);
        } catch (const Exception &ex) {
            throw ESmtp(ex.message());
        }
        // CURL_BLOB_COPY makes libcurl keep its own copy of the bundle.
        curl_blob blob{bundle.data(), size_t(bundle.size()), CURL_BLOB_COPY};
        curl_easy_setopt(c, CURLOPT_CAINFO_BLOB, &blob);
    }
    const QByteArray usuario = m_config.Usuario.toUtf8(), senha = m_config.Senha.toUtf8();
    if (m_config.Autenticar) {
        curl_easy_setopt(c, CURLOPT_USERNAME, usuario.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, senha.constData());
    }
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, Depurar);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &e);
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, Andamento);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &e);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_SOCKOPTFUNCTION, GuardarSocket);
    curl_easy_setopt(c, CURLOPT_SOCKOPTDATA, &e);

    // The recipient list is freed on every exit, including a throw. libcurl reads it during
    // curl_easy_perform, so it has to live until then.
    std::unique_ptr<curl_slist, LiberaLista> destinos;
    const QByteArray de = '<' + remetente.toUtf8() + '>';
    if (mensagem) {
        for (const QString &destinatario : destinatarios) {
            curl_slist *lista = curl_slist_append(destinos.get(), ('<' + destinatario.toUtf8() + '>').constData());
            if (!lista)
                throw ESmtp(QStringLiteral("Não foi possível iniciar o envio de email."));
            // Released first because, once the list exists, append returns the same head it was
            // given; resetting to that pointer would free the list.
            destinos.release();
            destinos.reset(lista);
        }
        curl_easy_setopt(c, CURLOPT_MAIL_FROM, de.constData());
        curl_easy_setopt(c, CURLOPT_MAIL_RCPT, destinos.get());
        curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(c, CURLOPT_READFUNCTION, LerMensagem);
        curl_easy_setopt(c, CURLOPT_READDATA, &e);
        curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(mensagem->size()));
        // Only whole megabytes count. A 5.5 MB message with the defaults gets 120000 + 5 * 10000 =
        // 170000 ms, and a message under 1 MB gets the base alone.
        const qint64 limite = qint64(m_config.TempoBaseMs) + mensagem->size() / (1024 * 1024) * m_config.TempoPorMegabyteMs;
        curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(limite));
    } else {
        // Greeting, TLS and login only.
        curl_easy_setopt(c, CURLOPT_CONNECT_ONLY, 1L);
        curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(m_config.TempoBaseMs));
    }
    const CURLcode r = curl_easy_perform(c);
    // Set before the result is checked, so UsouTls also answers for a failed attempt.
    m_usouTls = m_config.TlsImplicito || e.usouStartTls;
    if (r == CURLE_OK)
        return;
    // A cancel reaches here as an abort error from libcurl. It is checked first so that it
    // surfaces as EJobCanceled rather than as an SMTP failure.
    if (e.cancelado)
        throw EJobCanceled();
    if (r == CURLE_USE_SSL_FAILED)
        throw ESmtp(QStringLiteral("O servidor SMTP %1 não estabeleceu uma conexão segura (STARTTLS recusado ou não "
                                   "oferecido): a senha não é enviada sem criptografia. Use TLS desde o início "
                                   "(parâmetro SSL = \"S\" do grupo SMTP) ou um servidor que ofereça STARTTLS.")
                        .arg(m_config.Host));
    // Uses libcurl's detailed message when it wrote one, else the generic text for the error code.
    QString texto = QString::fromUtf8(*erro ? erro : curl_easy_strerror(r)).trimmed();
    if (r == CURLE_OPERATION_TIMEDOUT)
        texto = QStringLiteral("Tempo esgotado (%1).").arg(texto);
    // The last server reply is added, except on timeouts and failed connections.
    if (!e.ultimaResposta.isEmpty() && r != CURLE_OPERATION_TIMEDOUT && r != CURLE_COULDNT_CONNECT)
        texto += QStringLiteral(" - ") + QString::fromUtf8(e.ultimaResposta);
    throw ESmtp(texto);
}
