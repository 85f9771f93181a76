#pragma once

#include <QImage>
#include <QPointer>
#include <QPushButton>

class TVXImageList;
class TVXImageItem;

// A push button whose picture comes from a TVXImageList by action name (or
// position), or from a picture of its own. Disabled, the list's picture is
// shown grey and lightened by the item's DisableContrast.
class TVXButton : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(QString Action READ Action WRITE setAction)
    Q_PROPERTY(int ImageIndex READ ImageIndex WRITE setImageIndex)
    Q_PROPERTY(QImage Icon READ Icon WRITE setIcon)
public:
    explicit TVXButton(QWidget *parent = nullptr);

    // A picture of the button's own, used when there is no image list.
    const QImage &Icon() const { return m_icon; }
    void setIcon(const QImage &icon);

    TVXImageList *ImageList() const;
    void setImageList(TVXImageList *list);

    int ImageIndex() const { return m_imageIndex; }
    void setImageIndex(int index);

    const QString &Action() const { return m_action; }
    void setAction(const QString &action);

    // Position in the image list that Action resolved to, or -1.
    int ResolvedIndex() const { return m_resolvedIndex; }

    // The picture the face shows in the button's present state (greyed when
    // disabled and taken from the list), or a null image when there is none.
    QImage PictureToDraw() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool DrawsOwnFace() const;
    const TVXImageItem *ListItemToDraw() const;
    QSize GlyphSize() const;

    QImage m_icon;
    QPointer<TVXImageList> m_imageList;
    int m_imageIndex = -1;
    QString m_action;
    int m_resolvedIndex = -1;
};
