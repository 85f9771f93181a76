#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

// Ends the program on a logout, a shutdown or Ctrl+C (SIGTERM, SIGHUP,
// SIGINT). Once running, it closes the main window as the user would, so
// that the program ends through its usual path and the database is detached
// on the way out. While still starting up (a start-up error box may be
// waiting for an answer) it answers every box there is or comes, and the
// program ends as soon as start-up returns.
class Encerramento : public QObject {
public:
    Encerramento();

    void setJanelaPrincipal(QWidget *janela) { m_principal = janela; }
    // Call right before the main event loop runs.
    void iniciarLaco();
    bool pedidoNaPartida() const { return m_pedidoNaPartida; }

private:
    void pedido();
    void fecharCaixas();

    QPointer<QWidget> m_principal;
    bool m_lacoRodando = false;
    bool m_pedidoNaPartida = false;
    QTimer m_caixas;
};
