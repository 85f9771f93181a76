#pragma once

// A stand-in for the site's connection service on 127.0.0.1: it checks the
// service credentials and answers the database list as the real one does
// (encoded with a key table of the test's own), or however a test asks.

#include "TestFolder.h"
#include "session/ZPXConnection.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <httplib.h>
#include <mutex>
#include <thread>
#include <zlib.h>

namespace zpxtest {

inline const QByteArray ServicePassword = "0123456789abcdef0123456789abcdef";

inline QByteArray keyTable()
{
    QByteArray table(4096, '\0');
    for (int i = 0; i < table.size(); ++i)
        table[i] = char((i * 131 + 17) ^ (i >> 4));
    return table;
}

// The service's encoding of a text; `claimedLength` lets a test lie in the header.
inline QByteArray encode(const QByteArray &text, quint32 start, qint64 claimedLength = -1)
{
    const QByteArray key = keyTable();
    QByteArray xored = text;
    for (qsizetype k = 0; k < xored.size(); ++k)
        xored[k] = char(xored[k] ^ key[(start + k) % 4096]);
    uLongf size = compressBound(uLong(xored.size()));
    QByteArray stream(qsizetype(size), '\0');
    compress2(reinterpret_cast<Bytef *>(stream.data()), &size, reinterpret_cast<const Bytef *>(xored.constData()),
              uLong(xored.size()), Z_BEST_COMPRESSION);
    stream.resize(qsizetype(size));
    const quint32 length = claimedLength < 0 ? quint32(text.size()) : quint32(claimedLength);
    QByteArray answer;
    for (quint32 v : {start, length})
        for (int b = 0; b < 4; ++b)
            answer.append(char((v >> (8 * b)) & 0xFF));
    return answer + stream;
}

// Two companies, Windows-1252 text. The first has two main databases (one
// of them of an unknown kind "Z"), a catalogue, an access-control database
// and per-user databases of either main database; the second has one main.
inline QByteArray sampleList()
{
    return "[{\"codigo\":1,\"nome\":\"Cal\xE7" "ados Sul \x96 \x93Matriz\x94\",\"cnpj\":\"x\",\"bancos\":["
           "{\"id\":7,\"host\":\"srv1:/dados/matriz.fdb\",\"password\":\"pw-matriz\",\"type\":\"G\",\"description\":\"Matriz\",\"parent\":0},"
           "{\"id\":8,\"host\":\"srv1:/dados/filial.fdb\",\"password\":\"pw-filial\",\"type\":\"Z\",\"description\":\"Filial \x80\",\"parent\":0},"
           "{\"id\":9,\"host\":\"srv1:/dados/catalogo.fdb\",\"password\":\"pw-cat\",\"type\":\"C\",\"description\":\"Cat\xE1logo\",\"parent\":0},"
           "{\"id\":10,\"host\":\"srv1:/dados/acesso.fdb\",\"password\":\"pw-ac\",\"type\":\"A\",\"description\":\"Acesso\",\"parent\":0},"
           "{\"id\":11,\"host\":\"srv1:/dados/user8.fdb\",\"password\":\"pw-u8\",\"type\":\"O\",\"description\":\"Usu\xE1rio 8\",\"parent\":8},"
           "{\"id\":12,\"host\":\"srv1:/dados/user7.fdb\",\"password\":\"pw-u7\",\"type\":\"O\",\"description\":\"Usu\xE1rio 7\",\"parent\":7},"
           "{\"id\":13,\"host\":\"srv1:/dados/user7b.fdb\",\"password\":\"pw-u7b\",\"type\":\"O\",\"description\":\"Usu\xE1rio 7b\",\"parent\":\"7\"}"
           "]},"
           "{\"codigo\":2,\"nome\":\"Norte\",\"bancos\":["
           "{\"id\":20,\"host\":\"srv2:/dados/norte.fdb\",\"password\":\"pw-norte\",\"type\":\"G\",\"description\":\"Norte\",\"parent\":0},"
           "{\"id\":21,\"host\":\"srv2:/dados/cat-norte.fdb\",\"password\":\"pw-cn\",\"type\":\"C\",\"description\":\"Cat Norte\",\"parent\":0}"
           "]}]";
}

// The service: a folder with the secrets file and a loopback HTTP server.
class Service {
public:
    using Handler = std::function<void(const httplib::Request &, httplib::Response &)>;

    Service()
    {
        writeSecrets(ServicePassword, keyTable());
        m_server.Get(TZPXConnection::ListPath, [this](const httplib::Request &req, httplib::Response &res) {
            ++m_requests;
            const std::string expected = "Basic " + ("zpx:" + ServicePassword).toBase64().toStdString();
            if (req.get_header_value("Authorization") != expected) {
                res.status = 401;
                return;
            }
            Handler answer;
            {
                std::lock_guard lock(m_mutex);
                answer = m_answer;
            }
            answer(req, res);
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        answerList(sampleList());
    }
    ~Service()
    {
        release();
        m_server.stop();
        m_thread.join();
    }

    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    int requests() const { return m_requests; }
    const TestFolder &folder() const { return m_folder; }

    void answer(Handler handler)
    {
        std::lock_guard lock(m_mutex);
        m_answer = std::move(handler);
    }
    void answerBytes(const QByteArray &body, int status = 200)
    {
        answer([body, status](const httplib::Request &, httplib::Response &res) {
            res.status = status;
            res.set_content(body.toStdString(), "application/octet-stream");
        });
    }
    void answerList(const QByteArray &json, quint32 start = 1234) { answerBytes(encode(json, start)); }
    // Keeps the answer back until the test ends.
    void answerNothing()
    {
        answer([this](const httplib::Request &, httplib::Response &res) {
            std::unique_lock lock(m_mutex);
            m_released.wait_for(lock, std::chrono::seconds(10), [this] { return m_isReleased; });
            res.set_content("[]", "text/plain");
        });
    }

    // Servico.ini with the password and the key table file beside it;
    // an empty table leaves the file out.
    void writeSecrets(const QByteArray &password, const QByteArray &table) const
    {
        QFile ini(m_folder.filePath(QStringLiteral("Servico.ini")));
        ini.open(QIODevice::WriteOnly | QIODevice::Truncate);
        ini.write("[ZPXSERVER]\r\nSENHA=" + password + "\r\nCHAVES=chaves.bin\r\n");
        QFile::remove(m_folder.filePath(QStringLiteral("chaves.bin")));
        if (table.isEmpty())
            return;
        QFile keys(m_folder.filePath(QStringLiteral("chaves.bin")));
        keys.open(QIODevice::WriteOnly);
        keys.write(table);
    }

private:
    void release()
    {
        std::lock_guard lock(m_mutex);
        m_isReleased = true;
        m_released.notify_all();
    }

    TestFolder m_folder;
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_isReleased = false;
    Handler m_answer;
    std::atomic<int> m_requests = 0;
};

} // namespace zpxtest
