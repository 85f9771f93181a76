#pragma once

#include <QString>

// The invoices scripts/make-scan-data generates, as the scans see them:
// invoice n is branch 1, series '1', number n.
namespace NotasGeradas {

inline QString codigoDocumento(int n)
{
    return QStringLiteral("%1-1-1").arg(n);
}

inline QString chaveAcesso(int n)
{
    return QStringLiteral("43") + QStringLiteral("%1").arg(n, 42, 10, QLatin1Char('0'));
}

// In lower case, as an operator may type it: the lookup upper-cases it.
inline QString rastreio(int n)
{
    return QStringLiteral("tr%1br").arg(n, 11, 10, QLatin1Char('0'));
}

inline QString nota(int n)
{
    return QStringLiteral("1-%1-1").arg(n);
}

inline qint64 volumes(int n)
{
    return 1 + n % 6;
}

inline qint64 pares(int n, int itensPorNota)
{
    qint64 total = 0;
    for (int item = 1; item <= itensPorNota; ++item)
        total += 12 * (1 + (n + item) % 10);
    return total;
}

} // namespace NotasGeradas
