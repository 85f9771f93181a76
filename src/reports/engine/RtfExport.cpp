/*
 * Writes a prepared report as one RTF document. PageTable turns each page into rows of cells, and
 * each row becomes one paragraph whose cells are separated by tabs. The paper size comes from the
 * first page, margins are zero, and each later page starts after a page break.
 */
#include "reports/engine/Exports.h"

#include "reports/engine/PageTable.h"

#include <cmath>

namespace rpt {

namespace {

// There are 1440 twips per inch and 25.4 mm per inch, so 10 mm becomes about 567 twips.
constexpr double TwipsPerMm = 1440.0 / 25.4;

QByteArray escaped(const QString &text)
{
    QByteArray out;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}')) {
            out += '\\';
            out += char(u);
        } else if (u < 128) {
            out += char(u);
        } else {
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
        }
    }
    return out;
}

} // namespace

QByteArray RtfExport::toRtf(const PreparedReport &report)
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\n";
    for (int i = 0; i < report.pageCount(); ++i) {
        const auto page = report.page(i);
        if (i == 0)
            rtf += "\\paperw" + QByteArray::number(qRound(page->width * TwipsPerMm)) + "\\paperh" +
                   QByteArray::number(qRound(page->height * TwipsPerMm)) + "\\margl0\\margr0\\margt0\\margb0\n";
        else
            rtf += "\\page\n";
        for (const TableRow &row : PageTable::rows(*page, true)) {
            rtf += "\\pard";
            // Tab stops start at the second cell, because the first cell's left edge becomes the
            // \li indent below.
            for (int c = 1; c < row.cells.size(); ++c)
                rtf += "\\tx" + QByteArray::number(qRound(row.cells[c].left * TwipsPerMm));
            rtf += "\\li" + QByteArray::number(qRound(row.cells.isEmpty() ? 0 : row.cells[0].left * TwipsPerMm));
            rtf += ' ';
            for (int c = 0; c < row.cells.size(); ++c) {
                const TableCell &cell = row.cells[c];
                if (c > 0)
                    rtf += "\\tab ";
                // \fs counts half-points, so a 10-point font is written as \fs20.
                rtf += "{\\fs" + QByteArray::number(qRound(cell.font.size * 2)) + (cell.font.bold ? "\\b" : "") +
                       (cell.font.italic ? "\\i" : "") + ' ' + escaped(cell.text) + '}';
            }
            rtf += "\\par\n";
        }
    }
    rtf += "}\n";
    return rtf;
}

void RtfExport::write(const PreparedReport &report, const QString &fileName)
{
    writeWholeFile(fileName, toRtf(report));
}

} // namespace rpt
