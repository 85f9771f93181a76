#pragma once

#include "reports/engine/PreparedPage.h"

namespace rpt {

// The text of a prepared page as rows of cells, read top to bottom and left
// to right: what the text, CSV, RTF and spreadsheet exports write.
struct TableCell {
    double left = 0;
    QString text;
    QVariant value;  // typed value when the cell shows exactly one
    FontSpec font;
    HAlign hAlign = HAlign::Left;
};

struct TableRow {
    double top = 0;
    QVector<TableCell> cells;
};

class PageTable {
public:
    // Each line of a multi-line text becomes a row of its own when splitLines,
    // otherwise the lines are joined with a blank into one cell.
    static QVector<TableRow> rows(const PreparedPage &page, bool splitLines);
};

} // namespace rpt
