#pragma once

#include <QDate>
#include <QString>
#include <QVector>

class TCRSQLConnection;

// Invoices issued and not shipped yet (an invoice of NOTASAI with no row in
// NOTASAI_EMBARQUE), grouped by carrier and by day of issue for the window
// that lists what is still to ship.
namespace NotasPendentes {

struct Nota {
    int filial = 0;
    QString docto;
    QString serie;
    QDate emissao;
    int cliente = 0;
    QString nomeCliente;
    int transp = 0; // 0: no carrier
    QString transportadora;
    qint64 volumes = 0;

    QString Codigo() const; // "docto-serie-filial", as the scan window reads it
};

struct Dia {
    QDate data;
    qint64 volumes = 0;
    QVector<Nota> notas;
};

struct Transportadora {
    int codigo = 0;
    QString nome;
    int notas = 0;
    qint64 volumes = 0;
    QVector<Dia> dias; // oldest first
};

struct Item {
    int item = 0;
    QString produto;
    qint64 pares = 0;
};

// Name given to invoices without a carrier.
inline const QString SemTransportadora = QStringLiteral("SEM TRANSPORTADORA");

// Every pending invoice. Runs on the connection it is given (the worker's own).
QVector<Nota> Ler(TCRSQLConnection *conexao);
// Carriers by name; inside each, days oldest first, invoices by number.
QVector<Transportadora> Agrupar(QVector<Nota> notas);
// Days between the issue and today above which an invoice is overdue.
bool Atrasada(const QDate &emissao, int diasAlerta, const QDate &hoje);
QVector<Item> Itens(TCRSQLConnection *conexao, int filial, const QString &docto, const QString &serie);

} // namespace NotasPendentes
