#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QPair>
#include <QString>
#include <QVector>
#include <optional>

class TCRSQLConnection;

// The closes of the dispatch day (EXPEDICAO_FECHAMENTO, a table of this
// program's own): one row per day, branch and carrier with what its manifest
// held when the day was closed, who closed it and when. A scan after the
// close still records (the shipment keeps the scan's time); this class tells
// the history which shipments came after their day's close.
class TFechamentosDia {
public:
    struct Linha {
        int transp = 0; // 0: no carrier
        QString transportadora;
        int notas = 0;
        qint64 volumes = 0;
        QDateTime ultimoEmbarque; // the latest shipment the manifest held
        QString usuario;
        QDateTime fechadoEm;
    };

    explicit TFechamentosDia(TCRSQLConnection *conexao);

    // Creates the table on a database that does not have it yet (the first
    // start of this version on an existing database).
    static void GarantirTabela(TCRSQLConnection *conexao);

    // The rows of a day's close of a branch, by carrier name (empty: not closed).
    QVector<Linha> Linhas(const QDate &dia, int filial) const;

    // When the day of a shipment of the branch was last closed (nothing
    // while it is open). Read once per day and branch.
    std::optional<QDateTime> FechadoEm(int filial, const QDateTime &embarque);
    // True when the shipment was recorded after its day had been closed.
    bool DepoisDoFechamento(int filial, const QDateTime &embarque);

private:
    TCRSQLConnection *m_conexao;
    QHash<QPair<qint64, int>, std::optional<QDateTime>> m_cache;
};
