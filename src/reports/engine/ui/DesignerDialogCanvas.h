#pragma once

#include "reports/engine/Layout.h"
#include "reports/engine/ui/DesignerSurface.h"

namespace rpt {

// The dialog page being designed: its frame with the caption, and its
// controls roughly as they will look, on a pixel grid. Clicking empty space
// in the frame selects the dialog page.
class DesignerDialogCanvas : public DesignerSurface {
    Q_OBJECT
public:
    static constexpr int GridPx = 4;
    static constexpr int MarginPx = 8;
    static constexpr int TitlePx = 22;

    explicit DesignerDialogCanvas(DesignerDocument *document, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    QList<Item> items() const override;
    QString areaAt(const QPoint &pos) const override;
    double scale() const override { return 1.0; }
    double grid() const override { return GridPx; }
    void storeGeometries(const QString &description, const QHash<QString, QRectF> &geometries, const QString &grabbed,
                         const QPoint &dropPos) override;
    void paintContent(QPainter &painter) override;

private:
    const DialogPage *dialog() const;
    QRect frame() const;
};

} // namespace rpt
