#pragma once

#include "app/AvisosEmbarque.h"

#include <QString>

class QWidget;
class TCRSQLConnection;

// Undoing a shipment: its row leaves NOTASAI_EMBARQUE so the invoice can be
// scanned again, and the change audit gets who, where, when and why, in the
// same transaction as the delete.
namespace EstornoEmbarque {

// Audit entries of an undo (table NOTASAI_EMBARQUE, key branch|number|series):
// "EXCLUIDO" holds the removed shipment's time and user, then the station;
// "MOTIVO" the reason given.
inline const QString CampoExcluido = QStringLiteral("EXCLUIDO");
inline const QString CampoMotivo = QStringLiteral("MOTIVO");

bool Permitido(const QString &usuario);

// Deletes the shipment and writes its audit entries in one transaction of
// conexao. Throws an Exception saying why when the shipment is gone (another
// station undid it) or any step fails; then nothing was changed.
void Estornar(TCRSQLConnection *conexao, const TEmbarque &embarque, const QString &usuario, const QString &estacao,
              const QString &motivo);

// The user's action: checks the right, asks the reason, undoes on the
// session's connection and tells the station's windows. A refusal or a
// failure is told in a box. True when the shipment was undone.
bool Executar(QWidget *parent, const TEmbarque &embarque);

} // namespace EstornoEmbarque
