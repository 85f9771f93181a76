// Prepared reports kept in a file and opened again, and the pages exported
// as pictures.
#include "GoldenCase.h"

#include "platform/core/Exception.h"
#include "reports/engine/Exports.h"
#include "reports/engine/PageRenderer.h"
#include "reports/engine/PreparedReportFile.h"
#include "reports/engine/ui/FileChooser.h"
#include "reports/engine/ui/ReportPreview.h"
#include "reports/engine/ui/ReportPreviewWindow.h"

#include <QDataStream>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace rpt;

namespace {

// Returns the whole file, or an empty array when it cannot be opened. A failed read then shows up
// in the caller as a missing header line feed rather than failing here.
QByteArray readAll(const QString &fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The check macros return only from this void helper when they fail. The test is still marked
// failed, but the caller keeps running after the call.
void writeAll(const QString &fileName, const QByteArray &bytes)
{
    QFile f(fileName);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // QFile::write returns the number of bytes written, or -1 on error, so comparing it with the
    // size catches both a failed write and a short write.
    QCOMPARE(f.write(bytes), bytes.size());
}

// Every primitive of two pages the same, field by field.
void comparePages(const PreparedPage &a, const PreparedPage &b)
{
    QCOMPARE(a.width, b.width);
    QCOMPARE(a.height, b.height);
    // The sizes are compared first so that indexing b.items in the loop stays in range.
    QCOMPARE(a.items.size(), b.items.size());
    for (int i = 0; i < a.items.size(); ++i) {
        const Primitive &x = a.items[i];
        const Primitive &y = b.items[i];
        QCOMPARE(x.type, y.type);
        QCOMPARE(x.rect, y.rect);
        QCOMPARE(x.text, y.text);
        // The font is checked with == inside QVERIFY, so a mismatch reports the expression, not
        // the two values.
        QVERIFY(x.font == y.font);
        QCOMPARE(x.color, y.color);
        QCOMPARE(x.fill, y.fill);
        QCOMPARE(x.penWidth, y.penWidth);
        QCOMPARE(x.image, y.image);
        QCOMPARE(x.value, y.value);
        QCOMPARE(x.object, y.object);
    }
}

} // namespace

// The cases are loaded and prepared once in initTestCase and shared by every test. Saved and
// damaged files go into m_dir, which QTemporaryDir removes when the test object is destroyed.
class TestPreparedFile : public QObject {
    Q_OBJECT

private:
    // Holds every .rpp file the tests write. Subfolders named in a path are never created here.
    QTemporaryDir m_dir;
    std::unique_ptr<GoldenCase> m_cross;   // four pages
    std::unique_ptr<GoldenCase> m_groups;  // an outline

    // Only joins the name onto the temporary folder, so a name such as "no/such/r.rpp" points into
    // folders that do not exist.
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Dereferences the prepared cross-tab report, which exists only after initTestCase has called
    // prepare().
    const PreparedReport &cross() { return *m_cross->report().prepared(); }

private slots:
    // The two checks pin down the shapes that later tests rely on: the cross-tab prepares to
    // exactly four pages, and the master-detail case has a non-empty outline.
    void initTestCase()
    {
        m_cross = std::make_unique<GoldenCase>(GoldenCase::dataFolder() + QStringLiteral("/crosstab"));
        m_cross->load();
        QCOMPARE(m_cross->report().prepare().pageCount(), 4);
        m_groups = std::make_unique<GoldenCase>(GoldenCase::dataFolder() + QStringLiteral("/masterdetail"));
        m_groups->load();
        m_groups->report().prepare();
        QVERIFY(!m_groups->report().prepared()->outline().isEmpty());
    }

    // Each row names a data folder. The folder name also names the saved file, so every row writes
    // its own .rpp file.
    void savedReportOpensWithTheSamePages_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("cross-tab") << QStringLiteral("crosstab");
        QTest::newRow("groups") << QStringLiteral("masterdetail");
        QTest::newRow("objects") << QStringLiteral("objects");
    }

