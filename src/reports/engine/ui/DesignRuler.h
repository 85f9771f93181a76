#pragma once

#include <QList>
#include <QWidget>

namespace rpt {

class DesignCanvas;
class DesignerDocument;

// A ruler in millimetres beside the design canvas: across, from the left of
// the printable area; down, from the top of each band (objects are placed
// within their band). It follows the canvas's zoom and scrolling.
class DesignRuler : public QWidget {
    Q_OBJECT
public:
    static constexpr int Thickness = 20;

    struct Tick {
        int position;  // the ruler's own pixels
        int mm;
    };

    DesignRuler(Qt::Orientation orientation, DesignCanvas *canvas, DesignerDocument *document, QWidget *parent = nullptr);

    Qt::Orientation orientation() const { return m_orientation; }
    // Every millimetre mark inside the ruler, span by span.
    QList<Tick> ticks() const;

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Where the canvas's origin is, in the ruler's pixels along its length.
    int canvasOffset() const;

    Qt::Orientation m_orientation;
    DesignCanvas *m_canvas;
};

} // namespace rpt
