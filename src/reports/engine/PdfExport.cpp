/*
 * Writes every page of a prepared report to a PDF file. It throws an exception naming the file
 * when the file cannot be opened, or when finishing the PDF or flushing the file fails.
 */
#include "reports/engine/Exports.h"

#include "platform/core/Exception.h"
#include "reports/engine/PdfWriter.h"

#include <QFile>

namespace rpt {

void PdfExport::write(const PreparedReport &report, const QString &fileName, const QString &title)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo \"%1\"").arg(fileName));
    PdfWriter writer(&file, title);
    for (int i = 0; i < report.pageCount(); ++i)
        writer.addPage(*report.page(i));
    if (!writer.finish() || !file.flush())
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo \"%1\"").arg(fileName));
}

} // namespace rpt
