#include "reports/engine/Exports.h"

#include "platform/core/Exception.h"
#include "reports/engine/PageTable.h"
#include "reports/engine/ValueFormatter.h"

#include <QFile>
#include <QSaveFile>
#include <cmath>

namespace rpt {

namespace {

constexpr double ColumnWidth = 2.5;  // mm per character

} // namespace

void writeFileBy(const QString &fileName, const std::function<void(QIODevice &)> &write)
{
    QSaveFile file(fileName);
    if (file.open(QIODevice::WriteOnly))
        write(file);  // a failed write is remembered by the file and fails the commit
    if (!file.commit())
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(fileName, file.errorString()));
}

void writeWholeFile(const QString &fileName, const QByteArray &data)
{
    writeFileBy(fileName, [&](QIODevice &file) { file.write(data); });
}

QString TextExport::toText(const PreparedReport &report)
{
    QString out;
    for (int i = 0; i < report.pageCount(); ++i) {
        const auto page = report.page(i);
        for (const TableRow &row : PageTable::rows(*page, true)) {
            QString line;
            for (const TableCell &cell : row.cells) {
                const int column = int(std::lround(cell.left / ColumnWidth));
                if (line.size() < column)
                    line += QString(column - line.size(), QLatin1Char(' '));
                else if (!line.isEmpty())
                    line += QLatin1Char(' ');
                line += cell.text;
            }
            out += line.trimmed().isEmpty() ? QString() : line.left(line.size());
            while (out.endsWith(QLatin1Char(' ')))
                out.chop(1);
            out += QLatin1Char('\n');
        }
        out += QStringLiteral("\f\n");
    }
    return out;
}

void TextExport::write(const PreparedReport &report, const QString &fileName)
{
    writeWholeFile(fileName, toText(report).toUtf8());
}

namespace {

// A spreadsheet program opening the file takes a text beginning with one of
// these as a formula and runs it (a customer's name can carry one): such a
// text gets an apostrophe in front, which keeps it text. Numbers are left
// as they are, minus sign and all.
bool looksLikeFormula(const TableCell &cell)
{
    static const QString starts = QStringLiteral("=+-@\t\r");
    return !cell.text.isEmpty() && starts.contains(cell.text.front()) && !isNumberValue(cell.value);
}

} // namespace

QString CsvExport::toCsv(const PreparedReport &report, QChar separator)
{
    auto quoted = [separator](const TableCell &cell) {
        const bool formula = looksLikeFormula(cell);
        const QString &text = cell.text;
        if (!formula && !text.contains(separator) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')))
            return text;
        QString q = formula ? QLatin1Char('\'') + text : text;
        q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        return QLatin1Char('"') + q + QLatin1Char('"');
    };
    QString out;
    for (int i = 0; i < report.pageCount(); ++i)
        for (const TableRow &row : PageTable::rows(*report.page(i), false)) {
            QStringList cells;
            for (const TableCell &cell : row.cells)
                cells.append(quoted(cell));
            out += cells.join(separator) + QStringLiteral("\r\n");
        }
    return out;
}

void CsvExport::write(const PreparedReport &report, const QString &fileName, QChar separator)
{
    writeWholeFile(fileName, toCsv(report, separator).toUtf8());
}

} // namespace rpt
