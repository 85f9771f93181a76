#pragma once

#include "../session/SessaoTeste.h"

#include <QLocale>

// A session on a fresh database with a few registers, numbers written the
// Brazilian way (thousands dot).
class FinderFixture : public SessaoTeste {
public:
    explicit FinderFixture(const QStringList &dados = {}, const QByteArray &iniExtra = {})
        : SessaoTeste(iniPadrao() + iniExtra, dados)
    {
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    }
};

// Texts of the message boxes shown so far.
inline QStringList mensagens()
{
    QStringList t;
    for (const auto &m : MessageBox::recorded())
        t << m.text;
    return t;
}
