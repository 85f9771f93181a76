#include "reports/engine/ui/DesignCanvas.h"

#include "reports/engine/ui/DesignerDocument.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace rpt {

namespace {

constexpr int CornerPx = 6;

QString objectCaption(const ReportObject &o)
{
    switch (o.kind) {
    case ObjectKind::Text: return o.text;
    case ObjectKind::RichText: return QStringLiteral("(texto formatado) ") + o.name;
    case ObjectKind::Picture: return QStringLiteral("(imagem) ") + o.name;
    case ObjectKind::Barcode: return QStringLiteral("(código de barras) ") + o.text;
    case ObjectKind::CheckBox: return QStringLiteral("[x] ") + o.text;
    default: return {};
    }
}

} // namespace

DesignCanvas::DesignCanvas(DesignerDocument *document, QWidget *parent) : QWidget(parent), m_document(document)
{
    setObjectName(QStringLiteral("designCanvas"));
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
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
    resize(sizeHint());
}

void DesignCanvas::setZoom(double zoom)
{
    m_zoom = std::clamp(zoom, 0.25, 4.0);
    resize(sizeHint());
    update();
}

const ReportPage *DesignCanvas::page() const
{
    const Layout &l = m_document->layout();
    const int i = m_document->currentPage();
    return i >= 0 && i < l.pages.size() ? &l.pages[i] : nullptr;
}

QSize DesignCanvas::sizeHint() const
{
    const ReportPage *p = page();
    if (!p)
        return {400, 300};
    int height = 10;
    for (const Band &band : p->bands)
        height += CaptionPx + int(band.height * pixelsPerMm()) + 2;
    return {int((p->width() - p->leftMargin - p->rightMargin) * pixelsPerMm()) + 2, std::max(height, 100)};
}

int DesignCanvas::bandTop(const Band *band) const
{
    int y = 0;
    for (const Band &b : page()->bands) {
        y += CaptionPx;
        if (&b == band)
            return y;
        y += int(b.height * pixelsPerMm()) + 2;
    }
    return y;
}

QRectF DesignCanvas::toPixels(const Band *band, const QRectF &mm) const
{
    const double s = pixelsPerMm();
    return QRectF(mm.left() * s, bandTop(band) + mm.top() * s, mm.width() * s, mm.height() * s);
}

QRect DesignCanvas::objectRect(const QString &name) const
{
    const ReportPage *p = page();
    if (!p)
        return {};
    for (const Band &band : p->bands)
        for (const ReportObject &o : band.objects)
            if (o.name == name)
                return toPixels(&band, name == m_dragged ? m_dragGeometry : o.geometry).toRect();
    return {};
}

QRect DesignCanvas::bandRect(const QString &name) const
{
    const ReportPage *p = page();
    if (!p)
        return {};
    for (const Band &band : p->bands)
        if (band.name == name)
            return QRect(0, bandTop(&band), width(), int(band.height * pixelsPerMm()));
    return {};
}

void DesignCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const ReportPage *p = page();
    if (!p)
        return;
    const double s = pixelsPerMm();
    const int w = int((p->width() - p->leftMargin - p->rightMargin) * s);
    const QString selected = m_document->selection();
    for (const Band &band : p->bands) {
        const int top = bandTop(&band);
        const int h = int(band.height * s);
        const QRect caption(0, top - CaptionPx, w, CaptionPx);
        painter.fillRect(caption, band.name == selected ? QColor(255, 220, 150) : QColor(225, 230, 240));
        painter.setPen(Qt::darkGray);
        painter.drawText(caption.adjusted(4, 0, 0, 0), Qt::AlignVCenter, bandTypeName(band.type) + QStringLiteral(": ") + band.name +
                                                                           (band.dataset.isEmpty() ? QString() : QStringLiteral(" (") + band.dataset + QLatin1Char(')')));
        painter.fillRect(QRect(0, top, w, h), Qt::white);
        painter.setPen(QColor(235, 235, 235));
        for (double x = 0; x < w; x += 5 * s)
            painter.drawLine(QPointF(x, top), QPointF(x, top + h));
        for (double y = 0; y < h; y += 5 * s)
            painter.drawLine(QPointF(0, top + y), QPointF(w, top + y));
        painter.setPen(Qt::gray);
        painter.drawRect(QRect(0, top, w - 1, h));
        for (const ReportObject &o : band.objects) {
            const QRectF r = toPixels(&band, o.name == m_dragged ? m_dragGeometry : o.geometry);
            if (o.kind == ObjectKind::Line) {
                painter.setPen(QPen(Qt::black, 1));
                painter.drawLine(r.topLeft(), r.bottomRight());
            } else {
                if (o.fill.isValid())
                    painter.fillRect(r, o.fill);
                painter.setPen(QPen(QColor(150, 150, 150), 1, Qt::DotLine));
                painter.drawRect(r);
                QFont font(o.font.family);
                font.setPixelSize(std::max(6, int(o.font.size * 25.4 / 72.0 * s)));
                font.setBold(o.font.bold);
                font.setItalic(o.font.italic);
                painter.setFont(font);
                painter.setPen(Qt::black);
                painter.save();
                painter.setClipRect(r);
                painter.drawText(r.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, objectCaption(o));
                painter.restore();
            }
            if (o.name == selected) {
                painter.setPen(QPen(Qt::blue, 1));
                painter.drawRect(r.adjusted(-1, -1, 1, 1));
                painter.fillRect(QRectF(r.bottomRight() - QPointF(CornerPx / 2.0, CornerPx / 2.0), QSizeF(CornerPx, CornerPx)), Qt::blue);
            }
        }
    }
}

