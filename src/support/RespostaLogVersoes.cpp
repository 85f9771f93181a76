/*
 * Reads the version-log answer. The strict JSON readers check the envelope and each entry. Entries
 * of other companies are dropped unless the user sees everything, and each date is parsed in the
 * workstation's short date format.
 */
#include "support/RespostaLogVersoes.h"

#include "support/LeitorJson.h"

#include <QLocale>
#include <cmath>
#include <limits>

QDateTime DataCurtaParaDataHora(const QString &texto)
{
    const QLocale local;
    const QString formato = local.dateFormat(QLocale::ShortFormat);
    const QString limpo = texto.trimmed();
    // Tries the date alone, then with seconds, then with minutes; the first valid result wins. A
    // text with hours and minutes only fails the first two formats and matches the third.
    for (const QString &comHora : {formato, formato + QStringLiteral(" HH:mm:ss"), formato + QStringLiteral(" HH:mm")}) {
        const QDateTime data = local.toDateTime(limpo, comHora);
        if (data.isValid())
            return data;
    }
    throw EConvertError(QStringLiteral("'%1' não é uma data válida").arg(texto));
}

QVector<TVersaoLog> LerRespostaLogVersoes(const QByteArray &resposta, const QString &usuario,
                                          const QString &codEmpresa)
{
    const QJsonObject objeto = LeitorJson::Objeto(resposta);
    if (!LeitorJson::Logico(objeto, QStringLiteral("success")))
        throw ELogVersoes(LeitorJson::Texto(objeto, QStringLiteral("message")));
    // This one user name sees the entries of every company.
    const bool todas = usuario == QLatin1String("ZENVIK");
    QVector<TVersaoLog> versoes;
    for (const QJsonValue &valor : LeitorJson::Lista(objeto, QStringLiteral("result"))) {
        // A list element that is not an object is reported under "result".
        const QJsonObject item = LeitorJson::Objeto(valor, QStringLiteral("result"));
        const QString empresa = LeitorJson::Texto(item, QStringLiteral("empresa"));
        // Entries with an empty company are kept for every user.
        if (!todas && !empresa.isEmpty() && empresa != codEmpresa)
            continue;
        // Rounded before the check, so 3.6 becomes 4. The test is negated so that a value that
        // compares false, such as NaN, is also refused before the int conversion.
        const double versao = std::round(LeitorJson::Numero(item, QStringLiteral("versao")));
        if (!(std::abs(versao) <= double(std::numeric_limits<int>::max())))
            throw ERespostaInvalida(QStringLiteral("Resposta inválida do servidor: versão fora do esperado."));
        TVersaoLog v;
        v.Versao = int(versao);
        v.Data = DataCurtaParaDataHora(LeitorJson::Texto(item, QStringLiteral("data")));
        v.Descricao = LeitorJson::Texto(item, QStringLiteral("descricao"));
        v.Empresa = empresa;
        versoes.append(v);
    }
    return versoes;
}
