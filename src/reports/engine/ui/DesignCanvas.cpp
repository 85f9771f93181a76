/*
 * Draws the current page's bands stacked top to bottom, each a caption strip over a white body
 * with a 5 mm grid and column guides, then draws every object above them. bandTop() and bodyPx()
 * give the pixel positions that painting, hit tests, rulers and the size hint all share. A left
 * press near a band's bottom edge starts a resize held in m_sizedBand and m_sizedHeight: moves
 * preview the new height, release writes it to the document as one edit, and Escape drops it.
 * Object drags are handled by DesignerSurface, which hands the result to storeGeometries().
 */
#include "reports/engine/ui/DesignCanvas.h"

#include "reports/engine/ui/DesignerDocument.h"
#include "reports/engine/ui/DesignerEdits.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <utility>

namespace rpt {

namespace {

// The text shown inside an object on the canvas: the text itself for plain text, a kind label with
// the name or text for other kinds, and nothing for the rest.
QString objectCaption(const ReportObject &o)
{
    switch (o.kind) {
    case ObjectKind::Text: return o.text;
    case ObjectKind::RichText: return QStringLiteral("(texto formatado) ") + o.name;
    case ObjectKind::Picture: return QStringLiteral("(imagem) ") + o.name;
    case ObjectKind::Barcode: return QStringLiteral("(código de barras) ") + o.text;
    case ObjectKind::CheckBox: return QStringLiteral("[x] ") + o.text;
    case ObjectKind::CrossTab:
        return QStringLiteral("(tabela cruzada) %1: %2 × %3 → %4")
            .arg(o.crossTab.dataset, o.crossTab.rowFields.join(QLatin1Char(',')), o.crossTab.columnFields.join(QLatin1Char(',')),
                 o.crossTab.cellFields.join(QLatin1Char(',')));
    default: return {};
    }
}

// Bands printed across the whole page, above or below the page's columns.
bool spansPage(BandType type)
{
    return type == BandType::ReportTitle || type == BandType::ReportSummary || type == BandType::PageHeader ||
           type == BandType::PageFooter;
}

struct ColumnSpan {
    double left; // mm from the band's left edge
    double width;
};

// Where the columns of a band are, as the engine places them.
QList<ColumnSpan> columnSpans(const ReportPage &page, const Band &band)
{
    // Title, summary, page header and page footer span the page's columns; other bands sit inside
    // a page column when the page has more than one.
    const bool inPageColumns = page.columns > 1 && !spansPage(band.type);
    int count = page.columns;
    double width = page.effectiveColumnWidth();
    double gap = page.columnGap;
    if (band.columns > 1) {
        // A band's own columns divide one page column, or the printable width for a spanning band.
        // Example: 190 mm, 3 columns, a 5 mm gap and no set width give 60 mm each, starting at 0,
        // 65 and 130.
        const double room = inPageColumns ? width : page.printableWidth();
        count = band.columns;
        gap = band.columnGap;
        width = band.columnWidth > 0 ? band.columnWidth : (room - (count - 1) * gap) / count;
    } else if (!inPageColumns) {
        return {};
    }
    QList<ColumnSpan> spans;
    for (int i = 0; i < count && width > 0; ++i)
        spans.append({i * (width + gap), width});
    return spans;
}

// How near a band's bottom edge a press takes the edge rather than the band.
constexpr int EdgePx = 2;

const QColor ColumnGuide(60, 120, 220);
const QColor LaterColumn(232, 238, 250);

} // namespace

DesignCanvas::DesignCanvas(DesignerDocument *document, QWidget *parent) : DesignerSurface(document, parent)
{
    setObjectName(QStringLiteral("designCanvas"));
    // Band heights change the needed size, so the layout is told and the widget resized before the
    // repaint.
    connect(document, &DesignerDocument::layoutChanged, this, [this] {
        updateGeometry();
        resize(sizeHint());
        update();
    });
    connect(document, &DesignerDocument::selectionChanged, this, qOverload<>(&QWidget::update));
    connect(document, &DesignerDocument::currentPageChanged, this, [this] {
        resize(sizeHint());
        update();
    });
    connect(this, &DesignerSurface::itemDoubleClicked, this, &DesignCanvas::objectDoubleClicked);
    resize(sizeHint());
}

void DesignCanvas::setZoom(double zoom)
{
    // The zoom factor is held between 0.25 and 4, and the widget is resized to match it.
    m_zoom = std::clamp(zoom, 0.25, 4.0);
    resize(sizeHint());
    update();
}

const ReportPage *DesignCanvas::page() const
{
    const Layout &l = document()->layout();
    const int i = document()->currentPage();
    // Null when the current page index is out of range; callers then draw and hit nothing.
    return i >= 0 && i < l.pages.size() ? &l.pages[i] : nullptr;
}

QSize DesignCanvas::sizeHint() const
{
    const ReportPage *p = page();
    if (!p)
        return {400, 300};
    // The height is every band's caption and body plus a 2 px gap each and 10 px to spare, never
    // below 100 px; the width adds 2 px to the printable width.
    int height = 10;
    for (const Band &band : p->bands)
        height += CaptionPx + bodyPx(band) + 2;
    return {int((p->width() - p->leftMargin - p->rightMargin) * pixelsPerMm()) + 2, std::max(height, 100)};
}

QList<std::pair<int, int>> DesignCanvas::rulerSpans(Qt::Orientation orientation) const
{
    const ReportPage *p = page();
    if (!p)
        return {};
    if (orientation == Qt::Horizontal)
        return {{0, int((p->width() - p->leftMargin - p->rightMargin) * pixelsPerMm())}};
    QList<std::pair<int, int>> spans;
    for (const Band &band : p->bands)
        spans.append({bandTop(&band), bodyPx(band)});
    return spans;
}

int DesignCanvas::bodyPx(const Band &band) const
{
    // During a resize the band shows the dragged height, not its stored one, so everything below
    // it moves along.
    return int((band.name == m_sizedBand ? m_sizedHeight : band.height) * pixelsPerMm());
}

int DesignCanvas::bandTop(const Band *band) const
{
    // Each band takes a caption, its body and a 2 px gap, and the y returned is the top of the
    // body; a band not on the page gets the total height. A current page is required.
    int y = 0;
    for (const Band &b : page()->bands) {
        y += CaptionPx;
        if (&b == band)
            return y;
        y += bodyPx(b) + 2;
    }
    return y;
}

QList<DesignerSurface::Item> DesignCanvas::items() const
{
    QList<Item> all;
    if (const ReportPage *p = page())
        for (const Band &band : p->bands)
            for (const ReportObject &o : band.objects)
                all.append({o.name, o.geometry, QPointF(0, bandTop(&band))});
    return all;
}

QRect DesignCanvas::bandRect(const QString &name) const
{
    if (const ReportPage *p = page())
        for (const Band &band : p->bands)
            if (band.name == name)
                return QRect(0, bandTop(&band), width(), bodyPx(band));
    return {};
}

const Band *DesignCanvas::bandAt(const QPoint &pos) const
{
    if (const ReportPage *p = page())
        for (const Band &band : p->bands) {
            const int top = bandTop(&band);
            // A band's area includes its caption, so a press on the caption still finds the band.
            if (pos.y() >= top - CaptionPx && pos.y() <= top + bodyPx(band))
                return &band;
        }
    return nullptr;
}

QList<QRect> DesignCanvas::columnRects(const QString &bandName) const
{
    QList<QRect> rects;
    const ReportPage *p = page();
    const Band *band = p ? document()->layout().findBand(bandName) : nullptr;
    // A band missing or on another page gives no rectangles, because its y would not be among this
    // page's bands.
    if (!band || designer::pageOf(document()->layout(), bandName) != document()->currentPage())
        return rects;
    const double s = pixelsPerMm();
    const int top = bandTop(band);
    const int height = bodyPx(*band);
    for (const ColumnSpan &span : columnSpans(*p, *band)) {
        const int left = int(span.left * s);
        // Both edges are rounded from millimetres separately, so the right edge lands exactly
        // where span.left + span.width maps to.
        rects.append(QRect(left, top, int((span.left + span.width) * s) - left, height));
    }
    return rects;
}

QString DesignCanvas::bandEdgeAt(const QPoint &pos) const
{
    if (const ReportPage *p = page())
        for (const Band &band : p->bands)
            if (std::abs(pos.y() - (bandTop(&band) + bodyPx(band))) <= EdgePx && pos.x() >= 0 && pos.x() < width())
                return band.name;
    return {};
}

void DesignCanvas::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // Only a left press away from objects looks for an edge; any other press goes to the base
    // class.
    const QString edge = event->button() == Qt::LeftButton && !isOverItem(pos) ? bandEdgeAt(pos) : QString();
    const Band *band = document()->layout().findBand(edge);
    if (!band) {
        DesignerSurface::mousePressEvent(event);
        return;
    }
    // The resize starts from the stored height; m_sizedFrom and m_sizedPressY anchor the later
    // moves.
    document()->select(edge);
    m_sizedBand = edge;
    m_sizedHeight = band->height;
    m_sizedFrom = band->height;
    m_sizedPressY = pos.y();
}

