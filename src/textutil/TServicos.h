#pragma once

#include <QString>

// Small services shared by the suite's data modules.
class TServicos {
public:
    // True when the text holds nothing but blanks.
    static bool Vazio(const QString &text);
    // Taxpayer numbers; an empty text stays empty.
    static QString DesFormataCGCCPF(const QString &text);
    static QString FormataCGCCPF(const QString &text);
};
