#pragma once

#include "support/ClienteTickets.h"

#include <QJsonObject>
#include <QList>

#include <functional>

class QWidget;
class TAnexosTicket;

// Sending a ticket, as one job of its window: the attachments not yet
// uploaded go up first to last, then the issue is created with every upload.
// A failure keeps the tokens of the files already up, so that a retry sends
// only the rest; the error is shown after the job.
namespace EnvioTarefa {

// tarefa: {"issue": {...}} as the window built it; its "uploads" are
// replaced by those of every attachment once they are all up.
void Enviar(QWidget *janela, const QList<QWidget *> &controles, TAnexosTicket *anexos, const TClienteTickets &cliente,
            const QJsonObject &tarefa, std::function<void(const TTarefaCriada &)> criada);

} // namespace EnvioTarefa
