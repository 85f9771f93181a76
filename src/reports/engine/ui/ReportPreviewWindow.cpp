/*
 * Wraps a ReportPreview in a dialog with a toolbar for printing, opening and saving prepared
 * reports, exporting, zoom, page navigation, thumbnails and text search. Below the preview sits a
 * strip that shows export progress. The preview reads the report's prepared pages directly. An
 * export runs as a background Job that reads the same pages through a handle of its own. While the
 * report is being prepared or an export is running, the print and export buttons and the search
 * field in m_waitForReport are disabled. Closing the window or pressing Esc cancels a running
 * export. Opening a file replaces the report's prepared pages and points the preview at the new
 * ones.
 */
#include "reports/engine/ui/ReportPreviewWindow.h"

#include "platform/core/Exception.h"
#include "platform/core/Job.h"
#include "reports/engine/Exports.h"
#include "reports/engine/PreparedReportFile.h"
#include "reports/engine/ui/FileChooser.h"
#include "reports/engine/ui/ReportPreview.h"
#include "reports/engine/ui/ReportPrinter.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace rpt {

ReportPreviewWindow::ReportPreviewWindow(Report &report, QWidget *parent)
    : QDialog(parent), m_report(report), m_preview(new ReportPreview), m_find(new QLineEdit), m_pageLabel(new QLabel),
      m_exportStrip(new QWidget), m_exportLabel(new QLabel), m_exportBar(new QProgressBar),
      m_exportCancel(new QPushButton(QStringLiteral("Cancelar")))
{
    setWindowTitle(QStringLiteral("Visualização"));
    setObjectName(QStringLiteral("ReportPreviewWindow"));
    auto *bar = new QToolBar;
    // Each action gets an object name so it can be found by name. The slot can be any callable,
    // including one that takes the checked state, as the thumbnails action does.
    auto add = [&](const QString &name, const QString &text, auto slot) {
        QAction *a = bar->addAction(text, this, slot);
        a->setObjectName(name);
        return a;
    };
    QAction *printAction = add(QStringLiteral("actPrint"), QStringLiteral("Imprimir"), [this] { print(); });
    add(QStringLiteral("actOpen"), QStringLiteral("Abrir"), [this] { openFile(); });
    add(QStringLiteral("actSave"), QStringLiteral("Salvar"), [this] { saveToFile(); });
    auto *exportButton = new QToolButton;
    exportButton->setObjectName(QStringLiteral("btExport"));
    exportButton->setText(QStringLiteral("Exportar"));
    exportButton->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(exportButton);
    for (const ExportFormatInfo &f : exportFormats())
        menu->addAction(f.name, this, [this, format = f.format] { exportTo(format); });
    exportButton->setMenu(menu);
    bar->addWidget(exportButton);
    bar->addSeparator();
    // Zoom moves in steps of 0.25, and setZoom clamps the result to the preview's limits, so
    // zooming in at 8 stays at 8.
    add(QStringLiteral("actZoomIn"), QStringLiteral("Ampliar"), [this] { m_preview->setZoom(m_preview->zoom() + 0.25); });
    add(QStringLiteral("actZoomOut"), QStringLiteral("Reduzir"), [this] { m_preview->setZoom(m_preview->zoom() - 0.25); });
    add(QStringLiteral("actFirst"), QStringLiteral("Primeira"), [this] { m_preview->first(); });
    add(QStringLiteral("actPrior"), QStringLiteral("Anterior"), [this] { m_preview->prior(); });
    bar->addWidget(m_pageLabel);
    add(QStringLiteral("actNext"), QStringLiteral("Próxima"), [this] { m_preview->next(); });
    add(QStringLiteral("actLast"), QStringLiteral("Última"), [this] { m_preview->last(); });
    QAction *thumbnails = add(QStringLiteral("actThumbnails"), QStringLiteral("Miniaturas"),
                              [this](bool checked) { m_preview->setThumbnailsVisible(checked); });
    thumbnails->setCheckable(true);
    bar->addSeparator();
    m_find->setObjectName(QStringLiteral("edFind"));
    m_find->setPlaceholderText(QStringLiteral("Localizar"));
    m_find->setMaximumWidth(200);
    bar->addWidget(m_find);
    // updateActions enables or disables these widgets together. The print button is the tool
    // button that the toolbar made for printAction.
    m_waitForReport = {bar->widgetForAction(printAction), exportButton, m_find};
    connect(m_find, &QLineEdit::returnPressed, this, [this] {
        // Pressing Enter again with unchanged text and existing hits steps to the next hit. Edited
        // text, or a search with no hits, starts a new search. The modified flag is cleared
        // afterwards so that the next Enter continues the same search.
        if (!m_preview->hits().isEmpty() && m_find->isModified() == false)
            m_preview->findNext();
        else if (!m_preview->find(m_find->text()))
            QMessageBox::information(this, QStringLiteral("Localizar"),
                                     QStringLiteral("O texto \"%1\" não foi encontrado.").arg(m_find->text()));
        m_find->setModified(false);
    });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(m_preview, 1);
    m_exportStrip->setObjectName(QStringLiteral("pnExportacao"));
    m_exportLabel->setObjectName(QStringLiteral("lbExportacao"));
    m_exportBar->setObjectName(QStringLiteral("pbExportacao"));
    m_exportCancel->setObjectName(QStringLiteral("btCancelarExportacao"));
    auto *strip = new QHBoxLayout(m_exportStrip);
    strip->addWidget(m_exportLabel);
    strip->addWidget(m_exportBar, 1);
    strip->addWidget(m_exportCancel);
    m_exportStrip->hide();
    layout->addWidget(m_exportStrip);
    connect(m_exportCancel, &QPushButton::clicked, this, [this] {
        if (m_exportJob)
            m_exportJob->cancel();
    });
    connect(m_preview, &ReportPreview::pageChanged, this, &ReportPreviewWindow::updatePageLabel);
    // The label also follows the page count, so " 1 / 3 " becomes " 1 / 5 " as more pages arrive.
    connect(m_preview, &ReportPreview::pageCountChanged, this, &ReportPreviewWindow::updatePageLabel);
    m_preview->setReport(report.prepared());
    updatePageLabel();
    resize(900, 700);
}

