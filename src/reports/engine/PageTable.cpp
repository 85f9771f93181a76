/*
 * Turns the positioned texts of prepared pages into rows of cells, sorted top to bottom and then
 * left to right. Texts whose tops lie within 0.75 mm of a row's first top join that row. SheetGrid
 * builds on these rows in two passes. Its constructor reads every page to map each left edge,
 * rounded to whole mm, to a column. pageCells then numbers each page's rows on from the rows
 * before, so it must be called for the pages in order.
 */
#include "reports/engine/PageTable.h"

#include <QTextDocument>
#include <algorithm>
#include <cmath>
#include <iterator>

namespace rpt {

namespace {

constexpr double SameRow = 0.75;  // mm: texts whose tops differ less share a row

} // namespace

QVector<TableRow> PageTable::rows(const PreparedPage &page, bool splitLines)
{
    struct Piece {
        double top;
        TableCell cell;
    };
    QVector<Piece> pieces;
    for (const Primitive &p : page.items) {
        if (p.type == Primitive::RichText) {
            QTextDocument doc;
            doc.setHtml(p.text);
            // Rich text is reduced to its plain text with whitespace collapsed, and no typed value
            // is kept for it.
            pieces.append({p.rect.top(), {p.rect.left(), doc.toPlainText().simplified(), {}, p.font, p.hAlign}});
            continue;
        }
        if (p.type != Primitive::Text || p.text.isEmpty())
            continue;
        const QStringList lines = p.lines();
        if (!splitLines || lines.size() == 1) {
            pieces.append({p.rect.top(), {p.rect.left(), lines.join(QLatin1Char(' ')), p.value, p.font, p.hAlign}});
            continue;
        }
        for (int i = 0; i < lines.size(); ++i)
            pieces.append({p.rect.top() + i * p.lineHeight, {p.rect.left(), lines[i], {}, p.font, p.hAlign}});
    }
    // The sort is stable, so texts with equal tops keep their page order.
    std::stable_sort(pieces.begin(), pieces.end(), [](const Piece &a, const Piece &b) { return a.top < b.top; });
    QVector<TableRow> rows;
    for (const Piece &piece : pieces) {
        // Each piece is compared with the row's first top, not with the last piece added. For
        // example, tops 10.0, 10.5 and 10.9 give one row at 10.0 holding 10.5, and a new row at
        // 10.9.
        if (rows.isEmpty() || piece.top - rows.last().top >= SameRow)
            rows.append(TableRow{piece.top, {}});
        rows.last().cells.append(piece.cell);
    }
    for (TableRow &row : rows)
        std::stable_sort(row.cells.begin(), row.cells.end(),
                         [](const TableCell &a, const TableCell &b) { return a.left < b.left; });
    return rows;
}

} // namespace rpt

#include "reports/engine/PreparedReport.h"

namespace rpt {

SheetGrid::SheetGrid(const PreparedReport &report) : m_report(report)
{
    for (int i = 0; i < report.pageCount(); ++i)
        for (const TableRow &row : PageTable::rows(*report.page(i), false))
            for (const TableCell &cell : row.cells)
                m_columns.insert(int(std::lround(cell.left)), 0);
    // edges closer than 1 mm share a column
    for (auto it = m_columns.begin(); it != m_columns.end(); ++it) {
        // Keys come sorted. Edges 20, 21 and 25 give columns 0, 0 and 1, because 21 is only 1 mm
        // past 20. A chain of edges each 1 mm apart all stays in one column.
        if (it == m_columns.begin() || it.key() - std::prev(it).key() > 1)
            ++m_columnCount;
        it.value() = m_columnCount - 1;
    }
}

QVector<SheetCell> SheetGrid::pageCells(int page)
{
    QVector<SheetCell> out;
    for (const TableRow &row : PageTable::rows(*m_report.page(page), false)) {
        int lastColumn = -1;
        for (const TableCell &cell : row.cells) {
            // two texts falling in one column keep their order side by side
            const int column = std::max(m_columns.value(int(std::lround(cell.left))), lastColumn + 1);
            out.append({m_nextRow, column, cell});
            lastColumn = column;
        }
        ++m_nextRow;
    }
    return out;
}

QVector<SheetCell> SheetGrid::cells(const PreparedReport &report, int *columnCount)
{
    SheetGrid grid(report);
    QVector<SheetCell> out;
    for (int i = 0; i < report.pageCount(); ++i)
        out += grid.pageCells(i);
    if (columnCount)
        *columnCount = grid.columnCount();
    return out;
}

} // namespace rpt
