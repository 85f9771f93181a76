/*
 * Shows a prepared report one page at a time, as an image in a scroll area. The scroll area shares
 * a splitter with an outline tree and a thumbnail strip that is hidden at first. setReport resets
 * the page, the search hits and the outline, then render() draws the current page at the current
 * zoom, with the hits on that page highlighted. Page changes, whether from setReport,
 * setPageNumber or findNext, are announced through pageChanged, which also keeps the thumbnails on
 * the same page. pagesAdded lets a report that is still being prepared grow without rebuilding the
 * outline or moving away from the page shown.
 */
#include "reports/engine/ui/ReportPreview.h"

#include "reports/engine/PageRenderer.h"
#include "reports/engine/ui/PageThumbnails.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTreeWidget>

namespace rpt {

namespace {

// Pixels per inch at zoom 1. Both render and findNext scale by it, so a hit's scroll position
// matches the image that was drawn.
constexpr double ScreenDpi = 96.0;

} // namespace

ReportPreview::ReportPreview(QWidget *parent)
    : QWidget(parent), m_splitter(new QSplitter(this)), m_outline(new QTreeWidget), m_thumbnails(new PageThumbnails),
      m_scroll(new QScrollArea), m_pageLabel(new QLabel)
{
    m_outline->setObjectName(QStringLiteral("outline"));
    m_outline->setHeaderHidden(true);
    // entries are shown whole (a long carrier's name scrolls rather than
    // being cut to "Transportado…"); the narrow pane keeps its width
    m_outline->setTextElideMode(Qt::ElideNone);
    m_outline->header()->setStretchLastSection(false);
    m_outline->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_scroll->setObjectName(QStringLiteral("pages"));
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_pageLabel->setObjectName(QStringLiteral("page"));
    m_scroll->setWidget(m_pageLabel);
    m_splitter->addWidget(m_outline);
    m_splitter->addWidget(m_thumbnails);
    m_splitter->addWidget(m_scroll);
    // When the widget is resized, only the page pane (index 2) grows. The thumbnail pane cannot be
    // collapsed by dragging.
    m_splitter->setStretchFactor(2, 1);
    m_splitter->setCollapsible(1, false);
    m_thumbnails->hide();
    connect(m_thumbnails, &PageThumbnails::pageRequested, this, &ReportPreview::setPageNumber);
    connect(this, &ReportPreview::pageChanged, m_thumbnails, &PageThumbnails::setCurrentPage);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);
    connect(m_outline, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { outlineClicked(item); });
    // This runs after the three panes are added, because the splitter's sizes cover only the panes
    // it holds.
    setOutlineWidth(121);
}

void ReportPreview::setReport(const PreparedReport *report)
{
    m_report = report;
    m_page = 0;
    m_hits.clear();
    m_hit = -1;
    buildOutline();
    m_thumbnails->setReport(report);
    render();
    emit pageChanged(m_page);
    emit pageCountChanged(pageCount());
}

void ReportPreview::pagesAdded()
{
    appendOutline();
    m_thumbnails->pagesAdded();
    // A null image means nothing has been drawn yet, because there were no pages before. So the
    // first pages to arrive get rendered, and otherwise the page shown is left as it is.
    if (m_image.isNull())
        render();
    emit pageCountChanged(pageCount());
}

int ReportPreview::pageCount() const
{
    return m_report ? m_report->pageCount() : 0;
}

void ReportPreview::setZoom(double zoom)
{
    m_zoom = std::clamp(zoom, MinZoom, MaxZoom);
    render();
}

void ReportPreview::setPageNumber(int page)
{
    // Clamped to the pages that exist. With 3 pages, 5 becomes 2 and -1 becomes 0; with no report
    // every value becomes 0. An unchanged page skips both rendering and the signal.
    const int bounded = std::clamp(page, 0, std::max(0, pageCount() - 1));
    if (bounded == m_page)
        return;
    m_page = bounded;
    render();
    emit pageChanged(m_page);
}

bool ReportPreview::find(const QString &text)
{
    m_hits = m_report ? TextFinder::find(*m_report, text) : QList<FoundText>();
    // -1 makes findNext's first step land on hit 0.
    m_hit = -1;
    if (m_hits.isEmpty()) {
        render();
        return false;
    }
    return findNext();
}

