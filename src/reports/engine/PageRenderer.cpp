/*
 * Paints prepared pages, whose geometry is in millimetres, onto a QPainter or into a new image.
 * render fills any highlight rectangles first and then hands each primitive to a Drawer. The
 * Drawer converts millimetres to device pixels using the device's logical DPI and dispatches by
 * primitive type to text, rich text, line, rectangle or image drawing. It remembers the font it
 * last set, so consecutive texts in the same font skip setFont.
 */
#include "reports/engine/PageRenderer.h"

#include "reports/engine/TextMeasurer.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPaintDevice>
#include <QTextDocument>

namespace rpt {

namespace {

// Horizontal margin, in millimetres, kept on each side of a text line.
constexpr double TextInset = 0.5;

class Drawer {
public:
    Drawer(QPainter &painter) : m_p(painter)
    {
        const QPaintDevice *device = painter.device();
        // Device pixels per millimetre: about 3.78 at 96 dpi. 96 dpi is used when the painter has
        // no device.
        m_scale = (device ? device->logicalDpiX() : 96) / 25.4;
    }

    QRectF toDevice(const QRectF &mm) const
    {
        return QRectF(mm.left() * m_scale, mm.top() * m_scale, mm.width() * m_scale, mm.height() * m_scale);
    }

    QPen pen(const QColor &color, double widthMm) const
    {
        QPen pen(color.isValid() ? color : QColor(Qt::black));
        // A pen is never thinner than one device pixel, so hairlines stay visible at low
        // resolution.
        pen.setWidthF(std::max(1.0, widthMm * m_scale));
        return pen;
    }

    void frame(const Primitive &p)
    {
        const QRectF r = toDevice(p.rect);
        if (p.fill.isValid())
            m_p.fillRect(r, p.fill);
        if (p.penWidth > 0) {
            m_p.setPen(pen(p.color, p.penWidth));
            m_p.setBrush(Qt::NoBrush);
            m_p.drawRect(r);
        }
    }

    void text(const Primitive &p)
    {
        frame(p);
        const QStringList lines = p.lines();
        // the texts of a page share a few fonts: set again only when it changes
        if (!m_hasFont || !(p.font == m_font)) {
            m_p.setFont(TextMeasurer::toQFont(p.font));
            m_font = p.font;
            m_hasFont = true;
        }
        m_p.setPen(p.font.color.isValid() ? p.font.color : QColor(Qt::black));
        // For example, three 5 mm lines in a 20 mm high box make a 15 mm block, so Center moves
        // the top down 2.5 mm and Bottom moves it down 5 mm.
        const double block = lines.size() * p.lineHeight;
        double top = p.rect.top();
        if (p.vAlign == VAlign::Center)
            top += (p.rect.height() - block) / 2;
        else if (p.vAlign == VAlign::Bottom)
            top += p.rect.height() - block;
        int flags = Qt::AlignVCenter | Qt::TextSingleLine;
        switch (p.hAlign) {
        case HAlign::Center: flags |= Qt::AlignHCenter; break;
        case HAlign::Right: flags |= Qt::AlignRight; break;
        default: flags |= Qt::AlignLeft; break;
        }
        // Each line is drawn separately, vertically centred in its own lineHeight slot and inset
        // by TextInset on both sides.
        for (int i = 0; i < lines.size(); ++i) {
            const QRectF line(p.rect.left() + TextInset, top + i * p.lineHeight, p.rect.width() - 2 * TextInset,
                              p.lineHeight);
            m_p.drawText(toDevice(line), flags, lines[i]);
        }
    }

    void richText(const Primitive &p)
    {
        QTextDocument doc;
        doc.setDefaultFont(TextMeasurer::toQFont(p.font));
        doc.setHtml(p.text);
        // The text width is set in points; for example, a 50.8 mm box is 144 points wide.
        doc.setTextWidth(p.rect.width() / 25.4 * 72.0);
        m_p.save();
        const QRectF r = toDevice(p.rect);
        m_p.translate(r.topLeft());
        // The clip keeps rich text that overflows the box inside it. restore then undoes the
        // translate, clip and scale.
        m_p.setClipRect(QRectF(QPointF(0, 0), r.size()));
        const double pointsToDevice = m_scale * 25.4 / 72.0;
        // The factor converts points to device pixels, which is 96/72 at 96 dpi.
        m_p.scale(pointsToDevice, pointsToDevice);
        // the document lays out in points; draw it in the device's units
        QAbstractTextDocumentLayout::PaintContext context;
        doc.documentLayout()->draw(&m_p, context);
        m_p.restore();
    }

    void draw(const Primitive &p)
    {
        switch (p.type) {
        case Primitive::Text:
            text(p);
            break;
        case Primitive::RichText:
            richText(p);
            break;
        case Primitive::Line:
            m_p.setPen(pen(p.color, p.penWidth));
            // The line runs from the rect's top-left corner to its bottom-right corner, so a
            // zero-height rect gives a horizontal line.
            m_p.drawLine(toDevice(p.rect).topLeft(), toDevice(p.rect).bottomRight());
            break;
        case Primitive::Rect:
            frame(p);
            break;
        case Primitive::Image:
            frame(p);
            if (!p.image.isNull())
                m_p.drawImage(toDevice(p.rect), p.image);
            break;
        }
    }

private:
    QPainter &m_p;
    double m_scale = 1;
    FontSpec m_font;  // the painter's font, set by text()
    bool m_hasFont = false;
};

} // namespace

void PageRenderer::render(QPainter &painter, const PreparedPage &page, const QList<QRectF> &highlights)
{
    Drawer drawer(painter);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // Highlights are painted before the primitives, so the page content stays on top of them.
    for (const QRectF &h : highlights)
        painter.fillRect(drawer.toDevice(h), QColor(255, 230, 0));
    for (const Primitive &p : page.items)
        drawer.draw(p);
    painter.restore();
}

QImage PageRenderer::toImage(const PreparedPage &page, double dpi, const QList<QRectF> &highlights)
{
    // The size is rounded to whole pixels; for example, a 210 mm width at 150 dpi gives 1240.2 +
    // 0.5, truncated to 1240.
    const QSize size(int(page.width / 25.4 * dpi + 0.5), int(page.height / 25.4 * dpi + 0.5));
    QImage image(size, QImage::Format_RGB32);
    // Storing the resolution in the image makes the Drawer's logicalDpiX match dpi, so millimetres
    // map to the requested pixels; 150 dpi is stored as 5906 dots per metre.
    image.setDotsPerMeterX(int(dpi / 0.0254 + 0.5));
    image.setDotsPerMeterY(int(dpi / 0.0254 + 0.5));
    image.fill(Qt::white);
    QPainter painter(&image);
    render(painter, page, highlights);
    return image;
}

} // namespace rpt
