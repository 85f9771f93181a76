/*
 * Turns an HTTP answer into error text for the user and refuses statuses the caller did not
 * accept. Exigir returns an accepted answer unchanged. Otherwise it raises with Descrever's text:
 * the status line, plus MensagemServidor's short extract of the body.
 */
#include "support/RespostaHttp.h"

#include "platform/net/HttpError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace RespostaHttp {

namespace {

// Enough for a sentence; a whole error page is not a message.
constexpr qsizetype MaiorMensagem = 300;

// An "errors" array wins, each element converted to text and joined by CR. Otherwise the first
// non-blank of message, error_description and error is used, trimmed. For example
// {"errors":["a","b"],"message":"c"} gives "a\rb".
QString TextoJson(const QJsonObject &objeto)
{
    QStringList partes;
    for (const QJsonValue &v : objeto.value(QStringLiteral("errors")).toArray())
        partes << v.toVariant().toString();
    if (!partes.isEmpty())
        return partes.join(QLatin1Char('\r'));
    for (const char *membro : {"message", "error_description", "error"}) {
        const QJsonValue v = objeto.value(QLatin1String(membro));
        if (v.isString() && !v.toString().trimmed().isEmpty())
            return v.toString().trimmed();
    }
    return QString();
}

} // namespace

QString MensagemServidor(const HttpResponse &resposta)
{
    const QByteArray corpo = resposta.body.trimmed();
    if (corpo.isEmpty())
        return QString();
    const QJsonDocument json = QJsonDocument::fromJson(corpo);
    if (json.isObject())
        return TextoJson(json.object()).left(MaiorMensagem);
    const QByteArray tipo = resposta.header("Content-Type").toLower();
    // A body without a Content-Type header is still read as plain text.
    if (!tipo.isEmpty() && !tipo.startsWith("text/plain"))
        return QString(); // an HTML page or a binary says nothing readable
    // simplified turns line breaks and runs of whitespace into single spaces; the result is cut to
    // 300 characters.
    return QString::fromUtf8(corpo).simplified().left(MaiorMensagem);
}

QString Descrever(const HttpResponse &resposta)
{
    // Without a status line, a code alone is shown; for example 404 gives "HTTP 404".
    QString texto = resposta.statusLine.isEmpty() ? QStringLiteral("HTTP %1").arg(resposta.statusCode)
                                                  : resposta.statusLine;
    const QString mensagem = MensagemServidor(resposta);
    if (!mensagem.isEmpty())
        texto += QLatin1Char('\r') + mensagem;
    return texto;
}

HttpResponse Exigir(HttpResponse resposta, std::initializer_list<int> aceitos, const QString &prefixo)
{
    for (int status : aceitos)
        if (resposta.statusCode == status)
            return resposta;
    // The text is built before resposta is moved into the exception, because Descrever reads it.
    const QString texto = prefixo + Descrever(resposta);
    throw EHttpProtocolError(std::move(resposta), texto);
}

} // namespace RespostaHttp
