/*
 * Prints a prepared report through a QPrinter, one sheet per page at that page's own size. print
 * turns PrintOptions into printer settings, may show the print dialog, and then hands over to
 * printAsSet. printAsSet asks pageOrder which page indices to send, then renders each with
 * PageRenderer. Before each sheet it switches the printer's page layout to that page's size.
 */
#include "reports/engine/ui/ReportPrinter.h"

#include "platform/core/Exception.h"
#include "reports/engine/PageRenderer.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace rpt {

namespace {

// Each page is given a full-sheet layout in millimetres, taken from its own width and height with
// zero margins. It is always Portrait, so a wide page is a sheet whose width exceeds its height.
QPageLayout layoutOf(const PreparedPage &page)
{
    return QPageLayout(QPageSize(QSizeF(page.width, page.height), QPageSize::Millimeter), QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0));
}

} // namespace

bool ReportPrinter::print(const PreparedReport &report, QPrinter &printer, PrintOptions options, QWidget *dialogParent)
{
    // An empty report counts as printed: no dialog is shown and nothing reaches the printer.
    if (report.pageCount() == 0)
        return true;
    // A copy count below 1, such as 0 or -2, is raised to 1.
    printer.setCopyCount(std::max(1, options.copies));
    // A value of 0 here means first or last page; pageOrder reads it that way.
    printer.setFromTo(options.fromPage, options.toPage);
    // If the dialog is cancelled, false is returned before any page is sent.
    if (options.showDialog && !askDialog(printer, report.pageCount(), options.currentPage, dialogParent))
        return false;
    printAsSet(report, printer, options.currentPage);
    return true;
}

bool ReportPrinter::askDialog(QPrinter &printer, int pageCount, int currentPage, QWidget *parent)
{
    QPrintDialog dialog(&printer, parent);
    // The upper bound is at least 1, so the dialog always gets a valid range.
    dialog.setMinMax(1, std::max(1, pageCount));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, currentPage >= 0);
    return dialog.exec() == QDialog::Accepted;
}

QVector<int> ReportPrinter::pageOrder(int pageCount, const QPrinter &printer, int currentPage)
{
    QVector<int> range;
    if (pageCount <= 0)
        return range;
    // A current page past the end prints the last page instead: with currentPage 9 and 5 pages,
    // only index 4 is printed.
    if (printer.printRange() == QPrinter::CurrentPage && currentPage >= 0) {
        range.append(std::min(currentPage, pageCount - 1));
    } else {
        // Example with 10 pages: from 0 and to 12 give indices 0..9. From 4 and to 2 clamp "to" up
        // to 4, so only index 3 is printed.
        const int from = std::clamp(printer.fromPage() > 0 ? printer.fromPage() : 1, 1, pageCount);
        const int to = std::clamp(printer.toPage() > 0 ? printer.toPage() : pageCount, from, pageCount);
        for (int i = from - 1; i < to; ++i)
            range.append(i);
    }
    // a printer that makes the copies itself is given each page once
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    QVector<int> order;
    order.reserve(range.size() * copies);
    // For a range {0,1} with 2 copies, collated gives 0,1,0,1 and uncollated gives 0,0,1,1.
    if (printer.collateCopies()) {
        for (int copy = 0; copy < copies; ++copy)
            order += range;
    } else {
        for (int page : range)
            order.insert(order.size(), copies, page);
    }
    return order;
}

void ReportPrinter::printAsSet(const PreparedReport &report, QPrinter &printer, int currentPage)
{
    const QVector<int> order = pageOrder(report.pageCount(), printer, currentPage);
    if (order.isEmpty())
        return;
    // Full-page mode puts the painter's origin at the paper corner, which matches the zero-margin
    // layouts.
    printer.setFullPage(true);
    // The first page's layout is set before painter.begin, because begin starts the job on the
    // current paper.
    printer.setPageLayout(layoutOf(*report.page(order.first())));
    QPainter painter;
    if (!painter.begin(&printer))
        throw Exception(QStringLiteral("Não foi possível iniciar a impressão em \"%1\"").arg(printer.printerName()));
    bool firstPage = true;
    for (int i : order) {
        const auto page = report.page(i);
        if (!firstPage) {
            // The layout is changed before newPage so that the new sheet takes this page's size.
            printer.setPageLayout(layoutOf(*page));
            printer.newPage();
        }
        firstPage = false;
        PageRenderer::render(painter, *page);
    }
    painter.end();
}

} // namespace rpt
