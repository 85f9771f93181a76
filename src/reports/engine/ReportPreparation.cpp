#include "reports/engine/ReportPreparation.h"

#include <QPointer>

namespace rpt {

ReportPreparation::ReportPreparation(Report &report, QObject *parent) : QObject(parent), m_report(report)
{
    m_next.setSingleShot(true);
    m_next.setInterval(0);
    connect(&m_next, &QTimer::timeout, this, &ReportPreparation::slice);
}

ReportPreparation::~ReportPreparation()
{
    if (m_running)
        m_report.cancelPrepare();
}

void ReportPreparation::start()
{
    m_error = nullptr;
    m_pages = nullptr;
    m_pagesShown = 0;
    m_running = true;
    try {
        m_report.beginPrepare();
    } catch (...) {
        // reported from the event loop, like an error of any later slice
        m_error = std::current_exception();
    }
    m_next.start();
}

void ReportPreparation::cancel()
{
    if (!m_running)
        return;
    m_next.stop();
    m_running = false;
    m_report.cancelPrepare();
    emit canceled();
}

void ReportPreparation::slice()
{
    if (!m_running)
        return;
    if (m_error) {
        m_running = false;
        emit failed();
        return;
    }
    bool done = false;
    try {
        done = m_report.continuePrepare(QDeadlineTimer(SliceMs));
    } catch (...) {
        m_error = std::current_exception();
        m_running = false;
        emit failed();
        return;
    }
    if (done) {
        m_running = false;
        emit finished();
        return;
    }
    // a handler may cancel, or close the window that owns this
    const QPointer<ReportPreparation> alive(this);
    emit progressed(m_report.progressDone(), m_report.progressTotal());
    if (!alive || !m_running)
        return;
    // a pass that has to start over brings pages of its own
    const PreparedReport *pages = m_report.pagesSoFar();
    if (pages != m_pages) {
        m_pages = pages;
        m_pagesShown = 0;
    }
    if (pages && pages->pageCount() != m_pagesShown) {
        m_pagesShown = pages->pageCount();
        emit pagesAdded(pages);
        if (!alive || !m_running)
            return;
    }
    m_next.start();
}

} // namespace rpt