void ReportPreviewWindow::updatePageLabel()
{
    // The preview counts pages from 0, but the label counts from 1. With no pages the label reads
    // " 1 / 0 ".
    m_pageLabel->setText(QStringLiteral(" %1 / %2 ").arg(m_preview->pageNumber() + 1).arg(m_preview->pageCount()));
}

void ReportPreviewWindow::print()
{
    // A print handler set by the host replaces the built-in printing completely, and it runs even
    // when no prepared report exists.
    if (m_printHandler) {
        m_printHandler();
        return;
    }
    if (!m_report.prepared())
        return;
    QPrinter printer;
    PrintOptions options = m_printOptions;
    // The options are copied so the stored ones stay unchanged, and the copy takes the page now
    // shown as its current page.
    options.currentPage = m_preview->pageNumber();
    try {
        ReportPrinter::print(*m_report.prepared(), printer, options, this);
    } catch (const Exception &e) {
        QMessageBox::critical(this, QStringLiteral("Erro"), e.message());
    }
}

void ReportPreviewWindow::setPreparing(bool preparing)
{
    m_preparing = preparing;
    updateActions();
}

void ReportPreviewWindow::updateActions()
{
    // The widgets are ready only when neither preparation nor an export is running.
    const bool ready = !m_preparing && !m_exportJob;
    for (QWidget *w : std::as_const(m_waitForReport))
        if (w)
            w->setEnabled(ready);
}

QString ReportPreviewWindow::askFileName(const QString &caption, const QString &name, const QString &extension, bool save)
{
    const QString filter = QStringLiteral("%1 (*.%2)").arg(name, extension);
    QString fileName = save ? FileChooser::saveFileName(this, caption, filter) : FileChooser::openFileName(this, caption, filter);
    // In save dialogs, the extension is appended when the name does not already end with it, in
    // any letter case. For example, "sales" with "pdf" becomes "sales.pdf", while "SALES.PDF" is
    // kept as it is.
    if (save && !fileName.isEmpty() && !fileName.endsWith(QLatin1Char('.') + extension, Qt::CaseInsensitive))
        fileName += QLatin1Char('.') + extension;
    return fileName;
}

void ReportPreviewWindow::exportTo(ExportFormat format)
{
    // Nothing starts while pages are being prepared or another export is running. m_exportJob goes
    // back to null only in the finished handler.
    if (!m_report.prepared() || m_preparing || m_exportJob)
        return;
    QString extension;
    QString name;
    // When several entries match, the last one wins. When none matches, the name and extension
    // stay empty.
    for (const ExportFormatInfo &f : exportFormats())
        if (f.format == format) {
            extension = f.extension;
            name = f.name;
        }
    const QString fileName = askFileName(QStringLiteral("Exportar"), name, extension, true);
    if (fileName.isEmpty())
        return;
    startExport(format, fileName);
}

