/*
 * AddImage appends an item, fills in its action, picture and contrast, and returns it so other
 * settings, such as the caption, can follow.
 */
#include "components/TVXImageList.h"

TVXImageList::TVXImageList(QObject *owner)
    : QObject(owner)
{
}

TVXImageItem &TVXImageList::AddImage(const QString &action, const QImage &image, int disableContrast)
{
    TVXImageItem &item = m_images.Add();
    item.setAction(action);
    item.setImage(image);
    item.setDisableContrast(disableContrast);
    return item;
}
