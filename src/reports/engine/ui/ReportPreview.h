#pragma once

#include "reports/engine/PreparedReport.h"
#include "reports/engine/TextFinder.h"

#include <QWidget>

class QLabel;
class QScrollArea;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;

namespace rpt {

class PageThumbnails;

// Shows a prepared report page by page: zoom, first/prior/next/last page,
// text search with the hits highlighted, and an outline of the group headers
// (clicking an entry goes to its page), and on request small pictures of
// the pages (clicking one goes to its page).
class ReportPreview : public QWidget {
    Q_OBJECT
public:
    static constexpr double MinZoom = 0.25;
    static constexpr double MaxZoom = 8.0;

    explicit ReportPreview(QWidget *parent = nullptr);

    // The report must outlive the preview or be replaced before it goes.
    void setReport(const PreparedReport *report);
    const PreparedReport *report() const { return m_report; }
    // The report has more pages than before (it is still being prepared):
    // the page shown stays, the new ones can be reached.
    void pagesAdded();

    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    int pageNumber() const { return m_page; }  // from 0
    int pageCount() const;
    void setPageNumber(int page);
    void first() { setPageNumber(0); }
    void prior() { setPageNumber(m_page - 1); }
    void next() { setPageNumber(m_page + 1); }
    void last() { setPageNumber(pageCount() - 1); }

    // Goes to the first hit and highlights every hit; false when none.
    bool find(const QString &text);
    // Goes to the next hit after the current one (wrapping around).
    bool findNext();
    const QList<FoundText> &hits() const { return m_hits; }

    void setOutlineVisible(bool visible);
    void setOutlineWidth(int width);
    QTreeWidget *outline() const { return m_outline; }
    void setThumbnailsVisible(bool visible);
    PageThumbnails *thumbnails() const { return m_thumbnails; }
    // The picture of the current page as shown.
    QImage currentImage() const { return m_image; }

signals:
    void pageChanged(int page);
    void pageCountChanged(int count);

private:
    void render();
    void buildOutline();
    void appendOutline();
    void outlineClicked(QTreeWidgetItem *item);

    const PreparedReport *m_report = nullptr;
    double m_zoom = 1.0;
    int m_page = 0;
    QList<FoundText> m_hits;
    int m_hit = -1;
    QImage m_image;
    QSplitter *m_splitter;
    QTreeWidget *m_outline;
    QList<QTreeWidgetItem *> m_outlineParents;  // the last entry of each level
    qsizetype m_outlineEntries = 0;             // entries of the report in the tree
    PageThumbnails *m_thumbnails;
    QScrollArea *m_scroll;
    QLabel *m_pageLabel;
};

} // namespace rpt
