#pragma once

#include "reports/engine/PreparedReport.h"

class QPrinter;
class QWidget;

namespace rpt {

struct PrintOptions {
    int fromPage = 0;   // from 1; 0 = from the first
    int toPage = 0;     // 0 = to the last
    int copies = 1;
    bool showDialog = true;
};

// Prints prepared pages through a QPrinter, each page on paper of its size.
class ReportPrinter {
public:
    // False when the user cancelled the print dialog. Throws Exception when
    // the printer cannot be opened.
    static bool print(const PreparedReport &report, QPrinter &printer, PrintOptions options = {},
                      QWidget *dialogParent = nullptr);
};

} // namespace rpt
