#include "components/TVXEdit.h"

#include "components/TeclasPermitidas.h"
#include "platform/ui/Mensagens.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

TVXEdit::TVXEdit(QWidget *owner) : QLineEdit(owner) {}

void TVXEdit::setLeitorCodBarras(bool ativo)
{
    m_leitor = ativo;
    if (!m_timer) {
        m_timer = new QTimer(this);
        m_timer->setInterval(10);
        connect(m_timer, &QTimer::timeout, this, &TVXEdit::TimerTick);
    }
    m_timer->stop();
}

void TVXEdit::TimerTick()
{
    if (m_contador == 1) {
        m_contador = 2;
        return;
    }
    m_timer->stop();
    clear();
}

void TVXEdit::keyPressEvent(QKeyEvent *event)
{
    if (m_leitor) {
        // Ctrl (and with it Ctrl+V) and F10 never reach a reader's edit.
        if (event->key() == Qt::Key_Control || event->key() == Qt::Key_F10
            || (event->modifiers() & Qt::ControlModifier)) {
            event->accept();
            return;
        }
        m_contador = 1;
        m_timer->start();
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            m_timer->stop();
            clear();
            event->accept();
            return;
        }
    }
    if (m_somenteNumeros && !TeclasPermitidas::DigitoOuControle(event, false)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TVXEdit::mousePressEvent(QMouseEvent *event)
{
    if (m_leitor && event->button() == Qt::RightButton) {
        event->accept();
        Erro(QStringLiteral("Opção inválida!"));
        return;
    }
    QLineEdit::mousePressEvent(event);
}

void TVXEdit::contextMenuEvent(QContextMenuEvent *event)
{
    if (m_leitor) {
        event->accept();
        return;
    }
    QLineEdit::contextMenuEvent(event);
}
