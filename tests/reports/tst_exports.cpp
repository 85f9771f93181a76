// The exports read back by content: PDF text through pdftotext, HTML, CSV and
// RTF text, XLSX and ODS cells with their types, and a rendered page's pixels.
#include "GoldenCase.h"

#include "platform/core/Exception.h"

#include "reports/engine/Exports.h"
#include "reports/engine/LayoutReader.h"
#include "reports/engine/PageRenderer.h"
#include "reports/engine/TextMeasurer.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <zip.h>

namespace {

// Returns the uncompressed bytes of one named entry in a zip file, or an empty array when the
// archive cannot be opened, the entry is absent or fewer bytes are read than the entry's stated
// size. The tests use it to read the XML inside the XLSX and ODS packages.
QByteArray zipEntry(const QString &file, const char *entry)
{
    int error = 0;
    // The path goes through the local 8-bit encoding because libzip takes a C string; on failure
    // the error code is left in `error` and ignored.
    zip_t *zip = zip_open(file.toLocal8Bit().constData(), ZIP_RDONLY, &error);
    if (!zip)
        return {};
    QByteArray data;
    zip_stat_t st;
    // zip_stat gives the entry's uncompressed size, which is used to size the buffer before
    // reading, so one zip_fread can fill it.
    if (zip_stat(zip, entry, 0, &st) == 0) {
        zip_file_t *f = zip_fopen(zip, entry, 0);
        data.resize(qsizetype(st.size));
        // A short read or a failed zip_fopen leaves no partial data behind: the buffer is cleared
        // on a short read, and an entry that cannot be opened is reported as empty.
        if (f && zip_fread(f, data.data(), st.size) != zip_int64_t(st.size))
            data.clear();
        if (f)
            zip_fclose(f);
    }
    // The archive is closed on every path that opened it, whether or not the entry was found.
    zip_close(zip);
    return data;
}

// kB of a line of /proc/self/status ("VmRSS", "VmHWM").
qint64 statusKb(const char *key)
{
    // A /proc/self/status line reads like "VmRSS:   2048 kB": mid skips the key and its colon,
    // trimmed drops the padding, and the first space-separated token, 2048, is returned. -1 means
    // the file or the key is not there.
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // The whole status file is read at once and scanned line by line; the first line starting with
    // the key wins.
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key) + 1).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// How far the resident memory rose above where it was while the work ran,
// in MB; -1 where the peak cannot be reset.
qint64 peakGrowthMb(const std::function<void()> &work)
{
    // Writing "5" to clear_refs resets the kernel's resident high-water mark (VmHWM) to the
    // current resident size. The peak read afterwards then covers only the work below. Where the
    // write is not allowed, the caller gets -1 and skips the test.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
        return -1;
    clear.close();
    // The baseline is taken after the reset and before the work, so the growth is peak minus
    // starting point. For example, 200000 kB before and a 230720 kB peak give 30720 kB, which is
    // 30 MB.
    const qint64 before = statusKb("VmRSS");
    work();
    // Integer division by 1024 turns kB into MB and rounds down.
    return (statusKb("VmHWM") - before) / 1024;
}

