/*
 * Loads the host addresses from the settings file and the path of the secrets file, then builds
 * checked service URLs and reads secrets on demand. Carregar keeps the raw texts. Url validates a
 * host only when a call asks for it, so an unconfigured host fails only the calls that use it.
 * Secrets are read from the file on each request, so a change to the file is seen without loading
 * again.
 */
#include "support/ServicosZenvik.h"

#include "platform/core/AppPaths.h"
#include "platform/core/IniFile.h"
#include "platform/net/HttpClient.h"
#include "session/ZPXServiceSecrets.h"

#include <QDir>
#include <QUrl>

TServicosZenvik TServicosZenvik::Carregar()
{
    const QDir pasta(AppPaths::executableDir());
    const IniFile parametros(AppPaths::settingsFile());
    const QString secao = QString::fromLatin1(SecaoEnderecos);
    TServicosZenvik s;
    for (THost host : {THost::Servicos, THost::API, THost::Tickets})
        s.m_hosts[int(host)] = parametros.readString(secao, Chave(host), QString());
    s.m_downloads = parametros.readString(secao, QStringLiteral("Downloads"), QString());
    const QString ca = parametros.readString(secao, QStringLiteral("CertificadoCA"), QString());
    if (!ca.isEmpty())
        s.m_certificadoCA = pasta.filePath(ca); // an absolute name stays as it is
    s.m_arquivoSegredos = pasta.filePath(QString::fromLatin1(TZPXServiceSecrets::FileName));
    return s;
}

QString TServicosZenvik::Chave(THost host)
{
    switch (host) {
    case THost::Servicos:
        return QStringLiteral("Servicos");
    case THost::API:
        return QStringLiteral("API");
    case THost::Tickets:
        return QStringLiteral("Tickets");
    }
    // Not reached for the three enumerators; it gives the function a return on every path.
    return QString();
}

QString TServicosZenvik::Url(THost host, TEsquema esquema, const QString &caminho) const
{
    QString base = m_hosts[int(host)].trimmed();
    if (base.isEmpty())
        throw EServicosZenvik(
            QStringLiteral("Endereço dos serviços da Zenvik não configurado: informe [%1] %2 no arquivo Parametros.ini.")
                .arg(QString::fromLatin1(SecaoEnderecos), Chave(host)));
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    // A scheme is added only when none is written. A written scheme is kept even if it differs
    // from esquema, and is checked below.
    if (!base.contains(QLatin1String("://")))
        base = (esquema == TEsquema::Https ? QStringLiteral("https://") : QStringLiteral("http://")) + base;
    const QUrl url(base);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw EServicosZenvik(QStringLiteral("Endereço inválido em [%1] %2 do arquivo Parametros.ini: %3")
                                  .arg(QString::fromLatin1(SecaoEnderecos), Chave(host), m_hosts[int(host)]));
    if (esquema == TEsquema::Https && scheme != QLatin1String("https"))
        throw EServicosZenvik(QStringLiteral("O endereço em [%1] %2 do arquivo Parametros.ini deve usar https.")
                                  .arg(QString::fromLatin1(SecaoEnderecos), Chave(host)));
    // caminho is appended as it is, with no encoding.
    return base + caminho;
}

QString TServicosZenvik::UrlDownloads() const
{
    // An explicit Downloads setting wins; it is trimmed but not checked.
    if (!m_downloads.trimmed().isEmpty())
        return m_downloads.trimmed();
    // Empty is returned instead of raising, so an installation may leave downloads unconfigured.
    if (m_hosts[int(THost::Servicos)].trimmed().isEmpty())
        return QString();
    return Url(THost::Servicos, TEsquema::Http, QStringLiteral("/dw/"));
}

QString TServicosZenvik::Segredo(const char *chaveLatin1) const
{
    const QString chave = QString::fromLatin1(chaveLatin1);
    const IniFile segredos(m_arquivoSegredos);
    const QString valor = segredos.readString(QString::fromLatin1(SecaoSegredos), chave, QString());
    // An empty value counts as absent.
    if (valor.isEmpty())
        throw EServicosZenvik(QStringLiteral("Configuração ausente: informe [%1] %2 no arquivo %3.")
                                  .arg(QString::fromLatin1(SecaoSegredos), chave,
                                       QString::fromLatin1(TZPXServiceSecrets::FileName)));
    return valor;
}

QString TServicosZenvik::SegredoOpcional(const char *chaveLatin1) const
{
    const IniFile segredos(m_arquivoSegredos);
    return segredos.readString(QString::fromLatin1(SecaoSegredos), QString::fromLatin1(chaveLatin1), QString());
}

void TServicosZenvik::Configurar(HttpClient &cliente) const { cliente.setExtraCaFile(m_certificadoCA); }
