#pragma once

// A web peer on a free loopback port, over http or (with a certificate and
// key) https, serving from its own thread. Tests that include this link
// cpp-httplib themselves.

#include <QString>
#include <chrono>
#include <condition_variable>
#include <httplib.h>
#include <memory>
#include <mutex>
#include <thread>

class LocalWebServer {
public:
    LocalWebServer() : m_server(std::make_unique<httplib::Server>()) { start(); }
    LocalWebServer(const QString &certFile, const QString &keyFile)
        : m_server(std::make_unique<httplib::SSLServer>(certFile.toLocal8Bit().constData(),
                                                        keyFile.toLocal8Bit().constData())),
          m_https(true)
    {
        start();
    }
    ~LocalWebServer()
    {
        release();
        m_server->stop();
        m_thread.join();
    }
    LocalWebServer(const LocalWebServer &) = delete;
    LocalWebServer &operator=(const LocalWebServer &) = delete;

    httplib::Server &server() { return *m_server; }
    int port() const { return m_port; }
    // "http://127.0.0.1:port" or "https://..."
    QString base() const { return QStringLiteral("%1://127.0.0.1:%2").arg(m_https ? "https" : "http").arg(m_port); }
    QString url(const char *path) const { return base() + QString::fromUtf8(path); }

    // A handler may hold its answer back until the test is over (or maxMs).
    void holdUntilReleased(int maxMs)
    {
        std::unique_lock lock(m_mutex);
        m_released.wait_for(lock, std::chrono::milliseconds(maxMs), [this] { return m_isReleased; });
    }
    void release()
    {
        std::lock_guard lock(m_mutex);
        m_isReleased = true;
        m_released.notify_all();
    }

private:
    void start()
    {
        m_port = m_server->bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server->listen_after_bind(); });
        // stop() is ignored until the accept loop runs.
        while (!m_server->is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    std::unique_ptr<httplib::Server> m_server;
    bool m_https = false;
    int m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_isReleased = false;
};
