#pragma once

// A server on a free loopback port that misbehaves the way slow or broken
// peers do, for the tests of windows that talk to servers:
//   Silent        accepts the connection and never says anything
//   Trickle       sends one byte per second of a never-ending answer
//   CloseMidAnswer sends the start of an answer and closes the connection
// Every connection is served on the peer's own thread; the peer stops by
// itself when destroyed. It speaks no protocol, so it serves as an HTTP, HTTPS
// or SMTP peer alike (TLS handshakes simply stall).

#include <QString>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

class MisbehavingPeer {
public:
    enum class Mode { Silent, Trickle, CloseMidAnswer };

    explicit MisbehavingPeer(Mode mode, std::string answerStart = "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n")
        : m_mode(mode), m_answer(std::move(answerStart))
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(m_listener, 64);
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~MisbehavingPeer()
    {
        m_stop = true;
        m_thread.join();
        for (int s : m_clients)
            ::close(s);
        ::close(m_listener);
    }
    MisbehavingPeer(const MisbehavingPeer &) = delete;
    MisbehavingPeer &operator=(const MisbehavingPeer &) = delete;

    int port() const { return m_port; }
    QString host() const { return QStringLiteral("127.0.0.1"); }
    QString url(const QString &scheme = QStringLiteral("http")) const
    {
        return QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(m_port);
    }
    int connections() const { return m_connections.load(); }

private:
    void serve()
    {
        auto lastTrickle = std::chrono::steady_clock::now();
        while (!m_stop) {
            pollfd p{m_listener, POLLIN, 0};
            if (::poll(&p, 1, 50) > 0) {
                const int client = ::accept(m_listener, nullptr, nullptr);
                if (client >= 0) {
                    ++m_connections;
                    welcome(client);
                }
            }
            drainInput();
            const auto now = std::chrono::steady_clock::now();
            if (m_mode == Mode::Trickle && now - lastTrickle >= std::chrono::seconds(1)) {
                lastTrickle = now;
                for (int s : m_clients)
                    (void)::send(s, "x", 1, MSG_NOSIGNAL);
            }
        }
    }
    void welcome(int client)
    {
        if (m_mode == Mode::CloseMidAnswer) {
            (void)::send(client, m_answer.data(), m_answer.size() / 2 + 1, MSG_NOSIGNAL);
            ::close(client);
            return;
        }
        m_clients.push_back(client);
    }
    // reads and forgets whatever the clients send, so that they never block on a full buffer
    void drainInput()
    {
        char buffer[4096];
        for (int s : m_clients) {
            while (::recv(s, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
            }
        }
    }

    Mode m_mode;
    std::string m_answer;
    int m_listener = -1;
    int m_port = 0;
    std::thread m_thread;
    std::atomic_bool m_stop{false};
    std::atomic_int m_connections{0};
    std::vector<int> m_clients;
};
