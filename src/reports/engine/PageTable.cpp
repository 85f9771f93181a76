#include "reports/engine/PageTable.h"

#include <QTextDocument>
#include <algorithm>
#include <cmath>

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
