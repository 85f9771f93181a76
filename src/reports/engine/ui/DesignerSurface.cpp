/*
 * Gives the designer canvases their shared mouse and keyboard handling over a flat list of items
 * that a subclass supplies through items(), scale(), grid() and areaAt(). A press picks a drag
 * mode: moving the selection, resizing the grabbed item from its corner, or drawing a rubber band.
 * Moves only change m_delta, and shownGeometry applies it to the selected or grabbed items, so
 * painting, hit testing and itemRect all see the dragged position. On release, or on an arrow key,
 * the changed geometries go to the subclass's storeGeometries as a single step.
 */
#include "reports/engine/ui/DesignerSurface.h"

#include "reports/engine/ui/DesignerDocument.h"
#include "reports/engine/ui/DesignerEdits.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace rpt {

namespace {

// Half the size of the square hit area around the bottom-right corner; the mark drawn there is
// CornerPx wide.
constexpr int CornerPx = 6;
// A press that moves less than this is a click, not a rubber band.
constexpr int RubberMinPx = 3;

} // namespace

DesignerSurface::DesignerSurface(DesignerDocument *document, QWidget *parent) : QWidget(parent), m_document(document)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

QRect DesignerSurface::itemRect(const QString &name) const
{
    for (const Item &item : items())
        if (item.name == name)
            return toPixels(item).toRect();
    return {};
}

double DesignerSurface::snap(double units) const
{
    // Rounds to the nearest grid multiple: with a grid of 5, a value of 12.4 gives 10 and 12.6
    // gives 15.
    return std::round(units / grid()) * grid();
}

QRectF DesignerSurface::clampToOrigin(QRectF geometry)
{
    geometry.moveTo(std::max(0.0, geometry.left()), std::max(0.0, geometry.top()));
    return geometry;
}

QRectF DesignerSurface::shownGeometry(const Item &item) const
{
    QRectF g = item.geometry;
    // During a move every selected item follows the mouse, with its position snapped. During a
    // resize only the grabbed item changes: its width stays at least one grid step and its height
    // at least zero.
    if (m_drag == Drag::Move && m_document->isSelected(item.name)) {
        g.moveTo(snap(g.left() + m_delta.x()), snap(g.top() + m_delta.y()));
    } else if (m_drag == Drag::Resize && item.name == m_grabbed) {
        g.setWidth(std::max(grid(), snap(g.width() + m_delta.x())));
        g.setHeight(std::max(0.0, snap(g.height() + m_delta.y())));
    }
    return g;
}

QRectF DesignerSurface::toPixels(const Item &item) const
{
    const QRectF g = shownGeometry(item);
    const double s = scale();
    // The container's pixel origin plus the geometry in units times pixels per unit.
    return QRectF(item.origin.x() + g.left() * s, item.origin.y() + g.top() * s, g.width() * s, g.height() * s);
}

QList<DesignerSurface::Item> DesignerSurface::selectedItems() const
{
    QList<Item> selected;
    for (const Item &item : items())
        if (m_document->isSelected(item.name))
            selected.append(item);
    return selected;
}

QString DesignerSurface::describe(const QString &verb, const QList<Item> &items)
{
    QStringList names;
    for (const Item &item : items)
        names.append(item.name);
    return designer::describe(verb, names);
}

void DesignerSurface::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintContent(painter);
    for (const Item &item : selectedItems()) {
        const QRectF r = toPixels(item);
        painter.setPen(QPen(Qt::blue, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r.adjusted(-1, -1, 1, 1));
        // Filled square centred on the bottom-right corner, marking where a resize drag can start.
        painter.fillRect(QRectF(r.bottomRight() - QPointF(CornerPx / 2.0, CornerPx / 2.0), QSizeF(CornerPx, CornerPx)), Qt::blue);
    }
    if (m_drag == Drag::Rubber && !m_rubber.isNull()) {
        painter.setPen(QPen(Qt::darkBlue, 1, Qt::DashLine));
        painter.fillRect(m_rubber, QColor(0, 0, 255, 30));
        painter.drawRect(m_rubber);
    }
}

DesignerSurface::Hit DesignerSurface::hitAt(const QPoint &pos) const
{
    const QList<Item> all = items();
    // Walks from the last item drawn to the first, so the topmost item wins. Its corner square is
    // tested before its body, and the body is widened by 2 px so thin items such as lines can
    // still be hit.
    for (auto it = all.crbegin(); it != all.crend(); ++it) {
        const QRectF r = toPixels(*it);
        const QRectF corner(r.bottomRight() - QPointF(CornerPx, CornerPx), QSizeF(2 * CornerPx, 2 * CornerPx));
        if (corner.contains(pos))
            return {it->name, true};
        if (r.adjusted(-2, -2, 2, 2).contains(pos))
            return {it->name, false};
    }
    return {};
}

