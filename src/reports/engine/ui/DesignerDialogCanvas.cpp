/*
 * Draws the dialog page being designed and lets DesignerSurface move and resize its controls. The
 * current dialog comes from the document: its frame is a title strip over a client area, set
 * MarginPx in from the widget's corner, in plain pixels (scale 1). items() hands the surface each
 * control's designed geometry with ClientOrigin as its origin. storeGeometries writes dragged
 * geometries back as one undoable change. paintContent draws the title, a grid, the frame and a
 * rough likeness of each control. The widget resizes itself whenever the layout or the view
 * changes.
 */
#include "reports/engine/ui/DesignerDialogCanvas.h"

#include "reports/engine/ui/DesignerDocument.h"
#include "reports/engine/ui/DesignerEdits.h"

#include <QPainter>

namespace rpt {

namespace {

// The origin handed with every control item: the top-left of the client area, below the margin and
// the title strip.
const QPoint ClientOrigin(DesignerDialogCanvas::MarginPx, DesignerDialogCanvas::MarginPx + DesignerDialogCanvas::TitlePx);

// Each control type gets a simple likeness; any type not matched below is drawn as a bordered
// field showing its caption.
void paintControl(QPainter &painter, const DialogControl &control, const QRect &r, const QPalette &palette)
{
    const QString &type = control.type;
    painter.setPen(palette.color(QPalette::Text));
    if (type == QLatin1String("label")) {
        painter.drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, control.caption);
        return;
    }
    if (type == QLatin1String("checkbox")) {
        // A 12 px box, centred vertically and 2 px in; the caption starts 18 px in, to the right
        // of the box.
        const QRect box(r.left() + 2, r.center().y() - 6, 12, 12);
        painter.fillRect(box, palette.color(QPalette::Base));
        painter.drawRect(box);
        if (control.checked)
            painter.drawText(box, Qt::AlignCenter, QStringLiteral("✓"));
        painter.drawText(r.adjusted(18, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, control.caption);
        return;
    }
    if (type == QLatin1String("button") || type == QLatin1String("speedbutton")) {
        painter.fillRect(r, palette.color(QPalette::Button));
        painter.setPen(palette.color(QPalette::Mid));
        // With a one-pixel pen, drawRect covers one pixel beyond the rectangle's width and height,
        // so shrinking it keeps the border inside r.
        painter.drawRect(r.adjusted(0, 0, -1, -1));
        painter.setPen(palette.color(QPalette::ButtonText));
        painter.drawText(r, Qt::AlignCenter, control.caption);
        return;
    }
    // edits, list and combo boxes: a white field with their text
    painter.fillRect(r, palette.color(QPalette::Base));
    painter.setPen(palette.color(QPalette::Mid));
    painter.drawRect(r.adjusted(0, 0, -1, -1));
    painter.setPen(palette.color(QPalette::Text));
    const QRect inner = r.adjusted(3, 2, -3, -2);
    painter.save();
    // The clip keeps long text and list lines inside the field; save and restore remove it
    // afterwards.
    painter.setClipRect(inner);
    if (type == QLatin1String("listbox")) {
        const int line = painter.fontMetrics().height();
        // Items are drawn one per font line while a line's top is inside the field; the clip trims
        // a last line that is cut off.
        for (int i = 0; i < control.items.size() && i * line < inner.height(); ++i)
            painter.drawText(QRect(inner.left(), inner.top() + i * line, inner.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
                             control.items[i]);
    } else if (type == QLatin1String("combobox")) {
        // With no caption, the first item shows; value(0) gives an empty string when there are no
        // items. The right 16 px is left for the arrow.
        painter.drawText(inner.adjusted(0, 0, -16, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         control.caption.isEmpty() ? control.items.value(0) : control.caption);
        painter.drawText(QRect(inner.right() - 14, inner.top(), 14, inner.height()), Qt::AlignCenter, QStringLiteral("▾"));
    } else {
        painter.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter, control.caption);
    }
    painter.restore();
}

} // namespace

DesignerDialogCanvas::DesignerDialogCanvas(DesignerDocument *document, QWidget *parent) : DesignerSurface(document, parent)
{
    setObjectName(QStringLiteral("dialogCanvas"));
    // The layout can change the dialog's size and the view can change which dialog is shown, so
    // the hint is renewed, the widget is resized to it and then repainted.
    auto refit = [this] {
        updateGeometry();
        resize(sizeHint());
        update();
    };
    connect(document, &DesignerDocument::layoutChanged, this, refit);
    connect(document, &DesignerDocument::viewChanged, this, refit);
    connect(document, &DesignerDocument::selectionChanged, this, qOverload<>(&QWidget::update));
    resize(sizeHint());
}

const DialogPage *DesignerDialogCanvas::dialog() const
{
    const Layout &l = document()->layout();
    const int i = document()->currentDialog();
    // Null when a report page is shown (index -1) or the index is past the last dialog.
    return i >= 0 && i < l.dialogs.size() ? &l.dialogs[i] : nullptr;
}

QRect DesignerDialogCanvas::frame() const
{
    const DialogPage *d = dialog();
    // Empty when there is no dialog, which leaves sizeHint at its minimum.
    return d ? QRect(MarginPx, MarginPx, d->width, TitlePx + d->height) : QRect();
}

QSize DesignerDialogCanvas::sizeHint() const
{
    const QRect f = frame();
    // At least 400×300; a dialog 500 px wide gives 8 + 500 - 1 + 8 = 515 px across.
    return {std::max(400, f.right() + MarginPx), std::max(300, f.bottom() + MarginPx)};
}

QList<DesignerSurface::Item> DesignerDialogCanvas::items() const
{
    QList<Item> all;
    if (const DialogPage *d = dialog())
        for (const DialogControl &c : d->controls)
            all.append({c.name, QRectF(designer::designedGeometry(c)), QPointF(ClientOrigin)});
    return all;
}

QString DesignerDialogCanvas::areaAt(const QPoint &pos) const
{
    const DialogPage *d = dialog();
    // Any point in the frame, title included, counts as the dialog page itself.
    return d && frame().contains(pos) ? d->name : QString();
}

void DesignerDialogCanvas::storeGeometries(const QString &description, const QHash<QString, QRectF> &geometries, const QString &,
                                           const QPoint &)
{
    document()->apply(description, [&](Layout &layout) {
        for (auto it = geometries.cbegin(); it != geometries.cend(); ++it)
            if (DialogControl *c = designer::findControl(layout, it.key())) {
                const QRectF g = clampToOrigin(it.value());
                const QSize size(qRound(g.width()), qRound(g.height()));
                // moved only: a control without a size of its own keeps it so
                const bool keepsNoSize = c->geometry.size() != size && designer::designedGeometry(*c).size() == size;
                // The position is rounded to whole pixels; a resize to any other size stores that
                // new size.
                c->geometry = QRect(QPoint(qRound(g.left()), qRound(g.top())), keepsNoSize ? c->geometry.size() : size);
            }
    });
}

void DesignerDialogCanvas::paintContent(QPainter &painter)
{
    const DialogPage *d = dialog();
    if (!d)
        return;
    const QRect f = frame();
    const QRect title(f.left(), f.top(), f.width(), TitlePx);
    // A selected dialog page gets a light title with black text; otherwise the title is dark blue
    // with white text.
    painter.fillRect(title, document()->isSelected(d->name) ? QColor(255, 220, 150) : QColor(70, 100, 160));
    painter.setPen(document()->isSelected(d->name) ? Qt::black : Qt::white);
    painter.drawText(title.adjusted(6, 0, -6, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     (d->caption.isEmpty() ? d->name : d->caption));
    const QRect client(ClientOrigin, QSize(d->width, d->height));
    painter.fillRect(client, palette().color(QPalette::Window));
    painter.setPen(QColor(0, 0, 0, 25));
    // Grid lines fall every 4 × GridPx = 16 px across the client area, in a faint translucent
    // black.
    for (int x = client.left(); x < client.right(); x += 4 * GridPx)
        painter.drawLine(x, client.top(), x, client.bottom());
    for (int y = client.top(); y < client.bottom(); y += 4 * GridPx)
        painter.drawLine(client.left(), y, client.right(), y);
    painter.setPen(Qt::gray);
    painter.drawRect(f.adjusted(0, 0, -1, -1));
    for (const DialogControl &c : d->controls)
        paintControl(painter, c, toPixels({c.name, QRectF(designer::designedGeometry(c)), QPointF(ClientOrigin)}).toRect(), palette());
}

} // namespace rpt
