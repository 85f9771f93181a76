/*
 * Builds one PDF page's content stream from prepared primitives, converting their millimetres to
 * points. The constructor flips the y axis, so every later coordinate runs down from the top of
 * the page. The state already written to the stream is remembered so that repeated operators are
 * skipped: fill and stroke colour, line width, font, whether a text object is open and where the
 * last glyph run started. It must be reset whenever the stream's state is lost. Fonts and images
 * come from the PdfWriter and are recorded so that resources() can list them, and finish() closes
 * any open text object.
 */
#include "reports/engine/PdfPageContent.h"

#include "reports/engine/PdfFont.h"
#include "reports/engine/PdfSyntax.h"
#include "reports/engine/PdfWriter.h"
#include "reports/engine/TextMeasurer.h"

#include <QGlyphRun>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <cmath>

namespace rpt {

namespace {

constexpr double PointsPerMm = 72.0 / 25.4;
constexpr double TextInset = 0.5;  // mm, as the screen draws texts

} // namespace

PdfPageContent::PdfPageContent(PdfWriter &file, double heightPt) : m_file(file)
{
    m_ops.reserve(16 * 1024);
    // This matrix maps y to height − y, so (0, 0) is the page's top-left corner and y grows
    // downward, as in the primitives.
    m_ops += "1 0 0 -1 0 ";
    pdf::appendNumber(m_ops, heightPt);
    m_ops += " cm\n";
}

void PdfPageContent::draw(const Primitive &p)
{
    switch (p.type) {
    case Primitive::Text:
        frame(p);
        text(p);
        break;
    case Primitive::RichText: richText(p); break;
    case Primitive::Line:
        if (p.penWidth > 0) {
            endText();
            // Path operators may not appear inside a text object, so any open one is closed first.
            stroke(p.color, p.penWidth);
            point(p.rect.topLeft());
            m_ops += "m ";
            point(p.rect.bottomRight());
            m_ops += "l S\n";
        }
        break;
    case Primitive::Rect: frame(p); break;
    case Primitive::Image:
        frame(p);
        if (!p.image.isNull())
            image(p);
        break;
    }
}

QByteArray PdfPageContent::finish()
{
    endText();
    return m_ops;
}

QByteArray PdfPageContent::resources() const
{
    QByteArray r = "<< /Font <<";
    // Fonts are named /F plus their object number and images /Im plus theirs, so the stream's
    // names need no separate table.
    for (auto it = m_fonts.cbegin(); it != m_fonts.cend(); ++it)
        r += " /F" + QByteArray::number(it.key()) + ' ' + QByteArray::number(it.key()) + " 0 R";
    r += " >>";
    if (!m_images.isEmpty()) {
        r += " /XObject <<";
        for (int object : m_images)
            r += " /Im" + QByteArray::number(object) + ' ' + QByteArray::number(object) + " 0 R";
        r += " >>";
    }
    return r + " >>";
}

void PdfPageContent::number(double v)
{
    pdf::appendNumber(m_ops, v);
    m_ops += ' ';
}

void PdfPageContent::point(QPointF mm)
{
    number(mm.x() * PointsPerMm);
    number(mm.y() * PointsPerMm);
}

void PdfPageContent::rect(const QRectF &mm)
{
    point(mm.topLeft());
    number(mm.width() * PointsPerMm);
    number(mm.height() * PointsPerMm);
    m_ops += "re ";
}

void PdfPageContent::color(const QColor &c, const char *op, QColor &current)
{
    const QColor shown = c.isValid() ? c : QColor(Qt::black);
    // An unchanged colour writes nothing, and an invalid colour draws black.
    if (shown == current)
        return;
    current = shown;
    number(shown.redF());
    number(shown.greenF());
    number(shown.blueF());
    m_ops += op;
    m_ops += '\n';
}

void PdfPageContent::stroke(const QColor &c, double widthMm)
{
    color(c, "RG", m_stroke);
    // Widths below 0.1 mm are raised to 0.1 mm, about 0.28 pt.
    const double width = std::max(0.1, widthMm) * PointsPerMm;
    if (width != m_lineWidth) {
        m_lineWidth = width;
        number(width);
        m_ops += "w\n";
    }
}

void PdfPageContent::endText()
{
    if (m_inText)
        m_ops += "ET\n";
    m_inText = false;
}

void PdfPageContent::beginText()
{
    if (!m_inText) {
        m_ops += "BT\n";
        m_fontObject = 0;  // a font is set again in every text object
        m_hasLineStart = false;
    }
    m_inText = true;
}

void PdfPageContent::frame(const Primitive &p)
{
    const bool filled = p.fill.isValid() && p.fill.alpha() > 0;
    if (!filled && p.penWidth <= 0)
        return;
    endText();
    if (filled) {
        color(p.fill, "rg", m_fill);
        rect(p.rect);
        m_ops += "f\n";
    }
    if (p.penWidth > 0) {
        stroke(p.color, p.penWidth);
        rect(p.rect);
        m_ops += "S\n";
    }
}

void PdfPageContent::setFont(int object, double size)
{
    // The font is written only when it changes. beginText clears m_fontObject, so each new text
    // object sets it.
    if (object == m_fontObject && size == m_fontSize)
        return;
    m_fontObject = object;
    m_fontSize = size;
    m_ops += "/F" + QByteArray::number(object) + ' ';
    number(size);
    m_ops += "Tf\n";
}

void PdfPageContent::glyphRun(const QVector<quint16> &glyphs, double x, double y)
{
    // the first run of a text object places the text matrix, the others
    // move from the run before (shorter to write and to deflate)
    if (m_hasLineStart) {
        // Td moves relative to the last run's start in text space, where y runs up. A move from
        // (100, 200) to (100, 214) writes 0 -14 Td.
        number(x - m_lineStart.x());
        number(m_lineStart.y() - y);  // the text space's y axis points up
        m_ops += "Td <";
    } else {
        // The -1 turns the text upright inside the flipped page and puts the baseline at (x, y).
        m_ops += "1 0 0 -1 ";
        number(x);
        number(y);
        m_ops += "Tm <";
    }
    // where the next move starts from, in the hundredths the numbers are written with
    m_lineStart = QPointF(std::round(x * 100) / 100, std::round(y * 100) / 100);
    m_hasLineStart = true;
    static const char hex[] = "0123456789ABCDEF";
    for (quint16 g : glyphs) {
        // Each glyph is written as four hex digits, the two-byte code of the Identity-H encoding.
        const char digits[4] = {hex[g >> 12], hex[(g >> 8) & 15], hex[(g >> 4) & 15], hex[g & 15]};
        m_ops.append(digits, 4);
    }
    m_ops += "> Tj\n";
}

void PdfPageContent::text(const Primitive &p)
{
    if (p.text.isEmpty())
        return;
    // the texts of a page share a few fonts
    if (!m_textFont || !(p.font == m_textSpec)) {
        // The last font spec and its object are cached, so the writer is asked for a font only
        // when the spec changes.
        m_textFont = &m_file.font(p.font, &m_textObject);
        m_textSpec = p.font;
        m_fonts.insert(m_textObject, true);
    }
    PdfFont &font = *m_textFont;
    const int object = m_textObject;
    const double size = p.font.size;
    const double scale = size / 1000.0;
    const double lineHeight = p.lineHeight * PointsPerMm;
    const QStringList lines = p.text.contains(QLatin1Char('\n')) ? p.lines() : QStringList{p.text};
    // The block of lines is placed by vAlign. Three 5 mm lines centred in a 25 mm box start 5 mm
    // below its top.
    const double block = lines.size() * p.lineHeight;
    double top = p.rect.top();
    if (p.vAlign == VAlign::Center)
        top += (p.rect.height() - block) / 2;
    else if (p.vAlign == VAlign::Bottom)
        top += p.rect.height() - block;
    const double left = (p.rect.left() + TextInset) * PointsPerMm;
    const double room = (p.rect.width() - 2 * TextInset) * PointsPerMm;
    // the text's box centred on the line, as the screen draws it
    const double baseline = (lineHeight - (font.ascent() + font.descent()) * scale) / 2 + font.ascent() * scale;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        font.glyphs(lines[i], m_glyphs, m_advances);
        // Glyph 0 means the font lacks one of the line's letters.
        if (m_glyphs.contains(0)) {
            // a letter the font lacks: laid out by Qt, which finds it in another font
            shapedLine(p, lines[i], left, room, top * PointsPerMm + i * lineHeight + baseline);
            continue;
        }
        double width = 0;
        for (double a : m_advances)
            width += a;
        // The advances are in thousandths of the size, so scale turns their sum into points.
        width *= scale;
        double x = left;
        if (p.hAlign == HAlign::Right)
            x = left + room - width;
        else if (p.hAlign == HAlign::Center)
            x = left + (room - width) / 2;
        const double y = top * PointsPerMm + i * lineHeight + baseline;
        beginTextWith(p.font.color);
        setFont(object, size);
        glyphRun(m_glyphs, x, y);
        if (p.font.underline) {
            // The underline is a path, so the text object is closed, and the next line opens a new
            // one.
            endText();
            // The underline sits the underline position's depth below the baseline, whatever its
            // sign. Its thickness is turned back into mm for stroke().
            const double under = y + std::abs(font.underlinePosition()) * scale;
            stroke(p.font.color, font.lineThickness() * scale / PointsPerMm);
            number(x);
            number(under);
            m_ops += "m ";
            number(x + width);
            number(under);
            m_ops += "l S\n";
        }
    }
}

