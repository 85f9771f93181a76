/*
 * Turns hover, click and double-click on a label that shows a picture into signals, each sent
 * after the label's own handling.
 */
#include "components/TVXImage.h"

#include <QMouseEvent>
#include <QPixmap>

TVXImage::TVXImage(QWidget *parent)
    : QLabel(parent)
{
}

void TVXImage::setPicture(const QImage &picture)
{
    setPixmap(QPixmap::fromImage(picture));
}

void TVXImage::enterEvent(QEnterEvent *event)
{
    QLabel::enterEvent(event);
    Q_EMIT OnMouseEnter();
}

void TVXImage::leaveEvent(QEvent *event)
{
    QLabel::leaveEvent(event);
    Q_EMIT OnMouseLeave();
}

void TVXImage::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    // A click counts only when the left button is released inside the control, so pressing and
    // then dragging out before release sends nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT OnClick();
}

void TVXImage::mouseDoubleClickEvent(QMouseEvent *event)
{
    QLabel::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        Q_EMIT OnDblClick();
}
