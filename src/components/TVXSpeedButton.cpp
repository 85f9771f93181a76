/*
 * Draws a tool button whose picture is held as a QImage. When the image has a width, sizeHint and
 * paintEvent both build their style option through PrepareOption, so the size the layout gets
 * matches what is painted. Without an image both hand over to QToolButton unchanged.
 */
#include "components/TVXSpeedButton.h"

#include <QPixmap>
#include <QStyleOptionToolButton>
#include <QStylePainter>

TVXSpeedButton::TVXSpeedButton(QWidget *parent)
    : QToolButton(parent)
{
}

void TVXSpeedButton::setIcon(const QImage &icon)
{
    m_icon = icon;
    // The size hint depends on the image size, so the layout must ask again before the repaint.
    updateGeometry();
    update();
}

void TVXSpeedButton::PrepareOption(QStyleOptionToolButton &option) const
{
    initStyleOption(&option);
    const QPixmap pixmap = QPixmap::fromImage(m_icon);
    option.icon = QIcon();
    option.icon.addPixmap(pixmap, QIcon::Normal);
    option.icon.addPixmap(pixmap, QIcon::Active);
    option.iconSize = m_icon.size();
    // Text goes beside the picture only when the caption is non-empty, and only then does sizeHint
    // add the text width plus 4 pixels.
    option.toolButtonStyle = text().isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon;
}

QSize TVXSpeedButton::sizeHint() const
{
    if (!HasIcon())
        return QToolButton::sizeHint();
    QStyleOptionToolButton option;
    PrepareOption(option);
    QSize content = option.iconSize;
    if (!text().isEmpty()) {
        const QSize textSize = fontMetrics().size(Qt::TextShowMnemonic, text());
        content.rwidth() += 4 + textSize.width();
        content.setHeight(qMax(content.height(), textSize.height()));
    }
    return style()->sizeFromContents(QStyle::CT_ToolButton, &option, content, this);
}

void TVXSpeedButton::paintEvent(QPaintEvent *event)
{
    if (!HasIcon()) {
        QToolButton::paintEvent(event);
        return;
    }
    QStyleOptionToolButton option;
    PrepareOption(option);
    QStylePainter painter(this);
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
}
