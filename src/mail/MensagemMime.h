#pragma once

#include "platform/core/Exception.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// A message that cannot be written safely (an address with line breaks, a
// file that cannot be read...). Nothing is sent.
class EMensagemEmail : public Exception {
public:
    using Exception::Exception;
};

// One inline image: the content id the HTML refers to ("cid:" + id, of the
// form id-left@id-right) and the image file.
struct TImagemAnexo {
    QString ContentId;
    QString Arquivo;
};

// An address with its display name (may be empty).
struct TCaixaPostal {
    QString Nome;
    QString Endereco;
};

// What a message says, the same for every address of a batch, so that its
// files are read and encoded once:
//   multipart/mixed
//     multipart/alternative
//       text/plain (derived from the HTML)
//       text/html, or multipart/related( text/html, the inline images )
//     the attached file
class TConteudoMime {
public:
    QString Html;
    QList<TImagemAnexo> Imagens;
    QString Anexo; // file path (may be empty)

    // The MIME entity: its Content-Type header, a blank line and the body.
    // Raises EMensagemEmail for a file that cannot be read.
    QByteArray Montar() const;

    // The text a reader without HTML shows: paragraphs and line breaks kept,
    // images and markup gone.
    static QString TextoDoHtml(const QString &html);
};

// The headers of one message around a content built by TConteudoMime.
// Headers are built here, never from raw input: addresses are checked,
// names are quoted or encoded and subjects travel as encoded words, so that
// every address header holds exactly one mailbox and no text can add a
// header line of its own.
class TMensagemMime {
public:
    TCaixaPostal De;
    TCaixaPostal Para;
    QList<TCaixaPostal> Copias;
    TCaixaPostal ResponderPara; // empty address: no Reply-To
    QString Assunto;
    QByteArray Conteudo; // TConteudoMime::Montar()

    // The whole message, CRLF line ends. Raises EMensagemEmail.
    QByteArray Montar() const;
    // The envelope's recipients: To and every Cc.
    QStringList Destinatarios() const;

    // A plain address (local@domain) with nothing a header or a command
    // line could take for more than an address.
    static bool EnderecoValido(const QString &endereco);
    // Raises EMensagemEmail for an invalid address.
    static void ExigirEndereco(const QString &endereco);
    // A header value: plain when it is printable ASCII, else RFC 2047
    // encoded words; line breaks become blanks either way.
    static QByteArray TextoCabecalho(const QString &texto);
    // One mailbox: the address alone, or the name (as atoms, a quoted
    // string or encoded words) and the address in angle brackets.
    static QByteArray Caixa(const TCaixaPostal &caixa);
};
