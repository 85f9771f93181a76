#include "textutil/Documento.h"

namespace {

constexpr int CpfLength = 11;
constexpr int CnpjLength = 14;

int digitAt(const QString &digits, int index)
{
    return digits.at(index).unicode() - '0';
}

// Modulus-11 check digit with the weights 2..9 running from the rightmost
// digit leftwards and restarting at 2 after 9 (the CNPJ rule).
QChar cnpjCheckDigit(const QString &digits)
{
    int sum = 0;
    int weight = 2;
    for (int i = digits.size() - 1; i >= 0; --i) {
        sum += digitAt(digits, i) * weight;
        weight = weight == 9 ? 2 : weight + 1;
    }
    const int digit = 11 - sum % 11;
    return QChar('0' + (digit >= 10 ? 0 : digit));
}

QString cpfWithCheckDigits(const QString &base)
{
    int first = 0;
    int second = 0;
    for (int i = 0; i < 9; ++i) {
        first += (i + 1) * digitAt(base, i);
        second += (9 - i) * digitAt(base, i);
    }
    first %= 11;
    // This weighting gives the usual CPF digits provided that a first
    // remainder of 10 (written as 0) is carried into the second sum as 9.
    second = (second + (first == 10 ? 9 : 0)) % 11;
    return base + QChar('0' + first % 10) + QChar('0' + second % 10);
}

QString cnpjWithCheckDigits(const QString &base)
{
    const QString withFirst = base + cnpjCheckDigit(base);
    return withFirst + cnpjCheckDigit(withFirst);
}

} // namespace

QString desFormataCGCCPF(const QString &text)
{
    QString digits;
    digits.reserve(text.size());
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    return digits;
}

QString formataCGCCPF(const QString &text)
{
    const QString d = desFormataCGCCPF(text);
    if (d.size() == CpfLength)
        return d.left(3) + '.' + d.mid(3, 3) + '.' + d.mid(6, 3) + '-' + d.mid(9, 2);
    if (d.size() == CnpjLength)
        return d.left(2) + '.' + d.mid(2, 3) + '.' + d.mid(5, 3) + '/' + d.mid(8, 4) + '-' + d.mid(12, 2);
    return d;
}

bool CgcCpfValido(const QString &text)
{
    const QString d = desFormataCGCCPF(text);
    if (d.size() <= 8)
        return false;
    if (d.size() <= CpfLength)
        return d == cpfWithCheckDigits(d.left(9));
    return d == cnpjWithCheckDigits(d.left(12));
}
