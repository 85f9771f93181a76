#include "components/TVXEdit.h"

#include "components/TeclasPermitidas.h"
#include "platform/ui/Mensagens.h"
#include "platform/ui/Teclas.h"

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
    if (m_leitor && TeclaDoLeitor(event))
        return;
    if (m_somenteNumeros && !TeclasPermitidas::DigitoOuControle(event, false)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

bool TVXEdit::TeclaDoLeitor(QKeyEvent *event)
{
    // Pasting would fake a scan: refused from the keyboard as from the mouse.
    if (event->key() == Qt::Key_Control || event->key() == Qt::Key_F10 || event->matches(QKeySequence::Paste)) {
        event->accept();
        return true;
    }
    // Selecting and copying type nothing: they work and leave the text be.
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::SelectAll))
        return false;
    if (event->modifiers() & Qt::ControlModifier) {
        event->accept();
        return true;
    }
    m_contador = 1;
    m_timer->start();
    if (Teclas::EhEnter(event)) {
        // The window took the code on its key preview; Enter goes on to it
        // (default button, Enter-as-Tab) with the edit already empty.
        m_timer->stop();
        clear();
        event->ignore();
        return true;
    }
    return false;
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
