/*
 * Draws the millimetre marks of a ruler beside the design canvas. The canvas supplies the scale
 * and, through rulerSpans, the pixel spans to measure. ticks() turns each span into one mark per
 * millimetre, shifts it by where the canvas sits relative to the ruler, and keeps only marks
 * inside the ruler. The ruler repaints when the canvas moves, resizes or repaints (seen through an
 * event filter on it) and when the document's layout or current page changes. paintEvent picks
 * each mark's length and label from its millimetre and from how far apart marks fall at the
 * current scale.
 */
#include "reports/engine/ui/DesignRuler.h"

#include "reports/engine/ui/DesignCanvas.h"
#include "reports/engine/ui/DesignerDocument.h"

#include <QEvent>
#include <QPainter>

namespace rpt {

namespace {

// Also decides which small marks show: at zoom 1 a millimetre is about 3.78 px, so 1 mm marks
// appear, and they drop out below a zoom of about 0.79.
constexpr int MinGapPx = 3;  // marks closer than this are left out

} // namespace

DesignRuler::DesignRuler(Qt::Orientation orientation, DesignCanvas *canvas, DesignerDocument *document, QWidget *parent)
    : QWidget(parent), m_orientation(orientation), m_canvas(canvas)
{
    setObjectName(orientation == Qt::Horizontal ? QStringLiteral("rulerHorizontal") : QStringLiteral("rulerVertical"));
    if (orientation == Qt::Horizontal)
        setFixedHeight(Thickness);
    else
        setFixedWidth(Thickness);
    // scrolling moves the canvas, zooming resizes it
    canvas->installEventFilter(this);
    // The spans come from the layout and the current page, so either signal can change the marks.
    connect(document, &DesignerDocument::layoutChanged, this, qOverload<>(&QWidget::update));
    connect(document, &DesignerDocument::currentPageChanged, this, qOverload<>(&QWidget::update));
}

QSize DesignRuler::sizeHint() const
{
    return m_orientation == Qt::Horizontal ? QSize(100, Thickness) : QSize(Thickness, 100);
}

bool DesignRuler::eventFilter(QObject *watched, QEvent *event)
{
    // Scrolling shows up as a Move of the canvas; Paint is watched too, so the ruler redraws along
    // with any canvas repaint.
    if (watched == m_canvas && (event->type() == QEvent::Move || event->type() == QEvent::Resize
                                || event->type() == QEvent::Paint))
        update();
    // The event is only observed and not consumed, so the canvas still handles it as usual.
    return QWidget::eventFilter(watched, event);
}

int DesignRuler::canvasOffset() const
{
    // Both origins are mapped into the same window, so the difference holds whatever widgets lie
    // between them; a canvas whose origin is 50 px left of the ruler's gives -50.
    const QPoint origin = m_canvas->mapTo(window(), QPoint(0, 0)) - mapTo(window(), QPoint(0, 0));
    return m_orientation == Qt::Horizontal ? origin.x() : origin.y();
}

QList<DesignRuler::Tick> DesignRuler::ticks() const
{
    const double scale = m_canvas->pixelsPerMm();
    const int offset = canvasOffset();
    const int extent = m_orientation == Qt::Horizontal ? width() : height();
    QList<Tick> all;
    for (const auto &[start, length] : m_canvas->rulerSpans(m_orientation))
        for (int mm = 0; mm * scale <= length; ++mm) {
            // Rounded to the nearest pixel: 3 mm at 3.78 px/mm is 11.34, drawn at 11.
            const int position = offset + start + int(mm * scale + 0.5);
            // Marks scrolled out of the ruler are dropped, so the list can start partway into a
            // span.
            if (position >= 0 && position < extent)
                all.append({position, mm});
        }
    return all;
}

void DesignRuler::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    painter.setPen(palette().text().color());
    QFont font = painter.font();
    font.setPixelSize(9);
    painter.setFont(font);
    const double scale = m_canvas->pixelsPerMm();
    const bool horizontal = m_orientation == Qt::Horizontal;
    for (const Tick &t : ticks()) {
        int length = 0;
        // Every 10 mm gets the longest mark at any scale. A 5 mm mark needs 5 mm to cover at least
        // MinGapPx, and a 1 mm mark needs 1 mm to do so; otherwise the mark is skipped.
        if (t.mm % 10 == 0)
            length = Thickness / 2;
        else if (t.mm % 5 == 0 && scale * 5 >= MinGapPx)
            length = Thickness / 3;
        else if (scale >= MinGapPx)
            length = Thickness / 5;
        if (length == 0)
            continue;
        if (horizontal)
            painter.drawLine(t.position, Thickness - length, t.position, Thickness - 1);
        else
            painter.drawLine(Thickness - length, t.position, Thickness - 1, t.position);
        // Labels need 10 mm to cover at least 20 px, which means a zoom of about 0.53 or more; 0
        // is never labelled.
        if (t.mm % 10 == 0 && t.mm > 0 && scale * 10 >= 20) {
            const QString label = QString::number(t.mm);
            if (horizontal)
                painter.drawText(t.position + 2, 10, label);
            else {
                painter.save();
                // On the vertical ruler, labels are turned a quarter turn and read upwards,
                // starting 2 px above their mark.
                painter.translate(10, t.position - 2);
                painter.rotate(-90);
                painter.drawText(0, 0, label);
                painter.restore();
            }
        }
    }
}

} // namespace rpt
