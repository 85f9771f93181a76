// Preparing and exporting long reports while the window's thread keeps
// serving its windows: the pages of a preparation in slices are the pages
// of one at once; the preview shows them as they come; "Cancelar", Esc and
// closing the window stop the work at once and leave no file behind.
#include "GoldenCase.h"
#include "StallMeter.h"

#include "platform/core/Exception.h"
#include "platform/core/Job.h"
#include "reports/PreparoRelatorio.h"
#include "reports/engine/Exports.h"
#include "reports/engine/ui/FileChooser.h"
#include "reports/engine/ui/ReportPreview.h"
#include "reports/engine/ui/ReportPreviewWindow.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

using namespace rpt;

namespace {

// Enough orders that a preparation takes many slices and runs to more than a hundred pages.
constexpr int Rows = 10000;
// Upper bound for meter.longestGapMs() while a preparation or an export runs.
constexpr int GapLimitMs = 1000;
// Upper bound from the stop action to the work having ended, and for Job::waitForAll after a
// stopped export.
constexpr int CancelLimitMs = 2000;
constexpr int LongWaitMs = 180000;  // a whole 10 000-row report on a busy machine

// Orders by state, a group per state and "page N of M": two passes, each
// of them many slices long.
const char *LayoutXml = R"xml(<report version="1">
  <page name="Page1">
    <band type="groupHeader" name="GroupHeader1" height="6" condition="frxDBDataset1.&quot;UF&quot;">
      <text name="Estado" width="100" height="5">Estado: [frxDBDataset1."UF"]</text>
    </band>
    <band type="masterData" name="MasterData1" height="5" dataset="frxDBDataset1">
      <text name="Id" width="15" height="5">[frxDBDataset1."ID"]</text>
      <text name="Cliente" left="20" width="70" height="5">[frxDBDataset1."CLIENTE"]</text>
      <text name="Uf" left="95" width="10" height="5">[frxDBDataset1."UF"]</text>
      <text name="Nota" left="110" width="25" height="5">NF [frxDBDataset1."ID"]-[frxDBDataset1."UF"]</text>
      <text name="Linha" left="140" width="20" height="5">[Line]</text>
      <text name="Dobro" left="165" width="25" height="5" hAlign="right" formatKind="number" format="#,##0.00">[frxDBDataset1."ID" * 2.5]</text>
    </band>
    <band type="pageFooter" name="PageFooter1" height="6">
      <text name="Pagina" left="100" width="80" height="5">Página [Page#] de [TotalPages#]</text>
    </band>
  </page>
</report>)xml";

// orders is declared before report, so it is built first and destroyed last, outliving the report
// it is added to.
struct LongReport {
    MemoryDataSource orders{QStringLiteral("frxDBDataset1"),
                            {QStringLiteral("ID"), QStringLiteral("CLIENTE"), QStringLiteral("UF")}};
    Report report;

