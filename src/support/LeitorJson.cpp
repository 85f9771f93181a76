/*
 * Parses a service answer into one JSON object and then reads its members strictly. Each reader
 * looks a member up by name and checks its JSON kind. When the member is absent or of another
 * kind, it raises ERespostaInvalida naming the member and the kind expected. TextoLivre and
 * Literal turn values into text instead: each serializes the value inside a one-element array and
 * strips the brackets.
 */
#include "support/LeitorJson.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace {

// One message covers both cases, because an absent member reads as undefined and fails the same
// kind test as a wrong kind.
[[noreturn]] void faltaOuTipo(const QString &membro, const char *tipo)
{
    throw ERespostaInvalida(QStringLiteral("Resposta inválida do servidor: o membro \"%1\" falta ou não é %2.")
                                .arg(membro, QString::fromUtf8(tipo)));
}

// An absent name gives an undefined value, which fails every kind test in the readers below.
QJsonValue membro(const QJsonObject &objeto, const QString &nome) { return objeto.value(nome); }

} // namespace

namespace LeitorJson {

QJsonObject Objeto(const QByteArray &texto)
{
    QJsonParseError erro{};
    const QJsonDocument documento = QJsonDocument::fromJson(texto, &erro);
    // The parse error is checked first, and the kind afterwards: a top-level array or scalar
    // parses without error but is refused on the next test.
    if (erro.error != QJsonParseError::NoError)
        throw ERespostaInvalida(
            QStringLiteral("Resposta inválida do servidor: não é JSON (%1).").arg(erro.errorString()));
    if (!documento.isObject())
        throw ERespostaInvalida(QStringLiteral("Resposta inválida do servidor: não é um objeto JSON."));
    return documento.object();
}

// A value has no member name of its own, so onde names the place in the answer for the message.
QJsonObject Objeto(const QJsonValue &valor, const QString &onde)
{
    if (!valor.isObject())
        faltaOuTipo(onde, "um objeto");
    return valor.toObject();
}

QString Texto(const QJsonObject &objeto, const QString &nome)
{
    const QJsonValue v = membro(objeto, nome);
    if (!v.isString())
        faltaOuTipo(nome, "um texto");
    return v.toString();
}

double Numero(const QJsonObject &objeto, const QString &nome)
{
    const QJsonValue v = membro(objeto, nome);
    // Any JSON number passes this test, integers included; for example 5 is read as 5.0.
    if (!v.isDouble())
        faltaOuTipo(nome, "um número");
    return v.toDouble();
}

bool Logico(const QJsonObject &objeto, const QString &nome)
{
    const QJsonValue v = membro(objeto, nome);
    if (!v.isBool())
        faltaOuTipo(nome, "um valor lógico");
    return v.toBool();
}

QJsonArray Lista(const QJsonObject &objeto, const QString &nome)
{
    const QJsonValue v = membro(objeto, nome);
    if (!v.isArray())
        faltaOuTipo(nome, "uma lista");
    return v.toArray();
}

QString TextoLivre(const QJsonObject &objeto, const QString &nome)
{
    const QJsonValue v = membro(objeto, nome);
    // Absent and null members both give empty text, so the user never sees the word null.
    if (v.isUndefined() || v.isNull())
        return QString();
    if (v.isString())
        return v.toString();
    // QJsonDocument only serializes arrays and objects, so the value is wrapped in an array. For
    // example true becomes "[true]", and mid(1, size - 2) leaves "true"; an object member comes
    // out as its compact JSON.
    const QByteArray json = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

QString Literal(const QString &valor)
{
    // The same wrapping applied to a string: the text a"b becomes ["a\"b"], and removing the
    // brackets leaves the quoted, escaped literal.
    const QByteArray json = QJsonDocument(QJsonArray{valor}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

} // namespace LeitorJson
