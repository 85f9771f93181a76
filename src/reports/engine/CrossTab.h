#pragma once

#include "reports/engine/PreparedPage.h"

#include <QVector>

namespace rpt {

class DataSource;
class TextMeasurer;
class ValueFormatter;

// A cross-tab filled from its dataset: a grid of header and value cells, with
// the width of every column, cut into pieces that fit a page. Every piece
// repeats the column headers above its rows and the row headers left of its
// columns.
class CrossTab {
public:
    // Reads every row of source. Throws LayoutError when a field or a total
    // named by the object does not exist.
    CrossTab(const ReportObject &object, const DataSource &source, const ValueFormatter &formatter,
             TextMeasurer &measurer);

    bool isEmpty() const { return m_bodyRows == 0; }
    int bodyRows() const { return m_bodyRows; }
    int bodyColumns() const { return m_bodyColumns; }
    double headerHeight() const { return m_headerRows * m_rowHeight; }
    double rowHeight() const { return m_rowHeight; }
    double headerWidth() const;

    // Runs of value columns [first, end) that fit beside the row headers in
    // the given width, left to right; each run has at least one column.
    QVector<std::pair<int, int>> columnRuns(double width) const;
    // How many body rows from firstRow fit under the column headers in the
    // given height; at least one.
    int rowsFitting(int firstRow, double height) const;
    // The piece with body rows [firstRow, endRow) and value columns
    // [firstColumn, endColumn), positioned from its own top-left corner.
    QVector<Primitive> piece(int firstRow, int endRow, int firstColumn, int endColumn) const;
    double pieceWidth(int firstColumn, int endColumn) const;

private:
    enum class Role { Corner, Header, Value, Total };
    struct Cell {
        int row = 0, column = 0;          // grid position: header rows/columns come first
        int rowSpan = 1, columnSpan = 1;
        QString text;
        QVariant value;
        Role role = Role::Value;
    };

    void addHeaders(const QVector<QVariantList> &keys, int levels, bool acrossTop, int valuesPerKey,
                    const ValueFormatter &formatter);
    Primitive primitive(const Cell &cell, double top, double left, double width) const;

    const ReportObject &m_object;
    int m_headerRows = 0, m_headerColumns = 0;
    int m_bodyRows = 0, m_bodyColumns = 0;
    double m_rowHeight = 5;
    double m_lineHeight = 4;
    QVector<double> m_widths;  // header columns, then value columns
    QVector<Cell> m_cells;
};

} // namespace rpt
