/*
 * Sends a prepared report to the writer for the chosen format and lists the formats that can be
 * offered. For every format but PNG, exportReport writes into a hidden, uniquely named part file
 * beside the target. It then runs the caller's beforeReplacing hook and renames the part file over
 * the target. Any exception on the way removes the part file before it propagates. PNG goes
 * straight to ImageExport, whose per-page files are each written whole through writeFileBy.
 */
#include "reports/engine/Exports.h"

#include "platform/core/Exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cstdio>
#include <cerrno>
#include <cstring>

namespace rpt {

namespace {

// Only the PDF writer receives the title; every other writer takes just the report and the file
// name.
void writeFormat(const PreparedReport &report, ExportFormat format, const QString &fileName, const QString &title)
{
    switch (format) {
    case ExportFormat::Pdf: PdfExport::write(report, fileName, title); break;
    case ExportFormat::Html: HtmlExport::write(report, fileName); break;
    case ExportFormat::Csv: CsvExport::write(report, fileName); break;
    case ExportFormat::Text: TextExport::write(report, fileName); break;
    case ExportFormat::Rtf: RtfExport::write(report, fileName); break;
    case ExportFormat::Xlsx: XlsxExport::write(report, fileName); break;
    case ExportFormat::Ods: OdsExport::write(report, fileName); break;
    case ExportFormat::Png: ImageExport::write(report, fileName); break;
    }
}

} // namespace

// Built on the first call as a function-local static and returned by reference, so the list lives
// for the rest of the program and is built only once.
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

void exportReport(const PreparedReport &report, ExportFormat format, const QString &fileName,
                  const ExportOptions &options)
{
    // one file per page, each written beside its name and renamed when whole
    if (format == ExportFormat::Png) {
        ImageExport::write(report, fileName);
        return;
    }
    // hidden, in the same folder: the rename that puts it in place cannot
    // leave half a file, and no one opens it meanwhile
    const QFileInfo target(fileName);
    // For /tmp/r.pdf the part file is /tmp/.r.pdf.XXXXXXXXXXXX.part, where the X's are the first
    // 12 of the 32 hex digits Id128 gives without braces or dashes; two exports to the same name
    // get different part files.
    const QString part = target.dir().filePath(QStringLiteral(".%1.%2.part")
                                                   .arg(target.fileName(), QUuid::createUuid().toString(QUuid::Id128).left(12)));
    try {
        writeFormat(report, format, part, options.title);
        // The hook runs after the part file is complete but before the rename; if it throws, the
        // handlers below remove the part file and the target keeps its old contents.
        if (options.beforeReplacing)
            options.beforeReplacing();
    } catch (const Exception &e) {
        QFile::remove(part);
        // An Exception whose message names the part file is rethrown with that path replaced by
        // fileName; any other Exception is rethrown unchanged.
        if (!e.message().contains(part))
            throw;
        // the user knows the file by the name chosen
        QString message = e.message();
        throw Exception(message.replace(part, fileName));
    } catch (...) {
        QFile::remove(part);
        throw;
    }
    // rename(2) replaces an existing file in one step
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(fileName).constData()) != 0) {
        // errno is read straight after the failed rename, before QFile::remove gets a chance to
        // change it.
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(part);
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(fileName, reason));
    }
}

} // namespace rpt