void DesignCanvas::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (!m_sizedBand.isEmpty()) {
        const Band *band = document()->layout().findBand(m_sizedBand);
        // not above the bottom of its objects: they would hang out of it
        double lowest = 0;
        for (const ReportObject &o : band->objects)
            lowest = std::max({lowest, o.geometry.top(), o.geometry.bottom()});
        // Example at 4 px/mm: from 20 mm, dragging up 40 px asks for 10 mm, but objects reaching
        // 12 mm hold the height at 12.
        m_sizedHeight = std::max(lowest, snap(m_sizedFrom + (pos.y() - m_sizedPressY) / pixelsPerMm()));
        resize(sizeHint());
        update();
        return;
    }
    DesignerSurface::mouseMoveEvent(event);
    // With no button held, hovering over a band edge shows the vertical resize cursor.
    if (event->buttons() == Qt::NoButton && !isOverItem(pos) && !bandEdgeAt(pos).isEmpty())
        setCursor(Qt::SizeVerCursor);
}

void DesignCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_sizedBand.isEmpty()) {
        DesignerSurface::mouseReleaseEvent(event);
        return;
    }
    // The resize state is cleared before apply, so any size computed from then on uses the band's
    // stored height.
    const QString name = std::exchange(m_sizedBand, QString());
    const double height = m_sizedHeight;
    document()->apply(QStringLiteral("Redimensionar %1").arg(name), [&](Layout &layout) {
        if (Band *band = layout.findBand(name))
            band->height = height;
    });
    resize(sizeHint());
    update();
}

