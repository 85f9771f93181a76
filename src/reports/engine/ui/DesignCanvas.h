#pragma once

#include "reports/engine/Layout.h"
#include "reports/engine/ui/DesignerSurface.h"

namespace rpt {

// The report page being designed: its bands one under the other, each under a
// caption strip, with their objects on a millimetre grid. Clicking empty space
// in a band selects the band. Objects dragged and let go over another band
// move into it, keeping where they were let go. Columns (the page's, or a data
// band's own) are shown as guides: objects are designed in the first column
// and print again in the others. A band's bottom edge is dragged to set its
// height.
class DesignCanvas : public DesignerSurface {
    Q_OBJECT
public:
    static constexpr double GridMm = 1.0;
    static constexpr int CaptionPx = 18;

    explicit DesignCanvas(DesignerDocument *document, QWidget *parent = nullptr);

    double pixelsPerMm() const { return m_zoom * 96.0 / 25.4; }
    void setZoom(double zoom);
    // Where an object or a band's body is drawn, in widget pixels.
    QRect objectRect(const QString &name) const { return itemRect(name); }
    QRect bandRect(const QString &name) const;
    // The band whose caption or body is at pos; null when none.
    const Band *bandAt(const QPoint &pos) const;
    // The columns the band prints in, in widget pixels over its body: its own
    // (a data band in columns) or the page's (a band inside the page's
    // columns); empty when it prints across the width in one.
    QList<QRect> columnRects(const QString &bandName) const;
    // The band whose bottom edge is at pos: dragging the edge sets the band's
    // height (not above its objects' bottom). Empty when none.
    QString bandEdgeAt(const QPoint &pos) const;

    // What the rulers measure, in widget pixels (start, length), each from
    // 0 mm: across, the printable width; down, each band's body.
    QList<std::pair<int, int>> rulerSpans(Qt::Orientation orientation) const;

    QSize sizeHint() const override;

signals:
    void objectDoubleClicked(const QString &name);

protected:
    QList<Item> items() const override;
    QString areaAt(const QPoint &pos) const override;
    double scale() const override { return pixelsPerMm(); }
    double grid() const override { return GridMm; }
    void storeGeometries(const QString &description, const QHash<QString, QRectF> &geometries, const QString &grabbed,
                         const QPoint &dropPos) override;
    void paintContent(QPainter &painter) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    const ReportPage *page() const;
    int bandTop(const Band *band) const;
    // The height of a band's body in pixels, as shown while its edge is dragged.
    int bodyPx(const Band &band) const;

    double m_zoom = 1.0;
    // The band whose bottom edge is dragged, its height as shown, and where the drag began.
    QString m_sizedBand;
    double m_sizedHeight = 0;
    double m_sizedFrom = 0;
    int m_sizedPressY = 0;
};

} // namespace rpt
