#pragma once

// The maker's hosts played on 127.0.0.1 for one test: a program folder whose
// Parametros.ini points the maker's hosts at local servers and whose
// Servico.ini holds the secrets the servers expect.

#include "LocalWebServer.h"
#include "TestCertificates.h"
#include "TestFolder.h"

#include <QFile>
#include <QStringList>
#include <QtTest>

namespace maker {

inline const TestCertificates &certificados()
{
    static const TestCertificates c;
    return c;
}

// A server of the test authority that the program folder trusts.
inline std::unique_ptr<LocalWebServer> servidorHttps()
{
    const TestCertificates::Authority &a = certificados().trusted();
    return std::make_unique<LocalWebServer>(a.certFile, a.keyFile);
}

// A server whose certificate comes from another authority.
inline std::unique_ptr<LocalWebServer> servidorEstranho()
{
    const TestCertificates::Authority &a = certificados().stranger();
    return std::make_unique<LocalWebServer>(a.certFile, a.keyFile);
}

inline const QByteArray ClienteV1 = "cliente-v1-0123456789012345678901234567890123";
inline const QByteArray SegredoV1 = "segredo-v1-abcd";
inline const QByteArray ProvaEmpresa = "prova-empresa!";
inline const QByteArray ProvaDiaria = "diaria";

class Pasta {
public:
    // hosts: lines for [ServicosZenvik] such as "API=https://127.0.0.1:1234".
    explicit Pasta(const QStringList &hosts = {}, const QByteArray &codEmpresa = "77")
    {
        escreverParametros(hosts, codEmpresa);
        escreverSegredos({"ClienteV1=" + ClienteV1, "SegredoV1=" + SegredoV1, "ProvaEmpresa=" + ProvaEmpresa,
                          "ProvaDiaria=" + ProvaDiaria});
    }

    void escreverParametros(const QStringList &hosts, const QByteArray &codEmpresa = "77") const
    {
        QByteArray ini = "[Banco]\nBanco=DevartFireBird\nVersaoFirebird=3\n[Paths]\nDB=MONO:expedora.fdb\n"
                         "[CodigoDaEmpresa]\nCodEmpresa="
                         + codEmpresa + "\n[ServicosZenvik]\n";
        for (const QString &h : hosts)
            ini += h.toUtf8() + "\n";
        if (certificados().isValid())
            ini += "CertificadoCA=" + certificados().trusted().caFile.toUtf8() + "\n";
        folder.writeSettings(ini);
    }
    void escreverSegredos(const QList<QByteArray> &linhas) const
    {
        QFile f(folder.filePath(QStringLiteral("Servico.ini")));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[ZPXSERVER]\nSENHA=0123456789abcdef0123456789abcdef\n[ZENVIK]\n");
        for (const QByteArray &l : linhas)
            f.write(l + "\n");
    }

    TestFolder folder;
};

} // namespace maker