void DesignCanvas::keyPressEvent(QKeyEvent *event)
{
    // Escape drops a resize in progress; the band's stored height was never changed.
    if (event->key() == Qt::Key_Escape && !m_sizedBand.isEmpty()) {
        m_sizedBand.clear();
        resize(sizeHint());
        update();
        return;
    }
    DesignerSurface::keyPressEvent(event);
}

QString DesignCanvas::areaAt(const QPoint &pos) const
{
    const Band *band = bandAt(pos);
    return band ? band->name : QString();
}

void DesignCanvas::storeGeometries(const QString &description, const QHash<QString, QRectF> &geometries,
                                   const QString &grabbed, const QPoint &dropPos)
{
    const Layout &current = document()->layout();
    const Band *from = designer::bandOfObject(current, grabbed);
    // Objects change band only when one was grabbed and then dropped over a band other than its
    // own.
    const Band *target = grabbed.isEmpty() ? nullptr : bandAt(dropPos);
    QHash<QString, QRectF> placed;
    QStringList moving;
    for (auto it = geometries.cbegin(); it != geometries.cend(); ++it) {
        QRectF g = it.value();
        const Band *band = designer::bandOfObject(current, it.key());
        // Objects already in the target band keep their geometry; the others are measured again
        // from the target's top.
        if (target && target != from && band != target) {
            // same place on the canvas, measured from the new band's top
            const double pixelTop = bandTop(band) + g.top() * pixelsPerMm();
            g.moveTop(snap((pixelTop - bandTop(target)) / pixelsPerMm()));
            moving.append(it.key());
        }
        placed.insert(it.key(), clampToOrigin(g));
    }
    const QString targetName = target ? target->name : QString();
    // The edit's name mentions the target band when objects move; growBandsToFit then runs over
    // every placed object.
    document()->apply(moving.isEmpty() ? description : description + QStringLiteral(" para ") + targetName, [&](Layout &layout) {
        for (auto it = placed.cbegin(); it != placed.cend(); ++it)
            if (ReportObject *o = layout.findObject(it.key()))
                o->geometry = it.value();
        if (!moving.isEmpty())
            designer::moveObjectsToBand(layout, moving, targetName);
        designer::growBandsToFit(layout, placed.keys());
    });
}