void DesignerSurface::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const Hit hit = hitAt(pos);
    const bool adding = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    // Drag state is reset at every press, so nothing left over from an earlier gesture carries
    // into this one.
    m_drag = Drag::None;
    m_delta = {};
    m_pressPos = pos;
    if (event->button() != Qt::LeftButton) {
        // a right click keeps a selection it falls into, for the context menu
        if (!hit.name.isEmpty() && !m_document->isSelected(hit.name))
            m_document->select(hit.name);
        return;
    }
    if (hit.name.isEmpty()) {
        // A plain press on empty space selects the area under the mouse, and the rubber band then
        // replaces that selection. With Shift or Ctrl held, the current selection is remembered
        // and the band adds to it.
        m_rubberKeeps = adding ? m_document->selectedNames() : QStringList();
        if (!adding)
            m_document->select(areaAt(pos));
        m_drag = Drag::Rubber;
        m_rubber = {};
        return;
    }
    if (adding) {
        // Toggling does not start a drag.
        m_document->toggleSelected(hit.name);
        return;
    }
    // An item that is already selected keeps the rest of the selection, so the whole group can be
    // dragged together.
    if (!m_document->isSelected(hit.name))
        m_document->select(hit.name);
    m_grabbed = hit.name;
    m_drag = hit.corner ? Drag::Resize : Drag::Move;
}

void DesignerSurface::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    m_mousePos = pos;
    // Without a drag, or once the left button is no longer held, the move only updates the cursor:
    // a diagonal resize arrow on a corner, a move cursor on an item, a plain arrow elsewhere.
    if (m_drag == Drag::None || !(event->buttons() & Qt::LeftButton)) {
        const Hit hit = hitAt(pos);
        setCursor(hit.corner ? Qt::SizeFDiagCursor : !hit.name.isEmpty() ? Qt::SizeAllCursor : Qt::ArrowCursor);
        return;
    }
    if (m_drag == Drag::Rubber) {
        // A null rectangle marks a press that is still a click, for example a move of 1 px right
        // and 1 px down. mouseReleaseEvent then leaves the selection made at the press unchanged.
        m_rubber = (pos - m_pressPos).manhattanLength() < RubberMinPx ? QRect() : QRect(m_pressPos, pos).normalized();
    } else {
        // The pixel offset is divided by scale to get units; snapping happens later in
        // shownGeometry.
        m_delta = QPointF(pos - m_pressPos) / scale();
    }
    update();
}

void DesignerSurface::mouseReleaseEvent(QMouseEvent *event)
{
    const Drag drag = m_drag;
    // Move and Resize stay set until the loop below has read the shown geometries, because
    // shownGeometry applies m_delta only while m_drag says so.
    if (drag != Drag::Move && drag != Drag::Resize)
        m_drag = Drag::None;
    if (drag == Drag::Rubber) {
        if (!m_rubber.isNull()) {
            QStringList names = m_rubberKeeps;
            for (const Item &item : items())
                if (toPixels(item).intersects(m_rubber))
                    names.append(item.name);
            // Items hit by the band are appended after the kept names, and setSelection is called
            // only when that adds anything.
            if (names != m_rubberKeeps)
                m_document->setSelection(names);
        }
        m_rubber = {};
        update();
        return;
    }
    if (drag == Drag::None)
        return;
    // stored as shown while dragging
    QHash<QString, QRectF> geometries;
    QList<Item> changed;
    for (const Item &item : selectedItems()) {
        // A resize stores only the grabbed item, even when several items are selected.
        if (drag == Drag::Resize && item.name != m_grabbed)
            continue;
        const QRectF g = shownGeometry(item);
        if (g != item.geometry) {
            geometries.insert(item.name, g);
            changed.append(item);
        }
    }
    // Cleared before the store, so that anything drawn or read during or after it shows the plain
    // geometries without the delta added again.
    m_drag = Drag::None;
    if (!changed.isEmpty()) {
        if (drag == Drag::Resize)
            storeGeometries(describe(QStringLiteral("Redimensionar"), changed), geometries, {}, {});
        else
            storeGeometries(describe(QStringLiteral("Mover"), changed), geometries, m_grabbed, event->position().toPoint());
    }
    update();
}

void DesignerSurface::keyPressEvent(QKeyEvent *event)
{
    // Clearing the drag discards m_delta with nothing stored, and the items go back to their
    // stored geometries.
    if (event->key() == Qt::Key_Escape && m_drag != Drag::None) {
        m_drag = Drag::None;
        m_rubber = {};
        update();
        return;
    }
    QPointF step;
    switch (event->key()) {
    case Qt::Key_Left: step = {-grid(), 0}; break;
    case Qt::Key_Right: step = {grid(), 0}; break;
    case Qt::Key_Up: step = {0, -grid()}; break;
    case Qt::Key_Down: step = {0, grid()}; break;
    // Keys other than the arrows go on to QWidget.
    default: QWidget::keyPressEvent(event); return;
    }
    const QList<Item> selected = selectedItems();
    if (selected.isEmpty())
        return;
    const bool resize = event->modifiers() & Qt::ShiftModifier;
    QHash<QString, QRectF> geometries;
    for (const Item &item : selected) {
        QRectF g = item.geometry;
        if (resize) {
            // Keyboard steps are not snapped. With a grid of 5, an item at left 3 moved left goes
            // to -2 and clampToOrigin puts it at 0. Resizing keeps the same minimums as dragging
            // does.
            g.setWidth(std::max(grid(), g.width() + step.x()));
            g.setHeight(std::max(0.0, g.height() + step.y()));
        } else {
            g = clampToOrigin(g.translated(step));
        }
        geometries.insert(item.name, g);
    }
    storeGeometries(describe(resize ? QStringLiteral("Redimensionar") : QStringLiteral("Mover"), selected), geometries, {}, {});
}

void DesignerSurface::mouseDoubleClickEvent(QMouseEvent *event)
{
    const Hit hit = hitAt(event->position().toPoint());
    if (!hit.name.isEmpty())
        emit itemDoubleClicked(hit.name);
}

} // namespace rpt
