#include "reports/engine/PdfWriter.h"

#include "reports/engine/PdfFont.h"
#include "reports/engine/PdfSyntax.h"
#include "reports/engine/TextMeasurer.h"

#include <QGlyphRun>
#include <QIODevice>
#include <QMap>
#include <QSet>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <cmath>

namespace rpt {

namespace {

constexpr double PointsPerMm = 72.0 / 25.4;
constexpr double TextInset = 0.5;  // mm, as the screen draws texts
constexpr qsizetype FlushAt = 256 * 1024;
constexpr int ImagesKept = 256;

// The drawing of one page in PDF operators, in points from the page's
// top-left corner (the page's matrix turns the y axis down).
class PageContent {
public:
    PageContent(PdfWriter &file, double heightPt) : m_file(file)
    {
        m_ops.reserve(16 * 1024);
        m_ops += "1 0 0 -1 0 ";
        pdf::appendNumber(m_ops, heightPt);
        m_ops += " cm\n";
    }

    void draw(const Primitive &p)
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

    QByteArray finish()
    {
        endText();
        return m_ops;
    }

    QByteArray resources() const
    {
        QByteArray r = "<< /Font <<";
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

private:
    void number(double v)
    {
        pdf::appendNumber(m_ops, v);
        m_ops += ' ';
    }
    void point(QPointF mm)
    {
        number(mm.x() * PointsPerMm);
        number(mm.y() * PointsPerMm);
    }
    void rect(const QRectF &mm)
    {
        point(mm.topLeft());
        number(mm.width() * PointsPerMm);
        number(mm.height() * PointsPerMm);
        m_ops += "re ";
    }
    void color(const QColor &c, const char *op, QColor &current)
    {
        const QColor shown = c.isValid() ? c : QColor(Qt::black);
        if (shown == current)
            return;
        current = shown;
        number(shown.redF());
        number(shown.greenF());
        number(shown.blueF());
        m_ops += op;
        m_ops += '\n';
    }
    void stroke(const QColor &c, double widthMm)
    {
        color(c, "RG", m_stroke);
        const double width = std::max(0.1, widthMm) * PointsPerMm;
        if (width != m_lineWidth) {
            m_lineWidth = width;
            number(width);
            m_ops += "w\n";
        }
    }
    void endText()
    {
        if (m_inText)
            m_ops += "ET\n";
        m_inText = false;
    }
    void beginText()
    {
        if (!m_inText) {
            m_ops += "BT\n";
            m_fontObject = 0;  // a font is set again in every text object
            m_hasLineStart = false;
        }
        m_inText = true;
    }

    void frame(const Primitive &p)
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

    void setFont(int object, double size)
    {
        if (object == m_fontObject && size == m_fontSize)
            return;
        m_fontObject = object;
        m_fontSize = size;
        m_ops += "/F" + QByteArray::number(object) + ' ';
        number(size);
        m_ops += "Tf\n";
    }

    void glyphRun(const QVector<quint16> &glyphs, double x, double y)
    {
        // the first run of a text object places the text matrix, the others
        // move from the run before (shorter to write and to deflate)
        if (m_hasLineStart) {
            number(x - m_lineStart.x());
            number(m_lineStart.y() - y);  // the text space's y axis points up
            m_ops += "Td <";
        } else {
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
            const char digits[4] = {hex[g >> 12], hex[(g >> 8) & 15], hex[(g >> 4) & 15], hex[g & 15]};
            m_ops.append(digits, 4);
        }
        m_ops += "> Tj\n";
    }

    void text(const Primitive &p)
    {
        if (p.text.isEmpty())
            return;
        // the texts of a page share a few fonts
        if (!m_textFont || !(p.font == m_textSpec)) {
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
            if (m_glyphs.contains(0)) {
                // a letter the font lacks: laid out by Qt, which finds it in another font
                shapedLine(p, lines[i], left, room, top * PointsPerMm + i * lineHeight + baseline);
                continue;
            }
            double width = 0;
            for (double a : m_advances)
                width += a;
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
                endText();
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

    void shapedLine(const Primitive &p, const QString &line, double left, double room, double baseline)
    {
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
            setFont(object, run.rawFont().pixelSize() * pointsPerPixel);
            for (qsizetype g = 0; g < indexes.size(); ++g) {
                m_glyphs = {quint16(indexes[g])};
                glyphRun(m_glyphs, x + positions[g].x() * pointsPerPixel,
                         baseline + (positions[g].y() - textLine.ascent()) * pointsPerPixel);
            }
        }
    }

    void beginTextWith(const QColor &c)
    {
        beginText();
        color(c, "rg", m_fill);
    }

    void richText(const Primitive &p)
    {
        endText();
        QTextDocument doc;
        doc.setDefaultFont(TextMeasurer::toQFont(p.font));
        doc.setHtml(p.text);
        doc.setTextWidth(p.rect.width() * PointsPerMm);  // the document lays out in points
        doc.size();                                       // (and does so now)
        m_ops += "q ";
        rect(p.rect);
        m_ops += "W n\n";
        const QPointF origin = p.rect.topLeft() * PointsPerMm;
        for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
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
                    beginTextWith(brush.style() != Qt::NoBrush ? brush.color() : p.font.color);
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

    void image(const Primitive &p)
    {
        endText();
        const int object = m_file.image(p.image);
        m_images.insert(object);
        const QRectF r(p.rect.topLeft() * PointsPerMm, p.rect.size() * PointsPerMm);
        m_ops += "q ";
        number(r.width());
        m_ops += "0 0 ";
        number(-r.height());
        number(r.left());
        number(r.bottom());
        m_ops += "cm /Im" + QByteArray::number(object) + " Do Q\n";
    }

    PdfWriter &m_file;
    QByteArray m_ops;
    QMap<int, bool> m_fonts;
    QSet<int> m_images;
    bool m_inText = false;
    bool m_hasLineStart = false;
    QPointF m_lineStart;
    PdfFont *m_textFont = nullptr;
    FontSpec m_textSpec;
    int m_textObject = 0;
    int m_fontObject = 0;
    double m_fontSize = 0;
    QColor m_fill = QColor(Qt::black), m_stroke = QColor(Qt::black);
    double m_lineWidth = 1;
    QVector<quint16> m_glyphs;
    QVector<double> m_advances;
};

QByteArray imageObject(const QImage &image, int maskObject)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    QByteArray pixels;
    pixels.reserve(qsizetype(rgb.width()) * rgb.height() * 3);
    for (int y = 0; y < rgb.height(); ++y)
        pixels.append(reinterpret_cast<const char *>(rgb.constScanLine(y)), qsizetype(rgb.width()) * 3);
    QByteArray entries = "/Type /XObject /Subtype /Image /Width " + QByteArray::number(rgb.width()) + " /Height " +
                         QByteArray::number(rgb.height()) + " /ColorSpace /DeviceRGB /BitsPerComponent 8";
    if (maskObject > 0)
        entries += " /SMask " + QByteArray::number(maskObject) + " 0 R";
    return pdf::stream(pixels, entries);
}

QByteArray maskObject(const QImage &image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QByteArray alpha;
    alpha.reserve(qsizetype(argb.width()) * argb.height());
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            alpha.append(char(qAlpha(line[x])));
    }
    return pdf::stream(alpha, "/Type /XObject /Subtype /Image /Width " + QByteArray::number(argb.width()) + " /Height " +
                                  QByteArray::number(argb.height()) + " /ColorSpace /DeviceGray /BitsPerComponent 8");
}

} // namespace

PdfWriter::PdfWriter(QIODevice *device, const QString &title) : m_device(device)
{
    m_offsets.push_back(0);
    m_buffer.reserve(FlushAt * 2);
    write("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");
    m_catalog = reserve();
    m_pageTree = reserve();
    m_info = reserve();
    writeObject(m_info, "<< /Title " + pdf::textString(title) + " /Creator (Expedora) /Producer (Expedora) >>");
}

PdfWriter::~PdfWriter() = default;

int PdfWriter::reserve()
{
    m_offsets.push_back(-1);
    return int(m_offsets.size() - 1);
}

void PdfWriter::write(const QByteArray &bytes)
{
    m_buffer += bytes;
    m_position += bytes.size();
    if (m_buffer.size() >= FlushAt)
        flush();
}

void PdfWriter::flush()
{
    if (!m_buffer.isEmpty() && m_device->write(m_buffer) != m_buffer.size())
        m_failed = true;
    m_buffer.clear();
}

void PdfWriter::writeObject(int number, const QByteArray &body)
{
    m_offsets[size_t(number)] = m_position;
    write(QByteArray::number(number) + " 0 obj\n" + body + "\nendobj\n");
}

PdfFont &PdfWriter::font(const FontSpec &spec, int *object)
{
    const QString key = spec.family + QLatin1Char('|') + QLatin1Char(spec.bold ? 'b' : '-') + QLatin1Char(spec.italic ? 'i' : '-');
    const auto it = m_specFonts.constFind(key);
    if (it != m_specFonts.cend()) {
        *object = m_fonts[size_t(*it)].object;
        return *m_fonts[size_t(*it)].font;
    }
    PdfFont &f = font(QRawFont::fromFont(TextMeasurer::toQFont(spec)), object);
    for (size_t i = 0; i < m_fonts.size(); ++i)
        if (m_fonts[i].object == *object)
            m_specFonts.insert(key, int(i));
    return f;
}

PdfFont &PdfWriter::font(const QRawFont &raw, int *object)
{
    const QString key = raw.familyName() + QLatin1Char('|') + raw.styleName();
    auto it = m_fontIndex.constFind(key);
    if (it == m_fontIndex.cend()) {
        // the font's objects are numbered now, written at the end
        FontEntry entry{std::make_unique<PdfFont>(raw), reserve()};
        for (int i = 1; i < PdfFont::ObjectCount; ++i)
            reserve();
        m_fonts.push_back(std::move(entry));
        it = m_fontIndex.insert(key, int(m_fonts.size() - 1));
    }
    *object = m_fonts[size_t(*it)].object;
    return *m_fonts[size_t(*it)].font;
}

int PdfWriter::image(const QImage &image)
{
    // by content: every page is read back from the page file with pictures of
    // its own, so the same logo comes as a new picture on each page
    const QByteArray key = QByteArray::number(image.width()) + 'x' + QByteArray::number(image.height()) + ':' +
                           QByteArray::number(int(image.format())) + ':' +
                           QByteArray::number(qHashBits(image.constBits(), size_t(image.sizeInBytes())));
    if (const auto it = m_images.constFind(key); it != m_images.cend())
        return *it;
    int mask = 0;
    if (image.hasAlphaChannel()) {
        mask = reserve();
        writeObject(mask, maskObject(image));
    }
    const int object = reserve();
    writeObject(object, imageObject(image, mask));
    if (m_images.size() >= ImagesKept)
        m_images.clear();
    m_images.insert(key, object);
    return object;
}

void PdfWriter::addPage(const PreparedPage &page)
{
    const double width = page.width * PointsPerMm, height = page.height * PointsPerMm;
    PageContent content(*this, height);
    for (const Primitive &p : page.items)
        content.draw(p);
    const int contents = reserve();
    writeObject(contents, pdf::stream(content.finish()));
    const int object = reserve();
    QByteArray body = "<< /Type /Page /Parent " + QByteArray::number(m_pageTree) + " 0 R /MediaBox [0 0 ";
    pdf::appendNumber(body, width);
    body += ' ';
    pdf::appendNumber(body, height);
    body += "] /Resources " + content.resources() + " /Contents " + QByteArray::number(contents) + " 0 R >>";
    writeObject(object, body);
    m_pages.append(object);
}

bool PdfWriter::finish()
{
    for (const FontEntry &f : m_fonts) {
        const QVector<QByteArray> objects = f.font->objects(f.object);
        for (int i = 0; i < objects.size(); ++i)
            writeObject(f.object + i, objects[i]);
    }
    QByteArray kids;
    kids.reserve(m_pages.size() * 8);
    for (int page : m_pages)
        kids += QByteArray::number(page) + " 0 R ";
    writeObject(m_pageTree, "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(m_pages.size()) + " >>");
    writeObject(m_catalog, "<< /Type /Catalog /Pages " + QByteArray::number(m_pageTree) + " 0 R >>");
    const qint64 xref = m_position;
    QByteArray table = "xref\n0 " + QByteArray::number(qulonglong(m_offsets.size())) + "\n0000000000 65535 f \n";
    for (size_t i = 1; i < m_offsets.size(); ++i)
        table += QByteArray::number(std::max<qint64>(0, m_offsets[i])).rightJustified(10, '0') + " 00000 n \n";
    write(table);
    write("trailer\n<< /Size " + QByteArray::number(qulonglong(m_offsets.size())) + " /Root " + QByteArray::number(m_catalog) +
          " 0 R /Info " + QByteArray::number(m_info) + " 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n");
    flush();
    return !m_failed;
}

} // namespace rpt
