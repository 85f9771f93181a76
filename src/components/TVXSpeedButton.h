#pragma once

#include <QImage>
#include <QToolButton>

// A speed button showing a picture of its own beside its caption; without a
// picture it is the plain tool button.
class TVXSpeedButton : public QToolButton {
    Q_OBJECT
    Q_PROPERTY(QImage Icon READ Icon WRITE setIcon)
public:
    explicit TVXSpeedButton(QWidget *parent = nullptr);

    const QImage &Icon() const { return m_icon; }
    void setIcon(const QImage &icon);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool HasIcon() const { return m_icon.width() > 0; }
    void PrepareOption(class QStyleOptionToolButton &option) const;

    QImage m_icon;
};
