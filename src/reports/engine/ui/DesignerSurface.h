#pragma once

#include <QHash>
#include <QRectF>
#include <QWidget>

class QPainter;

namespace rpt {

class DesignerDocument;

// What the designer's canvases share: items (report objects, dialog controls)
// drawn at a scale inside containers, selected by click, Shift/Ctrl+click
// (adds or takes out) and by dragging a rubber band over empty space; the
// selection is moved together by dragging or by the arrows, an item is
// resized by its bottom-right corner (Shift+arrows resize the selection).
// Each move or resize is stored as one undoable step when the mouse is let go,
// snapped to the grid.
class DesignerSurface : public QWidget {
    Q_OBJECT
public:
    explicit DesignerSurface(DesignerDocument *document, QWidget *parent = nullptr);

    // Where an item is drawn, in widget pixels (while dragged, where it is
    // dragged to); empty when it is not on this canvas.
    QRect itemRect(const QString &name) const;

signals:
    void itemDoubleClicked(const QString &name);

protected:
    struct Item {
        QString name;
        QRectF geometry; // in the canvas's units, within its container
        QPointF origin;  // widget pixels of the container's top-left corner
    };

    // The items shown, in drawing order (the last is on top).
    virtual QList<Item> items() const = 0;
    // What a click on empty space at pos selects (a band, a dialog); may be empty.
    virtual QString areaAt(const QPoint &pos) const = 0;
    virtual double scale() const = 0; // pixels per unit
    virtual double grid() const = 0;  // units
    // Stores the new geometries of moved or resized items as one undoable
    // step. After a drag, `grabbed` is the item the mouse held and `dropPos`
    // where it let go; both are empty after a keyboard move or a resize.
    // Geometries may lie before the container's top-left corner: keeping them
    // inside is the canvas's call (it may move them to another container).
    virtual void storeGeometries(const QString &description, const QHash<QString, QRectF> &geometries,
                                 const QString &grabbed, const QPoint &dropPos) = 0;
    // Draws the containers and the items (selection marks are drawn on top).
    virtual void paintContent(QPainter &painter) = 0;

    DesignerDocument *document() const { return m_document; }
    // While the selection is dragged: the item held and where the mouse is.
    bool isMoving() const { return m_drag == Drag::Move; }
    const QString &grabbed() const { return m_grabbed; }
    QPoint mousePos() const { return m_mousePos; }
    // The item's geometry as shown: as it is being moved or resized.
    QRectF shownGeometry(const Item &item) const;
    QRectF toPixels(const Item &item) const;
    double snap(double units) const;
    // True when pos is on an item or on its resizing corner.
    bool isOverItem(const QPoint &pos) const { return !hitAt(pos).name.isEmpty(); }
    // Keeps a geometry at or after the container's top-left corner.
    static QRectF clampToOrigin(QRectF geometry);

    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    // Arrows move the selected items a grid step; with Shift they resize them.
    // Escape drops a drag under way.
    void keyPressEvent(QKeyEvent *event) override;

private:
    enum class Drag { None, Move, Resize, Rubber };
    struct Hit {
        QString name;
        bool corner = false;
    };
    Hit hitAt(const QPoint &pos) const;
    QList<Item> selectedItems() const;
    static QString describe(const QString &verb, const QList<Item> &items);

    DesignerDocument *m_document;
    Drag m_drag = Drag::None;
    QString m_grabbed;
    QPoint m_pressPos;
    QPoint m_mousePos;
    QPointF m_delta;          // units the mouse moved since the press
    QStringList m_rubberKeeps; // selection a Shift/Ctrl rubber band adds to
    QRect m_rubber;
};

} // namespace rpt