void PdfPageContent::shapedLine(const Primitive &p, const QString &line, double left, double room, double baseline)
{
    // A single line: the width of 1e6 keeps Qt from wrapping it.
    QTextLayout layout(line, TextMeasurer::toQFont(p.font));
    layout.beginLayout();
    QTextLine textLine = layout.createLine();
    textLine.setLineWidth(1e6);
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (runs.isEmpty())
        return;
    // Qt lays out in pixels of its own resolution: the text's size tells how many to a point
    const double pointsPerPixel = p.font.size / std::max(1.0, runs.first().rawFont().pixelSize());
    const double width = textLine.naturalTextWidth() * pointsPerPixel;
    double x = left;
    if (p.hAlign == HAlign::Right)
        x = left + room - width;
    else if (p.hAlign == HAlign::Center)
        x = left + (room - width) / 2;
    for (const QGlyphRun &run : runs) {
        int object = 0;
        PdfFont &font = m_file.font(run.rawFont(), &object);
        m_fonts.insert(object, true);
        const QList<quint32> indexes = run.glyphIndexes();
        font.useGlyphs(QVector<quint32>(indexes.cbegin(), indexes.cend()), line);
        const QList<QPointF> positions = run.positions();
        beginTextWith(p.font.color);
        // Each glyph is placed at Qt's own position, which already includes the spacing of any
        // fallback font. The y offset is taken from the line's ascent, so the glyph lands on the
        // given baseline.
        setFont(object, run.rawFont().pixelSize() * pointsPerPixel);
        for (qsizetype g = 0; g < indexes.size(); ++g) {
            m_glyphs = {quint16(indexes[g])};
            glyphRun(m_glyphs, x + positions[g].x() * pointsPerPixel,
                     baseline + (positions[g].y() - textLine.ascent()) * pointsPerPixel);
        }
    }
}

