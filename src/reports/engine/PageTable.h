#pragma once

#include "reports/engine/PreparedPage.h"

#include <QMap>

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

namespace rpt {

class PreparedReport;

// The whole report as one sheet: rows in page order, a column for each left
// edge used by the texts (edges closer than 1 mm share a column).
struct SheetCell {
    int row = 0;
    int column = 0;
    TableCell cell;
};

class SheetGrid {
public:
    // Reads the pages once for the columns.
    explicit SheetGrid(const PreparedReport &report);
    int columnCount() const { return m_columnCount; }
    // The cells of one page, its rows numbered on from the pages before it:
    // a big report is written page by page. Pages are taken in order.
    QVector<SheetCell> pageCells(int page);
    // The whole report at once.
    static QVector<SheetCell> cells(const PreparedReport &report, int *columnCount = nullptr);

private:
    const PreparedReport &m_report;
    QMap<int, int> m_columns;  // left edge in whole mm -> column
    int m_columnCount = 0;
    int m_nextRow = 0;
};

} // namespace rpt
