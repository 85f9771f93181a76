#pragma once

#include "reports/engine/PreparedPage.h"

#include <QByteArray>
#include <QHash>
#include <QVector>
#include <memory>
#include <vector>

class QIODevice;
class QRawFont;

namespace rpt {

class PdfFont;

// Writes prepared pages as a PDF file, page by page: each page goes out as it
// is drawn, so the memory does not grow with the page count; the fonts
// (embedded, cut down to the glyphs used) and the page list come last.
// Texts are drawn with the lines and positions the report was prepared with.
class PdfWriter {
public:
    PdfWriter(QIODevice *device, const QString &title);
    ~PdfWriter();
    PdfWriter(const PdfWriter &) = delete;
    PdfWriter &operator=(const PdfWriter &) = delete;

    void addPage(const PreparedPage &page);
    // False when the device refused a write.
    bool finish();

    // What a page's drawing needs of the file: fonts and pictures by name.
    PdfFont &font(const FontSpec &spec, int *object);
    PdfFont &font(const QRawFont &raw, int *object);
    int image(const QImage &image);

private:
    int reserve();
    void writeObject(int number, const QByteArray &body);
    void write(const QByteArray &bytes);
    void flush();

    QIODevice *m_device;
    bool m_failed = false;
    QByteArray m_buffer;
    qint64 m_position = 0;
    std::vector<qint64> m_offsets;  // by object number; 0 is the free head
    QVector<int> m_pages;
    int m_catalog = 0, m_pageTree = 0, m_info = 0;
    struct FontEntry {
        std::unique_ptr<PdfFont> font;
        int object = 0;
    };
    std::vector<FontEntry> m_fonts;
    QHash<QString, int> m_fontIndex;      // by family and style of the font used
    QHash<QString, int> m_specFonts;      // by the font asked for
    QHash<QByteArray, int> m_images;      // pictures drawn again (a logo on every page)
};

} // namespace rpt
