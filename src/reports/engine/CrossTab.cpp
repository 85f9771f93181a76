/*
 * Fills a cross-tab from a dataset as a grid of spanned cells, then cuts the grid into pieces that
 * fit a page. The constructor collects the distinct row and column keys in KeyLess order. It adds
 * each row's values to its cell and to the row, column and grand totals, lays down corner, header,
 * total and value cells, and sizes every column. columnRuns and rowsFitting choose page-sized
 * ranges of body columns and rows. piece turns the cells that fall in such a range into positioned
 * Primitives and always keeps the header rows and columns. After the constructor, the other
 * methods read only m_cells, m_widths and the sizes it set.
 */
#include "reports/engine/CrossTab.h"

#include "reports/engine/DataSource.h"
#include "reports/engine/LayoutError.h"
#include "reports/engine/TextMeasurer.h"
#include "reports/engine/ValueFormatter.h"

#include <QHash>
#include <algorithm>
#include <map>

namespace rpt {

namespace {

constexpr double TextInset = 0.5;  // mm between a cell's edge and its text, as in memos
// Tolerance, so that a width or height that fits exactly is not lost to rounding.
constexpr double Epsilon = 1e-6;

bool isMissing(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

// Header values in order: as values where they compare (numbers, dates),
// else as text; missing values first.
struct KeyLess {
    // Keys are compared element by element, and both must be as long as each other, which holds
    // for keys built from one field list.
    bool operator()(const QVariantList &a, const QVariantList &b) const
    {
        for (qsizetype i = 0; i < a.size(); ++i) {
            const int c = compare(a[i], b[i]);
            if (c != 0)
                return c < 0;
        }
        return false;
    }
    static int compare(const QVariant &a, const QVariant &b)
    {
        // Missing values sort first: missing against present gives 0 - 1 = -1, and two missing
        // values are equal.
        if (isMissing(a) || isMissing(b))
            return int(!isMissing(a)) - int(!isMissing(b));
        const QPartialOrdering order = QVariant::compare(a, b);
        if (order == QPartialOrdering::Less)
            return -1;
        if (order == QPartialOrdering::Greater)
            return 1;
        if (order == QPartialOrdering::Equivalent)
            return 0;
        // Values that QVariant cannot order, such as a number against text, are compared as text.
        return a.toString().compare(b.toString());
    }
};

// One total of a cell, a row, a column or the whole table.
struct Accumulator {
    // sum takes only values that convert to double; count, min and max take every present value.
    double sum = 0;
    qint64 count = 0;
    QVariant min, max;

    void add(const QVariant &v)
    {
        if (isMissing(v))
            return;
        ++count;
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (ok)
            sum += d;
        if (!min.isValid() || KeyLess::compare(v, min) < 0)
            min = v;
        if (!max.isValid() || KeyLess::compare(max, v) < 0)
            max = v;
    }
    QVariant result(const QString &aggregate) const
    {
        // count answers 0 for a slot with no values; every other aggregate gives a missing value
        // then.
        if (aggregate == QLatin1String("count"))
            return QVariant(qlonglong(count));
        if (count == 0)
            return {};
        if (aggregate == QLatin1String("avg"))
            return sum / double(count);
        if (aggregate == QLatin1String("min"))
            return min;
        if (aggregate == QLatin1String("max"))
            return max;
        // Any other aggregate name, "sum" among them, gives the sum.
        return sum;
    }
};

QVector<int> fieldIndexes(const DataSource &source, const QStringList &fields, const QString &objectName)
{
    QVector<int> indexes;
    for (const QString &f : fields) {
        // Names are trimmed before the look-up, but the error quotes the name untrimmed.
        const int i = source.fieldIndex(f.trimmed());
        if (i < 0)
            throw LayoutError(QStringLiteral("O campo \"%1\" da tabela cruzada %2 não existe em %3")
                                  .arg(f, objectName, source.name()));
        indexes.append(i);
    }
    return indexes;
}

QVariantList keyOf(const DataSource &source, int row, const QVector<int> &fields)
{
    QVariantList key;
    key.reserve(fields.size());
    for (int f : fields)
        key.append(source.value(row, f));
    return key;
}

} // namespace

CrossTab::CrossTab(const ReportObject &object, const DataSource &source, const ValueFormatter &formatter,
                   TextMeasurer &measurer)
    : m_object(object)
{
    const CrossTabSpec &spec = object.crossTab;
    if (spec.rowFields.isEmpty() || spec.columnFields.isEmpty() || spec.cellFields.isEmpty())
        throw LayoutError(QStringLiteral("A tabela cruzada %1 precisa de campos de linha, de coluna e de valor").arg(object.name));
    const QVector<int> rowFields = fieldIndexes(source, spec.rowFields, object.name);
    const QVector<int> columnFields = fieldIndexes(source, spec.columnFields, object.name);
    const QVector<int> cellFields = fieldIndexes(source, spec.cellFields, object.name);
    const int values = int(cellFields.size());

    // the headers, sorted, then each row's values added to its cell and totals
    std::map<QVariantList, int, KeyLess> rowKeys, columnKeys;
    for (int r = 0; r < source.rowCount(); ++r) {
        rowKeys.emplace(keyOf(source, r, rowFields), 0);
        columnKeys.emplace(keyOf(source, r, columnFields), 0);
    }
    QVector<QVariantList> rows, columns;
    for (auto &[key, index] : rowKeys) {
        index = int(rows.size());
        rows.append(key);
    }
    for (auto &[key, index] : columnKeys) {
        index = int(columns.size());
        columns.append(key);
    }
    // The totals use the index one past the last real row and the last real column.
    const int totalRow = int(rows.size());
    const int totalColumn = int(columns.size());
    // sparse: a cross-tab of many rows and columns is mostly empty
    QHash<qint64, Accumulator> totals;
    // slot flattens (row, column, value) into one key. With 3 columns (4 with the total) and 2
    // value fields, row 1, column 2, value 0 gives (1*4+2)*2+0 = 12.
    const auto slot = [&](int r, int c, int v) { return (qint64(r) * (totalColumn + 1) + c) * values + v; };
    for (int r = 0; r < source.rowCount(); ++r) {
        const int row = rowKeys.at(keyOf(source, r, rowFields));
        const int column = columnKeys.at(keyOf(source, r, columnFields));
        for (int v = 0; v < values; ++v) {
            const QVariant value = source.value(r, cellFields[v]);
            // Each value goes to four accumulators: its cell, its row's total, its column's total
            // and the grand total.
            for (int rr : {row, totalRow})
                for (int cc : {column, totalColumn})
                    totals[slot(rr, cc, v)].add(value);
        }
    }

    m_headerColumns = int(rowFields.size());
    // An extra header row names the value fields when there are several. With one value field, the
    // column headers sit directly on the body.
    m_headerRows = int(columnFields.size()) + (values > 1 ? 1 : 0);
    // The column-totals row is the body's last row and exists only when columnTotals is set. With
    // no data rows there is no body at all.
    m_bodyRows = rows.isEmpty() ? 0 : totalRow + (spec.columnTotals ? 1 : 0);
    // Each column key, and the row-total column, takes one grid column per value field.
    m_bodyColumns = (totalColumn + (spec.rowTotals ? 1 : 0)) * values;

    // corner: the row fields' names over their columns
    if (m_headerRows > 1)
        m_cells.append({0, 0, m_headerRows - 1, m_headerColumns, QString(), QVariant(), Role::Corner});
    // The last header row holds the row field names, one per row-header column. When there are
    // more header rows, a blank corner covers those above it.
    for (int h = 0; h < m_headerColumns; ++h)
        m_cells.append({m_headerRows - 1, h, 1, 1, spec.rowFields[h], QVariant(), Role::Corner});
    addHeaders(columns, int(columnFields.size()), true, values, formatter);
    addHeaders(rows, m_headerColumns, false, 1, formatter);
    // The row-total caption spans the column-field header rows above the total columns. With
    // several value fields, the loop below names them under it.
    if (spec.rowTotals)
        m_cells.append({0, m_headerColumns + totalColumn * values, int(columnFields.size()), values, spec.totalCaption,
                        QVariant(), Role::Total});
    // The column-total caption spans every row-header column in the totals row.
    if (spec.columnTotals && !rows.isEmpty())
        m_cells.append({m_headerRows + totalRow, 0, 1, m_headerColumns, spec.totalCaption, QVariant(), Role::Total});
    // c % values picks the value field of each body column, and c / values == totalColumn marks
    // the columns under the row total.
    if (values > 1)
        for (int c = 0; c < m_bodyColumns; ++c)
            m_cells.append({m_headerRows - 1, m_headerColumns + c, 1, 1, spec.cellFields[c % values], QVariant(),
                            c / values == totalColumn ? Role::Total : Role::Header});
    if (!rows.isEmpty())
        for (int r = 0; r <= totalRow; ++r) {
            // Rows and columns run up to the total index inclusive and stop before it when that
            // total is turned off.
            if (r == totalRow && !spec.columnTotals)
                break;
            for (int c = 0; c <= totalColumn; ++c) {
                if (c == totalColumn && !spec.rowTotals)
                    break;
                for (int v = 0; v < values; ++v) {
                    const auto found = totals.constFind(slot(r, c, v));
                    // A value field with no aggregate listed is summed.
                    const QString aggregate = spec.aggregates.value(v, QStringLiteral("sum"));
                    // A slot never filled, because no source row has that row and column key,
                    // shows 0 for count and stays empty otherwise.
                    const QVariant result = found == totals.cend() ? (aggregate == QLatin1String("count") ? QVariant(0LL) : QVariant())
                                                                  : found->result(aggregate);
                    m_cells.append({m_headerRows + r, m_headerColumns + c * values + v, 1, 1,
                                    isMissing(result) ? QString() : formatter.format(result, object.formatKind, object.format),
                                    result, (r == totalRow || c == totalColumn) ? Role::Total : Role::Value});
                }
            }
        }

    // every column as wide as its widest single cell, never under the least width
    m_lineHeight = measurer.lineHeight(object.font);
    // A row is never lower than one line of the object's font.
    m_rowHeight = std::max(spec.cellHeight, m_lineHeight);
    m_widths.fill(0, m_headerColumns + m_bodyColumns);
    for (int c = 0; c < m_widths.size(); ++c)
        m_widths[c] = c < m_headerColumns ? spec.rowHeaderWidth : spec.cellWidth;
    // Spanned cells do not widen columns. A single cell widens its column to its text plus both
    // insets plus 0.5 mm, measured in the font primitive gives it, which is bold for headers and
    // totals when the spec asks.
    for (const Cell &cell : m_cells)
        if (cell.columnSpan == 1 && !cell.text.isEmpty())
            m_widths[cell.column] = std::max(m_widths[cell.column], measurer.width(primitive(cell, 0, 0, 0).font, cell.text) + 2 * TextInset + 0.5);
}

// The headers along one side: a level's cell spans the cells of the next
// level that share its value.
void CrossTab::addHeaders(const QVector<QVariantList> &keys, int levels, bool acrossTop, int valuesPerKey,
                          const ValueFormatter &formatter)
{
    // first is where the body starts along this side: after the row-header columns across the top,
    // after the header rows down the side.
    const int first = acrossTop ? m_headerColumns : m_headerRows;
    for (int level = 0; level < levels; ++level) {
        // Keys are sorted, so keys sharing their first level+1 values lie next to each other, and
        // each such run becomes one cell. For keys (X,1), (X,2) and (Y,1), level 0 gives X
        // spanning 2 and Y spanning 1, and level 1 gives three cells.
        for (qsizetype k = 0; k < keys.size();) {
            qsizetype end = k + 1;
            while (end < keys.size() && std::equal(keys[k].cbegin(), keys[k].cbegin() + level + 1, keys[end].cbegin(),
                                                   [](const QVariant &a, const QVariant &b) { return KeyLess::compare(a, b) == 0; }))
                ++end;
            const QVariant &value = keys[k][level];
            Cell cell;
            // Line breaks become spaces, so a header stays on one line.
            cell.text = isMissing(value) ? QString() : formatter.format(value).replace(QLatin1Char('\n'), QLatin1Char(' '));
            cell.value = value;
            cell.role = Role::Header;
            // Across the top, each key covers valuesPerKey grid columns, one per value field.
            const int at = first + int(k) * valuesPerKey;
            const int span = int(end - k) * valuesPerKey;
            if (acrossTop)
                cell.row = level, cell.column = at, cell.columnSpan = span;
            else
                cell.row = at, cell.column = level, cell.rowSpan = span;
            m_cells.append(cell);
            k = end;
        }
    }
}

double CrossTab::headerWidth() const
{
    double width = 0;
    for (int c = 0; c < m_headerColumns; ++c)
        width += m_widths[c];
    return width;
}

// firstColumn and endColumn count body columns, so they are offset past the header columns in
// m_widths.
double CrossTab::pieceWidth(int firstColumn, int endColumn) const
{
    double width = headerWidth();
    for (int c = firstColumn; c < endColumn; ++c)
        width += m_widths[m_headerColumns + c];
    return width;
}

// Filled greedily: a run takes columns until the next one would overflow the room. A run is closed
// only when it already has a column (c > first), so a column wider than the room still gets a run
// of its own. With room 50 and widths 20, 20, 20 this gives [0,2) and [2,3).
QVector<std::pair<int, int>> CrossTab::columnRuns(double width) const
{
    QVector<std::pair<int, int>> runs;
    const double room = width - headerWidth();
    int first = 0;
    double used = 0;
    for (int c = 0; c < m_bodyColumns; ++c) {
        const double w = m_widths[m_headerColumns + c];
        if (c > first && used + w > room + Epsilon) {
            runs.append({first, c});
            first = c;
            used = 0;
        }
        used += w;
    }
    // No body columns give no runs.
    if (m_bodyColumns > 0)
        runs.append({first, m_bodyColumns});
    return runs;
}

// Counts whole rows under the headers, clamped to at least 1 and at most the rows left. For height
// 40, header height 10 and row height 5 it gives 6. When firstRow is past the body, the upper
// bound is still 1.
int CrossTab::rowsFitting(int firstRow, double height) const
{
    const int fit = int((height - headerHeight()) / m_rowHeight + Epsilon);
    return std::clamp(fit, 1, std::max(1, m_bodyRows - firstRow));
}

QVector<Primitive> CrossTab::piece(int firstRow, int endRow, int firstColumn, int endColumn) const
{
    QVector<Primitive> items;
    // what part of a span lies in the piece: header rows and columns always do
    const auto clip = [](int start, int span, int headers, int first, int end, int &from, int &to) {
        if (start < headers) {
            from = start;
            to = start + span;
            return true;
        }
        from = std::max(start, headers + first);
        to = std::min(start + span, headers + end);
        return from < to;
    };
    for (const Cell &cell : m_cells) {
        int rowFrom, rowTo, columnFrom, columnTo;
        if (!clip(cell.row, cell.rowSpan, m_headerRows, firstRow, endRow, rowFrom, rowTo) ||
            !clip(cell.column, cell.columnSpan, m_headerColumns, firstColumn, endColumn, columnFrom, columnTo))
            continue;
        // Header rows are placed from 0, and body rows are shifted up by firstRow so the piece's
        // first body row sits right under the headers.
        const double top = rowFrom < m_headerRows ? rowFrom * m_rowHeight
                                                  : headerHeight() + (rowFrom - m_headerRows - firstRow) * m_rowHeight;
        // Body columns before firstColumn are skipped, so the piece's first value column sits
        // right after the row headers.
        double left = 0;
        for (int c = 0; c < columnFrom; ++c)
            if (c < m_headerColumns || c >= m_headerColumns + firstColumn)
                left += m_widths[c];
        double width = 0;
        for (int c = columnFrom; c < columnTo; ++c)
            width += m_widths[c];
        Primitive p = primitive(cell, top, left, width);
        // The height comes from the clipped span, not the cell's whole span.
        p.rect.setHeight((rowTo - rowFrom) * m_rowHeight);
        items.append(std::move(p));
    }
    return items;
}

Primitive CrossTab::primitive(const Cell &cell, double top, double left, double width) const
{
    const CrossTabSpec &spec = m_object.crossTab;
    Primitive p;
    p.type = Primitive::Text;
    p.rect = QRectF(left, top, width, m_rowHeight);
    p.text = cell.text;
    p.value = cell.value;
    p.object = m_object.name;
    p.font = m_object.font;
    p.lineHeight = m_lineHeight;
    p.vAlign = VAlign::Center;
    p.color = m_object.frameColor;
    p.penWidth = m_object.frameWidth;
    switch (cell.role) {
    case Role::Corner:
    case Role::Header:
        // ORed in, so a bold object font stays bold.
        p.font.bold = p.font.bold || spec.headerBold;
        p.fill = spec.headerFill;
        p.hAlign = cell.row < m_headerRows ? HAlign::Center : HAlign::Left;
        break;
    case Role::Total:
        p.font.bold = p.font.bold || spec.totalBold;
        p.fill = spec.totalFill;
        // Total captions in the header columns are left-aligned, the total column's headers are
        // centred, and the total figures are right-aligned.
        p.hAlign = cell.column < m_headerColumns ? HAlign::Left : (cell.row < m_headerRows ? HAlign::Center : HAlign::Right);
        break;
    case Role::Value:
        p.fill = m_object.fill;
        p.hAlign = HAlign::Right;
        break;
    }
    return p;
}

} // namespace rpt
