#pragma once

#include <QObject>
#include <QString>

// One shipment row of NOTASAI_EMBARQUE, by its key.
struct TEmbarque {
    int filial = 0;
    QString docto;
    QString serie;

    // "branch-number-series", as the scan window names an invoice
    QString Nome() const { return QString::number(filial) + QLatin1Char('-') + docto + QLatin1Char('-') + serie; }
    // The audit key: the key fields joined by "|".
    QString ChaveLog() const { return QString::number(filial) + QLatin1Char('|') + docto + QLatin1Char('|') + serie; }
    bool operator==(const TEmbarque &o) const { return filial == o.filial && docto == o.docto && serie == o.serie; }
};

// Tells this station's windows that a shipment was recorded or undone here,
// so that lists and totals follow without asking the database.
class AvisosEmbarque : public QObject {
    Q_OBJECT
public:
    static AvisosEmbarque &instancia();

Q_SIGNALS:
    void gravado(const TEmbarque &embarque);
    void estornado(const TEmbarque &embarque);
};
