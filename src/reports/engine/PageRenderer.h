#pragma once

#include "reports/engine/PreparedPage.h"

#include <QList>

class QPainter;

namespace rpt {

// Draws a prepared page with a painter on any device (screen image, printer,
// PDF), in the device's own resolution. Highlighted rectangles (mm) are
// drawn under the text: the preview's search hits.
class PageRenderer {
public:
    static void render(QPainter &painter, const PreparedPage &page, const QList<QRectF> &highlights = {});
    // The page as an image of the given resolution, white background.
    static QImage toImage(const PreparedPage &page, double dpi, const QList<QRectF> &highlights = {});
};

} // namespace rpt
