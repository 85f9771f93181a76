/*
 * Runs the python3 test SMTP script as a child process, passing it a temporary output folder plus
 * any extra options. The constructor waits for a first output line of the form "PORTA n". If it
 * never arrives, the port stays zero, ativo() is false and EXIGIR_SERVIDOR skips the test.
 * mensagens() reads the stored files back, and the destructor closes the child's input and waits
 * for it, killing it after five seconds.
 */
#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The aiosmtpd server of the tests on a free port of 127.0.0.1; what it
// receives is read back as one JSON object per message.
class ServidorSmtp {
public:
    explicit ServidorSmtp(const QStringList &opcoes = {})
    {
        m_processo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_processo.start(QStringLiteral("/usr/bin/python3"),
                         QStringList{QStringLiteral(MAIL_TEST_DIR "/servidor_smtp.py"), m_saida.path()} + opcoes);
        if (!m_processo.waitForStarted(10000))
            return;
        QElapsedTimer t;
        t.start();
        // Allows up to 15 s for the first line. If none arrives, or it does not start with "PORTA
        // ", m_porta stays 0.
        while (t.elapsed() < 15000 && !m_processo.canReadLine())
            m_processo.waitForReadyRead(500);
        const QByteArray linha = m_processo.readLine().trimmed();
        if (linha.startsWith("PORTA "))
            m_porta = linha.mid(6).toInt();
    }
    ~ServidorSmtp()
    {
        m_processo.closeWriteChannel();
        if (!m_processo.waitForFinished(5000))
            m_processo.kill();
        // The second wait lets the process end after a kill.
        m_processo.waitForFinished(2000);
    }
    int porta() const { return m_porta; }
    bool ativo() const { return m_porta > 0; }

    QList<QJsonObject> mensagens() const
    {
        QList<QJsonObject> lista;
        const QDir d(m_saida.path());
        // Files are read in name order. A file that cannot be opened or parsed yields an empty
        // object in the list rather than being skipped.
        for (const QString &nome : d.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
            QFile f(d.filePath(nome));
            f.open(QIODevice::ReadOnly);
            lista << QJsonDocument::fromJson(f.readAll()).object();
        }
        return lista;
    }

private:
    QTemporaryDir m_saida;
    QProcess m_processo;
    int m_porta = 0;
};

#define EXIGIR_SERVIDOR(s)                                                                                            \
    if (!(s).ativo())                                                                                                  \
    QSKIP("aiosmtpd (python3-aiosmtpd) could not start")
