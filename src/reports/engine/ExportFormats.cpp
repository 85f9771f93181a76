#include "reports/engine/Exports.h"

namespace rpt {

const QList<ExportFormatInfo> &exportFormats()
{
    static const QList<ExportFormatInfo> formats = {
        {ExportFormat::Pdf, QStringLiteral("PDF"), QStringLiteral("pdf")},
        {ExportFormat::Html, QStringLiteral("HTML"), QStringLiteral("html")},
        {ExportFormat::Csv, QStringLiteral("CSV"), QStringLiteral("csv")},
        {ExportFormat::Text, QStringLiteral("Texto"), QStringLiteral("txt")},
        {ExportFormat::Rtf, QStringLiteral("RTF"), QStringLiteral("rtf")},
        {ExportFormat::Xlsx, QStringLiteral("Excel (XLSX)"), QStringLiteral("xlsx")},
        {ExportFormat::Ods, QStringLiteral("OpenDocument (ODS)"), QStringLiteral("ods")},
        {ExportFormat::Png, QStringLiteral("Imagens PNG"), QStringLiteral("png")},
    };
    return formats;
}

void exportReport(const PreparedReport &report, ExportFormat format, const QString &fileName)
{
    switch (format) {
    case ExportFormat::Pdf: PdfExport::write(report, fileName); break;
    case ExportFormat::Html: HtmlExport::write(report, fileName); break;
    case ExportFormat::Csv: CsvExport::write(report, fileName); break;
    case ExportFormat::Text: TextExport::write(report, fileName); break;
    case ExportFormat::Rtf: RtfExport::write(report, fileName); break;
    case ExportFormat::Xlsx: XlsxExport::write(report, fileName); break;
    case ExportFormat::Ods: OdsExport::write(report, fileName); break;
    case ExportFormat::Png: ImageExport::write(report, fileName); break;
    }
}

} // namespace rpt
