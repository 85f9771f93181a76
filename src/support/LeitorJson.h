#pragma once

#include "platform/core/Exception.h"

#include <QJsonArray>
#include <QJsonObject>

// An answer of a web service that is not what it should be: not JSON, or a
// member missing or of the wrong kind.
class ERespostaInvalida : public Exception {
public:
    using Exception::Exception;
};

// Strict reading of the maker's JSON answers: every member read must exist
// and be of the kind asked, otherwise ERespostaInvalida says which.
namespace LeitorJson {

QJsonObject Objeto(const QByteArray &texto);
QJsonObject Objeto(const QJsonValue &valor, const QString &onde);
QString Texto(const QJsonObject &objeto, const QString &membro);
double Numero(const QJsonObject &objeto, const QString &membro);
bool Logico(const QJsonObject &objeto, const QString &membro);
QJsonArray Lista(const QJsonObject &objeto, const QString &membro);
// A member shown to the user as it came: a text as it is, anything else in
// its JSON form, empty when absent.
QString TextoLivre(const QJsonObject &objeto, const QString &membro);
// A value as a JSON string literal, quotes included ("a\"b").
QString Literal(const QString &valor);

} // namespace LeitorJson
