/*
 * Returns a message naming the page when its margins leave no printable width or height, or when
 * its columns and the gaps between them overflow the printable width; otherwise returns an empty
 * string.
 */
#include "reports/engine/PageSettings.h"

namespace rpt {

QString pageSettingsProblem(const ReportPage &page)
{
    if (page.leftMargin + page.rightMargin >= page.width() || page.topMargin + page.bottomMargin >= page.height())
        return QStringLiteral("as margens da página %1 não deixam espaço para impressão").arg(page.name);
    // The 0.01 mm of slack lets columns that exactly fill the width pass despite floating-point
    // error in the sums.
    if (page.columns > 1 && (page.effectiveColumnWidth() <= 0 ||
                        page.columns * page.effectiveColumnWidth() + (page.columns - 1) * page.columnGap > page.printableWidth() + 0.01))
        return QStringLiteral("as %1 colunas da página %2 não cabem na largura de impressão").arg(page.columns).arg(page.name);
    return {};
}

} // namespace rpt
