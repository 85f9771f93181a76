/*
 * Builds two separate certificate authorities in a temporary folder by running the openssl tool,
 * each signing a server certificate for 127.0.0.1. The constructor makes the trusted authority
 * first and the stranger only if that worked. make writes an extensions file and chains three
 * openssl runs, and run keeps the first failure in m_error, which isValid reads.
 */
#include "TestCertificates.h"

#include <QFile>
#include <QProcess>

TestCertificates::TestCertificates()
{
    // Without a temporary folder no openssl run is tried, and both authorities stay empty.
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    m_trusted = make(QStringLiteral("trusted"));
    if (m_error.isEmpty())
        m_stranger = make(QStringLiteral("stranger"));
}

bool TestCertificates::run(const QStringList &arguments)
{
    QProcess openssl;
    openssl.setWorkingDirectory(m_dir.path());
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"), arguments);
    // A run fails on a 60 s timeout, a crash or a non-zero exit. The tool's merged output goes
    // into the message so the reason shows.
    if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0) {
        m_error = QStringLiteral("openssl %1: %2 %3")
                      .arg(arguments.join(' '), openssl.errorString(), QString::fromLocal8Bit(openssl.readAll()));
        return false;
    }
    return true;
}

TestCertificates::Authority TestCertificates::make(const QString &name)
{
    Authority a;
    a.caFile = m_dir.filePath(name + "-ca.pem");
    a.certFile = m_dir.filePath(name + "-server.pem");
    a.keyFile = m_dir.filePath(name + "-server.key");
    const QString caKey = m_dir.filePath(name + "-ca.key");
    const QString request = m_dir.filePath(name + "-server.csr");
    const QString extensions = m_dir.filePath(name + "-server.ext");

    QFile ext(extensions);
    if (!ext.open(QIODevice::WriteOnly)) {
        m_error = ext.errorString();
        return a;
    }
    ext.write("basicConstraints=CA:FALSE\n"
              "keyUsage=digitalSignature,keyEncipherment\n"
              "extendedKeyUsage=serverAuth\n"
              "subjectAltName=IP:127.0.0.1,DNS:localhost\n");
    ext.close();

    // The && chain stops at the first failed step: the self-signed authority, then the server key
    // and request, then the request signed with the extensions file.
    const bool ok =
        run({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=Expedora test CA " + name,
             "-keyout", caKey, "-out", a.caFile})
        && run({"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1", "-keyout", a.keyFile, "-out", request})
        && run({"x509", "-req", "-in", request, "-CA", a.caFile, "-CAkey", caKey, "-CAcreateserial", "-days", "2",
                "-extfile", extensions, "-out", a.certFile});
    if (!ok && m_error.isEmpty())
        m_error = QStringLiteral("openssl failed");
    // The paths are returned even after a failure, so callers must check isValid first.
    return a;
}
