#pragma once

#include <QString>

class QKeyEvent;

// How the desk's scanner frames a code: a prefix and a suffix that it sends
// around every code (set in the settings, section [LEITOR], PREFIXO and
// SUFIXO). Control characters are written <STX>, <ETX>, <TAB>, <CR>, <LF> or
// \xNN; <AIM> as prefix stands for any AIM symbology identifier ("]C1",
// "]E0", ...). The suffix's last character, when a control character (Tab,
// ETX), ends the code like Enter; the rest of the framing is dropped from the
// code. Without settings nothing changes: Enter ends the code.
class LeitorCodigo {
public:
    enum class Tecla { Normal, Descartar, FimDoCodigo };

    LeitorCodigo() = default;
    LeitorCodigo(const QString &prefixo, const QString &sufixo);

    // "<STX>abc\x03" -> the characters it names
    static QString Decodificar(const QString &texto);

    // What a key typed into the code field is for the scanner's framing.
    Tecla Classificar(const QKeyEvent &tecla) const;
    // The code without the framing the field kept (printable prefix and suffix).
    QString Limpar(const QString &lido) const;

private:
    QString m_prefixo;
    QString m_sufixo;
    bool m_prefixoAim = false;
};
