#pragma once

#include "finders/ConfiguracaoPesquisa.h"

#include <QDate>
#include <QLocale>
#include <QVariant>
#include <QVector>

// The statement a finder runs: the configured lines, one condition on the
// chosen field and the order. The typed text travels as the parameter
// PROCURA, never inside the SQL text.
struct TMontagemPesquisa {
    enum TFalha { Nenhuma, NumeroInvalido, DataInvalida };

    QStringList Linhas;
    QVariant Valor; // value of :PROCURA when Linhas use it
    TFalha Falha = Nenhuma;

    bool UsaParametro() const { return Valor.isValid(); }
};

// campo null: no field chosen (the configured lines only). The condition goes
// in before a GROUP BY of the statement, joined with AND when the statement
// already has a WHERE (or condicaoExistente), else with WHERE.
TMontagemPesquisa MontarPesquisa(const TArrStr &configuracao, const TCampoPesquisa *campo, const QString &texto,
                                 bool subProcura, bool condicaoExistente, const QLocale &locale = QLocale());

// A date typed with the locale's short format (day and month with one or two
// digits); invalid when it is not one.
QDate LerData(const QString &texto, const QLocale &locale = QLocale());

inline const QString ParametroProcura = QStringLiteral("PROCURA");
