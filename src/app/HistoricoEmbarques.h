#pragma once

#include <QDate>
#include <QString>

class TClientDataSet;
class TCRSQLConnection;

// The shipments of one day for the scan history: newest first, with the
// invoice, customer, carrier, volumes and user.
namespace HistoricoEmbarques {

struct TSelecao {
    QDate dia;
    int filial = 0; // 0: every branch
    QString usuario; // empty: every user
};

void Carregar(TCRSQLConnection *conexao, TClientDataSet *dataSet, const TSelecao &selecao);

// The dataset filter for the text of the filter line: rows whose invoice,
// customer, carrier or user contains it (any case). The text is quoted as a
// literal, never read as part of the expression.
QString ExpressaoFiltro(const QString &texto);

// Names of the users with shipments on the day (for the user choice).
QStringList Usuarios(TCRSQLConnection *conexao, const QDate &dia);

} // namespace HistoricoEmbarques