    // tall: a few rows a page, thousands of pages (an export that lasts)
    explicit LongReport(bool tall = false)
    {
        // i * 5 / Rows splits the rows into five runs of 2000 in order: rows 0 to 1999 are PR, and
        // row 9999 gives 49995 / 10000 = 4, MG, so each state forms one group.
        const char *const states[] = {"PR", "RS", "SC", "SP", "MG"};
        for (int i = 0; i < Rows; ++i)
            orders.appendRow({i + 1, QStringLiteral("Cliente %1").arg(i + 1), QString::fromLatin1(states[i * 5 / Rows])});
        QByteArray xml(LayoutXml);
        if (tall)
            xml.replace("name=\"MasterData1\" height=\"5\"", "name=\"MasterData1\" height=\"60\"");
        report.load(xml);
        report.addDataSource(&orders);
    }
};

QWidget *child(QWidget *window, const char *name)
{
    return window->findChild<QWidget *>(QString::fromLatin1(name));
}

// What the folder holds (hidden files too: a stray part of an export).
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

// How the user stops the work.
enum class Stop { Button, Escape, Close };

void stop(QWidget *window, Stop how, const char *button)
{
    switch (how) {
    // Button clicks the named child as a QPushButton, Escape sends the key to the window itself,
    // and Close closes the window.
    case Stop::Button: qobject_cast<QPushButton *>(child(window, button))->click(); break;
    case Stop::Escape: QTest::keyClick(window, Qt::Key_Escape); break;
    case Stop::Close: window->close(); break;
    }
}

// Runs `action` on the next turn of the event loop once the first pages are
// shown, before the next slice of the preparation: the report is then
// surely still being prepared.
void atFirstPages(QObject *context, ReportPreview *preview, const Report &report, std::function<void()> action)
{
    // Heap-allocated so that the lambda, which captures the pointer by value, can disconnect its
    // own connection on the first qualifying signal and then free it.
    auto *connection = new QMetaObject::Connection;
    *connection = QObject::connect(preview, &ReportPreview::pageCountChanged, context,
                                   [=, &report](int count) {
                                       // A count of zero, or pages shown after the preparation has
                                       // ended, keep the connection waiting; if no later signal
                                       // qualifies, the action never runs.
                                       if (count == 0 || !report.isPreparing())
                                           return;
                                       QObject::disconnect(*connection);
                                       delete connection;
                                       // Deferred by a zero-time single shot so that the action
                                       // runs from the event loop, not inside the preview's signal
                                       // emission.
                                       QTimer::singleShot(0, context, action);
                                   });
}

void addStops()
{
    QTest::addColumn<int>("how");
    QTest::newRow("Cancelar") << int(Stop::Button);
    QTest::newRow("Esc") << int(Stop::Escape);
    QTest::newRow("closing the window") << int(Stop::Close);
}

} // namespace

