#pragma once

#include <QString>

class TClientDataSet;

// Small services shared by the suite's data modules.
class TServicos {
public:
    // True when the text holds nothing but blanks.
    static bool Vazio(const QString &text);
    // Taxpayer numbers; an empty text stays empty.
    static QString DesFormataCGCCPF(const QString &text);
    static QString FormataCGCCPF(const QString &text);
    // Gives the fields of destino the display settings of the same-named
    // fields of origem (label, alignment, width, mask, visibility, text
    // handler; formats of numbers and timestamps). Fields tagged -1 keep theirs.
    static void CopiarPropriedadesCampos(const TClientDataSet *origem, TClientDataSet *destino);
};
