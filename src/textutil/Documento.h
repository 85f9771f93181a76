#pragma once

#include <QString>

// Brazilian taxpayer numbers: the CPF of a person (11 digits) and the CNPJ of
// a company (14 digits), with or without their masks.

// The digits "0" to "9" of the text, in order; everything else dropped.
QString desFormataCGCCPF(const QString &text);

// 11 digits get the CPF mask (000.000.000-00), 14 the CNPJ mask
// (00.000.000/0000-00); any other count of digits is returned bare.
QString formataCGCCPF(const QString &text);

// True when the digits of the text form a CPF or a CNPJ whose check digits
// agree. Never throws: anything else is simply invalid.
bool CgcCpfValido(const QString &text);
