/*
 * Shows one small picture per page of a prepared report in a vertical icon list. ThumbnailModel
 * reports only the pages it has been told of and draws a page's picture when the view first asks
 * for it, keeping up to 64 in a cache keyed by page number. PageThumbnails sizes the icons from
 * the first page's proportions and turns clicks and activations into pageRequested().
 */
#include "reports/engine/ui/PageThumbnails.h"

#include "reports/engine/PageRenderer.h"

#include <QAbstractListModel>
#include <QCache>
#include <QImage>

namespace rpt {

class ThumbnailModel : public QAbstractListModel {
public:
    static constexpr int KeptPictures = 64;

    // QCache counts each insert at the default cost of 1, so the cost limit is a count of
    // pictures; beyond it the least recently used ones are dropped.
    explicit ThumbnailModel(QObject *parent) : QAbstractListModel(parent) { m_pictures.setMaxCost(KeptPictures); }

    void setReport(const PreparedReport *report)
    {
        // A reset makes the view drop all rows; cached pictures belong to the old report and are
        // discarded.
        beginResetModel();
        m_report = report;
        m_count = report ? report->pageCount() : 0;
        m_pictures.clear();
        endResetModel();
    }

    void pagesAdded()
    {
        const int count = m_report ? m_report->pageCount() : 0;
        // Rows are only added here, never removed; a shrinking count is ignored.
        if (count <= m_count)
            return;
        beginInsertRows({}, m_count, count - 1);
        m_count = count;
        endInsertRows();
    }

    // the pages the view was told of (the report may grow meanwhile)
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_count; }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!m_report || !index.isValid() || index.row() >= m_count)
            return {};
        switch (role) {
        case Qt::DisplayRole:
            // Rows are 0-based and labels 1-based: row 0 shows "1".
            return QString::number(index.row() + 1);
        case Qt::DecorationRole:
            return picture(index.row());
        case Qt::TextAlignmentRole:
            return int(Qt::AlignHCenter | Qt::AlignBottom);
        default:
            return {};
        }
    }

    int drawn() const { return m_drawn; }
    const PreparedReport *report() const { return m_report; }

private:
    QImage picture(int page) const
    {
        if (const QImage *kept = m_pictures.object(page))
            return *kept;
        const auto prepared = m_report->page(page);
        // Dots per inch that make the page width come out at ThumbnailWidth pixels: an A4 page 210
        // mm wide is 8.27 in, giving about 13.3 dpi and a 110-pixel picture. The max keeps a zero
        // width from dividing by zero.
        const double dpi = PageThumbnails::ThumbnailWidth / (std::max(1.0, prepared->width) / 25.4);
        auto *image = new QImage(PageRenderer::toImage(*prepared, dpi));
        ++m_drawn;
        // The cache owns the image and deletes it when it is evicted or cleared.
        m_pictures.insert(page, image);
        return *image;
    }

    const PreparedReport *m_report = nullptr;
    int m_count = 0;
    mutable QCache<int, QImage> m_pictures;
    mutable int m_drawn = 0;
};

PageThumbnails::PageThumbnails(QWidget *parent) : QListView(parent), m_model(new ThumbnailModel(this))
{
    setObjectName(QStringLiteral("thumbnails"));
    setModel(m_model);
    setViewMode(QListView::IconMode);
    setFlow(QListView::TopToBottom);
    setWrapping(false);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);  // the view then asks only the pages in sight for their picture
    setSpacing(6);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Starts with A4 proportions, 110 × 155 pixels, until a report supplies its first page.
    setIconSize(QSize(ThumbnailWidth, ThumbnailWidth * 297 / 210));
    connect(this, &QListView::clicked, this, [this](const QModelIndex &index) { emit pageRequested(index.row()); });
    connect(this, &QListView::activated, this, [this](const QModelIndex &index) { emit pageRequested(index.row()); });
}

PageThumbnails::~PageThumbnails() = default;

void PageThumbnails::setReport(const PreparedReport *report)
{
    m_model->setReport(report);
    if (report && report->pageCount() > 0) {
        const auto first = report->page(0);
        const double width = std::max(1.0, first->width);
        // Height follows the first page's ratio: a 210 × 297 mm page gives 110 × 155 pixels.
        setIconSize(QSize(ThumbnailWidth, int(ThumbnailWidth * first->height / width)));
    }
}

void PageThumbnails::pagesAdded()
{
    // The icon size needs a first page, so when pages arrive in a list that had none, setReport()
    // runs again to size the icons, which also resets the model.
    const bool first = m_model->rowCount() == 0;
    m_model->pagesAdded();
    if (first)
        setReport(m_model->report());
}

void PageThumbnails::setCurrentPage(int page)
{
    const QModelIndex index = m_model->index(page);
    // A page outside the rows the list knows of is ignored.
    if (!index.isValid())
        return;
    setCurrentIndex(index);
    scrollTo(index);
}

QSize PageThumbnails::sizeHint() const
{
    // one picture wide, with room for the spacing, the frame and a scroll bar
    return {ThumbnailWidth + 4 * spacing() + 2 * frameWidth() + 20, QListView::sizeHint().height()};
}

int PageThumbnails::drawnCount() const
{
    return m_model->drawn();
}

} // namespace rpt
