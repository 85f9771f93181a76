#include "app/Encerramento.h"

#include "platform/core/TerminationSignals.h"

#include <QApplication>
#include <QDialog>

Encerramento::Encerramento()
{
    TerminationSignals::install([this] { pedido(); });
    m_caixas.setInterval(50);
    connect(&m_caixas, &QTimer::timeout, this, [this] { fecharCaixas(); });
}

void Encerramento::iniciarLaco()
{
    m_caixas.stop();
    // the database client took SIGINT and SIGTERM when it was first used
    TerminationSignals::reclaim();
    // signals are read only by a running event loop: from here on, the main one
    m_lacoRodando = true;
}

void Encerramento::pedido()
{
    if (m_lacoRodando) {
        if (m_principal)
            m_principal->close();
        QCoreApplication::quit(); // also from inside a box or a window shown modally
        return;
    }
    m_pedidoNaPartida = true;
    fecharCaixas();
    m_caixas.start();
}

void Encerramento::fecharCaixas()
{
    if (QWidget *modal = QApplication::activeModalWidget()) {
        if (auto *dialogo = qobject_cast<QDialog *>(modal))
            dialogo->reject();
        else
            modal->close();
    }
}
