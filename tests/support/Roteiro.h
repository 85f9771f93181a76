#pragma once

// Drives modal dialogs in window tests: each step waits for a modal dialog
// with the given title to be up and for the server calls to be over, then
// acts on it. Steps run in order from
// the event loops the dialogs themselves run.

#include "platform/core/Job.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <queue>

class Roteiro {
public:
    Roteiro()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { passo(); });
        m_timer.start();
    }
    // When a modal dialog titled so is active, run acao.
    Roteiro &quando(const QString &titulo, std::function<void()> acao)
    {
        m_passos.push({titulo, std::move(acao)});
        return *this;
    }
    bool concluido() const { return m_passos.empty(); }
    // Titles of the dialogs seen, in order.
    const QStringList &vistos() const { return m_vistos; }

private:
    void passo()
    {
        if (m_passos.empty() || m_emCurso || Job::activeWorks() > 0)
            return;
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal->windowTitle() != m_passos.front().first || !modal->isVisible())
            return;
        auto acao = std::move(m_passos.front().second);
        m_vistos << modal->windowTitle();
        m_passos.pop();
        // run from the event loop, so that an action that opens a further
        // dialog (with its own loop) does not hold the next steps back
        m_emCurso = true;
        QTimer::singleShot(0, [this, acao = std::move(acao)] {
            m_emCurso = false;
            acao();
        });
    }

    QTimer m_timer;
    std::queue<std::pair<QString, std::function<void()>>> m_passos;
    QStringList m_vistos;
    bool m_emCurso = false;
};
