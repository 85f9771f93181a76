/*
 * A push button that draws its picture either from its own image or from a shared image list,
 * where it picks an item by action name or by index. setAction and setImageIndex resolve the
 * choice into m_resolvedIndex or m_imageIndex. ListItemToDraw and PictureToDraw read that choice
 * when painting. When the button has neither an image nor a list, QPushButton paints and sizes it.
 */
#include "components/TVXButton.h"

#include "components/PictureFilters.h"
#include "components/TVXImageList.h"

#include <QIcon>
#include <QPixmap>
#include <QStyleOptionButton>
#include <QStylePainter>

TVXButton::TVXButton(QWidget *parent)
    : QPushButton(parent)
{
}

void TVXButton::setIcon(const QImage &icon)
{
    m_icon = icon;
    updateGeometry();
    update();
}

TVXImageList *TVXButton::ImageList() const
{
    return m_imageList;
}

void TVXButton::setImageList(TVXImageList *list)
{
    m_imageList = list;
    if (list) {
        // Resolves the stored action or index again, now against the new list.
        if (!m_action.isEmpty())
            setAction(m_action);
        else if (m_imageIndex >= 0)
            setImageIndex(m_imageIndex);
    }
    updateGeometry();
    update();
}

void TVXButton::setImageIndex(int index)
{
    if (index < -1)
        index = -1;
    // An index whose item has an action is turned into that action and the index is set to -1. An
    // item with an empty action, or any index when there is no list, is kept as a plain index.
    if (index >= 0 && m_imageList && m_imageList->Images().IsValidIndex(index)
        && !m_imageList->Images().Item(index).Action().isEmpty()) {
        setAction(m_imageList->Images().Item(index).Action());
        m_imageIndex = -1;
    } else {
        m_imageIndex = index;
    }
    update();
}

void TVXButton::setAction(const QString &action)
{
    const int found = (m_imageList && !action.isEmpty()) ? m_imageList->Images().IndexOfAction(action) : -1;
    // A name found in the list is stored upper-cased and replaces any index. A name not found is
    // kept as given and leaves m_resolvedIndex at -1.
    if (found >= 0) {
        m_action = action.toUpper();
        m_imageIndex = -1;
    } else {
        m_action = action;
    }
    m_resolvedIndex = found;
    update();
}

bool TVXButton::DrawsOwnFace() const
{
    return m_icon.width() > 0 || m_imageList;
}

// The resolved action's item; failing that, the item at ImageIndex when it
// has a picture.
const TVXImageItem *TVXButton::ListItemToDraw() const
{
    if (!m_imageList)
        return nullptr;
    const TVXImageCollection &images = m_imageList->Images();
    if (images.IsValidIndex(m_resolvedIndex))
        return &images.Item(m_resolvedIndex);
    if (images.IsValidIndex(m_imageIndex) && !images.Item(m_imageIndex).Image().isNull())
        return &images.Item(m_imageIndex);
    return nullptr;
}

QImage TVXButton::PictureToDraw() const
{
    // Without a list, the button's own image is drawn as it is, even when the button is disabled.
    if (!m_imageList)
        return m_icon;
    const TVXImageItem *item = ListItemToDraw();
    if (!item)
        return {};
    if (isEnabled())
        return item->Image();
    // The disabled picture comes from the item's own greying amount.
    return PictureFilters::greyed(item->Image(), item->DisableContrast());
}

QSize TVXButton::GlyphSize() const
{
    if (m_imageList)
        return m_imageList->PictureSize();
    return m_icon.size();
}

QSize TVXButton::sizeHint() const
{
    if (!DrawsOwnFace())
        return QPushButton::sizeHint();
    QStyleOptionButton option;
    initStyleOption(&option);
    // room for the glyph even when the action has no picture, so that a row
    // of buttons keeps one size
    QSize content = GlyphSize();
    const QString caption = text();
    if (!caption.isEmpty()) {
        const QSize textSize = fontMetrics().size(Qt::TextShowMnemonic, caption);
        // Leaves a 4-pixel gap between glyph and text. For example, a 16 x 16 glyph with 40 x 14
        // text gives 60 x 16 before the style adds its margins.
        content.rwidth() += 4 + textSize.width();
        content.setHeight(qMax(content.height(), textSize.height()));
    }
    return style()->sizeFromContents(QStyle::CT_PushButton, &option, content, this);
}

void TVXButton::paintEvent(QPaintEvent *event)
{
    if (!DrawsOwnFace()) {
        QPushButton::paintEvent(event);
        return;
    }
    QStyleOptionButton option;
    initStyleOption(&option);
    option.iconSize = GlyphSize();
    // Clears any icon set through QPushButton, so only the picture chosen here is painted.
    option.icon = QIcon();
    const QImage picture = PictureToDraw();
    if (!picture.isNull()) {
        // the same pixmap for both modes: the style must not grey it again,
        // the disabled picture is already ours
        const QPixmap pixmap = QPixmap::fromImage(picture);
        option.icon.addPixmap(pixmap, QIcon::Normal);
        option.icon.addPixmap(pixmap, QIcon::Disabled);
        option.icon.addPixmap(pixmap, QIcon::Active);
    }
    QStylePainter painter(this);
    painter.drawControl(QStyle::CE_PushButton, option);
}
