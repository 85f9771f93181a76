#pragma once

#include "reports/engine/Report.h"

#include <QObject>
#include <QTimer>
#include <exception>

namespace rpt {

// Prepares a report on the thread of its datasets without holding that
// thread: a slice of rows at a time, each slice ending after SliceMs, the
// next one queued behind whatever the event loop has waiting (painting,
// input, a cancel). The pages appear as they are done.
class ReportPreparation : public QObject {
    Q_OBJECT
public:
    static constexpr int SliceMs = 25;

    // The report must outlive the preparation.
    explicit ReportPreparation(Report &report, QObject *parent = nullptr);
    // A preparation still going is cancelled.
    ~ReportPreparation() override;

    // The first slice runs on the next turn of the event loop.
    void start();
    // Stops at once: nothing is prepared, canceled() is emitted.
    void cancel();
    bool isRunning() const { return m_running; }
    // What failed (after failed()).
    std::exception_ptr error() const { return m_error; }

signals:
    void progressed(qint64 done, qint64 total);
    // More pages are done; `pages` lives until the preparation ends.
    void pagesAdded(const rpt::PreparedReport *pages);
    // The report's prepared() holds the pages.
    void finished();
    void failed();
    void canceled();

private:
    void slice();

    Report &m_report;
    QTimer m_next;
    bool m_running = false;
    const PreparedReport *m_pages = nullptr;
    int m_pagesShown = 0;
    std::exception_ptr m_error;
};

} // namespace rpt
