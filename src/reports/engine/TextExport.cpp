#include "reports/engine/Exports.h"

#include "platform/core/Exception.h"
#include "reports/engine/PageTable.h"

#include <QFile>
#include <QSaveFile>
#include <cmath>

namespace rpt {

namespace {

constexpr double ColumnWidth = 2.5;  // mm per character

} // namespace

void writeWholeFile(const QString &fileName, const QByteArray &data)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(fileName, file.errorString()));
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

QString CsvExport::toCsv(const PreparedReport &report, QChar separator)
{
    auto quoted = [separator](const QString &text) {
        if (!text.contains(separator) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')))
            return text;
        QString q = text;
        q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        return QLatin1Char('"') + q + QLatin1Char('"');
    };
    QString out;
    for (int i = 0; i < report.pageCount(); ++i)
        for (const TableRow &row : PageTable::rows(*report.page(i), false)) {
            QStringList cells;
            for (const TableCell &cell : row.cells)
                cells.append(quoted(cell.text));
            out += cells.join(separator) + QStringLiteral("\r\n");
        }
    return out;
}

void CsvExport::write(const PreparedReport &report, const QString &fileName, QChar separator)
{
    writeWholeFile(fileName, toCsv(report, separator).toUtf8());
}

} // namespace rpt
