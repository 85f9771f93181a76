#pragma once

#include <QString>
#include <QTemporaryDir>

// Certificate authorities made for one test run with the openssl tool: each
// signs a server certificate for 127.0.0.1 (as IP address and as name). A
// client that trusts one authority must refuse the other's server.
class TestCertificates {
public:
    struct Authority {
        QString caFile;   // PEM certificate of the authority
        QString certFile; // server certificate for 127.0.0.1
        QString keyFile;  // its private key
    };

    TestCertificates();

    // Empty when the certificates could not be made (then error() says why).
    bool isValid() const { return m_error.isEmpty(); }
    const QString &error() const { return m_error; }

    const Authority &trusted() const { return m_trusted; }
    const Authority &stranger() const { return m_stranger; }

private:
    Authority make(const QString &name);
    bool run(const QStringList &arguments);

    QTemporaryDir m_dir;
    QString m_error;
    Authority m_trusted;
    Authority m_stranger;
};
