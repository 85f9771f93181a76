#pragma once

#include "platform/core/Exception.h"

#include <QByteArray>
#include <QList>
#include <QString>

// A message that cannot be written safely (an address with line breaks, a
// file that cannot be read...). Nothing is sent.
class EMensagemEmail : public Exception {
public:
    using Exception::Exception;
};

// One inline image: the content id the HTML refers to ("cid:000001") and
// the image file.
struct TImagemAnexo {
    QString ContentId;
    QString Arquivo;
};

// The standard message of the e-mail window, written as MIME text:
// multipart/mixed with, in this order, the attached file, the inline images
// (image/jpeg, base64, Content-ID), an empty text/plain part and the HTML.
// Headers are built here, never from raw input: addresses are checked,
// names and subjects travel as encoded words, so that no text can add a
// header line of its own.
class TMensagemMime {
public:
    QString Remetente;     // address
    QString NomeRemetente; // display name (may be empty)
    QString ResponderPara; // reply-to address (may be empty)
    QString Destinatario;
    QString Assunto;
    QString Html;
    QString Anexo; // file path (may be empty)
    QList<TImagemAnexo> Imagens;

    // The whole message, CRLF line ends. Raises EMensagemEmail.
    QByteArray Montar() const;

    // A plain address (local@domain) with nothing a header or a command
    // line could take for more than an address.
    static bool EnderecoValido(const QString &endereco);
    // A header value: plain when it is printable ASCII, else RFC 2047
    // encoded words; line breaks become blanks either way.
    static QByteArray TextoCabecalho(const QString &texto);
    // "Name" <address> with the name encoded when needed.
    static QByteArray Caixa(const QString &nome, const QString &endereco);
    // Raises EMensagemEmail for an invalid address.
    static void ExigirEndereco(const QString &endereco);

private:
    static QByteArray LerArquivo(const QString &caminho);
    static QByteArray Base64EmLinhas(const QByteArray &dados);
};