void DesignCanvas::paintContent(QPainter &painter)
{
    const ReportPage *p = page();
    if (!p)
        return;
    const double s = pixelsPerMm();
    const int w = int((p->width() - p->leftMargin - p->rightMargin) * s);
    // the band the dragged objects would move into
    const Band *dropBand = isMoving() ? bandAt(mousePos()) : nullptr;
    if (dropBand && dropBand == designer::bandOfObject(document()->layout(), grabbed()))
        dropBand = nullptr;
    for (const Band &band : p->bands) {
        const int top = bandTop(&band);
        const int h = bodyPx(band);
        const QRect caption(0, top - CaptionPx, w, CaptionPx);
        // The drop-target colour wins over the selection colour, which wins over the plain caption
        // colour.
        painter.fillRect(caption, &band == dropBand                      ? QColor(170, 225, 170)
                                  : document()->isSelected(band.name) ? QColor(255, 220, 150)
                                                                      : QColor(225, 230, 240));
        painter.setPen(Qt::darkGray);
        painter.drawText(caption.adjusted(4, 0, 0, 0), Qt::AlignVCenter, bandTypeName(band.type) + QStringLiteral(": ") + band.name +
                                                                           (band.dataset.isEmpty() ? QString() : QStringLiteral(" (") + band.dataset + QLatin1Char(')')) +
                                                                           (band.columns > 1 ? QStringLiteral(", %1 colunas").arg(band.columns) : QString()));
        painter.fillRect(QRect(0, top, w, h), Qt::white);
        const QList<QRect> columns = columnRects(band.name);
        // Every column after the first is shaded, to tell it apart from the first.
        for (int c = 1; c < columns.size(); ++c)
            painter.fillRect(columns[c], LaterColumn);
        painter.setPen(QColor(235, 235, 235));
        for (double x = 0; x < w; x += 5 * s)
            painter.drawLine(QPointF(x, top), QPointF(x, top + h));
        for (double y = 0; y < h; y += 5 * s)
            painter.drawLine(QPointF(0, top + y), QPointF(w, top + y));
        painter.setPen(QPen(ColumnGuide, 1));
        for (const QRect &column : columns) {
            painter.drawLine(column.left(), top, column.left(), top + h - 1);
            painter.drawLine(column.left() + column.width(), top, column.left() + column.width(), top + h - 1);
        }
        painter.setPen(Qt::gray);
        painter.drawRect(QRect(0, top, w - 1, h));
    }
    // objects after all bands: one dragged over another band stays visible
    for (const Band &band : p->bands)
        for (const ReportObject &o : band.objects) {
            // Uses the same placement as items(), so what is drawn matches what is hit.
            const QRectF r = toPixels({o.name, o.geometry, QPointF(0, bandTop(&band))});
            // Lines are drawn from corner to corner of their geometry, with no fill, frame or
            // caption.
            if (o.kind == ObjectKind::Line) {
                painter.setPen(QPen(Qt::black, 1));
                painter.drawLine(r.topLeft(), r.bottomRight());
                continue;
            }
            if (o.fill.isValid())
                painter.fillRect(r, o.fill);
            painter.setPen(QPen(QColor(150, 150, 150), 1, Qt::DotLine));
            painter.drawRect(r);
            QFont font(o.font.family);
            // Points become pixels: 10 pt is 3.53 mm, which at 4 px/mm is 14 px; never below 6 px.
            font.setPixelSize(std::max(6, int(o.font.size * 25.4 / 72.0 * s)));
            font.setBold(o.font.bold);
            font.setItalic(o.font.italic);
            painter.setFont(font);
            painter.setPen(Qt::black);
            painter.save();
            // The caption is clipped to its object, and save/restore keep that clip from reaching
            // the later objects.
            painter.setClipRect(r);
            painter.drawText(r.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, objectCaption(o));
            painter.restore();
        }
}

} // namespace rpt
