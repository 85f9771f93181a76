// Reports of 10 000 rows: preparing them for the preview (in slices on the
// window's thread) and exporting them to PDF (on a worker thread).
#include "Responsiveness.h"

#include "StallMeter.h"

#include "platform/core/Job.h"
#include "reports/PreparoRelatorio.h"
#include "reports/engine/DataSource.h"
#include "reports/engine/Report.h"
#include "reports/engine/ui/FileChooser.h"
#include "reports/engine/ui/ReportPreview.h"
#include "reports/engine/ui/ReportPreviewWindow.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

namespace {

// Row count of the generated data source. It also divides the rows into the five state groups
// built below.
constexpr int Rows = 10000;

const char *LayoutXml = R"xml(<report version="1">
  <page name="Page1">
    <band type="groupHeader" name="GroupHeader1" height="6" condition="frxDBDataset1.&quot;UF&quot;">
      <text name="Estado" width="100" height="5">Estado: [frxDBDataset1."UF"]</text>
    </band>
    <band type="masterData" name="MasterData1" height="5" dataset="frxDBDataset1">
      <text name="Id" width="15" height="5">[frxDBDataset1."ID"]</text>
      <text name="Cliente" left="20" width="70" height="5">[frxDBDataset1."CLIENTE"]</text>
      <text name="Nota" left="95" width="40" height="5">NF [frxDBDataset1."ID"]-[frxDBDataset1."UF"] ([Line])</text>
      <text name="Valor" left="140" width="40" height="5" hAlign="right" formatKind="number" format="#,##0.00">[frxDBDataset1."VALOR"]</text>
    </band>
    <band type="pageFooter" name="PageFooter1" height="6">
      <text name="Pagina" left="100" width="80" height="5">Página [Page#] de [TotalPages#]</text>
    </band>
  </page>
</report>)xml";

// Holds the data and the report together. orders is declared first, so it is destroyed after
// report, which was given a pointer to it through addDataSource.
struct LongReport {
    rpt::MemoryDataSource orders{QStringLiteral("frxDBDataset1"),
                                 {QStringLiteral("ID"), QStringLiteral("CLIENTE"), QStringLiteral("UF"),
                                  QStringLiteral("VALOR")}};
    rpt::Report report;

    LongReport()
    {
        // i * 5 / Rows splits the rows into five blocks of 2000: i = 1999 gives index 0 and i =
        // 2000 gives 1. The UF group header therefore changes only four times across the report.
        const char *const states[] = {"PR", "RS", "SC", "SP", "MG"};
        for (int i = 0; i < Rows; ++i)
            orders.appendRow({i + 1, QStringLiteral("Cliente %1").arg(i + 1),
                              QString::fromLatin1(states[i * 5 / Rows]), double(i % 997) * 10.25});
        report.load(LayoutXml);
        report.addDataSource(&orders);
    }
};

// Serves the event loop until `done` holds (or a minute has passed).
void serveUntil(const std::function<bool()> &done)
{
    QElapsedTimer limit;
    limit.start();
    QEventLoop loop;
    QTimer poll;
    // Polls done every 1 ms and quits on success or after 60 s. A condition that never holds
    // therefore costs at most a minute.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || limit.elapsed() > 60000)
            loop.quit();
    });
    poll.start(1);
    // Checked once before entering, so an already-met condition returns without running the loop
    // at all.
    if (!done())
        loop.exec();
}

// Has two phases on separate windows over the same report. The first prepares to the end and
// measures the longest stall. The second cancels right after the first pages and measures how long
// the cancel takes.
ResponsivenessResult prepare()
{
    ResponsivenessResult result;
    LongReport r;
    {
        rpt::ReportPreviewWindow window(r.report);
        window.show();
        auto *preparation = new TPreparoRelatorio(r.report, &window, window.preview(),
                                                  [&window](bool busy) { window.setPreparing(busy); });
        StallMeter meter;
        preparation->Iniciar();
        serveUntil([&] { return !preparation->Preparando(); });
        // -1 when preparation stopped without the report being prepared, for example at the 60 s
        // limit.
        result.longestStallMs = r.report.prepared() ? meter.longestGapMs() : -1;
    }
    rpt::ReportPreviewWindow window(r.report);
    window.show();
    auto *preparation = new TPreparoRelatorio(r.report, &window, window.preview(),
                                              [&window](bool busy) { window.setPreparing(busy); });
    // "Cancelar" is pressed as soon as the first pages show, before the next slice
    QElapsedTimer clock;
    QObject::connect(window.preview(), &rpt::ReportPreview::pageCountChanged, &window, [&](int pages) {
        // Ignores zero pages, any signal after the first, and signals arriving once preparation
        // has ended. clock.isValid() is the guard against repeats.
        if (pages == 0 || clock.isValid() || !preparation->Preparando())
            return;
        // Starting the clock here marks it valid at once, so later page-count signals return
        // before the queued click runs.
        clock.start();
        QTimer::singleShot(0, &window, [&] {
            // Restarted so the measured time begins at the click, not at the page-count signal.
            clock.start();
            if (auto *cancel = window.findChild<QPushButton *>(QStringLiteral("btCancelar")))
                cancel->click();
        });
    });
    preparation->Iniciar();
    serveUntil([&] { return !preparation->Preparando(); });
    // -1 when preparation ended without Cancelado, for example because it finished before the
    // click.
    result.cancelMs = preparation->Cancelado() ? clock.elapsed() : -1;
    return result;
}

ResponsivenessResult exportPdf()
{
    ResponsivenessResult result;
    LongReport r;
    // The report is prepared up front, so both phases measure only the PDF export.
    r.report.prepare();
    QTemporaryDir folder;
    {
        rpt::ReportPreviewWindow window(r.report);
        window.show();
        StallMeter meter;
        // exportTo takes this path through FileChooser, and the first phase writes inteiro.pdf.
        rpt::FileChooser::setNextFileName(folder.filePath(QStringLiteral("inteiro.pdf")));
        window.exportTo(rpt::ExportFormat::Pdf);
        serveUntil([&] { return !window.exportJob(); });
        // The stall counts only when the export really produced the file; otherwise it is -1.
        result.longestStallMs = QFile::exists(folder.filePath(QStringLiteral("inteiro.pdf"))) ? meter.longestGapMs() : -1;
    }
    rpt::ReportPreviewWindow window(r.report);
    window.show();
    rpt::FileChooser::setNextFileName(folder.filePath(QStringLiteral("cancelado.pdf")));
    window.exportTo(rpt::ExportFormat::Pdf);
    // stopped once the first pages are written
    serveUntil([&] { return window.findChild<QProgressBar *>(QStringLiteral("pbExportacao"))->value() >= 2; });
    QElapsedTimer clock;
    clock.start();
    window.findChild<QPushButton *>(QStringLiteral("btCancelarExportacao"))->click();
    // until the work itself has ended, not only the window let go
    serveUntil([&] { return !window.exportJob() && Job::activeWorks() == 0; });
    // The cancel counts only if no cancelado.pdf is left behind. A file there yields -1.
    const bool clean = !QFile::exists(folder.filePath(QStringLiteral("cancelado.pdf")));
    result.cancelMs = clean ? clock.elapsed() : -1;
    return result;
}

} // namespace

EXPEDORA_RESPONSIVENESS_ACTION(reportPrepare, "report-prepare", prepare);
EXPEDORA_RESPONSIVENESS_ACTION(reportExportPdf, "report-export-pdf", exportPdf);
