/*
 * Writes a prepared report as PNG images, one file per page, each page rendered by PageRenderer at
 * the given resolution. fileNames derives the per-page names, and write saves each image through
 * writeFileBy.
 */
#include "reports/engine/Exports.h"

#include "platform/core/Exception.h"
#include "reports/engine/PageRenderer.h"

#include <QFileInfo>
#include <QImageWriter>

namespace rpt {

QStringList ImageExport::fileNames(const QString &fileName, int pageCount)
{
    // A single page keeps the name exactly as given.
    if (pageCount == 1)
        return {fileName};
    const QFileInfo info(fileName);
    const QString suffix = info.suffix().isEmpty() ? QStringLiteral("png") : info.suffix();
    // For r.png and 12 pages: base r, suffix png, 2 digits, giving r-01.png to r-12.png; a name
    // without a suffix, such as report, gives report-01.png. A count of 0 gives no names.
    const QString base = info.suffix().isEmpty() ? fileName : fileName.left(fileName.size() - suffix.size() - 1);
    // numbered with as many digits as the last page, so the files sort in page order
    const int digits = int(QString::number(pageCount).size());
    QStringList names;
    for (int i = 1; i <= pageCount; ++i)
        names << QStringLiteral("%1-%2.%3").arg(base).arg(i, digits, 10, QLatin1Char('0')).arg(suffix);
    return names;
}

void ImageExport::write(const PreparedReport &report, const QString &fileName, double dpi)
{
    const QStringList names = fileNames(fileName, report.pageCount());
    for (int i = 0; i < report.pageCount(); ++i) {
        // Pages are rendered and saved one at a time, so only one image is held at once.
        const QImage image = PageRenderer::toImage(*report.page(i), dpi);
        writeFileBy(names[i], [&](QIODevice &file) {
            QImageWriter writer(&file, "png");
            // A writer failure becomes an Exception naming this page's file and the writer's
            // reason.
            if (!writer.write(image))
                throw Exception(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(names[i], writer.errorString()));
        });
    }
}

} // namespace rpt
