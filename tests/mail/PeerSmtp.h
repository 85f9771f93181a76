#pragma once

// A small SMTP peer on a free loopback port, for what a real server will not
// do on request: it offers the extensions it is given (say AUTH without
// STARTTLS), remembers every command line it receives, and after the data
// of a message either answers or stays silent, like a relay that stalls
// after DATA. One connection at a time; stops by itself when destroyed.

#include <QString>
#include <QStringList>

#include <arpa/inet.h>
#include <atomic>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

class PeerSmtp {
public:
    enum class AposDados { Responder, Calar };

    explicit PeerSmtp(QStringList extensoes, AposDados aposDados = AposDados::Responder)
        : m_extensoes(std::move(extensoes)), m_aposDados(aposDados)
    {
        m_escuta = ::socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        ::setsockopt(m_escuta, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in endereco{};
        endereco.sin_family = AF_INET;
        endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_escuta, reinterpret_cast<sockaddr *>(&endereco), sizeof endereco);
        ::listen(m_escuta, 8);
        socklen_t tamanho = sizeof endereco;
        ::getsockname(m_escuta, reinterpret_cast<sockaddr *>(&endereco), &tamanho);
        m_porta = ntohs(endereco.sin_port);
        m_thread = std::thread([this] { servir(); });
    }
    ~PeerSmtp()
    {
        m_parar = true;
        m_thread.join();
        ::close(m_escuta);
    }
    PeerSmtp(const PeerSmtp &) = delete;
    PeerSmtp &operator=(const PeerSmtp &) = delete;

    int porta() const { return m_porta; }
    // Every command line received (message data excluded).
    QStringList comandos() const
    {
        std::lock_guard trava(m_mutex);
        return m_comandos;
    }
    // Messages whose data arrived whole (answered or not).
    int mensagensRecebidas() const { return m_mensagens.load(); }

private:
    void servir()
    {
        while (!m_parar) {
            pollfd p{m_escuta, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const int cliente = ::accept(m_escuta, nullptr, nullptr);
            if (cliente < 0)
                continue;
            conversar(cliente);
            ::close(cliente);
        }
    }

    bool enviar(int s, const std::string &texto) { return ::send(s, texto.data(), texto.size(), MSG_NOSIGNAL) >= 0; }

    // The next line (without CRLF); false when the client left or we stop.
    bool linha(int s, std::string &saida)
    {
        while (!m_parar) {
            const size_t fim = m_buffer.find("\r\n");
            if (fim != std::string::npos) {
                saida = m_buffer.substr(0, fim);
                m_buffer.erase(0, fim + 2);
                return true;
            }
            pollfd p{s, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            char dados[4096];
            const ssize_t n = ::recv(s, dados, sizeof dados, 0);
            if (n <= 0)
                return false;
            m_buffer.append(dados, size_t(n));
        }
        return false;
    }

    void conversar(int s)
    {
        m_buffer.clear();
        enviar(s, "220 peer ESMTP\r\n");
        std::string comando;
        while (linha(s, comando)) {
            {
                std::lock_guard trava(m_mutex);
                m_comandos << QString::fromStdString(comando);
            }
            const QString c = QString::fromStdString(comando).toUpper();
            if (c.startsWith(QLatin1String("EHLO"))) {
                std::string resposta = "250-peer\r\n";
                for (const QString &e : m_extensoes)
                    resposta += "250-" + e.toStdString() + "\r\n";
                resposta += "250 8BITMIME\r\n";
                enviar(s, resposta);
            } else if (c.startsWith(QLatin1String("AUTH"))) {
                enviar(s, "235 2.7.0 Authentication successful\r\n");
            } else if (c.startsWith(QLatin1String("STARTTLS"))) {
                enviar(s, "454 4.7.0 TLS not available\r\n");
            } else if (c == QLatin1String("DATA")) {
                enviar(s, "354 End data with <CR><LF>.<CR><LF>\r\n");
                std::string dado;
                while (linha(s, dado) && dado != ".") {
                }
                ++m_mensagens;
                if (m_aposDados == AposDados::Calar) {
                    while (linha(s, dado)) {
                    }
                    return;
                }
                enviar(s, "250 2.0.0 Ok: queued\r\n");
            } else if (c == QLatin1String("QUIT")) {
                enviar(s, "221 Bye\r\n");
                return;
            } else {
                enviar(s, "250 Ok\r\n");
            }
        }
    }

    QStringList m_extensoes;
    AposDados m_aposDados;
    int m_escuta = -1;
    int m_porta = 0;
    std::thread m_thread;
    std::atomic_bool m_parar{false};
    std::atomic_int m_mensagens{0};
    mutable std::mutex m_mutex;
    QStringList m_comandos;
    std::string m_buffer;
};
