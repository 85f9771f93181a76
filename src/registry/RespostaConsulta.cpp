/*
 * Turns the company-lookup service's JSON answer into cleaned, mostly upper-case text fields, and
 * checks and strips a CNPJ before a lookup. Missing members and members of the wrong kind read as
 * empty. Every field goes through semControles, so none of them can break across lines.
 */
#include "registry/RespostaConsulta.h"

#include "support/LeitorJson.h"
#include "textutil/TextoUtil.h"

#include <QJsonArray>
#include <cmath>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// Numbers are accepted as their text (a street number may come as one).
QString texto(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble()) {
        const double n = v.toDouble();
        // Whole numbers below 1e15 print without a decimal part, e.g. 123.0 gives "123" and 12.5
        // gives "12.5".
        return std::abs(n) < 1e15 && n == std::floor(n) ? QString::number(qint64(n)) : QString::number(n);
    }
    return {};
}

// Single-line values: a control character becomes a blank.
QString semControles(const QString &s)
{
    QString r;
    r.reserve(s.size());
    for (QChar c : s)
        r += (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
                 ? QLatin1Char(' ')
                 : c;
    return r;
}

QString maiusculo(const QJsonValue &v)
{
    return semControles(texto(v)).toUpper();
}

QString inalterado(const QJsonValue &v)
{
    return semControles(texto(v));
}

QJsonObject primeiro(const QJsonValue &lista)
{
    const QJsonArray a = lista.toArray();
    // A member that is not an array, or an empty one, gives an empty object, whose lookups then
    // read as empty.
    return a.isEmpty() ? QJsonObject() : a.first().toObject();
}

} // namespace

TDadosConsulta LerRespostaConsulta(const QByteArray &resposta)
{
    QJsonParseError erro;
    const QJsonDocument doc = QJsonDocument::fromJson(resposta, &erro);
    if (erro.error != QJsonParseError::NoError || !doc.isObject())
        throw ERespostaInvalida(QStringLiteral("A resposta da consulta não é um objeto JSON."));
    const QJsonObject o = doc.object();
    TDadosConsulta d;
    d.Nome = maiusculo(o.value(QLatin1String("name")));
    // Only the first registration, phone and e-mail in each list are used.
    d.IE = inalterado(primeiro(o.value(QLatin1String("inscricao"))).value(QLatin1String("number")));
    const QJsonObject endereco = o.value(QLatin1String("address")).toObject();
    d.Rua = maiusculo(endereco.value(QLatin1String("street")));
    d.Numero = maiusculo(endereco.value(QLatin1String("number")));
    d.Complemento = maiusculo(endereco.value(QLatin1String("details")));
    d.Bairro = maiusculo(endereco.value(QLatin1String("district")));
    d.Cep = inalterado(endereco.value(QLatin1String("zip")));
    // The city is cleaned by LimparCidade instead of maiusculo.
    d.Cidade = LimparCidade(texto(endereco.value(QLatin1String("city"))));
    d.UF = maiusculo(endereco.value(QLatin1String("state")));
    const QJsonObject fone = primeiro(o.value(QLatin1String("phones")));
    if (!fone.isEmpty())
        d.Fone = inalterado(fone.value(QLatin1String("area"))) + inalterado(fone.value(QLatin1String("number")));
    d.Email = inalterado(primeiro(o.value(QLatin1String("emails"))).value(QLatin1String("address")));
    d.Status = maiusculo(o.value(QLatin1String("status")).toObject().value(QLatin1String("text")));
    return d;
}

QString CnpjParaConsulta(const QString &cnpj)
{
    // 14 digits, bare or in the usual mask 99.999.999/9999-99
    static const QRegularExpression forma(QStringLiteral("^(?:[0-9]{14}|[0-9]{2}\\.[0-9]{3}\\.[0-9]{3}/[0-9]{4}-[0-9]{2})$"));
    const QString texto = cnpj.trimmed();
    if (!forma.match(texto).hasMatch())
        throw Exception(QStringLiteral("O CNPJ \"%1\" não é válido para a consulta.").arg(cnpj.left(40)));
    QString digitos = texto;
    // Example: "12.345.678/0001-95" gives "12345678000195".
    digitos.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    return digitos;
}

QString LimparCidade(const QString &cidade)
{
    // Accents and doubled blanks are removed before escaping, so the escapes added below are not
    // altered.
    const QString limpa = RemoverAcentos(RemoverEspacosDuplos(semControles(cidade.trimmed())));
    QString r;
    r.reserve(limpa.size());
    for (QChar c : limpa) {
        switch (c.unicode()) {
        case '&': r += QLatin1String("&#38;"); break;
        case '<': r += QLatin1String("&#60;"); break;
        case '>': r += QLatin1String("&#62;"); break;
        case '"': r += QLatin1String("&#34;"); break;
        case '\'': r += QLatin1String("&#39;"); break;
        default: r += c;
        }
    }
    // Upper case leaves the references unchanged, since they hold only digits and punctuation,
    // e.g. d'Oeste gives D&#39;OESTE.
    return r.toUpper();
}
