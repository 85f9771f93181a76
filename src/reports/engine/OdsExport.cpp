/*
 * Exports a prepared report as an OpenDocument spreadsheet. OdsExport::write streams the sheet XML
 * into a temporary file through writeContent, which uses SheetGrid to lay out the report's cells
 * row by row and writes each one through writeCell. It then packs the media type, the manifest and
 * that file into a zip archive with libzip. Any failure to open, write or pack the output throws
 * an Exception that names the file.
 */
#include "reports/engine/Exports.h"

#include "platform/core/Exception.h"
#include "reports/engine/PageTable.h"
#include "reports/engine/ValueFormatter.h"

#include <QDateTime>
#include <QTemporaryFile>
#include <QXmlStreamWriter>
#include <zip.h>

namespace rpt {

namespace {

const char *OdsMime = "application/vnd.oasis.opendocument.spreadsheet";

// Declares the archive root with the spreadsheet media type and lists content.xml as the only
// other entry.
QByteArray manifest()
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
                      "manifest:version=\"1.2\">\n"
                      " <manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.2\" manifest:media-type=\"") +
           OdsMime +
           "\"/>\n"
           " <manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>\n"
           "</manifest:manifest>\n";
}

void writeCell(QXmlStreamWriter &xml, const TableCell &cell)
{
    const QVariant &v = cell.value;
    xml.writeStartElement(QStringLiteral("table:table-cell"));
    if (isNumberValue(v)) {
        xml.writeAttribute(QStringLiteral("office:value-type"), QStringLiteral("float"));
        // Seventeen significant digits let the stored double be read back exactly, while the
        // formatted text stays in text:p for display.
        xml.writeAttribute(QStringLiteral("office:value"), QString::number(v.toDouble(), 'g', 17));
        xml.writeTextElement(QStringLiteral("text:p"), cell.text);
        xml.writeEndElement();
        return;
    }
    switch (v.metaType().id()) {
    case QMetaType::QDate:
        xml.writeAttribute(QStringLiteral("office:value-type"), QStringLiteral("date"));
        xml.writeAttribute(QStringLiteral("office:date-value"), v.toDate().toString(Qt::ISODate));
        break;
    case QMetaType::QDateTime:
        xml.writeAttribute(QStringLiteral("office:value-type"), QStringLiteral("date"));
        // A date-time whose time is exactly midnight is written as a date alone; any other keeps
        // its time part.
        xml.writeAttribute(QStringLiteral("office:date-value"),
                           v.toDateTime().time() == QTime(0, 0) ? v.toDateTime().date().toString(Qt::ISODate)
                                                                : v.toDateTime().toString(Qt::ISODate));
        break;
    default:
        // Every other value is stored as its formatted text only.
        xml.writeAttribute(QStringLiteral("office:value-type"), QStringLiteral("string"));
        break;
    }
    xml.writeTextElement(QStringLiteral("text:p"), cell.text);
    xml.writeEndElement();
}

// Written to the device page by page: a big report is never held whole.
void writeContent(const PreparedReport &report, QIODevice &device)
{
    QXmlStreamWriter xml(&device);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("office:document-content"));
    xml.writeAttribute(QStringLiteral("xmlns:office"), QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0"));
    xml.writeAttribute(QStringLiteral("xmlns:table"), QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0"));
    xml.writeAttribute(QStringLiteral("xmlns:text"), QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0"));
    xml.writeAttribute(QStringLiteral("office:version"), QStringLiteral("1.2"));
    xml.writeStartElement(QStringLiteral("office:body"));
    xml.writeStartElement(QStringLiteral("office:spreadsheet"));
    xml.writeStartElement(QStringLiteral("table:table"));
    xml.writeAttribute(QStringLiteral("table:name"), QStringLiteral("Relatorio"));
    SheetGrid grid(report);
    // row starts at -1 so that the first cell opens its row; column is the next column index the
    // current row would fill.
    int row = -1;
    int column = 0;
    for (int page = 0; page < report.pageCount(); ++page)
        for (const SheetCell &c : grid.pageCells(page)) {
            // Rows with no cells between two used rows are written as empty table-row elements,
            // and each new row resets column to 0.
            while (row < c.row) {
                if (row >= 0)
                    xml.writeEndElement();
                xml.writeStartElement(QStringLiteral("table:table-row"));
                ++row;
                column = 0;
            }
            // A gap becomes one empty cell repeated. For example, a cell in column 3 after column
            // 0 gives number-columns-repeated="3".
            if (c.column > column) {
                xml.writeEmptyElement(QStringLiteral("table:table-cell"));
                xml.writeAttribute(QStringLiteral("table:number-columns-repeated"), QString::number(c.column - column));
            }
            writeCell(xml, c.cell);
            column = c.column + 1;
        }
    // When there are no cells at all, one row holding an empty cell is still written, so the table
    // always has a row.
    if (row >= 0) {
        xml.writeEndElement();
    } else {
        xml.writeStartElement(QStringLiteral("table:table-row"));
        xml.writeEmptyElement(QStringLiteral("table:table-cell"));
        xml.writeEndElement();
    }
    // writeEndDocument closes the table, spreadsheet, body and document-content elements that are
    // still open.
    xml.writeEndDocument();
}

} // namespace

void OdsExport::write(const PreparedReport &report, const QString &fileName)
{
    auto fail = [&] {
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo \"%1\"").arg(fileName));
    };
    // the sheet goes to a temporary file first, which the archive reads as it closes
    QTemporaryFile content;
    if (!content.open())
        fail();
    writeContent(report, content);
    // The bytes must reach the file here, because libzip opens it by name rather than through this
    // handle.
    if (!content.flush())
        fail();
    // These buffers are added with freep 0, so libzip does not own them. They, like the temporary
    // file, must outlive zip_close, which is when libzip reads its sources; all of them live to
    // the end of this function.
    const QByteArray parts[] = {QByteArray(OdsMime), manifest()};
    const char *names[] = {"mimetype", "META-INF/manifest.xml", "content.xml"};
    int error = 0;
    // ZIP_TRUNCATE makes the archive start empty even when fileName already exists.
    zip_t *zip = zip_open(fileName.toLocal8Bit().constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        fail();
    for (int i = 0; i < 3; ++i) {
        zip_source_t *source = i < 2 ? zip_source_buffer(zip, parts[i].constData(), zip_uint64_t(parts[i].size()), 0)
                                     : zip_source_file(zip, content.fileName().toLocal8Bit().constData(), 0, -1);
        const zip_int64_t index = source ? zip_file_add(zip, names[i], source, ZIP_FL_ENC_UTF_8) : -1;
        // zip_discard closes the archive without writing anything, and then fail throws.
        if (index < 0) {
            zip_source_free(source);
            zip_discard(zip);
            fail();
        }
        // the format wants the media type first and uncompressed
        if (i == 0)
            zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_STORE, 0);
    }
    // zip_close does the actual packing. If it fails, the handle is still open and must be
    // discarded before throwing.
    if (zip_close(zip) != 0) {
        zip_discard(zip);
        fail();
    }
}

} // namespace rpt
