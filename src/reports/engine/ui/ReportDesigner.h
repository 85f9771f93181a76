#pragma once

#include "reports/engine/Report.h"

#include <QMainWindow>
#include <QTimer>
#include <functional>

class QDockWidget;
class QTreeWidget;

namespace rpt {

class DesignCanvas;
class DesignerDocument;
class PropertyEditor;
class ReportPreview;

// The report designer: a tree of pages, bands and objects, the page canvas,
// the property editor, adding/deleting/duplicating objects and bands, the
// expression editor, a preview with the host's data, undo/redo, and saving
// through the host (which decides where the layout goes).
class ReportDesigner : public QMainWindow {
    Q_OBJECT
public:
    // Receives the report with the designed layout; true when it was stored.
    using SaveHandler = std::function<bool(Report &)>;

    explicit ReportDesigner(Report &report, QWidget *parent = nullptr);
    ~ReportDesigner() override;

    void setSaveHandler(SaveHandler handler) { m_saveHandler = std::move(handler); }
    DesignerDocument *document() const { return m_document; }
    DesignCanvas *canvas() const { return m_canvas; }
    PropertyEditor *properties() const { return m_properties; }
    QTreeWidget *structure() const { return m_tree; }

    bool save();
    // Shows the designer and returns when it is closed.
    void showModal();

    void addObject(ObjectKind kind);
    void addBand(BandType type);
    void addPage();
    void deleteSelection();
    void duplicateSelection();
    void editExpression();
    void showPreview();
    // The preview beside the canvas, prepared again after changes while shown.
    ReportPreview *livePreview() const { return m_livePreview; }
    QDockWidget *livePreviewDock() const { return m_liveDock; }

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildActions();
    void rebuildTree();
    void selectInTree(const QString &name);
    QString selectedBand() const;
    std::unique_ptr<Report> preparedCopy();
    void refreshLivePreview();

    Report &m_report;
    DesignerDocument *m_document;
    DesignCanvas *m_canvas;
    PropertyEditor *m_properties;
    QTreeWidget *m_tree;
    SaveHandler m_saveHandler;
    ReportPreview *m_livePreview = nullptr;
    QDockWidget *m_liveDock = nullptr;
    QTimer m_liveTimer;
    std::unique_ptr<Report> m_live;
};

} // namespace rpt