    // Round trip: the report is prepared, saved and opened again, then compared on page count,
    // every primitive, the page rendered at 72 dpi, and each outline entry's text, page, top and
    // level.
    void savedReportOpensWithTheSamePages()
    {
        QFETCH(QString, folder);
        GoldenCase source(GoldenCase::dataFolder() + QLatin1Char('/') + folder);
        source.load();
        const PreparedReport &original = source.report().prepare();
        // For example, "crosstab" becomes "<temporary folder>/crosstab.rpp".
        const QString file = path(folder + QStringLiteral(".rpp"));
        PreparedReportFile::save(original, file);
        const auto opened = PreparedReportFile::open(file);
        QCOMPARE(opened->pageCount(), original.pageCount());
        for (int i = 0; i < original.pageCount(); ++i) {
            comparePages(*opened->page(i), *original.page(i));
            // A failing QCOMPARE inside comparePages returns only from that helper. This check
            // stops the loop at the first differing page instead of going on to render it and the
            // following pages.
            if (QTest::currentTestFailed())
                return;
            // The rendered pixels are compared as well as the fields, both at 72 dpi.
            QCOMPARE(PageRenderer::toImage(*opened->page(i), 72), PageRenderer::toImage(*original.page(i), 72));
        }
        // The sizes are compared first so the index loop stays within opened->outline().
        QCOMPARE(opened->outline().size(), original.outline().size());
        for (int i = 0; i < original.outline().size(); ++i) {
            QCOMPARE(opened->outline()[i].text, original.outline()[i].text);
            QCOMPARE(opened->outline()[i].page, original.outline()[i].page);
            QCOMPARE(opened->outline()[i].top, original.outline()[i].top);
            QCOMPARE(opened->outline()[i].level, original.outline()[i].level);
        }
    }