// Computes the bitwise, reflected CRC-32 with polynomial 0xedb88320, the checksum a PNG chunk
// carries. hugePictureIsRefused uses it to keep an edited header valid.
quint32 crc32(const QByteArray &data)
{
    // Starts from all ones and inverts at the end, as that CRC requires; without both steps the
    // result would not match what a PNG reader checks.
    quint32 crc = 0xffffffffu;
    for (const char c : data) {
        crc ^= quint8(c);
        // Eight shifts per byte. `0u - (crc & 1u)` is 0xffffffff when the low bit is 1 and 0 when
        // it is 0, so the polynomial is XORed in only when a 1 bit shifts out, with no branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

} // namespace

// Each slot writes a report in one export format and reads the output back by content. Most slots
// share one prepared master-detail report; the others build small layouts of their own.
class TestExports : public QObject {
    Q_OBJECT

private:
    // All output files go into this directory; it is removed with the test object, so nothing
    // survives between runs.
    QTemporaryDir m_dir;
    // Created once in initTestCase and kept for every slot, so the shared report is loaded and
    // prepared only once.
    std::unique_ptr<GoldenCase> m_case;

    // Dereferences the prepared report without a check, so it relies on initTestCase having called
    // prepare().
    const rpt::PreparedReport &report() { return *m_case->report().prepared(); }
    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    // Qt Test runs initTestCase before any other slot, which is what lets report() and the slots
    // that use it assume a prepared report.
    void initTestCase()
    {
        m_case = std::make_unique<GoldenCase>(GoldenCase::dataFolder() + QStringLiteral("/masterdetail"));
        m_case->load();
        m_case->report().prepare();
        // Several assertions below rely on the single page, such as one `class="p"` element in the
        // HTML.
        QCOMPARE(report().pageCount(), 1);
    }

    void pdfTextIsSearchable()
    {
        // The tool is looked up on PATH; without it the test is skipped, not failed.
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (pdftotext.isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        rpt::PdfExport::write(report(), path(QStringLiteral("r.pdf")), QStringLiteral("Pedidos"));
        QProcess p;
        // -layout keeps the columns' horizontal positions, and "-" sends the text to standard
        // output, so no second file is needed.
        p.start(pdftotext, {QStringLiteral("-layout"), path(QStringLiteral("r.pdf")), QStringLiteral("-")});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(text.contains(QStringLiteral("Pedidos por estado")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Calçados Sul")));
        QVERIFY(text.contains(QStringLiteral("Bota & Cia")));
        // The amounts use the Brazilian grouping and decimal marks, as the report prints them, so
        // the PDF must carry real text, not shapes.
        QVERIFY(text.contains(QStringLiteral("Total geral: 5.670,65")));
        QVERIFY(text.contains(QStringLiteral("1.500,50")));
    }

    // The cross-tab's pieces (four pages) in every format: a carrier of the
    // second page down, and the grand total of the last page.
    void crossTabReachesEveryExport_data()
    {
        QTest::addColumn<int>("format");
        // One data row per export format the engine lists, named by its extension; the format
        // travels as an int because the column is declared as int.
        for (const rpt::ExportFormatInfo &f : rpt::exportFormats())
            if (f.format != rpt::ExportFormat::Png)  // pictures carry no text: tst_preparedfile
                QTest::newRow(qPrintable(f.extension)) << int(f.format);
    }

    void crossTabReachesEveryExport()
    {
        QFETCH(int, format);
        GoldenCase cross(GoldenCase::dataFolder() + QStringLiteral("/crosstab"));
        cross.load();
        const rpt::PreparedReport &prepared = cross.report().prepare();
        QCOMPARE(prepared.pageCount(), 4);
        // The file name ends in the numeric format, e.g. "cross.2", not a real extension, so each
        // data row writes its own file without clashing with the others.
        const QString file = path(QStringLiteral("cross.") + QString::number(format));
        rpt::exportReport(prepared, rpt::ExportFormat(format), file);
        QString text;
        switch (rpt::ExportFormat(format)) {
        case rpt::ExportFormat::Pdf: {
            const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
            if (pdftotext.isEmpty())
                QSKIP("pdftotext (poppler-utils) is not installed");
            QProcess p;
            p.start(pdftotext, {file, QStringLiteral("-")});
            QVERIFY(p.waitForFinished(30000));
            text = QString::fromUtf8(p.readAllStandardOutput());
            break;
        }
        case rpt::ExportFormat::Xlsx:
            // XLSX text may sit in the sheet itself or in the shared string table, so both are
            // joined and searched together; zipEntry gives an empty array for a missing part, so
            // one absent part does no harm.
            text = QString::fromUtf8(zipEntry(file, "xl/worksheets/sheet1.xml") + zipEntry(file, "xl/sharedStrings.xml"));
            break;
        case rpt::ExportFormat::Ods: text = QString::fromUtf8(zipEntry(file, "content.xml")); break;
        // Every other format is read as UTF-8 bytes straight from the file.
        default: {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            text = QString::fromUtf8(f.readAll());
        }
        }
        QVERIFY2(text.contains(QStringLiteral("Zanotelli")), qPrintable(text.left(2000)));
        QVERIFY2(text.contains(QStringLiteral("678")), qPrintable(text.left(2000)));
    }

    // The PDF is read by another program (poppler) and drawn: its ink lies
    // where the preview's does, square by square of 2 mm, for texts in
    // every alignment, rich text, frames, fills, lines, barcodes and a
    // picture; its fonts are embedded.
    void pdfDrawsWhatThePreviewDraws()
    {
        const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
        const QString pdffonts = QStandardPaths::findExecutable(QStringLiteral("pdffonts"));
        if (pdftoppm.isEmpty() || pdffonts.isEmpty())
            QSKIP("poppler-utils is not installed");
        // An 8x8 picture in translucent blue (alpha 200), so the comparison also covers how both
        // renderers blend a picture with an alpha channel.
        QImage blue(8, 8, QImage::Format_ARGB32);
        blue.fill(QColor(0, 0, 255, 200));
        QVERIFY(blue.save(path(QStringLiteral("azul2.png"))));
        // The layout gathers texts in left, right and centred alignment with bottom alignment,
        // bold, italic, underline, a character outside Latin-1, rich text, a frame with a fill, a
        // barcode, a picture named by an expression, a line and a rectangle, all within a 120 x 80
        // mm page.
        rpt::Report r;
        r.load(QStringLiteral("<report version=\"1\"><page name=\"P\" paperWidth=\"120\" paperHeight=\"80\">\n"
            "  <band type=\"reportTitle\" name=\"T\" height=\"60\">\n"
            "    <text name=\"Esq\" width=\"50\" height=\"12\" fontSize=\"14\" bold=\"true\">Pedidos &amp; Notas\nsegunda linha</text>\n"
            "    <text name=\"Dir\" left=\"55\" width=\"45\" height=\"6\" hAlign=\"right\" frameWidth=\"0.3\" fill=\"#dddddd\">1.500,50</text>\n"
            "    <text name=\"Meio\" left=\"55\" top=\"8\" width=\"45\" height=\"8\" hAlign=\"center\" vAlign=\"bottom\" italic=\"true\" underline=\"true\">Açúcar ★ ção</text>\n"
            "    <richtext name=\"Rico\" top=\"18\" width=\"60\" height=\"10\">&lt;b&gt;Negrito&lt;/b&gt; e &lt;i&gt;itálico&lt;/i&gt;</richtext>\n"
            "    <barcode name=\"Codigo\" left=\"62\" top=\"18\" width=\"38\" height=\"16\" barcodeType=\"code128\">'ABC-123'</barcode>\n"
            "    <picture name=\"Logo\" left=\"0\" top=\"32\" width=\"10\" height=\"10\">'%1'</picture>\n"
            "    <line name=\"Traco\" left=\"15\" top=\"40\" width=\"80\" height=\"10\" frameWidth=\"0.5\"/>\n"
            "    <rect name=\"Caixa\" left=\"15\" top=\"52\" width=\"30\" height=\"6\" frameWidth=\"0.4\"/>\n"
            "  </band></page></report>").arg(path(QStringLiteral("azul2.png"))).toUtf8());
        const rpt::PreparedReport &prepared = r.prepare();
        rpt::PdfExport::write(prepared, path(QStringLiteral("desenho.pdf")), QStringLiteral("Desenho"));

        QProcess fonts;
        fonts.start(pdffonts, {path(QStringLiteral("desenho.pdf"))});
        QVERIFY(fonts.waitForFinished(30000));
        QCOMPARE(fonts.exitCode(), 0);
        // mid(2) drops the two header lines pdffonts prints (column names and dashes), leaving one
        // line per font.
        const QStringList fontLines = QString::fromUtf8(fonts.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
        QVERIFY(fontLines.size() >= 4);  // regular, bold, italic, and one for the star the others lack
        for (const QString &line : fontLines)
            QVERIFY2(line.simplified().contains(QStringLiteral(" yes yes yes ")), qPrintable(line));  // embedded, subset, mapped to letters

        QProcess text;
        text.start(QStandardPaths::findExecutable(QStringLiteral("pdftotext")), {path(QStringLiteral("desenho.pdf")), QStringLiteral("-")});
        QVERIFY(text.waitForFinished(30000));
        const QString letters = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY2(letters.contains(QStringLiteral("Pedidos & Notas")) && letters.contains(QStringLiteral("Açúcar ★ ção")) &&
                     letters.contains(QStringLiteral("itálico")),
                 qPrintable(letters));

        // The same resolution is used for the PDF raster and the preview image, so their pixels
        // map to the same millimetres.
        constexpr int Dpi = 100;
        QProcess raster;
        // -gray makes one grey channel, -singlefile keeps the output name as "desenho.png" without
        // a page suffix, and -png picks the format QImage reads below.
        raster.start(pdftoppm, {QStringLiteral("-r"), QString::number(Dpi), QStringLiteral("-gray"), QStringLiteral("-png"),
                                QStringLiteral("-singlefile"), path(QStringLiteral("desenho.pdf")), path(QStringLiteral("desenho"))});
        QVERIFY(raster.waitForFinished(30000));
        QCOMPARE(raster.exitCode(), 0);
        const QImage pdf(path(QStringLiteral("desenho.png")));
        const QImage screen = rpt::PageRenderer::toImage(*prepared.page(0), Dpi);
        // Sizes may differ by one pixel because each renderer rounds the page size itself: 120 mm
        // at 100 dpi is about 472.4 px.
        QVERIFY(std::abs(pdf.width() - screen.width()) <= 1 && std::abs(pdf.height() - screen.height()) <= 1);
        // which 2 mm squares hold ink
        const int cell = int(2 * Dpi / 25.4);
        // With cell = int(200 / 25.4) = 7 pixels, each pixel darker than grey 160 marks its 7x7
        // cell as inked; the result is the set of inked cells, not a count of pixels.
        const auto inked = [cell](const QImage &image) {
            QSet<QPair<int, int>> cells;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (qGray(image.pixel(x, y)) < 160)
                        cells.insert({x / cell, y / cell});
            return cells;
        };
        const QSet<QPair<int, int>> a = inked(pdf), b = inked(screen);
        // A cell matches if any of its eight neighbours or the cell itself holds ink on the other
        // side, which allows a shift of up to one cell (about 2 mm) between the renderers.
        const auto near = [](const QSet<QPair<int, int>> &in, QPair<int, int> c) {
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    if (in.contains({c.first + dx, c.second + dy}))
                        return true;
            return false;
        };
        // `missing` counts preview cells with no PDF ink nearby, and `extra` counts PDF cells with
        // no preview ink nearby; both must be zero, so neither side may add or drop a drawing.
        int missing = 0, extra = 0;
        for (const auto &c : b)
            missing += !near(a, c);
        for (const auto &c : a)
            extra += !near(b, c);
        // Guards against both images being nearly blank, which would make the comparison pass with
        // nothing compared.
        QVERIFY2(b.size() > 100, "the page drew too little to compare");
        QVERIFY2(missing == 0 && extra == 0,
                 qPrintable(QStringLiteral("%1 inked squares missing from the PDF, %2 more than the preview (of %3)")
                                .arg(missing).arg(extra).arg(b.size())));
    }

    // A logo on every page is stored in the file once.
    void pdfStoresARepeatedPictureOnce()
    {
        // A plain picture with no alpha channel, saved once and named by the page header, so each
        // of the five pages draws the same file.
        QImage logo(40, 20, QImage::Format_RGB32);
        logo.fill(Qt::darkGreen);
        QVERIFY(logo.save(path(QStringLiteral("logo.png"))));
        // Five rows with startNewPage on the data band give one row, and so one page header with
        // the logo, per page.
        rpt::MemoryDataSource rows(QStringLiteral("ds"), {QStringLiteral("N")});
        for (int i = 0; i < 5; ++i)
            rows.appendRow({i});
        rpt::Report r;
        r.addDataSource(&rows);
        r.load(QStringLiteral("<report version=\"1\"><page name=\"P\">"
                              "<band type=\"pageHeader\" name=\"H\" height=\"12\"><picture name=\"Logo\" width=\"20\" height=\"10\" file=\"%1\"/></band>"
                              "<band type=\"masterData\" name=\"M\" dataset=\"ds\" height=\"10\" startNewPage=\"true\">"
                              "<text name=\"T\" width=\"20\" height=\"5\">[ds.\"N\"]</text></band></page></report>")
                   .arg(path(QStringLiteral("logo.png")))
                   .toUtf8());
        const rpt::PreparedReport &prepared = r.prepare();
        // Five pages is the precondition for the count below: five uses of the picture against one
        // image object.
        QCOMPARE(prepared.pageCount(), 5);
        rpt::PdfExport::write(prepared, path(QStringLiteral("logos.pdf")));
        QFile f(path(QStringLiteral("logos.pdf")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray pdf = f.readAll();
        // Counting the raw bytes works only while the picture's dictionary is written with this
        // exact spacing; one match means the image stream is shared by all pages.
        QCOMPARE(pdf.count("/Subtype /Image"), 1);
        // The trailing space keeps "/Type /Pages", the page tree, out of the count, so only the
        // five page objects match.
        QCOMPARE(pdf.count("/Type /Page "), 5);
    }

    void htmlIsOneFileWithText()
    {
        rpt::HtmlExport::write(report(), path(QStringLiteral("r.html")));
        QFile f(path(QStringLiteral("r.html")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(f.readAll());
        // The document must be complete in one file, starting with the doctype.
        QVERIFY(html.startsWith(QStringLiteral("<!DOCTYPE html>")));
        QVERIFY(html.contains(QStringLiteral(">Bota &amp; Cia</div>")));
        QVERIFY(html.contains(QStringLiteral("Total de SP: 2 pedidos, 1099,9")));
        // One element with class "p" per page; the shared report has exactly one page.
        QCOMPARE(html.count(QStringLiteral("class=\"p\"")), 1);
    }

    void csvUsesSemicolons()
    {
        const QString csv = rpt::CsvExport::toCsv(report());
        // Fields are separated by semicolons, rows end in CRLF, and the date and amount keep the
        // report's printed format.
        QVERIFY2(csv.contains(QStringLiteral("1;Calçados Sul;02/01/2026;1.500,50\r\n")), qPrintable(csv));
        QVERIFY(csv.contains(QStringLiteral("Estado: SC\r\n")));
        // A cell whose text holds semicolons is wrapped in double quotes so it stays one field.
        QVERIFY(csv.contains(QStringLiteral("\"Total geral: 5.670,65; maior 2.750,25; menor 99,90\"")));
    }

    void rtfHoldsTheText()
    {
        const QByteArray rtf = rpt::RtfExport::toRtf(report());
        QVERIFY(rtf.startsWith("{\\rtf1"));
        QVERIFY(rtf.contains("Cal\\u231?ados Sul"));
        QVERIFY(rtf.contains("{\\fs24\\b Pedidos por estado}"));
        // A tab separates the columns of a line, and each text keeps its own font size group.
        QVERIFY(rtf.contains("\\tab {\\fs20 1.500,50}"));
        QVERIFY(rtf.trimmed().endsWith('}'));
    }

    void xlsxKeepsNumbersAndDates()
    {
        rpt::XlsxExport::write(report(), path(QStringLiteral("r.xlsx")));
        // The worksheet XML holds the typed cells; its numbers use a dot as the decimal mark,
        // whatever the report's locale prints.
        const QString sheet = QString::fromUtf8(zipEntry(path(QStringLiteral("r.xlsx")), "xl/worksheets/sheet1.xml"));
        // Read as well because the client names may be stored either here or inline in the sheet.
        const QString strings = QString::fromUtf8(zipEntry(path(QStringLiteral("r.xlsx")), "xl/sharedStrings.xml"));
        QVERIFY2(!sheet.isEmpty(), "no sheet in the workbook");
        // the order's value is a number cell, the client a text (written inline:
        // rows are written as they come, without a table of shared strings)
        QVERIFY2(sheet.contains(QStringLiteral("<v>1500.5</v>")), qPrintable(sheet.left(2000)));
        QVERIFY(sheet.contains(QStringLiteral("<v>2750.25</v>")));
        QVERIFY((strings + sheet).contains(QStringLiteral("Calçados Sul")));
        QVERIFY((strings + sheet).contains(QStringLiteral("Bota &amp; Cia")));
        // 2026-01-02 as a spreadsheet date serial
        QVERIFY(sheet.contains(QStringLiteral("<v>46024</v>")));
    }

    void odsKeepsNumbersAndDates()
    {
        rpt::OdsExport::write(report(), path(QStringLiteral("r.ods")));
        // The mimetype entry must hold exactly the ODS media type, with no trailing newline, for
        // the package to be recognised.
        QCOMPARE(zipEntry(path(QStringLiteral("r.ods")), "mimetype"),
                 QByteArray("application/vnd.oasis.opendocument.spreadsheet"));
        const QString content = QString::fromUtf8(zipEntry(path(QStringLiteral("r.ods")), "content.xml"));
        // A number cell carries both the machine value with a dot (1500.5) and the printed text
        // (1.500,50), so a spreadsheet can compute with it and still show what the report showed.
        QVERIFY2(content.contains(QStringLiteral("office:value-type=\"float\" office:value=\"1500.5\"><text:p>1.500,50</text:p>")),
                 qPrintable(content.left(3000)));
        QVERIFY(content.contains(QStringLiteral("office:value-type=\"date\" office:date-value=\"2026-01-02\"")));
        QVERIFY(content.contains(QStringLiteral("office:value-type=\"string\"><text:p>Bota &amp; Cia</text:p>")));
    }

    void exportToAFolderThatIsNotThereFails()
    {
        // The "no/such" folder does not exist inside the temporary directory, and each writer must
        // throw Exception instead of failing silently or creating the folder.
        QVERIFY_THROWS_EXCEPTION(Exception, rpt::CsvExport::write(report(), path(QStringLiteral("no/such/r.csv"))));
        QVERIFY_THROWS_EXCEPTION(Exception, rpt::XlsxExport::write(report(), path(QStringLiteral("no/such/r.xlsx"))));
        QVERIFY_THROWS_EXCEPTION(Exception, rpt::OdsExport::write(report(), path(QStringLiteral("no/such/r.ods"))));
        QVERIFY_THROWS_EXCEPTION(Exception, rpt::PdfExport::write(report(), path(QStringLiteral("no/such/r.pdf"))));
        QVERIFY_THROWS_EXCEPTION(Exception, rpt::HtmlExport::write(report(), path(QStringLiteral("no/such/r.html"))));
        QVERIFY_THROWS_EXCEPTION(Exception, rpt::RtfExport::write(report(), path(QStringLiteral("no/such/r.rtf"))));
    }

    void renderedPageHasTheDrawing()
    {
        // A solid blue picture with no alpha channel, so its centre pixel can be compared with
        // exact equality.
        QImage blue(8, 8, QImage::Format_RGB32);
        blue.fill(Qt::blue);
        QVERIFY(blue.save(path(QStringLiteral("azul.png"))));
        rpt::Report r;
        r.load(QStringLiteral("<report version=\"1\"><page name=\"P\" paperWidth=\"100\" paperHeight=\"50\">\n"
            "            <band type=\"reportTitle\" name=\"T\" height=\"30\">\n"
            "              <rect name=\"Caixa\" left=\"0\" top=\"0\" width=\"20\" height=\"10\" fill=\"#ff0000\"/>\n"
            "              <barcode name=\"Codigo\" left=\"30\" top=\"0\" width=\"50\" height=\"20\" barcodeType=\"code128\">'ABC-123'</barcode>\n"
            "              <barcode name=\"Qr\" left=\"0\" top=\"12\" width=\"15\" height=\"15\" barcodeType=\"qr\">'https://example.invalid/x'</barcode>\n"
            "              <picture name=\"Logo\" left=\"80\" top=\"22\" width=\"8\" height=\"8\">'%1'</picture>\n"
            "              <barcode name=\"Ean\" left=\"20\" top=\"20\" width=\"50\" height=\"8\" barcodeType=\"ean13\" showText=\"false\">'789123456789'</barcode>\n"
            "              <line name=\"Traco\" left=\"20\" top=\"29\" width=\"50\" height=\"0\" frameWidth=\"0.5\"/>\n"
            "            </band></page></report>").arg(path(QStringLiteral("azul.png"))).toUtf8());
        const rpt::PreparedReport &prepared = r.prepare();
        // At 96 dpi one millimetre is 96 / 25.4, about 3.78 pixels; every position below is given
        // in millimetres from the paper's edge and includes the 10 mm margin.
        const QImage image = rpt::PageRenderer::toImage(*prepared.page(0), 96);
        const double px = 96 / 25.4;
        // margins of 10 mm: the red box spans 10..30 mm across, 10..20 mm down
        QCOMPARE(image.pixelColor(int(20 * px), int(15 * px)), QColor(Qt::red));
        // At 5 mm the point lies in the margin, so it must stay the white background.
        QCOMPARE(image.pixelColor(int(5 * px), int(5 * px)), QColor(Qt::white));
        int dark = 0;
        // The code 128 occupies 40..90 mm across and 10..30 mm down; the scan at 18 mm down covers
        // 42..88 mm, inside the symbol, so more than 20 dark pixels means bars were drawn.
        for (int x = int(42 * px); x < int(88 * px); ++x)
            dark += qGray(image.pixel(x, int(18 * px))) < 100;
        QVERIFY2(dark > 20, "the code 128 bars are missing");
        int qrDark = 0;
        // The QR code spans 10..25 mm across and 22..37 mm down; the scan runs across it at 30 mm.
        for (int x = int(10 * px); x < int(25 * px); ++x)
            qrDark += qGray(image.pixel(x, int(30 * px))) < 100;
        QVERIFY2(qrDark > 5, "the QR symbol is missing");
        // the picture named by an expression: 90..98 mm across, 32..40 mm down
        QCOMPARE(image.pixelColor(int(94 * px), int(36 * px)), QColor(Qt::blue));
        int eanDark = 0;
        // The EAN-13 spans 30..80 mm across and 30..38 mm down; 34 mm is its middle, and
        // showText="false" leaves only bars there.
        for (int x = int(30 * px); x < int(80 * px); ++x)
            eanDark += qGray(image.pixel(x, int(34 * px))) < 100;
        QVERIFY2(eanDark > 20, "the EAN-13 bars are missing");
        // the line: 30..80 mm across at 39 mm down
        QVERIFY(qGray(image.pixel(int(50 * px), int(39 * px))) < 100);
        // At 41 mm, 2 mm under the 0.5 mm line, the page must be light again, so the line is thin
        // and not a filled box.
        QVERIFY(qGray(image.pixel(int(50 * px), int(41 * px))) > 200);
        // the human-readable text stays text
        QVERIFY(rpt::TextExport::toText(prepared).contains(QStringLiteral("ABC-123")));
    }

    // A picture named in the layout and one held by a field (a BLOB's bytes),
    // each row printing its own.
    void picturesComeFromAFileAndFromAField()
    {
        QImage green(8, 8, QImage::Format_RGB32);
        green.fill(Qt::green);
        QVERIFY(green.save(path(QStringLiteral("verde.png"))));
        // Builds PNG bytes in memory, the form a BLOB field carries, without touching the disk.
        const auto pngOf = [](Qt::GlobalColor color) {
            QImage image(8, 8, QImage::Format_RGB32);
            image.fill(color);
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            return bytes;
        };
        rpt::MemoryDataSource data(QStringLiteral("ds"), {QStringLiteral("FOTO")});
        data.appendRow({pngOf(Qt::red)});
        data.appendRow({pngOf(Qt::blue)});
        // A null value, so the third row checks that an empty field prints no picture instead of
        // failing.
        data.appendRow({QVariant()});
        rpt::Report r;
        r.addDataSource(&data);
        r.load(QStringLiteral("<report version=\"1\"><page name=\"P\" paperWidth=\"100\" paperHeight=\"100\">"
                              "<band type=\"masterData\" name=\"M\" height=\"10\" dataset=\"ds\">"
                              "<picture name=\"Logo\" width=\"8\" height=\"8\" file=\"%1\"/>"
                              "<picture name=\"Foto\" left=\"20\" width=\"8\" height=\"8\">ds.\"FOTO\"</picture>"
                              "</band></page></report>")
                   .arg(path(QStringLiteral("verde.png")))
                   .toUtf8());
        const rpt::PreparedReport &prepared = r.prepare();
        // Rows are 10 mm tall under the 10 mm margin, so row n's picture covers 10n..10n+8 mm
        // down; 14 and 24 mm hit the first two rows, and 34 mm the third.
        const QImage image = rpt::PageRenderer::toImage(*prepared.page(0), 96);
        const double px = 96 / 25.4;
        const auto at = [&](double xMm, double yMm) { return image.pixelColor(int(xMm * px), int(yMm * px)); };
        // rows 10 mm apart under the 10 mm margin; the field's picture 20 mm right
        QCOMPARE(at(14, 14), QColor(Qt::green));
        QCOMPARE(at(14, 24), QColor(Qt::green));
        QCOMPARE(at(34, 14), QColor(Qt::red));
        QCOMPARE(at(34, 24), QColor(Qt::blue));
        QCOMPARE(at(34, 34), QColor(Qt::white));  // an empty field prints no picture
        // the HTML carries the pictures inside the one file
        const QString html = rpt::HtmlExport::toHtml(prepared);
        // Five embedded pictures: the logo in each of the three rows plus the two rows whose field
        // holds a picture; the null third field adds none.
        QCOMPARE(html.count(QStringLiteral("src=\"data:image/png;base64,")), 5);
        QVERIFY(!html.contains(QStringLiteral("verde.png")));
    }

    void richTextShowsValuesAsTextAndExportsNoScript()
    {
        rpt::MemoryDataSource data(QStringLiteral("ds"), {QStringLiteral("OBS")});
        // The field's value holds markup, a script tag and an ampersand, so the check shows
        // whether values are treated as text or as markup.
        data.appendRow({QStringLiteral("<script>alert(1)</script> & <b>x</b>")});
        rpt::Report r;
        r.addDataSource(&data);
        r.load("<report version=\"1\"><page name=\"P\"><band type=\"masterData\" name=\"M\" height=\"20\" dataset=\"ds\">"
               "<richtext name=\"Rico\" width=\"150\" height=\"15\">&lt;b&gt;Obs:&lt;/b&gt; [ds.\"OBS\"]"
               "&lt;script&gt;document.title='x'&lt;/script&gt;</richtext></band></page></report>");
        const rpt::PreparedReport &prepared = r.prepare();
        // The plain-text export shows the value exactly as stored, while the layout's own <b> is
        // reduced to its text and its script tag leaves nothing.
        QVERIFY(rpt::TextExport::toText(prepared).contains(QStringLiteral("Obs: <script>alert(1)</script> & <b>x</b>")));
        const QString html = rpt::HtmlExport::toHtml(prepared);
        // No "<script" anywhere in the HTML: neither the layout's script element nor the one
        // inside the value may come through as a tag.
        QVERIFY2(!html.contains(QStringLiteral("<script")), qPrintable(html));
        // The value's markup survives only in escaped form, so it reads as text in a browser.
        QVERIFY(html.contains(QStringLiteral("&lt;script&gt;alert(1)&lt;/script&gt;")));
        QVERIFY(html.contains(QStringLiteral("font-weight")));  // the layout's own bold stays
    }

    // A text that a spreadsheet program would run as a formula stays text in
    // the CSV; numbers, negative ones too, stay numbers.
    void csvTextsThatLookLikeFormulasStayText_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("cell");
        QTest::newRow("equals") << QVariant(QStringLiteral("=HYPERLINK(\"http://x\")")) << "\"'=HYPERLINK(\"\"http://x\"\")\"";
        QTest::newRow("plus") << QVariant(QStringLiteral("+55 11 9999")) << "\"'+55 11 9999\"";
        QTest::newRow("minus") << QVariant(QStringLiteral("-2+3")) << "\"'-2+3\"";
        QTest::newRow("at") << QVariant(QStringLiteral("@SUM(A1)")) << "\"'@SUM(A1)\"";
        QTest::newRow("plain name") << QVariant(QStringLiteral("Ana Souza")) << "Ana Souza";
        // Real numbers are not escaped even when negative; with the Brazilian locale -5.5 prints
        // with a comma, "-5,5".
        QTest::newRow("negative number") << QVariant(-5.5) << "-5,5";
        QTest::newRow("whole negative") << QVariant(-7) << "-7";
    }

    void csvTextsThatLookLikeFormulasStayText()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, cell);
        rpt::MemoryDataSource data(QStringLiteral("ds"), {QStringLiteral("NOME")});
        data.appendRow({value});
        rpt::Report r;
        // The locale is set before prepare so number formatting follows it; the expected cells
        // depend on the comma decimal mark.
        r.options().locale = QLocale(QLocale::Portuguese, QLocale::Brazil);
        r.addDataSource(&data);
        r.load("<report version=\"1\"><page name=\"P\"><band type=\"masterData\" name=\"M\" height=\"8\" dataset=\"ds\">"
               "<text name=\"A\" width=\"20\" height=\"5\">x</text>"
               "<text name=\"Nome\" left=\"30\" width=\"80\" height=\"5\">[ds.\"NOME\"]</text></band></page></report>");
        // The whole CSV is one row: the fixed text "x", a semicolon, the expected cell and CRLF,
        // so any extra quoting or column would fail the comparison.
        const QString csv = rpt::CsvExport::toCsv(r.prepare());
        QCOMPARE(csv, QStringLiteral("x;") + cell + QStringLiteral("\r\n"));
        // the spreadsheets write such a text as a text cell, never a formula
        rpt::XlsxExport::write(*r.prepared(), path(QStringLiteral("f.xlsx")));
        // No <f> element may appear in the sheet, so the spreadsheet never evaluates the text as a
        // formula.
        QVERIFY(!zipEntry(path(QStringLiteral("f.xlsx")), "xl/worksheets/sheet1.xml").contains("<f>"));
        rpt::OdsExport::write(*r.prepared(), path(QStringLiteral("f.ods")));
        QVERIFY(!zipEntry(path(QStringLiteral("f.ods")), "content.xml").contains("formula"));
    }

    // A value that is not a number (0/0, a failed conversion) or an infinite
    // one prints empty, with and without a number format.
    void notANumberPrintsEmpty_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("format");
        QTest::newRow("nan") << "0/0" << "";
        QTest::newRow("infinite") << "1/0" << "";
        QTest::newRow("minus infinite") << "-1/0" << "";
        QTest::newRow("nan, number format") << "Number('abc')" << "formatKind=\"number\" format=\"#,##0.00\"";
        QTest::newRow("infinite, number format") << "1/0" << "formatKind=\"number\" format=\"#,##0.00\"";
    }

    void notANumberPrintsEmpty()
    {
        QFETCH(QString, expression);
        QFETCH(QString, format);
        rpt::Report r;
        r.load(QStringLiteral("<report version=\"1\"><page name=\"P\"><band type=\"reportTitle\" name=\"T\" height=\"8\">"
                              "<text name=\"V\" width=\"60\" height=\"5\" %1>[%2]|fim</text></band></page></report>")
                   .arg(format, expression.toHtmlEscaped())
                   .toUtf8());
        // The expression is XML-escaped before being placed in the layout, and the multi-argument
        // arg() fills %1 with the format attributes (or nothing) and %2 with the expression.
        const QString text = rpt::TextExport::toText(r.prepare());
        QVERIFY2(text.contains(QStringLiteral("|fim")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("nan"), Qt::CaseInsensitive) && !text.contains(QStringLiteral("inf")),
                 qPrintable(text));
        // The first line, trimmed, must be just "|fim": the bracketed value added nothing, not
        // even spaces or a sign.
        QCOMPARE(text.section(QLatin1Char('\n'), 0, 0).trimmed(), QStringLiteral("|fim"));
    }

    // A report of 100 000 rows (some 2 000 pages) goes to HTML and the
    // spreadsheets page by page: memory does not grow with the report.
    void bigReportsExportInBoundedMemory_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("html") << "html";
        QTest::newRow("xlsx") << "xlsx";
        QTest::newRow("ods") << "ods";
    }

    void bigReportsExportInBoundedMemory()
    {
        QFETCH(QString, format);
        // Static, so the 100000-row report is built and prepared once and shared by the three data
        // rows instead of being rebuilt for each.
        static std::unique_ptr<rpt::Report> big;
        // The data source is declared before the report, so at exit the report is destroyed first
        // and never outlives the rows it points to.
        static std::unique_ptr<rpt::MemoryDataSource> rows;
        if (!big) {
            rows = std::make_unique<rpt::MemoryDataSource>(
                QStringLiteral("ds"), QStringList{QStringLiteral("ID"), QStringLiteral("CLIENTE"), QStringLiteral("CIDADE"),
                                                  QStringLiteral("VALOR")});
            // Each row carries distinct text, so the output cannot shrink to repeated strings; the
            // city cycles through 500 values.
            for (int i = 0; i < 100000; ++i)
                rows->appendRow({i, QStringLiteral("Cliente número %1 de exportação").arg(i),
                                 QStringLiteral("Cidade %1 do Sul").arg(i % 500), i * 1.25});
            big = std::make_unique<rpt::Report>();
            big->addDataSource(rows.get());
            big->load("<report version=\"1\"><page name=\"P\"><band type=\"masterData\" name=\"M\" height=\"5\" dataset=\"ds\">"
                      "<text name=\"Id\" width=\"15\" height=\"5\">[ds.\"ID\"]</text>"
                      "<text name=\"Cliente\" left=\"20\" width=\"70\" height=\"5\">[ds.\"CLIENTE\"]</text>"
                      "<text name=\"Cidade\" left=\"95\" width=\"50\" height=\"5\">[ds.\"CIDADE\"]</text>"
                      "<text name=\"Valor\" left=\"150\" width=\"30\" height=\"5\">[ds.\"VALOR\"]</text>"
                      "</band></page></report>");
            big->prepare();
        }
        const rpt::PreparedReport &report = *big->prepared();
        // 5 mm rows on a default page give well over 1500 pages, which is what makes a per-page
        // export matter for memory.
        QVERIFY(report.pageCount() > 1500);
        const QString file = path(QStringLiteral("grande.") + format);
        // Only the export runs inside the measurement; building and preparing the report happened
        // before the peak was reset.
        const qint64 growth = peakGrowthMb([&] {
            if (format == QLatin1String("html"))
                rpt::HtmlExport::write(report, file);
            else if (format == QLatin1String("xlsx"))
                rpt::XlsxExport::write(report, file);
            else
                rpt::OdsExport::write(report, file);
        });
        // A negative growth means clear_refs could not be written, so peak memory cannot be
        // measured here and the test is skipped instead of failed.
        if (growth < 0)
            QSKIP("the peak of the resident memory cannot be reset here");
        qInfo("%s of %d pages: memory peak +%lld MB", qPrintable(format), report.pageCount(), growth);
        // A file of more than 1 MB shows the export really wrote the whole report, so a small
        // growth is not the result of writing nothing.
        QVERIFY(QFileInfo(file).size() > 1024 * 1024);
        QVERIFY2(growth < 40, qPrintable(QStringLiteral("%1 MB").arg(growth)));
        // The large file is removed straight away so the three formats do not pile up in the
        // temporary directory.
        QFile::remove(file);
    }

    // The shipping manifests the program brings: a long customer name wraps
    // inside its field instead of running under the next one (clipped on
    // screen and in the PDF).
    void standardLayoutsShowWholeCustomerNames_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::newRow("manifest") << "RomaneioEmbarque.xml";
        QTest::newRow("shipments by user") << "EmbarquesPorUsuario.xml";
    }

    void standardLayoutsShowWholeCustomerNames()
    {
        QFETCH(QString, layout);
        // The environment variable, when set, overrides the source folder fixed at build time, so
        // the layouts can be found outside the build tree.
        const QDir folder(qEnvironmentVariable("EXPEDORA_SOURCE_DIR", QStringLiteral(EXPEDORA_SOURCE_DIR)) +
                          QStringLiteral("/resources/reports"));
        const auto read = [&](const QString &name) {
            QFile f(folder.filePath(name));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const QString name = QStringLiteral("CALÇADOS E CONFECÇÕES IRMÃOS WOLFFENBÜTTEL DO BRASIL LTDA EPP");
        rpt::MemoryDataSource data(QStringLiteral("frxDBDataset1"),
                                   {QStringLiteral("DOCTO_NS"), QStringLiteral("SERIE_NS"), QStringLiteral("FILIAL_NS"),
                                    QStringLiteral("CODIGO_NS"), QStringLiteral("NOME_NS"), QStringLiteral("VOLUMES"),
                                    QStringLiteral("PARES"), QStringLiteral("TRANSPORTADORA"), QStringLiteral("USUARIO_EM"),
                                    QStringLiteral("DT_EMBARQUE_EM")});
        data.appendRow({123456, QStringLiteral("1"), 1, 98765, name, 3, 36, QStringLiteral("TRANSLOG"),
                        QStringLiteral("MARIA"), QDateTime(QDate(2026, 3, 2), QTime(10, 0))});
        rpt::Report r;
        r.addDataSource(&data);
        // Every template the layout asks for is answered with the same base layout, whatever name
        // it requests.
        r.setTemplateLoader([&](const QString &) { return read(QStringLiteral("RelatorioBase2.fr3.xml")); });
        r.load(read(layout));
        // The variables are given as quoted string expressions, so they evaluate to the text x
        // instead of being looked up as names.
        for (const char *v : {"TITULO_RELATORIO", "NOME_EMPRESA", "DATA_EMBARQUE"})
            r.setVariable(QString::fromLatin1(v), QStringLiteral("'x'"));
        const rpt::PreparedReport &prepared = r.prepare();
        rpt::TextMeasurer measurer;
        QStringList shown;
        // Only the primitives produced by the mmCliente object are checked, and only on the first
        // page, where the single row prints.
        for (const rpt::Primitive &p : prepared.page(0)->items)
            if (p.object == QLatin1String("mmCliente")) {
                for (const QString &line : p.lines()) {
                    shown << line;
                    // Each wrapped line must fit the field's width as measured with the
                    // primitive's own font; a wider line would run under the next field.
                    QVERIFY2(measurer.width(p.font, line) <= p.rect.width(), qPrintable(line));
                }
                // The field must be tall enough for all its lines; the 0.01 allows for
                // floating-point rounding of the heights.
                QVERIFY(p.rect.height() >= p.lines().size() * p.lineHeight - 0.01);
            }
        // The lines joined with spaces must give back the whole code and name, so wrapping dropped
        // no word.
        QCOMPARE(shown.join(QLatin1Char(' ')), QStringLiteral("98765 - ") + name);
    }

    void badBarcodeDataNamesTheObject()
    {
        rpt::Report r;
        r.load("<report version=\"1\"><page name=\"P\"><band type=\"reportTitle\" name=\"T\" height=\"30\">\n"
            "              <barcode name=\"Ean\" width=\"50\" height=\"20\" barcodeType=\"ean13\">'ABCDEF'</barcode>\n"
            "            </band></page></report>");
        // prepare must throw; reaching QFAIL means letters were accepted in a code that takes only
        // digits.
        try {
            r.prepare();
            QFAIL("letters were accepted in an EAN-13");
        } catch (const Exception &e) {
            // The message must name the object and quote the value, so the user can find the
            // faulty field in the layout.
            QVERIFY2(e.message().startsWith(QStringLiteral("Código de barras do objeto Ean com o valor \"ABCDEF\"")),
                     qPrintable(e.message()));
        }
    }

    void hugePictureIsRefused()
    {
        // a PNG header claiming 100 000 x 100 000 pixels
        QImage small(10, 10, QImage::Format_RGB32);
        small.fill(Qt::blue);
        QVERIFY(small.save(path(QStringLiteral("small.png"))));
        QFile f(path(QStringLiteral("small.png")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray png = f.readAll();
        f.close();
        // Four big-endian bytes, the size of a PNG width or height field.
        const char huge[] = {0x00, 0x01, (char)0x86, (char)0xA0};
        // A PNG starts with an 8-byte signature and then the IHDR chunk's length (4 bytes) and
        // type (4 bytes), so the width sits at byte 16 and the height at byte 20.
        png.replace(16, 4, huge, 4);
        png.replace(20, 4, huge, 4);
        // The 17 bytes from offset 12 are the chunk type and its 13 data bytes, which is exactly
        // what the IHDR CRC covers.
        const quint32 crc = crc32(png.mid(12, 17));  // the IHDR chunk's type and data
        const char crcBytes[] = {char(crc >> 24), char(crc >> 16), char(crc >> 8), char(crc)};
        // The CRC follows the 13 data bytes at offset 29, written big-endian; without it a reader
        // would reject the file as corrupt before seeing the size.
        png.replace(29, 4, crcBytes, 4);
        QFile out(path(QStringLiteral("huge.png")));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(png);
        out.close();
        rpt::Report r;
        r.load(QStringLiteral("<report version=\"1\"><page name=\"P\"><band type=\"reportTitle\" name=\"T\" height=\"30\">\n"
            "              <picture name=\"Foto\" width=\"50\" height=\"20\" file=\"%1\"/>\n"
            "            </band></page></report>")
                   .arg(path(QStringLiteral("huge.png")))
                   .toUtf8());
        // Only the header claims the size; prepare must reject the picture from that claim and
        // name it in the message.
        try {
            r.prepare();
            QFAIL("the huge picture was accepted");
        } catch (const Exception &e) {
            QVERIFY2(e.message().contains(QStringLiteral("do objeto Foto: a imagem é grande demais (100000 x 100000 pixels)")),
                     qPrintable(e.message()));
        }
    }
};

// Creates the application object Qt Test needs and runs every private slot in order.
QTEST_MAIN(TestExports)
#include "tst_exports.moc"
