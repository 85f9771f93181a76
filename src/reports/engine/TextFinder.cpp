/*
 * Returns one hit for each line of each text primitive, on every prepared page, that holds the
 * text in any letter case; an empty search text finds nothing.
 */
#include "reports/engine/TextFinder.h"

namespace rpt {

QList<FoundText> TextFinder::find(const PreparedReport &report, const QString &text)
{
    QList<FoundText> hits;
    if (text.isEmpty())
        return hits;
    for (int i = 0; i < report.pageCount(); ++i) {
        const auto page = report.page(i);
        for (const Primitive &p : page->items) {
            if (p.type != Primitive::Text || !p.text.contains(text, Qt::CaseInsensitive))
                continue;
            const QStringList lines = p.lines();
            for (int l = 0; l < lines.size(); ++l)
                if (lines[l].contains(text, Qt::CaseInsensitive))
                    hits.append({i, QRectF(p.rect.left(), p.rect.top() + l * p.lineHeight, p.rect.width(),
                                           p.lineHeight > 0 ? p.lineHeight : p.rect.height())});
        }
    }
    return hits;
}

} // namespace rpt
