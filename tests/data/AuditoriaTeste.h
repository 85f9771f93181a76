#pragma once

#include "TestFolder.h"

#include <QDateTime>
#include <QStringList>
#include <memory>

class TCRSQLConnection;
class TClientDataSet;

// Audit entries in writing order, as "CHAVE|ARQ|CAMPO|USUARIO|VRANT|VRATU"
// (null shown as empty), and the time of each.
QStringList entradasLog(TCRSQLConnection *conexao);
QList<QDateTime> datasLog(TCRSQLConnection *conexao);

// A program folder with a fresh database (plus the statements given) and the
// program's start-up: the global module first, which creates the session,
// then the connections. Message boxes are recorded, never shown.
class SessaoDados {
public:
    explicit SessaoDados(const QStringList &sqlInicial = {}, bool criarModulo = true);
    ~SessaoDados();
    QStringList entradas() const;

    TestFolder folder;
    QString banco;
};

// An open in-memory dataset of the given columns ("NOME:tipo", tipo one of
// i, s, d, t, f for integer, text, date, timestamp, float) holding the rows
// given, with no pending change.
std::unique_ptr<TClientDataSet> dataSetCom(const QStringList &colunas, const QList<QVariantList> &linhas);
