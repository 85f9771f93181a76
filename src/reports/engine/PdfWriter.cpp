/*
 * Writes a PDF file front to back, keeping only a small buffer in memory. The constructor writes
 * the header and reserves numbers for the catalog, page tree and info objects, so that every page
 * can refer to its parent before the tree exists. Each addPage draws its primitives through a
 * PdfPageContent, which calls back into font() and image(). Those calls write picture objects at
 * once and reserve numbers for fonts. The page's content stream and page object go out straight
 * away. finish() must be called once, after the last page: it writes the fonts, page tree and
 * catalog, then the cross-reference table built from m_offsets, and the trailer.
 */
#include "reports/engine/PdfWriter.h"

#include "reports/engine/PdfFont.h"
#include "reports/engine/PdfPageContent.h"
#include "reports/engine/PdfSyntax.h"
#include "reports/engine/TextMeasurer.h"

#include <QIODevice>
#include <cmath>

namespace rpt {

namespace {

// Millimetres to points, at 72 points and 25.4 mm to the inch; an A4 width of 210 mm becomes
// 595.2756 and is written as 595.28.
constexpr double PointsPerMm = 72.0 / 25.4;
// The buffer goes to the device once it reaches 256 KiB; the constructor reserves twice this so an
// append past the limit rarely reallocates.
constexpr qsizetype FlushAt = 256 * 1024;
// Number of distinct pictures remembered; past this the map is emptied, and a picture seen again
// after that is written as a new object.
constexpr int ImagesKept = 256;

// Converts to 8-bit RGB and copies each scan line only up to width*3 bytes, leaving out any row
// padding, so the stream holds exactly width*height*3 bytes in the layout /DeviceRGB expects; a
// non-zero maskObject is linked as the soft mask.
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

// The picture's alpha as a one-byte-per-pixel gray image, width*height bytes, used as the /SMask
// of the colour image.
QByteArray maskObject(const QImage &image)
{
    // Converting to ARGB32 makes every pixel a QRgb, so qAlpha reads the alpha the same way
    // whatever the source format.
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
    // Slot 0 stands for object 0, the head of the free list, so object numbers index m_offsets
    // directly.
    m_offsets.push_back(0);
    m_buffer.reserve(FlushAt * 2);
    // The second line is a comment of bytes above 127, the usual way to tell readers the file
    // holds binary data.
    write("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");
    m_catalog = reserve();
    m_pageTree = reserve();
    m_info = reserve();
    // Only the info object can be written now, since its whole content, the title, is already
    // known.
    writeObject(m_info, "<< /Title " + pdf::textString(title) + " /Creator (Expedora) /Producer (Expedora) >>");
}

PdfWriter::~PdfWriter() = default;

// Hands out the next object number and marks its offset -1 until it is written; the first call
// after the constructor's three returns 4.
int PdfWriter::reserve()
{
    m_offsets.push_back(-1);
    return int(m_offsets.size() - 1);
}

// m_position counts every byte passed here, buffered or not, so it is always the offset at which
// the next object starts.
void PdfWriter::write(const QByteArray &bytes)
{
    m_buffer += bytes;
    m_position += bytes.size();
    if (m_buffer.size() >= FlushAt)
        flush();
}

// A short write only sets m_failed; writing goes on and finish() reports the failure. The buffer
// is dropped either way.
void PdfWriter::flush()
{
    if (!m_buffer.isEmpty() && m_device->write(m_buffer) != m_buffer.size())
        m_failed = true;
    m_buffer.clear();
}

void PdfWriter::writeObject(int number, const QByteArray &body)
{
    // Recorded before the bytes are added, so the cross-reference entry points at the object's "N
    // 0 obj" line.
    m_offsets[size_t(number)] = m_position;
    write(QByteArray::number(number) + " 0 obj\n" + body + "\nendobj\n");
}

// The key holds only family, bold and italic, so specs that differ in size or colour share one
// font. On a miss the spec goes through the raw-font overload, and the spec key is then mapped to
// the entry that owns the returned object number.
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

// Fonts are found by the family and style of the font actually resolved, so two specs that fall
// back to the same face share one embedded font.
PdfFont &PdfWriter::font(const QRawFont &raw, int *object)
{
    const QString key = raw.familyName() + QLatin1Char('|') + raw.styleName();
    auto it = m_fontIndex.constFind(key);
    if (it == m_fontIndex.cend()) {
        // the font's objects are numbered now, written at the end
        FontEntry entry{std::make_unique<PdfFont>(raw), reserve()};
        // The numbers must be consecutive, because finish() writes the font's i-th object as
        // f.object + i.
        for (int i = 1; i < PdfFont::ObjectCount; ++i)
            reserve();
        m_fonts.push_back(std::move(entry));
        it = m_fontIndex.insert(key, int(m_fonts.size() - 1));
    }
    *object = m_fonts[size_t(*it)].object;
    return *m_fonts[size_t(*it)].font;
}

// Returns the object number of the picture, writing it the first time it is seen.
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
        // The mask goes first so that its number is known for the /SMask entry of the colour
        // image.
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
    // Both sides in points: a 210 x 297 mm page gets a MediaBox of 595.28 by 841.89.
    const double width = page.width * PointsPerMm, height = page.height * PointsPerMm;
    PdfPageContent content(*this, height);
    for (const Primitive &p : page.items)
        content.draw(p);
    // Reserved only after drawing, during which picture objects may already have been written with
    // their own numbers.
    const int contents = reserve();
    writeObject(contents, pdf::stream(content.finish()));
    const int object = reserve();
    QByteArray body = "<< /Type /Page /Parent " + QByteArray::number(m_pageTree) + " 0 R /MediaBox [0 0 ";
    pdf::appendNumber(body, width);
    body += ' ';
    pdf::appendNumber(body, height);
    // The resource dictionary goes inline in the page object rather than as an object of its own.
    body += "] /Resources " + content.resources() + " /Contents " + QByteArray::number(contents) + " 0 R >>";
    writeObject(object, body);
    m_pages.append(object);
}

bool PdfWriter::finish()
{
    // Fonts are written only now, after every page, because each one is cut down to the glyphs the
    // pages used.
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
    // The offset where the table starts, which startxref must give.
    const qint64 xref = m_position;
    // One subsection from object 0; entry 0 is the free-list head with generation 65535.
    QByteArray table = "xref\n0 " + QByteArray::number(qulonglong(m_offsets.size())) + "\n0000000000 65535 f \n";
    for (size_t i = 1; i < m_offsets.size(); ++i)
        table += QByteArray::number(std::max<qint64>(0, m_offsets[i])).rightJustified(10, '0') + " 00000 n \n";
    write(table);
    write("trailer\n<< /Size " + QByteArray::number(qulonglong(m_offsets.size())) + " /Root " + QByteArray::number(m_catalog) +
          " 0 R /Info " + QByteArray::number(m_info) + " 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n");
    // Writes out what is left in the buffer; the result is false if any device write came up
    // short.
    flush();
    return !m_failed;
}

} // namespace rpt
