#pragma once

#include "mail/MensagemMime.h"

#include <QList>
#include <QString>

// Turns the images of a message's HTML into inline parts: each double-quoted
// src="..." value, in order, gets the next content id ("000001@" + idDireita,
// "000002@" + idDireita, ...) and its first occurrence in the HTML becomes
// "cid:" + id. The same file twice
// gives two ids (and two parts). Values that are file URLs or carry HTML
// entities name the file they stand for.
class TImagensCid {
public:
    // Returns the changed HTML; imagens receives the images found.
    static QString ImagensParaCid(const QString &html, QList<TImagemAnexo> &imagens, const QString &idDireita);
    // An id-right unique to one batch of messages from the sender's domain.
    static QString IdDireitaUnico(const QString &remetente);
    // The file a src value names ("file:///a/b.jpg", "/a/b&amp;c.jpg").
    static QString ArquivoDoSrc(const QString &valor);
};