    // Foreign, cut, altered or newer files are refused with a message that
    // names the file and says why.
    void badFileIsRefused_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("reason");
        // Foreign and empty files expect the "not a prepared report" wording. Cut, flipped and
        // extended files expect "damaged", and a raised version number expects "another version".
        QTest::newRow("foreign") << QStringLiteral("foreign") << QStringLiteral("não é um relatório preparado");
        QTest::newRow("empty") << QStringLiteral("empty") << QStringLiteral("não é um relatório preparado");
        QTest::newRow("cut in a page") << QStringLiteral("cut") << QStringLiteral("está danificado");
        QTest::newRow("byte altered") << QStringLiteral("flip") << QStringLiteral("está danificado");
        QTest::newRow("bytes added") << QStringLiteral("tail") << QStringLiteral("está danificado");
        QTest::newRow("newer version") << QStringLiteral("version") << QStringLiteral("outra versão");
    }

    // A good file is saved and read back, damaged as the row says, and written under a new name.
    // Opening it must throw an Exception whose message holds both the expected phrase and the
    // damaged file's full path.
    void badFileIsRefused()
    {
        QFETCH(QString, damage);
        QFETCH(QString, reason);
        const QString good = path(QStringLiteral("good.rpp"));
        PreparedReportFile::save(cross(), good);
        QByteArray bytes = readAll(good);
        // The header is the offset just past the first line feed. When there is none, indexOf
        // returns -1, header becomes 0, and the next check fails.
        const qsizetype header = bytes.indexOf('\n') + 1;  // the mark ends in a line feed
        QVERIFY(header > 0);
        // "cut" keeps the first half of the bytes. "flip" XORs bit 0x10 of the middle byte, so
        // 0x41 becomes 0x51. "tail" appends three bytes. The final branch changes the version
        // number.
        if (damage == QLatin1String("foreign"))
            bytes = "<?xml version=\"1.0\"?><TfrxReport/>";
        else if (damage == QLatin1String("empty"))
            bytes.clear();
        else if (damage == QLatin1String("cut"))
            bytes.truncate(bytes.size() / 2);
        else if (damage == QLatin1String("flip"))
            bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x10);
        else if (damage == QLatin1String("tail"))
            bytes.append("xyz");
        else {
            // QDataStream writes the quint32 as four big-endian bytes; for Version 1 the value 2
            // becomes 00 00 00 02.
            QByteArray version;
            QDataStream(&version, QIODevice::WriteOnly) << quint32(PreparedReportFile::Version + 1);
            // The replaced length equals the inserted length, so the four bytes after the header
            // line change and the file size stays the same.
            bytes.replace(header, version.size(), version);
        }
        // For example, "flip" gives bad-flip.rpp, and the error message must contain that full
        // path.
        const QString bad = path(QStringLiteral("bad-") + damage + QStringLiteral(".rpp"));
        writeAll(bad, bytes);
        try {
            // QFAIL is reached only if open accepted the damaged file without throwing.
            PreparedReportFile::open(bad);
            QFAIL("the file was opened");
        } catch (const Exception &e) {
            // QVERIFY2 prints the actual message when it lacks the expected text.
            QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
            QVERIFY2(e.message().contains(bad), qPrintable(e.message()));
        }
    }

    // The "no/such" folders do not exist under m_dir. Saving must throw and must leave no file
    // behind.
    void savingToAFolderThatIsNotThereFails()
    {
        QVERIFY_THROWS_EXCEPTION(Exception, PreparedReportFile::save(cross(), path(QStringLiteral("no/such/r.rpp"))));
        QVERIFY(!QFile::exists(path(QStringLiteral("no/such/r.rpp"))));
    }

    // One picture per page, of the page's size at the export's resolution,
    // drawn as the preview draws it; nothing is left beside them.
    void pngExportWritesOnePicturePerPage()
    {
        // A separate temporary folder, so the listing below sees only this export's files.
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("cruzada.png"));
        // The exporter is given one name and derives a name for each page from it, as pngFileNames
        // checks.
        exportReport(cross(), ExportFormat::Png, target);
        const QStringList expected = {QStringLiteral("cruzada-1.png"), QStringLiteral("cruzada-2.png"),
                                      QStringLiteral("cruzada-3.png"), QStringLiteral("cruzada-4.png")};
        // The name-sorted listing must equal exactly these four files, so no extra or temporary
        // files may remain.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files, QDir::Name), expected);
        for (int i = 0; i < cross().pageCount(); ++i) {
            const QImage image(dir.filePath(expected[i]));
            const PreparedPage &page = *cross().page(i);
            // Page sizes are in millimetres, converted to pixels and rounded half up. For a 210 mm
            // width at a Dpi of 150: 210 / 25.4 * 150 = 1240.2, plus 0.5 truncates to 1240.
            QCOMPARE(image.width(), int(page.width / 25.4 * ImageExport::Dpi + 0.5));
            QCOMPARE(image.height(), int(page.height / 25.4 * ImageExport::Dpi + 0.5));
            // Both images are converted to RGB32 so that a difference in pixel format, after the
            // PNG is written and read back, does not fail the comparison.
            QCOMPARE(image.convertToFormat(QImage::Format_RGB32),
                     PageRenderer::toImage(page, ImageExport::Dpi).convertToFormat(QImage::Format_RGB32));
        }
    }

    // A single page keeps the target name. Several pages get "-N" before the extension,
    // zero-padded to the digit count of the page count (10 pages gives 01 to 10) so the names
    // sort. A target with no extension gets ".png".
    void pngFileNames_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("one page keeps the name") << "/t/r.png" << 1 << QStringList{"/t/r.png"};
        QTest::newRow("pages numbered") << "/t/r.png" << 2 << QStringList{"/t/r-1.png", "/t/r-2.png"};
        QTest::newRow("numbers sort") << "/t/r.png" << 10 << QStringList{"/t/r-01.png", "/t/r-02.png", "/t/r-03.png",
                                                                         "/t/r-04.png", "/t/r-05.png", "/t/r-06.png",
                                                                         "/t/r-07.png", "/t/r-08.png", "/t/r-09.png",
                                                                         "/t/r-10.png"};
        QTest::newRow("no extension") << "/t/r" << 2 << QStringList{"/t/r-1.png", "/t/r-2.png"};
    }

    void pngFileNames()
    {
        QFETCH(QString, target);
        QFETCH(int, pages);
        QFETCH(QStringList, names);
        // fileNames is checked as a pure function, and no files are written.
        QCOMPARE(ImageExport::fileNames(target, pages), names);
    }

    void pngExportToAFolderThatIsNotThereFails()
    {
        // As with save, a missing parent folder must make the export throw.
        QVERIFY_THROWS_EXCEPTION(Exception, exportReport(cross(), ExportFormat::Png, path(QStringLiteral("no/such/r.png"))));
    }

    // The preview saves what it shows and opens a saved file in a report
    // with no data at all.
    void previewSavesAndOpens()
    {
        // The name the window is expected to produce once it adds the extension to the chosen
        // name.
        const QString file = path(QStringLiteral("preview.rpp"));
        {
            // The first window lives in its own scope, so it is destroyed before the file is
            // checked and before the second window opens.
            ReportPreviewWindow window(m_cross->report());
            // FileChooser hands this name to the next file dialog instead of asking the user.
            FileChooser::setNextFileName(path(QStringLiteral("preview")));  // the extension is added
            // The action is looked up by object name and triggered, which runs the same path as
            // the Save button.
            window.findChild<QAction *>(QStringLiteral("actSave"))->trigger();
        }
        QVERIFY(QFile::exists(file));
        // A report with no layout and no data. Only the opened file can give it pages.
        Report empty;
        ReportPreviewWindow window(empty);
        QCOMPARE(window.preview()->pageCount(), 0);
        FileChooser::setNextFileName(file);
        window.findChild<QAction *>(QStringLiteral("actOpen"))->trigger();
        QCOMPARE(window.preview()->pageCount(), 4);
        // Opening the file is expected to fill the window's report, so empty.prepared() is set
        // afterwards.
        QVERIFY(empty.prepared());
        // The last page (index 3), rendered at 72 dpi, must match the cross-tab's own last page.
        QCOMPARE(PageRenderer::toImage(*empty.prepared()->page(3), 72), PageRenderer::toImage(*cross().page(3), 72));
    }
};

// QTEST_MAIN creates the application and runs each private slot in turn. The .moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestPreparedFile)
#include "tst_preparedfile.moc"
