#pragma once

#include <QDate>
#include <QStringList>

class QWidget;
class TClientDataSet;

// The day's shipping manifest of the scan window: the shipments recorded on
// a day, with their invoices, customers, carriers, volumes and pairs, printed
// through the layouts stored for the window (grouped by carrier, by user...).
namespace RomaneioEmbarque {

// Name under which the manifest layouts are stored.
inline const QString Formulario = QStringLiteral("frmExpedora");

// Asks the day, then opens the report manager of the window's layouts.
void Abrir(QWidget *janela);
// The report manager for the shipments of the given day.
void Imprimir(QWidget *janela, const QDate &dia);
// The statement of the day's shipments (parameters INICIO and FIM, the day's
// bounds, and FILIAL when porFilial), in carrier order.
QStringList SqlEmbarques(bool porFilial);
// The shipments recorded on the day, in carrier order.
void CarregarEmbarques(TClientDataSet *dataSet, const QDate &dia);

} // namespace RomaneioEmbarque
