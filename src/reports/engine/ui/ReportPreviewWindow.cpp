#include "reports/engine/ui/ReportPreviewWindow.h"

#include "platform/core/Exception.h"
#include "reports/engine/Exports.h"
#include "reports/engine/PreparedReportFile.h"
#include "reports/engine/ui/FileChooser.h"
#include "reports/engine/ui/ReportPreview.h"
#include "reports/engine/ui/ReportPrinter.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPrinter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace rpt {

ReportPreviewWindow::ReportPreviewWindow(Report &report, QWidget *parent)
    : QDialog(parent), m_report(report), m_preview(new ReportPreview), m_find(new QLineEdit), m_pageLabel(new QLabel)
{
    setWindowTitle(QStringLiteral("Visualização"));
    setObjectName(QStringLiteral("ReportPreviewWindow"));
    auto *bar = new QToolBar;
    auto add = [&](const QString &name, const QString &text, auto slot) {
        QAction *a = bar->addAction(text, this, slot);
        a->setObjectName(name);
        return a;
    };
    add(QStringLiteral("actPrint"), QStringLiteral("Imprimir"), [this] { print(); });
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
    connect(m_find, &QLineEdit::returnPressed, this, [this] {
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
    connect(m_preview, &ReportPreview::pageChanged, this, &ReportPreviewWindow::updatePageLabel);
    m_preview->setReport(report.prepared());
    updatePageLabel();
    resize(900, 700);
}

void ReportPreviewWindow::updatePageLabel()
{
    m_pageLabel->setText(QStringLiteral(" %1 / %2 ").arg(m_preview->pageNumber() + 1).arg(m_preview->pageCount()));
}

void ReportPreviewWindow::print()
{
    if (m_printHandler) {
        m_printHandler();
        return;
    }
    if (!m_report.prepared())
        return;
    QPrinter printer;
    PrintOptions options = m_printOptions;
    options.currentPage = m_preview->pageNumber();
    try {
        ReportPrinter::print(*m_report.prepared(), printer, options, this);
    } catch (const Exception &e) {
        QMessageBox::critical(this, QStringLiteral("Erro"), e.message());
    }
}

QString ReportPreviewWindow::askFileName(const QString &caption, const QString &name, const QString &extension, bool save)
{
    const QString filter = QStringLiteral("%1 (*.%2)").arg(name, extension);
    QString fileName = save ? FileChooser::saveFileName(this, caption, filter) : FileChooser::openFileName(this, caption, filter);
    if (save && !fileName.isEmpty() && !fileName.endsWith(QLatin1Char('.') + extension, Qt::CaseInsensitive))
        fileName += QLatin1Char('.') + extension;
    return fileName;
}

void ReportPreviewWindow::exportTo(ExportFormat format)
{
    if (!m_report.prepared())
        return;
    QString extension;
    QString name;
    for (const ExportFormatInfo &f : exportFormats())
        if (f.format == format) {
            extension = f.extension;
            name = f.name;
        }
    const QString fileName = askFileName(QStringLiteral("Exportar"), name, extension, true);
    if (fileName.isEmpty())
        return;
    try {
        exportReport(*m_report.prepared(), format, fileName);
    } catch (const Exception &e) {
        QMessageBox::critical(this, QStringLiteral("Erro"), e.message());
    }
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
    try {
        auto opened = PreparedReportFile::open(fileName);
        // the preview lets go of the old pages before they are dropped
        m_preview->setReport(nullptr);
        m_report.setPrepared(std::move(opened));
    } catch (const Exception &e) {
        QMessageBox::critical(this, QStringLiteral("Erro"), e.message());
        return;
    }
    m_preview->setReport(m_report.prepared());
    updatePageLabel();
}

} // namespace rpt
