#pragma once

#include "reports/engine/UserFunction.h"

#include <QDate>
#include <QVector>

// The suite's own functions offered to report expressions, in the order and
// category the designer lists them.
namespace FuncoesRelatorio {

inline const QString Categoria = QStringLiteral("ZPX - Funções");

QVector<rpt::UserFunction> Todas();

// A Saturday or Sunday moves to the following Monday; holidays are not known.
QDate ProximoDiaUtil(const QDate &data);

} // namespace FuncoesRelatorio