bool ReportPreview::findNext()
{
    if (m_hits.isEmpty())
        return false;
    // Wraps around: with 3 hits, the step after hit 2 goes back to hit 0.
    m_hit = (m_hit + 1) % int(m_hits.size());
    const FoundText &hit = m_hits[m_hit];
    if (hit.page != m_page) {
        m_page = hit.page;
        emit pageChanged(m_page);
    }
    render();
    // Pixels per millimetre at the current zoom (25.4 mm to the inch). At zoom 1 this is about
    // 3.78, so a hit centred 100 mm down the page is scrolled to about 378 px.
    const double px = m_zoom * ScreenDpi / 25.4;
    m_scroll->ensureVisible(int(hit.rect.center().x() * px), int(hit.rect.center().y() * px), 50, 100);
    return true;
}

void ReportPreview::setOutlineVisible(bool visible)
{
    m_outline->setVisible(visible);
}

void ReportPreview::setOutlineWidth(int width)
{
    // The thumbnail pane takes space only while it is shown, and the page pane gets what remains,
    // but never less than 100. For example, a widget 800 wide with an outline of 121 and hidden
    // thumbnails gives 121, 0 and 679.
    const int thumbnails = m_thumbnails->isHidden() ? 0 : m_thumbnails->sizeHint().width();
    m_splitter->setSizes({width, thumbnails, std::max(100, this->width() - width - thumbnails)});
}

void ReportPreview::setThumbnailsVisible(bool visible)
{
    m_thumbnails->setVisible(visible);
    if (!visible)
        return;
    // a pane hidden when the sizes were set has none: give it its width
    QList<int> sizes = m_splitter->sizes();
    const int width = m_thumbnails->sizeHint().width();
    // Widens the thumbnail pane to its hint and takes the difference from the page pane. For
    // example, with a hint of 150 and sizes 121, 0, 679, the sizes become 121, 150, 529.
    if (sizes.size() == 3 && sizes[1] < width) {
        sizes[2] = std::max(100, sizes[2] - (width - sizes[1]));
        sizes[1] = width;
        m_splitter->setSizes(sizes);
    }
    m_thumbnails->setCurrentPage(m_page);
}

void ReportPreview::render()
{
    // With no report or no pages, the label is cleared and the image nulled, which pagesAdded
    // reads as "nothing drawn yet".
    if (!m_report || m_report->pageCount() == 0) {
        m_image = QImage();
        m_pageLabel->clear();
        return;
    }
    QList<QRectF> highlights;
    for (const FoundText &hit : m_hits)
        if (hit.page == m_page)
            highlights.append(hit.rect);
    // The resolution scales with the zoom, so zoom 2 renders at 192 dpi.
    m_image = PageRenderer::toImage(*m_report->page(m_page), ScreenDpi * m_zoom, highlights);
    m_pageLabel->setPixmap(QPixmap::fromImage(m_image));
    m_pageLabel->resize(m_image.size());
}

void ReportPreview::buildOutline()
{
    m_outline->clear();
    m_outlineParents.clear();
    // Resetting the counter makes appendOutline start again from the report's first entry.
    m_outlineEntries = 0;
    appendOutline();
}

// Entries the report gained since the last call join the tree, so that a
// report still being prepared does not rebuild it each time.
void ReportPreview::appendOutline()
{
    if (!m_report)
        return;
    const QList<OutlineEntry> &entries = m_report->outline();
    for (; m_outlineEntries < entries.size(); ++m_outlineEntries) {
        const OutlineEntry &entry = entries[m_outlineEntries];
        auto *item = new QTreeWidgetItem({entry.text});
        item->setData(0, Qt::UserRole, entry.page);
        item->setToolTip(0, entry.text);
        // m_outlineParents holds the last item of each level. Trimming the list to the entry's
        // level makes the new item a child of the last item one level up, or a top-level item at
        // level 0. For example, levels 0, 1, 1, 0 put the second and third entries under the
        // first, and the fourth at the top.
        while (m_outlineParents.size() > entry.level)
            m_outlineParents.removeLast();
        if (m_outlineParents.isEmpty())
            m_outline->addTopLevelItem(item);
        else
            m_outlineParents.last()->addChild(item);
        item->setExpanded(true);
        m_outlineParents.append(item);
    }
}

void ReportPreview::outlineClicked(QTreeWidgetItem *item)
{
    // The page number was stored in the item under Qt::UserRole when the outline was built.
    setPageNumber(item->data(0, Qt::UserRole).toInt());
}

} // namespace rpt
