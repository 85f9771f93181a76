#include "reports/engine/Exports.h"

#include "platform/core/Exception.h"
#include "reports/engine/PageRenderer.h"

#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

namespace rpt {

void PdfExport::write(const PreparedReport &report, const QString &fileName, const QString &title)
{
    QPdfWriter writer(fileName);
    writer.setResolution(300);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Expedora"));
    auto pageLayoutOf = [](const PreparedPage &page) {
        return QPageLayout(QPageSize(QSizeF(page.width, page.height), QPageSize::Millimeter), QPageLayout::Portrait,
                           QMarginsF(0, 0, 0, 0));
    };
    if (report.pageCount() > 0)
        writer.setPageLayout(pageLayoutOf(*report.page(0)));
    QPainter painter;
    if (!painter.begin(&writer))
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo \"%1\"").arg(fileName));
    for (int i = 0; i < report.pageCount(); ++i) {
        const auto page = report.page(i);
        if (i > 0) {
            writer.setPageLayout(pageLayoutOf(*page));
            writer.newPage();
        }
        PageRenderer::render(painter, *page);
    }
    if (!painter.end())
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo \"%1\"").arg(fileName));
}

} // namespace rpt
