#pragma once

#include <QLabel>

// A picture that tells when the mouse enters and leaves it, and when it is
// clicked (the placeholder windows react to all of these).
class TVXImage : public QLabel {
    Q_OBJECT
public:
    explicit TVXImage(QWidget *parent = nullptr);

    void setPicture(const QImage &picture);
    // Stretch the picture over the whole control.
    void setStretch(bool on) { setScaledContents(on); }

Q_SIGNALS:
    void OnMouseEnter();
    void OnMouseLeave();
    void OnClick();
    void OnDblClick();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};