class TestPreparation : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        // Clears any file name a test set for the chooser and waits up to 10 s for every job, so
        // nothing carries over into the next test.
        FileChooser::setNextFileName(QString());
        QVERIFY(Job::waitForAll(10000));
    }

    // Stopping after every row gives the pages of a preparation at once.
    void slicedPreparationGivesTheSamePages_data()
    {
        QTest::addColumn<QString>("folder");
        for (const QString &c : GoldenCase::all())
            QTest::newRow(qPrintable(c)) << GoldenCase::dataFolder() + QLatin1Char('/') + c;
    }

    void slicedPreparationGivesTheSamePages()
    {
        QFETCH(QString, folder);
        // Two separate cases from the same folder, so the whole and the sliced preparation each
        // run on their own report.
        GoldenCase whole(folder);
        GoldenCase sliced(folder);
        // Cases with expected-error.txt fail while loading or preparing and have no pages to
        // compare.
        if (QFile::exists(folder + QStringLiteral("/expected-error.txt")))
            QSKIP("a case that fails has no pages");
        whole.load();
        sliced.load();
        const QString expected = TextExport::toText(whole.report().prepare());
        sliced.report().beginPrepare();
        int slices = 1;
        // A zero deadline makes each continuePrepare call stop as early as it can; it returns true
        // once done, and slices counts the calls made.
        while (!sliced.report().continuePrepare(QDeadlineTimer(0)))
            ++slices;
        QVERIFY(sliced.report().prepared());
        QVERIFY(!sliced.report().isPreparing());
        QCOMPARE(TextExport::toText(*sliced.report().prepared()), expected);
        // A text longer than 2000 characters means enough rows that a single slice cannot have
        // done them all.
        if (expected.size() > 2000)
            QVERIFY2(slices > 1, "a report of several rows is prepared in steps");
    }

    void progressCountsBothPasses()
    {
        LongReport r;
        r.report.beginPrepare();
        QCOMPARE(r.report.progressTotal(), qint64(2 * Rows));  // pages counted, then printed
        qint64 last = 0;
        bool pagesWhilePrinting = false;
        // Each slice gets a 5 ms deadline, and the done count must never go back.
        while (!r.report.continuePrepare(QDeadlineTimer(5))) {
            QVERIFY(r.report.progressDone() >= last);
            last = r.report.progressDone();
            // Well into the printing pass, 100 steps past the counting total, pages must appear;
            // during the counting pass there are none yet, and the first 100 printing steps are
            // left unchecked.
            if (last > Rows + 100)
                pagesWhilePrinting = pagesWhilePrinting || r.report.pagesSoFar()->pageCount() > 0;
            else if (last < Rows)
                QVERIFY(!r.report.pagesSoFar());  // the counting pass writes no page
        }
        QVERIFY(pagesWhilePrinting);
        QVERIFY(r.report.prepared()->pageCount() > 100);
    }

    void previewShowsPagesWhilePreparing()
    {
        LongReport r;
        ReportPreviewWindow window(r.report);
        window.show();
        // The preparation drives the report, puts its pages into window.preview(), and reports
        // busy through the callback, which switches the window's preparing state.
        auto *preparation = new TPreparoRelatorio(r.report, &window, window.preview(),
                                                  [&window](bool busy) { window.setPreparing(busy); });
        QSignalSpy done(preparation, &TPreparoRelatorio::Concluido);
        int pagesWhilePreparing = 0;
        // Records the most pages seen while the report is still preparing; counts signalled after
        // the end are ignored.
        connect(window.preview(), &ReportPreview::pageCountChanged, this, [&](int count) {
            if (r.report.isPreparing())
                pagesWhilePreparing = std::max(pagesWhilePreparing, count);
        });
        StallMeter meter;
        preparation->Iniciar();
        // Right after Iniciar the preparation panel exists, the cancel button shows, and export
        // and find are disabled.
        QVERIFY(child(&window, "pnPreparo"));
        QVERIFY(child(&window, "btCancelar")->isVisible());
        QVERIFY(!child(&window, "btExport")->isEnabled());
        QVERIFY(!child(&window, "edFind")->isEnabled());
        // pages to look at before the end, while the rest is still coming
        QTRY_VERIFY_WITH_TIMEOUT(pagesWhilePreparing > 0, LongWaitMs);
        QVERIFY(window.preview()->currentImage().width() > 0);
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, LongWaitMs);
        // The longest gap the meter saw during the preparation must stay under GapLimitMs; the
        // failure message gives the measured milliseconds.
        QVERIFY2(meter.longestGapMs() < GapLimitMs, qPrintable(QString::number(meter.longestGapMs())));
        QVERIFY(!child(&window, "pnPreparo"));
        QVERIFY(child(&window, "btExport")->isEnabled());
        QCOMPARE(window.preview()->report(), r.report.prepared());
        QCOMPARE(window.preview()->pageCount(), r.report.prepared()->pageCount());
        // Fewer pages seen while preparing than at the end shows that the preview displayed a
        // partial report.
        QVERIFY(pagesWhilePreparing < r.report.prepared()->pageCount());
        window.preview()->last();
        QVERIFY(TextExport::toText(*r.report.prepared()).contains(QStringLiteral("Cliente 10000")));
    }

    void stoppingThePreparation_data() { addStops(); }

    void stoppingThePreparation()
    {
        QFETCH(int, how);
        LongReport r;
        ReportPreviewWindow window(r.report);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *preparation = new TPreparoRelatorio(r.report, &window, window.preview(),
                                                  [&window](bool busy) { window.setPreparing(busy); });
        QSignalSpy interrupted(preparation, &TPreparoRelatorio::Interrompido);
        QSignalSpy finished(preparation, &TPreparoRelatorio::Concluido);
        QElapsedTimer clock;
        bool preparing = false;
        // Once pages are shown and the report is still preparing, record that, start the clock and
        // stop the work in the chosen way.
        atFirstPages(this, window.preview(), r.report, [&] {
            preparing = r.report.isPreparing();
            clock.start();
            stop(&window, Stop(how), "btCancelar");
        });
        preparation->Iniciar();
        // Waits for either outcome, so a preparation that finishes before the stop fails the next
        // check instead of timing out.
        QTRY_VERIFY_WITH_TIMEOUT(interrupted.count() + finished.count() > 0, LongWaitMs);
        QCOMPARE(interrupted.count(), 1);
        QVERIFY(preparing);
        QVERIFY2(clock.elapsed() < CancelLimitMs, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(preparation->Cancelado());
        QVERIFY(!preparation->Erro());
        QVERIFY(!r.report.isPreparing());
        // A stopped preparation leaves no prepared report, and the preview drops the pages it had
        // been showing.
        QVERIFY(!r.report.prepared());
        // nothing half prepared is left to look at
        QVERIFY(!window.preview()->report());
        QVERIFY(!child(&window, "pnPreparo"));
    }

    void windowDestroyedMidPreparation()
    {
        LongReport r;
        // A heap window that the deferred action deletes while the preparation is under way.
        auto *window = new ReportPreviewWindow(r.report);
        window->show();
        auto *preparation = new TPreparoRelatorio(r.report, window, window->preview(),
                                                  [window](bool busy) { window->setPreparing(busy); });
        bool deleted = false;
        bool preparing = false;
        atFirstPages(this, window->preview(), r.report, [&] {
            preparing = r.report.isPreparing();
            delete window;
            deleted = true;
        });
        preparation->Iniciar();
        // Stops waiting once the window is gone or the preparation has ended by itself; deleted
        // then tells the two apart.
        QTRY_VERIFY_WITH_TIMEOUT(deleted || !r.report.isPreparing(), LongWaitMs);
        QVERIFY(deleted);
        QVERIFY(preparing);
        QVERIFY(!r.report.isPreparing());
        QTest::qWait(50);  // no slice is left to run
        QVERIFY(!r.report.isPreparing());
        QVERIFY(!r.report.prepared());
    }

    void exportRunsWhileTheWindowIsServed()
    {
        LongReport r;
        // Prepared synchronously beforehand, so only the export runs while the meter watches.
        r.report.prepare();
        QTemporaryDir folder;
        const QString target = folder.filePath(QStringLiteral("pedidos.pdf"));
        ReportPreviewWindow window(r.report);
        window.show();
        StallMeter meter;
        // The chooser will return this name, so exportTo starts without asking for a file.
        FileChooser::setNextFileName(target);
        window.exportTo(ExportFormat::Pdf);
        QVERIFY(window.exportJob());
        QVERIFY(child(&window, "pnExportacao")->isVisible());
        QVERIFY(!child(&window, "btExport")->isEnabled());
        // the pages stay in sight meanwhile
        window.preview()->last();
        // pageNumber is zero-based, hence pageCount() - 1 for the last page.
        QCOMPARE(window.preview()->pageNumber(), r.report.prepared()->pageCount() - 1);
        QTRY_VERIFY_WITH_TIMEOUT(!window.exportJob(), LongWaitMs);
        QVERIFY2(meter.longestGapMs() < GapLimitMs, qPrintable(QString::number(meter.longestGapMs())));
        // Only the finished PDF remains in the folder, hidden files included.
        QCOMPARE(filesIn(folder.path()), QStringList{QStringLiteral("pedidos.pdf")});
        QFile pdf(target);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        // A PDF file starts with the %PDF- header.
        QVERIFY(pdf.read(5) == "%PDF-");
        QVERIFY(!child(&window, "pnExportacao")->isVisible());
        QVERIFY(child(&window, "btExport")->isEnabled());
    }

    void stoppingTheExport_data() { addStops(); }

    void stoppingTheExport()
    {
        QFETCH(int, how);
        // The tall report fits only a few rows a page, so its export lasts long enough to be
        // stopped.
        LongReport r(true);
        r.report.prepare();
        QTemporaryDir folder;
        ReportPreviewWindow window(r.report);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        FileChooser::setNextFileName(folder.filePath(QStringLiteral("pedidos.pdf")));
        window.exportTo(ExportFormat::Pdf);
        QVERIFY(window.exportJob());
        QElapsedTimer clock;
        bool exporting = false;
        // stopped as soon as the first page is read
        connect(window.exportJob(), &Job::progressed, this, [&](const QString &, qint64 done) {
            // The first progress with done of at least 1 starts the clock, so later signals return
            // here; the deferred stop restarts it just before stopping, so elapsed covers only the
            // stop itself.
            if (done < 1 || clock.isValid())
                return;
            clock.start();
            QTimer::singleShot(0, this, [&] {
                // exportJob() still being set when the deferred action runs shows that the export
                // was under way.
                exporting = window.exportJob() != nullptr;
                clock.start();
                stop(&window, Stop(how), "btCancelarExportacao");
            });
        });
        // Waits until the stop has fired and the window no longer has an export job.
        QTRY_VERIFY_WITH_TIMEOUT(clock.isValid() && !window.exportJob(), LongWaitMs);
        QVERIFY(exporting);
        QVERIFY2(clock.elapsed() < CancelLimitMs, qPrintable(QString::number(clock.elapsed())));
        // the work itself ends too, and leaves nothing behind
        QVERIFY(Job::waitForAll(CancelLimitMs));
        QCOMPARE(filesIn(folder.path()), QStringList());
        // Esc stopped the export, not the window
        QCOMPARE(window.isVisible(), Stop(how) != Stop::Close);
    }

    // An export that does not finish leaves the file it was to replace as
    // it was; one that finishes replaces it; errors name the chosen file.
    void exportReplacesOnlyWhenWhole_data()
    {
        QTest::addColumn<int>("format");
        for (const ExportFormatInfo &f : exportFormats())
            if (f.format != ExportFormat::Png) // one file per page, each written whole on its own
                QTest::newRow(qPrintable(f.extension)) << int(f.format);
    }

    void exportReplacesOnlyWhenWhole()
    {
        QFETCH(int, format);
        GoldenCase golden(GoldenCase::dataFolder() + QStringLiteral("/formats"));
        golden.load();
        const PreparedReport &pages = golden.report().prepare();
        QTemporaryDir folder;
        const QString target = folder.filePath(QStringLiteral("relatorio.out"));
        // A file already at the target, with known contents, stands for one that an export would
        // replace.
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("anterior");
        old.close();
        // Options whose second member throws EJobCanceled, so the export is interrupted the first
        // time it calls that function.
        const ExportOptions stopped{QString(), [] { throw EJobCanceled(); }};
        QVERIFY_THROWS_EXCEPTION(EJobCanceled, exportReport(pages, ExportFormat(format), target, stopped));
        // After the interrupted export the folder holds only the old file, and its contents are
        // unchanged.
        QCOMPARE(filesIn(folder.path()), QStringList{QStringLiteral("relatorio.out")});
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("anterior"));
        old.close();
        // An export that completes replaces the old contents under the same name.
        exportReport(pages, ExportFormat(format), target);
        QCOMPARE(filesIn(folder.path()), QStringList{QStringLiteral("relatorio.out")});
        QVERIFY(old.open(QIODevice::ReadOnly));
        QVERIFY(old.readAll() != QByteArray("anterior"));
        // A target inside folders that do not exist, so this export has to fail.
        const QString nowhere = folder.filePath(QStringLiteral("no/such/relatorio.out"));
        try {
            exportReport(pages, ExportFormat(format), nowhere);
            QFAIL("an export into a folder that is not there succeeded");
        } catch (const Exception &e) {
            // The message must not name a .part file, only the target the user chose.
            QVERIFY2(!e.message().contains(QStringLiteral(".part")), qPrintable(e.message()));
        }
    }
};

// QTEST_MAIN gives a full application, which the preview window and its buttons need.
QTEST_MAIN(TestPreparation)
#include "tst_preparation.moc"
