/*
 * A frame that hides itself at construction. Capturar then photographs the owner, adjusts the
 * copy, and lays it over the owner. From then on an event filter keeps the panel at the owner's
 * size.
 */
#include "components/TVXBackgroundPanel.h"

#include "components/PictureFilters.h"

#include <QEvent>
#include <QPainter>

TVXBackgroundPanel::TVXBackgroundPanel(QWidget *owner)
    : QFrame(owner)
    , m_owner(owner)
{
    setFrameShape(QFrame::NoFrame);
    hide();
}

void TVXBackgroundPanel::Capturar(int brilho, int contraste)
{
    if (!m_owner)
        return;
    hide(); // a second capture must not photograph the first
    m_owner->repaint();
    m_snapshot = m_owner->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (brilho != 0)
        PictureFilters::adjustBrightness(m_snapshot, brilho);
    if (contraste != 0)
        PictureFilters::adjustContrast(m_snapshot, contraste);

    // follows the owner's size from now on, like a control anchored on all sides
    m_owner->removeEventFilter(this);
    m_owner->installEventFilter(this);
    setGeometry(m_owner->rect());
    raise();
    show();
}

void TVXBackgroundPanel::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.drawImage(0, 0, m_snapshot);
}

bool TVXBackgroundPanel::eventFilter(QObject *watched, QEvent *event)
{
    // Resizes the panel with the owner. The event is still passed on, so the owner handles it as
    // usual.
    if (watched == m_owner && event->type() == QEvent::Resize)
        setGeometry(m_owner->rect());
    return QFrame::eventFilter(watched, event);
}