void PdfPageContent::beginTextWith(const QColor &c)
{
    beginText();
    color(c, "rg", m_fill);
}

void PdfPageContent::richText(const Primitive &p)
{
    endText();
    QTextDocument doc;
    doc.setDefaultFont(TextMeasurer::toQFont(p.font));
    doc.setHtml(p.text);
    doc.setTextWidth(p.rect.width() * PointsPerMm);  // the document lays out in points
    doc.size();                                       // (and does so now)
    // The document is clipped to its rectangle inside q...Q, and W n sets the clip without
    // painting anything.
    m_ops += "q ";
    rect(p.rect);
    m_ops += "W n\n";
    const QPointF origin = p.rect.topLeft() * PointsPerMm;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        // Glyph positions are relative to the block's layout and are already in points, so they
        // fit the flipped page directly.
        const QPointF at = origin + block.layout()->position();
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QBrush brush = fragment.charFormat().foreground();
            for (const QGlyphRun &run : fragment.glyphRuns()) {
                int object = 0;
                PdfFont &font = m_file.font(run.rawFont(), &object);
                m_fonts.insert(object, true);
                const QList<quint32> indexes = run.glyphIndexes();
                font.useGlyphs(QVector<quint32>(indexes.cbegin(), indexes.cend()), fragment.text());
                const QList<QPointF> positions = run.positions();
                // A fragment without its own foreground is drawn in the primitive's font colour.
                beginTextWith(brush.style() != Qt::NoBrush ? brush.color() : p.font.color);
                // Pixel size equals points here, because the document lays out in points.
                setFont(object, run.rawFont().pixelSize());
                for (qsizetype g = 0; g < indexes.size(); ++g) {
                    m_glyphs = {quint16(indexes[g])};
                    glyphRun(m_glyphs, at.x() + positions[g].x(), at.y() + positions[g].y());
                }
            }
        }
    }
    endText();
    m_ops += "Q\n";
    // the state inside q...Q is gone: set again when next needed
    m_fill = m_stroke = QColor();
    m_lineWidth = -1;
}

void PdfPageContent::image(const Primitive &p)
{
    endText();
    // The writer gives the image's object number, and recording it in m_images lists it among the
    // page's XObjects.
    const int object = m_file.image(p.image);
    m_images.insert(object);
    // An image is drawn into a unit square. This matrix scales it to the rectangle with a negative
    // height from its bottom edge, so it appears upright on the flipped page.
    const QRectF r(p.rect.topLeft() * PointsPerMm, p.rect.size() * PointsPerMm);
    m_ops += "q ";
    number(r.width());
    m_ops += "0 0 ";
    number(-r.height());
    number(r.left());
    number(r.bottom());
    m_ops += "cm /Im" + QByteArray::number(object) + " Do Q\n";
}

} // namespace rpt