DesignCanvas::Hit DesignCanvas::hitAt(const QPoint &pos) const
{
    Hit hit;
    const ReportPage *p = page();
    if (!p)
        return hit;
    for (const Band &band : p->bands) {
        const int top = bandTop(&band);
        if (pos.y() < top - CaptionPx || pos.y() > top + int(band.height * pixelsPerMm()))
            continue;
        hit.band = &band;
        for (int i = int(band.objects.size()) - 1; i >= 0; --i) {
            const QRectF r = toPixels(&band, band.objects[i].geometry);
            const QRectF corner(r.bottomRight() - QPointF(CornerPx, CornerPx), QSizeF(2 * CornerPx, 2 * CornerPx));
            if (corner.contains(pos)) {
                hit.object = &band.objects[i];
                hit.corner = true;
                return hit;
            }
            if (r.adjusted(-2, -2, 2, 2).contains(pos)) {
                hit.object = &band.objects[i];
                return hit;
            }
        }
        return hit;
    }
    return hit;
}

double DesignCanvas::snap(double mm) const
{
    return std::round(mm / GridMm) * GridMm;
}

void DesignCanvas::mousePressEvent(QMouseEvent *event)
{
    const Hit hit = hitAt(event->position().toPoint());
    m_dragged.clear();
    if (hit.object) {
        m_document->select(hit.object->name);
        if (event->button() == Qt::LeftButton) {
            m_dragged = hit.object->name;
            m_resizing = hit.corner;
            m_pressPos = event->position().toPoint();
            m_startGeometry = m_dragGeometry = hit.object->geometry;
        }
    } else if (hit.band) {
        m_document->select(hit.band->name);
    } else {
        m_document->select(QString());
    }
}

void DesignCanvas::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragged.isEmpty() || !(event->buttons() & Qt::LeftButton)) {
        const Hit hit = hitAt(event->position().toPoint());
        setCursor(hit.corner ? Qt::SizeFDiagCursor : hit.object ? Qt::SizeAllCursor : Qt::ArrowCursor);
        return;
    }
    const QPointF delta = QPointF(event->position().toPoint() - m_pressPos) / pixelsPerMm();
    m_dragGeometry = m_startGeometry;
    if (m_resizing) {
        m_dragGeometry.setWidth(std::max(GridMm, snap(m_startGeometry.width() + delta.x())));
        m_dragGeometry.setHeight(std::max(0.0, snap(m_startGeometry.height() + delta.y())));
    } else {
        m_dragGeometry.moveTo(std::max(0.0, snap(m_startGeometry.left() + delta.x())),
                              std::max(0.0, snap(m_startGeometry.top() + delta.y())));
    }
    update();
}

void DesignCanvas::mouseReleaseEvent(QMouseEvent *)
{
    if (m_dragged.isEmpty())
        return;
    const QString name = m_dragged;
    const QRectF geometry = m_dragGeometry;
    const bool resized = m_resizing;
    m_dragged.clear();
    if (geometry != m_startGeometry)
        m_document->apply((resized ? QStringLiteral("Redimensionar ") : QStringLiteral("Mover ")) + name,
                          [&](Layout &layout) {
                              if (ReportObject *o = layout.findObject(name))
                                  o->geometry = geometry;
                          });
    update();
}

void DesignCanvas::keyPressEvent(QKeyEvent *event)
{
    const QString name = m_document->selection();
    const ReportObject *object = m_document->layout().findObject(name);
    QPointF step;
    switch (event->key()) {
    case Qt::Key_Left: step = {-GridMm, 0}; break;
    case Qt::Key_Right: step = {GridMm, 0}; break;
    case Qt::Key_Up: step = {0, -GridMm}; break;
    case Qt::Key_Down: step = {0, GridMm}; break;
    default: QWidget::keyPressEvent(event); return;
    }
    if (!object)
        return;
    QRectF geometry = object->geometry;
    const bool resize = event->modifiers() & Qt::ShiftModifier;
    if (resize) {
        geometry.setWidth(std::max(GridMm, geometry.width() + step.x()));
        geometry.setHeight(std::max(0.0, geometry.height() + step.y()));
    } else {
        geometry.moveTo(std::max(0.0, geometry.left() + step.x()), std::max(0.0, geometry.top() + step.y()));
    }
    m_document->apply((resize ? QStringLiteral("Redimensionar ") : QStringLiteral("Mover ")) + name, [&](Layout &layout) {
        if (ReportObject *o = layout.findObject(name))
            o->geometry = geometry;
    });
}

void DesignCanvas::mouseDoubleClickEvent(QMouseEvent *event)
{
    const Hit hit = hitAt(event->position().toPoint());
    if (hit.object)
        emit objectDoubleClicked(hit.object->name);
}

} // namespace rpt
