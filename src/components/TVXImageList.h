#pragma once

#include "components/TVXImageCollection.h"

#include <QObject>
#include <QSize>

// A list of pictures found by action name; buttons take their picture from
// it, so that every window shows the same picture for the same action.
class TVXImageList : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Width READ Width WRITE setWidth)
    Q_PROPERTY(int Height READ Height WRITE setHeight)
public:
    explicit TVXImageList(QObject *owner = nullptr);

    TVXImageCollection &Images() { return m_images; }
    const TVXImageCollection &Images() const { return m_images; }

    int Width() const { return m_width; }
    void setWidth(int width) { m_width = width; }
    int Height() const { return m_height; }
    void setHeight(int height) { m_height = height; }
    QSize PictureSize() const { return {m_width, m_height}; }

    // Adds an item with the given action and picture and returns it.
    TVXImageItem &AddImage(const QString &action, const QImage &image, int disableContrast = 0);

private:
    TVXImageCollection m_images;
    int m_width = 16;
    int m_height = 16;
};
