#pragma once

#include <QImage>
#include <QString>

// One picture of a TVXImageList, found by its action name. Copying an item
// copies all four values.
class TVXImageItem {
public:
    const QString &Action() const { return m_action; }
    // Actions are kept in upper case so that look-ups ignore case.
    void setAction(const QString &action);

    const QString &Caption() const { return m_caption; }
    void setCaption(const QString &caption) { m_caption = caption; }

    // A PNG-like picture, transparency included.
    const QImage &Image() const { return m_image; }
    void setImage(const QImage &image) { m_image = image; }

    // Percentage by which the greyed picture of a disabled button is lightened.
    int DisableContrast() const { return m_disableContrast; }
    void setDisableContrast(int percent) { m_disableContrast = percent; }

    // What a list of items shows for this one.
    QString DisplayName() const { return m_action; }

private:
    QString m_action;
    QString m_caption;
    QImage m_image;
    int m_disableContrast = 0;
};
