#pragma once

#include "reports/engine/Exports.h"
#include "reports/engine/Report.h"
#include "reports/engine/ui/ReportPrinter.h"

#include <QDialog>
#include <functional>

class QLineEdit;
class QLabel;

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
    void exportTo(ExportFormat format);
    // The prepared report to a file of its own, and such a file opened in
    // place of what is shown; errors are shown in a message box.
    void saveToFile();
    void openFile();

private:
    void print();
    void updatePageLabel();
    QString askFileName(const QString &caption, const QString &name, const QString &extension, bool save);

    Report &m_report;
    ReportPreview *m_preview;
    QLineEdit *m_find;
    QLabel *m_pageLabel;
    std::function<void()> m_printHandler;
    PrintOptions m_printOptions;
};

} // namespace rpt
