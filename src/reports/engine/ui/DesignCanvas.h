#pragma once

#include "reports/engine/Layout.h"

#include <QWidget>

namespace rpt {

class DesignerDocument;

// The page being designed: its bands one under the other, each under a
// caption strip, with their objects on a grid. Click selects, dragging moves
// an object, dragging its bottom-right corner resizes it; the change is made
// in the document on release, snapped to the grid.
class DesignCanvas : public QWidget {
    Q_OBJECT
public:
    static constexpr double GridMm = 1.0;
    static constexpr int CaptionPx = 18;

    explicit DesignCanvas(DesignerDocument *document, QWidget *parent = nullptr);

    double pixelsPerMm() const { return m_zoom * 96.0 / 25.4; }
    void setZoom(double zoom);
    // Where an object is drawn, in widget pixels (for tests and hit tests).
    QRect objectRect(const QString &name) const;
    QRect bandRect(const QString &name) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    // Arrows move the selected object a grid step; with Shift they resize it.
    void keyPressEvent(QKeyEvent *event) override;

signals:
    void objectDoubleClicked(const QString &name);

private:
    struct Hit {
        const Band *band = nullptr;
        const ReportObject *object = nullptr;
        bool corner = false;
    };
    const ReportPage *page() const;
    int bandTop(const Band *band) const;
    QRectF toPixels(const Band *band, const QRectF &mm) const;
    Hit hitAt(const QPoint &pos) const;
    double snap(double mm) const;

    DesignerDocument *m_document;
    double m_zoom = 1.0;
    // dragging
    QString m_dragged;
    bool m_resizing = false;
    QPoint m_pressPos;
    QRectF m_startGeometry;
    QRectF m_dragGeometry;
};

} // namespace rpt
