#pragma once

#include "reports/engine/PreparedReport.h"

#include <QVector>

class QPrinter;
class QWidget;

namespace rpt {

struct PrintOptions {
    int fromPage = 0;   // from 1; 0 = from the first
    int toPage = 0;     // 0 = to the last
    int copies = 1;
    bool showDialog = true;
    int currentPage = -1;  // the page a preview shows (from 0); the dialog offers it
};

// Prints prepared pages through a QPrinter, each page on paper of its size.
class ReportPrinter {
public:
    // False when the user cancelled the print dialog. Throws Exception when
    // the printer cannot be opened.
    static bool print(const PreparedReport &report, QPrinter &printer, PrintOptions options = {},
                      QWidget *dialogParent = nullptr);
    // The print dialog for a report of that many pages: page range, copies,
    // collation and, when currentPage is 0 or more, the current page.
    static bool askDialog(QPrinter &printer, int pageCount, int currentPage, QWidget *parent);
    // Prints what the printer was set to (by the dialog): its page range, the
    // current page, copies and collation.
    static void printAsSet(const PreparedReport &report, QPrinter &printer, int currentPage = -1);
    // The pages (from 0) in the order they go to the printer: copies the
    // printer does not make itself are repeated here, collated or not.
    static QVector<int> pageOrder(int pageCount, const QPrinter &printer, int currentPage);
};

} // namespace rpt
