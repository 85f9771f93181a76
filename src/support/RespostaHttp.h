#pragma once

#include "platform/net/HttpResponse.h"

#include <QString>

#include <initializer_list>

// Each call to the maker's services says which statuses it takes for a
// success; anything else (a redirect, an unexpected 2xx, an error) is an
// error that names the status and what the server said about it.
namespace RespostaHttp {

// The answer when its status is one of aceitos; otherwise raises
// EHttpProtocolError with prefixo + the status line + CR + the server's message.
HttpResponse Exigir(HttpResponse resposta, std::initializer_list<int> aceitos, const QString &prefixo = QString());
// The status line and, when the server said why, its message on the next line.
QString Descrever(const HttpResponse &resposta);
// What the server said in an answer's body (a JSON "errors", "message",
// "error_description" or "error"; else a short plain text); empty when nothing.
QString MensagemServidor(const HttpResponse &resposta);

} // namespace RespostaHttp
