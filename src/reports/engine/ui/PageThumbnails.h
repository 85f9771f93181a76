#pragma once

#include "reports/engine/PreparedReport.h"

#include <QListView>

namespace rpt {

class ThumbnailModel;

// A side list of small pictures of the pages; clicking one asks for its
// page. Pictures are drawn only for the pages scrolled into view and a few
// are kept, so a report of thousands of pages costs no more than a short one.
class PageThumbnails : public QListView {
    Q_OBJECT
public:
    static constexpr int ThumbnailWidth = 110;  // pixels

    explicit PageThumbnails(QWidget *parent = nullptr);
    ~PageThumbnails() override;

    // The report must outlive the list or be replaced before it goes.
    void setReport(const PreparedReport *report);
    // The report has grown: its new pages join the list.
    void pagesAdded();
    // Marks the page shown and scrolls it into view.
    void setCurrentPage(int page);
    // Pages drawn so far (a page scrolled back into view is not drawn again
    // while it is kept).
    int drawnCount() const;
    QSize sizeHint() const override;

signals:
    void pageRequested(int page);

private:
    ThumbnailModel *m_model;
};

} // namespace rpt
