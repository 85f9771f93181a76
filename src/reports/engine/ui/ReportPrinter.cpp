#include "reports/engine/ui/ReportPrinter.h"

#include "platform/core/Exception.h"
#include "reports/engine/PageRenderer.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace rpt {

namespace {

QPageLayout layoutOf(const PreparedPage &page)
{
    return QPageLayout(QPageSize(QSizeF(page.width, page.height), QPageSize::Millimeter), QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0));
}

} // namespace

bool ReportPrinter::print(const PreparedReport &report, QPrinter &printer, PrintOptions options, QWidget *dialogParent)
{
    const int count = report.pageCount();
    if (count == 0)
        return true;
    printer.setFullPage(true);
    printer.setPageLayout(layoutOf(*report.page(0)));
    printer.setCopyCount(std::max(1, options.copies));
    printer.setFromTo(options.fromPage, options.toPage);
    if (options.showDialog) {
        QPrintDialog dialog(&printer, dialogParent);
        dialog.setMinMax(1, count);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
        if (dialog.exec() != QDialog::Accepted)
            return false;
    }
    const int from = std::clamp(printer.fromPage() > 0 ? printer.fromPage() : 1, 1, count);
    const int to = std::clamp(printer.toPage() > 0 ? printer.toPage() : count, from, count);
    // copies the printer cannot make itself are printed one after another
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    QPainter painter;
    if (!painter.begin(&printer))
        throw Exception(QStringLiteral("Não foi possível iniciar a impressão em \"%1\"").arg(printer.printerName()));
    bool firstPage = true;
    for (int copy = 0; copy < copies; ++copy)
        for (int i = from - 1; i < to; ++i) {
            const auto page = report.page(i);
            if (!firstPage) {
                printer.setPageLayout(layoutOf(*page));
                printer.newPage();
            }
            firstPage = false;
            PageRenderer::render(painter, *page);
        }
    painter.end();
    return true;
}

} // namespace rpt
