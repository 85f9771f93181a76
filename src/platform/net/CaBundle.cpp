#include "platform/net/CaBundle.h"

#include "platform/net/HttpError.h"

#include <QFile>
#include <curl/curl.h>

// The system's certificate authorities followed by those of an extra file:
// libcurl takes one bundle, and the extra file must add, not replace.
QByteArray CaBundle::caBundleWith(const QString &extraCaFile)
{
    static const QByteArray system = [] {
        const curl_version_info_data *info = curl_version_info(CURLVERSION_NOW);
        QFile file(QString::fromLocal8Bit(info && info->cainfo ? info->cainfo : "/etc/ssl/certs/ca-certificates.crt"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    QFile extra(extraCaFile);
    if (!extra.open(QIODevice::ReadOnly))
        throw EHttpError(EHttpError::Kind::Network, QStringLiteral("Não foi possível ler o arquivo de certificados %1: %2")
                                                        .arg(extraCaFile, extra.errorString()));
    return system + '\n' + extra.readAll();
}

