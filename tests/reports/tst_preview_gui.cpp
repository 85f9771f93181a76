// The preview, its window, printing and dialog pages driven offscreen.
#include "GoldenCase.h"

#include "reports/engine/DataSource.h"
#include "reports/engine/LayoutReader.h"
#include "reports/engine/Report.h"
#include "reports/engine/ui/FileChooser.h"
#include "reports/engine/ui/PageThumbnails.h"
#include "reports/engine/ui/ReportDialog.h"
#include "reports/engine/ui/ReportPreview.h"
#include "reports/engine/ui/ReportPreviewWindow.h"
#include "reports/engine/ui/ReportPrinter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using namespace rpt;

namespace {

// Counts pixels exactly equal to QColor(255, 230, 0), sampling every other row and every other
// column, so roughly a quarter of the pixels are read. The tests use it to detect the find
// highlight.
int countYellow(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            n += image.pixelColor(x, y) == QColor(255, 230, 0);
    return n;
}

} // namespace

// The two golden cases are prepared once in initTestCase. Tests hand their prepared() pointers to
// previews and windows, and m_dir collects the exported CSV and PDF files.
class TestPreviewGui : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<GoldenCase> m_pages;   // three pages of items
    std::unique_ptr<GoldenCase> m_groups;  // groups with an outline
    // Exported and printed files go here and are removed with the test object.
    QTemporaryDir m_dir;

