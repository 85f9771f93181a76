#pragma once

#include <QDateTime>
#include <QString>

class QObject;
class TSQLStoredProc;

// Column widths of the audit entries written through "GRAVALOG".
namespace LimitesLog {
constexpr int Chave = 30;
constexpr int Tabela = 25;
constexpr int Campo = 30;
constexpr int Usuario = 20;
constexpr int Valor = 100;
} // namespace LimitesLog

// The call of the audit procedure with its seven inputs, in the procedure's order.
TSQLStoredProc *CriarStpGravarLog(QObject *owner);

// Audit texts are cut to their column, never refused.
QString CortarLog(const QString &texto, int limite);

// Sets the seven inputs of the audit procedure and runs it; the caller has
// already cut the texts to its own limits.
void ExecutarGravarLog(TSQLStoredProc *stp, const QString &chave, const QString &tabela, const QString &campo,
                       const QString &usuario, const QDateTime &data, const QString &valorAnterior,
                       const QString &valorAtual);
