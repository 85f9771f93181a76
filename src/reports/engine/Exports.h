#pragma once

#include "reports/engine/PreparedReport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

class QIODevice;

namespace rpt {

// The prepared report in the formats the suite offers. Each writes the whole
// report to a file and throws Exception with the file name when it cannot.
class TextExport {
public:
    // Text placed in character columns of 2.5 mm; pages end with a form feed.
    static QString toText(const PreparedReport &report);
    static void write(const PreparedReport &report, const QString &fileName);
};

class CsvExport {
public:
    static QString toCsv(const PreparedReport &report, QChar separator = QLatin1Char(';'));
    static void write(const PreparedReport &report, const QString &fileName, QChar separator = QLatin1Char(';'));
};

class HtmlExport {
public:
    // One document; pictures are inlined as data URIs.
    static QString toHtml(const PreparedReport &report);
    static void write(const PreparedReport &report, const QString &fileName);
};

class RtfExport {
public:
    static QByteArray toRtf(const PreparedReport &report);
    static void write(const PreparedReport &report, const QString &fileName);
};

class PdfExport {
public:
    // Text stays text (selectable and searchable).
    static void write(const PreparedReport &report, const QString &fileName, const QString &title = {});
};

class XlsxExport {
public:
    static void write(const PreparedReport &report, const QString &fileName);
};

class OdsExport {
public:
    static void write(const PreparedReport &report, const QString &fileName);
};

class ImageExport {
public:
    static constexpr double Dpi = 150;
    // One PNG per page: the file name itself for a single page, otherwise
    // the name with the page number before the extension ("r-01.png").
    static QStringList fileNames(const QString &fileName, int pageCount);
    static void write(const PreparedReport &report, const QString &fileName, double dpi = Dpi);
};

void writeWholeFile(const QString &fileName, const QByteArray &data);
// Writes the file piece by piece (a big export need not be held whole); the
// file appears complete or not at all. Throws Exception with the file name.
void writeFileBy(const QString &fileName, const std::function<void(QIODevice &)> &write);

} // namespace rpt

namespace rpt {

enum class ExportFormat { Pdf, Html, Csv, Text, Rtf, Xlsx, Ods, Png };

struct ExportFormatInfo {
    ExportFormat format;
    QString name;       // shown in menus
    QString extension;  // without the dot
};

struct ExportOptions {
    QString title;  // PDF: the document's title
    // Called once the file is written, before it takes its place; may
    // throw to stop there (a cancel).
    std::function<void()> beforeReplacing;
};

const QList<ExportFormatInfo> &exportFormats();
// Writes a file of its own beside fileName and puts it in fileName's place
// only once it is whole: an export that fails or is stopped leaves no file
// (and the file it was to replace as it was).
void exportReport(const PreparedReport &report, ExportFormat format, const QString &fileName,
                  const ExportOptions &options = {});

} // namespace rpt