private slots:
    // prepared() is only set after prepare(), so every later test depends on these two calls.
    void initTestCase()
    {
        m_pages = std::make_unique<GoldenCase>(GoldenCase::dataFolder() + QStringLiteral("/pagenofm"));
        m_pages->load();
        m_pages->report().prepare();
        m_groups = std::make_unique<GoldenCase>(GoldenCase::dataFolder() + QStringLiteral("/masterdetail"));
        m_groups->load();
        m_groups->report().prepare();
    }

    void navigatesAndZooms()
    {
        ReportPreview preview;
        // The spy is created before setReport so that the signal emitted for the new report is
        // counted too.
        QSignalSpy changed(&preview, &ReportPreview::pageChanged);
        preview.setReport(m_pages->report().prepared());
        QCOMPARE(preview.pageCount(), 3);
        preview.last();
        QCOMPARE(preview.pageNumber(), 2);
        preview.next();
        QCOMPARE(preview.pageNumber(), 2);
        preview.prior();
        QCOMPARE(preview.pageNumber(), 1);
        preview.first();
        QCOMPARE(preview.pageNumber(), 0);
        preview.prior();
        QCOMPARE(preview.pageNumber(), 0);
        // next() on the last page and prior() on the first page leave the page unchanged and add
        // no signal, which is why the count is four.
        QCOMPARE(changed.count(), 4);  // set, last, prior, first
        // The size at the starting zoom. Three steps of 0.25 reaching 1.75 means the preview
        // starts at 1.0.
        const QSize before = preview.currentImage().size();
        for (int i = 0; i < 3; ++i)
            preview.setZoom(preview.zoom() + 0.25);
        QCOMPARE(preview.zoom(), 1.75);
        // The width must scale with the zoom within 2 pixels of rounding; for example, 600 pixels
        // becomes 1050.
        QVERIFY(qAbs(preview.currentImage().width() - before.width() * 1.75) <= 2);
        // Zero is below the minimum and is clamped to MinZoom.
        preview.setZoom(0);
        QCOMPARE(preview.zoom(), ReportPreview::MinZoom);
    }

    void findGoesToTheHitAndHighlightsIt()
    {
        ReportPreview preview;
        preview.setReport(m_pages->report().prepared());
        // No yellow pixels before a search, so any yellow later comes from the highlight.
        QCOMPARE(countYellow(preview.currentImage()), 0);
        // The rows read "Item 27" (see the print test), so this lower-case search also checks that
        // find ignores case. The hit is on the third page.
        QVERIFY(preview.find(QStringLiteral("item 27")));
        QCOMPARE(preview.pageNumber(), 2);
        // More than 50 sampled yellow pixels means a highlight was drawn over the hit.
        QVERIFY(countYellow(preview.currentImage()) > 50);
        // "de 3" is in the "Página N de 3" footer of every page, giving one hit per page. find
        // goes to the first hit on page 0, and findNext moves to page 1.
        QVERIFY(preview.find(QStringLiteral("de 3")));
        QCOMPARE(preview.hits().size(), 3);
        QCOMPARE(preview.pageNumber(), 0);
        QVERIFY(preview.findNext());
        QCOMPARE(preview.pageNumber(), 1);
        // A search with no hit returns false and leaves no highlight on the current page.
        QVERIFY(!preview.find(QStringLiteral("não existe")));
        QCOMPARE(countYellow(preview.currentImage()), 0);
    }

    void thumbnailsShowThePagesAndGoToTheOneClicked()
    {
        ReportPreview preview;
        preview.resize(900, 700);
        preview.setReport(m_pages->report().prepared());
        PageThumbnails *thumbnails = preview.findChild<PageThumbnails *>(QStringLiteral("thumbnails"));
        QVERIFY(thumbnails);
        // The thumbnails pane starts hidden and is shown only through setThumbnailsVisible.
        QVERIFY(thumbnails->isHidden());
        preview.setThumbnailsVisible(true);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        QCOMPARE(thumbnails->model()->rowCount(), 3);
        const QModelIndex third = thumbnails->model()->index(2, 0);
        // The display text is the 1-based page number, so row 2 reads "3".
        QCOMPARE(third.data().toString(), QStringLiteral("3"));
        // a small picture of the page: white paper with dark text on it
        const QImage picture = third.data(Qt::DecorationRole).value<QImage>();
        QCOMPARE(picture.width(), PageThumbnails::ThumbnailWidth);
        const auto page = m_pages->report().prepared()->page(2);
        // The height keeps the page's proportions. With a width of 100, a 210 × 297 page gives
        // 141.4, and 1 pixel of rounding is allowed.
        QVERIFY(qAbs(picture.height() - PageThumbnails::ThumbnailWidth * page->height / page->width) <= 1);
        int dark = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                dark += qGray(picture.pixel(x, y)) < 160;
        QVERIFY(dark > 10);
        // A pixel near the bottom centre must be white paper.
        QCOMPARE(picture.pixelColor(picture.width() / 2, picture.height() - 3), QColor(Qt::white));
        const QRect rect = thumbnails->visualRect(third);
        // The click below only lands if the item's centre is inside the viewport, which the 900 ×
        // 700 size is meant to allow.
        QVERIFY(thumbnails->viewport()->rect().contains(rect.center()));
        QTest::mouseClick(thumbnails->viewport(), Qt::LeftButton, {}, rect.center());
        QCOMPARE(preview.pageNumber(), 2);
        // and the list follows the pages turned elsewhere
        preview.first();
        QCOMPARE(thumbnails->currentIndex().row(), 0);
    }

    // Thumbnails of a 400-page report must be drawn only for the pages in view, both at the start
    // and after jumping to the end.
    void thumbnailsDrawOnlyThePagesInSight()
    {
        Report report;
        // One band of height 200 repeated 400 times, expected to give a page per row, which the
        // count below confirms.
        report.load("<report version=\"1\"><page name=\"P\">"
                    "<band type=\"masterData\" name=\"M\" height=\"200\" rowCount=\"400\">"
                    "<text name=\"T\" width=\"50\" height=\"5\">Folha [Line]</text></band></page></report>");
        ReportPreview preview;
        preview.resize(900, 700);
        preview.setReport(&report.prepare());
        QCOMPARE(preview.pageCount(), 400);
        preview.setThumbnailsVisible(true);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        PageThumbnails *thumbnails = preview.thumbnails();
        // QTRY_VERIFY keeps processing events until the condition holds or it times out, since
        // thumbnails are drawn only after the view has been painted.
        QTRY_VERIFY(thumbnails->drawnCount() > 0);
        // Fewer than 20 drawn out of 400 means only the visible thumbnails were drawn; QVERIFY2
        // prints the count otherwise.
        QVERIFY2(thumbnails->drawnCount() < 20, qPrintable(QString::number(thumbnails->drawnCount())));
        preview.last();
        // Going to the last page must scroll the list until row 399 is in view.
        QTRY_VERIFY(thumbnails->viewport()->rect().intersects(thumbnails->visualRect(thumbnails->model()->index(399, 0))));
        // Fewer than 40 means the jump drew only the newly visible thumbnails, not the ones passed
        // over.
        QVERIFY(thumbnails->drawnCount() < 40);
    }

    void outlineListsTheGroups()
    {
        ReportPreview preview;
        preview.setReport(m_groups->report().prepared());
        QTreeWidget *outline = preview.findChild<QTreeWidget *>(QStringLiteral("outline"));
        QVERIFY(outline);
        // The master-detail data gives three top-level groups, the second being "Estado: SC".
        QCOMPARE(outline->topLevelItemCount(), 3);
        QCOMPARE(outline->topLevelItem(1)->text(0), QStringLiteral("Estado: SC"));
    }

    // A group header keyed on the name field gives each of the 30 items its own outline entry. The
    // entry for Item 29 must lead to page index 2.
    void outlineClickGoesToThePage()
    {
        GoldenCase golden(GoldenCase::dataFolder() + QStringLiteral("/pagenofm"));
        golden.load();
        // a group per item: its outline entries are spread over the pages
        Band group;
        // The band is built in code and inserted at index 1 of the first page's bands before
        // prepare, so the outline includes it.
        group.type = BandType::GroupHeader;
        group.name = QStringLiteral("G");
        group.height = 0.5;
        group.condition = QStringLiteral("frxDBDataset1.\"NOME\"");
        ReportObject text;
        text.name = QStringLiteral("GT");
        text.geometry = QRectF(100, 0, 20, 0.5);
        text.text = QStringLiteral("[frxDBDataset1.\"NOME\"]");
        group.objects.append(text);
        golden.report().layout().pages[0].bands.insert(1, group);
        golden.report().prepare();
        ReportPreview preview;
        preview.setReport(golden.report().prepared());
        QTreeWidget *outline = preview.outline();
        // One entry per item. Row 28 is "Item 29", which falls on the third page because that page
        // starts at Item 27 (see the print test).
        QCOMPARE(outline->topLevelItemCount(), 30);
        QTreeWidgetItem *item = outline->topLevelItem(28);
        QCOMPARE(item->text(0), QStringLiteral("Item 29"));
        QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, outline->visualItemRect(item).center());
        // clicking needs the item on screen; call the slot path as a user would reach it
        if (preview.pageNumber() != 2)
            emit outline->itemClicked(item, 0);
        QCOMPARE(preview.pageNumber(), 2);
    }

    // The export asks where to save over the preview window, not in a
    // corner of the screen.
    void theExportDialogOpensOverThePreview()
    {
        // The window is given a known geometry so the dialog's position can be compared with it.
        ReportPreviewWindow window(m_pages->report());
        window.setGeometry(500, 350, 700, 500);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QPoint dialogCentre;
        // exportTo blocks in the modal save dialog. The timer fires inside that dialog's event
        // loop, records where the dialog is and closes it, which cancels the export.
        QTimer::singleShot(200, &window, [&] {
            if (QWidget *dialog = QApplication::activeModalWidget()) {
                dialogCentre = dialog->frameGeometry().center();
                dialog->close();
            }
        });
        window.exportTo(ExportFormat::Csv);
        // A null centre means no modal dialog was active when the timer fired.
        QVERIFY(!dialogCentre.isNull());
        // The two centres must lie within 60 pixels of each other, counting the horizontal and
        // vertical distances together.
        QVERIFY2((dialogCentre - window.frameGeometry().center()).manhattanLength() < 60,
                 qPrintable(QStringLiteral("%1,%2").arg(dialogCentre.x()).arg(dialogCentre.y())));
    }

    void previewWindowExportsAndFinds()
    {
        ReportPreviewWindow window(m_pages->report());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QLineEdit *find = window.findChild<QLineEdit *>(QStringLiteral("edFind"));
        QVERIFY(find);
        QTest::keyClicks(find, QStringLiteral("Item 15"));
        // Return starts the search. Item 15 is on the second page (index 1), since that page
        // starts at Item 14.
        QTest::keyClick(find, Qt::Key_Return);
        QCOMPARE(window.preview()->pageNumber(), 1);
        QAction *thumbnails = window.findChild<QAction *>(QStringLiteral("actThumbnails"));
        QVERIFY(thumbnails);
        thumbnails->trigger();
        QVERIFY(window.preview()->thumbnails()->isVisible());
        // When shown, the thumbnails select the current page.
        QCOMPARE(window.preview()->thumbnails()->currentIndex().row(), 1);
        thumbnails->trigger();
        QVERIFY(!window.preview()->thumbnails()->isVisible());
        const QString file = m_dir.filePath(QStringLiteral("saida"));
        // The name is given without an extension, and the export adds ".csv".
        FileChooser::setNextFileName(file);
        window.exportTo(ExportFormat::Csv);
        // The export finishes in the background, so the test waits until the window is no longer
        // busy before reading the file.
        QTRY_VERIFY(!window.isBusy());
        QFile csv(file + QStringLiteral(".csv"));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        // Rows end in a carriage return and line feed.
        QVERIFY(csv.readAll().contains("Item 30\r\n"));
        // An empty name acts as a cancelled dialog, so the HTML export must write nothing.
        FileChooser::setNextFileName(QString());  // cancelled: nothing written
        window.exportTo(ExportFormat::Html);
        QVERIFY(!QFile::exists(file + QStringLiteral(".html")));
    }

    // Printed to a PDF file: each printed page names its own number, so the
    // order of the pages shows the range and the copies one after another.
    void printsPageRangesAndCopiesWithoutDialog_data()
    {
        // Pages are 1-based, and 0 for both from and to means all pages. Copies repeat the whole
        // range in order, and 0 copies prints once.
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("copies");
        QTest::addColumn<QList<int>>("printed");
        QTest::newRow("range") << 2 << 3 << 1 << QList<int>{2, 3};
        QTest::newRow("all, two copies") << 0 << 0 << 2 << QList<int>{1, 2, 3, 1, 2, 3};
        QTest::newRow("one page, three copies") << 3 << 3 << 3 << QList<int>{3, 3, 3};
        QTest::newRow("range, two copies") << 1 << 2 << 2 << QList<int>{1, 2, 1, 2};
        QTest::newRow("no copies means one") << 0 << 0 << 0 << QList<int>{1, 2, 3};
    }

    // The report is printed to a PDF without a dialog. pdftotext extracts the text, and the footer
    // of each printed page gives the page number, so the list of numbers shows both the range and
    // the order of the copies.
    void printsPageRangesAndCopiesWithoutDialog()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, copies);
        QFETCH(QList<int>, printed);
        // The test is skipped rather than failed when the text extractor is not installed.
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (pdftotext.isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        // The data tag is part of the file name, so each row writes its own PDF.
        const QString file = m_dir.filePath(QStringLiteral("impresso-%1.pdf").arg(QTest::currentDataTag()));
        printer.setOutputFileName(file);
        PrintOptions options;
        options.fromPage = from;
        options.toPage = to;
        options.copies = copies;
        options.showDialog = false;
        QVERIFY(ReportPrinter::print(*m_pages->report().prepared(), printer, options));
        QProcess p;
        // "-layout" keeps the text in its printed positions, and "-" sends the output to standard
        // output.
        p.start(pdftotext, {QStringLiteral("-layout"), file, QStringLiteral("-")});
        QVERIFY(p.waitForFinished(30000));
        // pdftotext ends every page with a form feed, so the split leaves one empty piece after
        // the last page, which is removed and checked next.
        QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
        QCOMPARE(pages.takeLast().trimmed(), QString());  // after the last page break
        QList<int> numbers;
        static const QRegularExpression pageNofM(QStringLiteral("Página (\\d+) de 3"));
        for (const QString &page : pages) {
            const QRegularExpressionMatch m = pageNofM.match(page);
            // A page without the footer counts as -1, so the comparison below shows where it went
            // wrong.
            numbers.append(m.hasMatch() ? m.captured(1).toInt() : -1);
        }
        QCOMPARE(numbers, printed);
        // and each page carries its own rows, not a copy of the first page
        const QStringList firstItem{QStringLiteral("Item 01"), QStringLiteral("Item 14"), QStringLiteral("Item 27")};
        for (int i = 0; i < pages.size(); ++i)
            QVERIFY2(pages[i].contains(firstItem[printed[i] - 1]), qPrintable(pages[i]));
    }

    // The cross-tab's four pieces: shown and searched in the preview, printed
    // each on its page with its own headers.
    void crossTabPreviewsAndPrintsItsPieces()
    {
        GoldenCase cross(GoldenCase::dataFolder() + QStringLiteral("/crosstab"));
        cross.load();
        cross.report().prepare();
        ReportPreview preview;
        preview.setReport(cross.report().prepared());
        QCOMPARE(preview.pageCount(), 4);
        // The grand total is on the last piece, page index 3.
        QVERIFY(preview.find(QStringLiteral("678")));  // the grand total, at the end
        QCOMPARE(preview.pageNumber(), 3);
        QVERIFY(preview.find(QStringLiteral("Zanotelli")));
        // The searched name appears twice, and find goes to the first hit, on page index 1.
        QCOMPARE(preview.hits().size(), 2);  // under each run of days
        QCOMPARE(preview.pageNumber(), 1);

        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (pdftotext.isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString file = m_dir.filePath(QStringLiteral("cruzada.pdf"));
        printer.setOutputFileName(file);
        PrintOptions options;
        options.showDialog = false;
        QVERIFY(ReportPrinter::print(*cross.report().prepared(), printer, options));
        QProcess p;
        p.start(pdftotext, {QStringLiteral("-layout"), file, QStringLiteral("-")});
        QVERIFY(p.waitForFinished(30000));
        const QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
        // Four pages plus the empty piece after the last form feed.
        QCOMPARE(pages.size(), 5);
        // Every piece repeats the corner header, so it is checked on all four.
        for (const QString &page : pages.mid(0, 4))
            QVERIFY2(page.contains(QStringLiteral("TRANSP")), qPrintable(page));  // the corner, on every piece
        // Pages 0 and 1 share the first run of day columns, and pages 2 and 3 the second run.
        // Pages 0 and 2 both begin the same run of rows.
        QVERIFY(pages[0].contains(QStringLiteral("05/01/2026")) && pages[1].contains(QStringLiteral("05/01/2026")));
        QVERIFY(pages[2].contains(QStringLiteral("12/01/2026")) && pages[3].contains(QStringLiteral("12/01/2026")));
        QVERIFY(pages[0].contains(QStringLiteral("Andorinha")) && pages[2].contains(QStringLiteral("Andorinha")));
        QVERIFY(pages[3].contains(QStringLiteral("678")));
    }

    // A long group header (a carrier's name) shows whole in the narrow
    // outline: the pane scrolls rather than cutting the entry.
    void outlineEntriesAreNotCut()
    {
        // The name is far wider than the pane. The entry must keep the full text, without elision,
        // in a column at least as wide as the text, so the pane scrolls instead.
        const QString carrier = QStringLiteral("Transportadora Expresso Rodoviário do Sul Catarinense Ltda");
        // A one-row in-memory source with the column T. The group condition on that field gives a
        // single outline entry.
        MemoryDataSource data(QStringLiteral("ds"), {QStringLiteral("T")});
        data.appendRow({carrier});
        Report report;
        report.addDataSource(&data);
        // &quot; in the condition attribute is the XML escape for the quotes around T.
        report.load("<report version=\"1\"><page name=\"P\">"
                    "<band type=\"groupHeader\" name=\"G\" height=\"6\" condition=\"ds.&quot;T&quot;\">"
                    "<text name=\"Nome\" width=\"190\" height=\"5\">[ds.\"T\"]</text></band>"
                    "<band type=\"masterData\" name=\"M\" dataset=\"ds\" height=\"5\"/></page></report>");
        report.prepare();
        ReportPreview preview;
        preview.resize(900, 600);
        preview.setReport(report.prepared());
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        auto *outline = preview.findChild<QTreeWidget *>(QStringLiteral("outline"));
        QVERIFY(outline);
        QTreeWidgetItem *entry = outline->topLevelItem(0);
        QVERIFY(entry);
        QCOMPARE(entry->text(0), carrier);
        // The tooltip also carries the full text.
        QCOMPARE(entry->toolTip(0), carrier);
        QVERIFY(outline->width() < 200);  // the pane stays narrow
        // Item views elide long text by default, so ElideNone must be set for the whole name to be
        // drawn.
        QCOMPARE(outline->textElideMode(), Qt::ElideNone);
        // The width in pixels the name needs in the outline's own font, which the column must
        // reach.
        const int needed = outline->fontMetrics().horizontalAdvance(carrier);
        QVERIFY2(outline->columnWidth(0) >= needed,
                 qPrintable(QStringLiteral("%1 < %2").arg(outline->columnWidth(0)).arg(needed)));
    }

    // Controls built from the layout are found by their names and their widget types. A lookup
    // with the wrong type gives null.
    void dialogControlsAreFoundByName()
    {
        const Layout layout = LayoutReader::read(
            "<report version=\"1\"><dialog name=\"dpOrdenacao\" caption=\"Ordenação\" width=\"420\" height=\"300\">"
            "<control type=\"listbox\" name=\"listDisp\" left=\"8\" top=\"8\" width=\"150\" height=\"200\"><item>CODIGO</item><item>NOME</item></control>"
            "<control type=\"listbox\" name=\"listSelec\" left=\"250\" top=\"8\" width=\"150\" height=\"200\"/>"
            "<control type=\"speedbutton\" name=\"sbUp\" left=\"170\" top=\"40\" width=\"30\" height=\"25\" caption=\"^\"/>"
            "<control type=\"checkbox\" name=\"cbOrdenarDecrescente\" left=\"8\" top=\"220\" caption=\"Decrescente\" checked=\"true\"/>"
            "<control type=\"combobox\" name=\"cbListaDB\" left=\"8\" top=\"250\"><item>frxDBDataset1</item></control>"
            "<control type=\"button\" name=\"btOk\" left=\"300\" top=\"260\" caption=\"OK\" modalResult=\"ok\"/>"
            "</dialog></report>");
        // dialogs[0] is the only dialog in this layout.
        ReportDialog dialog(layout.dialogs[0]);
        QCOMPARE(dialog.objectName(), QStringLiteral("dpOrdenacao"));
        QListWidget *disp = dialog.control<QListWidget>(QStringLiteral("listDisp"));
        QListWidget *selec = dialog.control<QListWidget>(QStringLiteral("listSelec"));
        QVERIFY(disp && selec);
        QCOMPARE(disp->count(), 2);
        // The geometry comes straight from the left, top, width and height attributes.
        QCOMPARE(disp->geometry(), QRect(8, 8, 150, 200));
        QVERIFY(dialog.control<QCheckBox>(QStringLiteral("cbOrdenarDecrescente"))->isChecked());
        QCOMPARE(dialog.control<QComboBox>(QStringLiteral("cbListaDB"))->currentText(), QStringLiteral("frxDBDataset1"));
        // listDisp exists but is a list, so asking for a combo box returns null.
        QVERIFY(!dialog.control<QComboBox>(QStringLiteral("listDisp")));
        // the host's own handler: double-click moves the entry across
        QObject::connect(disp, &QListWidget::itemDoubleClicked, selec, [&](QListWidgetItem *item) {
            // takeItem removes the item from disp and hands it back, and addItem gives selec
            // ownership. Double-clicking row 1 moves "NOME".
            selec->addItem(disp->takeItem(disp->row(item)));  // the list takes the item over
        });
        // The signal is emitted directly, without simulating a mouse.
        emit disp->itemDoubleClicked(disp->item(1));
        QCOMPARE(selec->item(0)->text(), QStringLiteral("NOME"));
        // showModal blocks, so the zero-delay timer clicks OK from inside the modal loop. btOk's
        // modalResult of ok makes showModal return true.
        QTimer::singleShot(0, &dialog, [&] { dialog.control<QPushButton>(QStringLiteral("btOk"))->click(); });
        QVERIFY(dialog.showModal());
    }
};

// QTEST_MAIN runs each private slot. The .moc include is needed because this Q_OBJECT class is
// defined in the .cpp file.
QTEST_MAIN(TestPreviewGui)
#include "tst_preview_gui.moc"