void ReportPreviewWindow::startExport(ExportFormat format, const QString &fileName)
{
    // the worker reads the pages through a handle of its own: the preview
    // goes on reading them here
    std::shared_ptr<PreparedReport> pages = PreparedReport::reader(m_report.preparedPages());
    const QString step = QStringLiteral("Exportando");
    m_exportJob = Job::start(
        this,
        [pages, format, fileName, step](JobControl &control) {
            const int count = pages->pageCount();
            // Runs on the worker for each page it reads. It checks for cancellation and then
            // reports the page counted from 1, so reading page 0 of 10 reports 1 of 10.
            pages->setReadHook([&control, count, step](int page) {
                control.checkCanceled();
                control.report(step, page + 1, count);
            });
            // The exporter's own callback also checks for cancellation between its steps.
            exportReport(*pages, format, fileName, {{}, [&control] { control.checkCanceled(); }});
        },
        [] {});
    // For errors of the platform's Exception type, the dialog shows its message. For any other
    // exception, it shows the what() text, decoded from the local 8-bit encoding.
    m_exportJob->onFailed([this](const std::exception &e) {
        const auto *error = dynamic_cast<const Exception *>(&e);
        QMessageBox::critical(this, QStringLiteral("Erro"),
                              error ? error->message() : QString::fromLocal8Bit(e.what()));
    });
    connect(m_exportJob, &Job::progressed, this, [this](const QString &, qint64 done, qint64 total) {
        // Until a positive total arrives, the bar keeps the busy mode set by setRange(0, 0). The
        // value is capped at the total.
        if (total > 0) {
            m_exportBar->setMaximum(int(total));
            m_exportBar->setValue(int(std::min(done, total)));
        }
    });
    // The job is captured so that this exact job is deleted. deleteLater is needed because the job
    // is still emitting this signal.
    connect(m_exportJob, &Job::finished, this, [this, job = m_exportJob] {
        job->deleteLater();
        m_exportJob = nullptr;
        m_exportStrip->hide();
        updateActions();
    });
    m_exportLabel->setText(QStringLiteral("Exportando \"%1\"...").arg(QFileInfo(fileName).fileName()));
    m_exportBar->setRange(0, 0);
    m_exportStrip->show();
    // Disables the print and export buttons and the search field while the export runs.
    updateActions();
}

void ReportPreviewWindow::keyPressEvent(QKeyEvent *event)
{
    // Esc stops the export first; the window stays
    if (event->key() == Qt::Key_Escape && m_exportJob) {
        m_exportJob->cancel();
        // Accepting the event keeps QDialog from treating Esc as a reject and closing the window.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ReportPreviewWindow::done(int result)
{
    // accept, reject and close all pass through done, so each of them asks a running export to
    // stop.
    if (m_exportJob)
        m_exportJob->cancel();
    QDialog::done(result);
}

void ReportPreviewWindow::saveToFile()
{
    if (!m_report.prepared())
        return;
    const QString fileName = askFileName(QStringLiteral("Salvar"), QStringLiteral("Relatório preparado"),
                                         QLatin1String(PreparedReportFile::Extension), true);
    if (fileName.isEmpty())
        return;
    try {
        PreparedReportFile::save(*m_report.prepared(), fileName);
    } catch (const Exception &e) {
        QMessageBox::critical(this, QStringLiteral("Erro"), e.message());
    }
}

void ReportPreviewWindow::openFile()
{
    const QString fileName = askFileName(QStringLiteral("Abrir"), QStringLiteral("Relatório preparado"),
                                         QLatin1String(PreparedReportFile::Extension), false);
    if (fileName.isEmpty())
        return;
    // The file is opened before anything else changes. If opening throws, the current pages and
    // the preview stay as they were.
    try {
        auto opened = PreparedReportFile::open(fileName);
        // the preview lets go of the old pages before they are dropped
        m_preview->setReport(nullptr);
        m_report.setPrepared(std::move(opened));
    } catch (const Exception &e) {
        QMessageBox::critical(this, QStringLiteral("Erro"), e.message());
        return;
    }
    // Reached only when opening succeeded, because the catch returns.
    m_preview->setReport(m_report.prepared());
    updatePageLabel();
}

} // namespace rpt
