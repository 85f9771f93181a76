#pragma once

#include "reports/engine/Exports.h"
#include "reports/engine/Report.h"
#include "reports/engine/ui/ReportPrinter.h"

#include <QDialog>
#include <functional>

class Job;
class QLineEdit;
class QLabel;
class QProgressBar;
class QPushButton;

namespace rpt {

class ReportPreview;

// The engine's standard preview: the preview control with a tool bar to
// print, export, zoom, move between pages and find text.
class ReportPreviewWindow : public QDialog {
    Q_OBJECT
public:
    explicit ReportPreviewWindow(Report &report, QWidget *parent = nullptr);

    ReportPreview *preview() const { return m_preview; }
    // Prints through a print dialog; hosts may replace what printing does.
    void setPrintHandler(std::function<void()> handler) { m_printHandler = std::move(handler); }
    // Page range, copies and whether the print dialog is shown.
    void setPrintOptions(const PrintOptions &options) { m_printOptions = options; }
    // Asks for the file, then exports on a worker thread: the window stays
    // usable, a strip shows how far it is with "Cancelar" (Esc, or closing
    // the window, does the same); a stopped export leaves no file.
    void exportTo(ExportFormat format);
    // The prepared report to a file of its own, and such a file opened in
    // place of what is shown; errors are shown in a message box.
    void saveToFile();
    void openFile();
    // The export under way, if any.
    Job *exportJob() const { return m_exportJob; }
    // While the report is still being prepared: printing, exporting and
    // finding wait for the whole report.
    void setPreparing(bool preparing);
    // Preparing or exporting.
    bool isBusy() const { return m_preparing || m_exportJob; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // however the window ends (close, Esc with nothing to stop, a button)
    void done(int result) override;

private:
    void print();
    void updatePageLabel();
    void startExport(ExportFormat format, const QString &fileName);
    void updateActions();
    QString askFileName(const QString &caption, const QString &name, const QString &extension, bool save);

    Report &m_report;
    ReportPreview *m_preview;
    QLineEdit *m_find;
    QLabel *m_pageLabel;
    std::function<void()> m_printHandler;
    PrintOptions m_printOptions;
    QList<QWidget *> m_waitForReport;  // print, export, find
    bool m_preparing = false;
    Job *m_exportJob = nullptr;
    QWidget *m_exportStrip;
    QLabel *m_exportLabel;
    QProgressBar *m_exportBar;
    QPushButton *m_exportCancel;
};

} // namespace rpt
