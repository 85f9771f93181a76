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
    std::stable_sort(pieces.begin(), pieces.end(), [](const Piece &a, const Piece &b) { return a.top < b.top; });
    QVector<TableRow> rows;
    for (const Piece &piece : pieces) {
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

#include <QMap>

namespace rpt {

QVector<SheetCell> SheetGrid::cells(const PreparedReport &report, int *columnCount)
{
    QVector<QVector<TableRow>> pages;
    QMap<int, int> columns;  // left edge in whole mm -> column
    for (int i = 0; i < report.pageCount(); ++i) {
        pages.append(PageTable::rows(*report.page(i), false));
        for (const TableRow &row : pages.last())
            for (const TableCell &cell : row.cells)
                columns.insert(int(std::lround(cell.left)), 0);
    }
    int next = 0;
    for (auto it = columns.begin(); it != columns.end(); ++it) {
        if (it == columns.begin() || it.key() - std::prev(it).key() > 1)
            ++next;
        it.value() = next - 1;
    }
    QVector<SheetCell> out;
    int rowIndex = 0;
    for (const QVector<TableRow> &rows : pages)
        for (const TableRow &row : rows) {
            int lastColumn = -1;
            for (const TableCell &cell : row.cells) {
                // two texts falling in one column keep their order side by side
                const int column = std::max(columns.value(int(std::lround(cell.left))), lastColumn + 1);
                out.append({rowIndex, column, cell});
                lastColumn = column;
            }
            ++rowIndex;
        }
    if (columnCount)
        *columnCount = next;
    return out;
}

} // namespace rpt
