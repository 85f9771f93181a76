#pragma once

#include "reports/engine/Report.h"
#include "reports/engine/ui/DesignerDocument.h"
#include "reports/engine/ui/DesignerEdits.h"
#include "reports/engine/ui/DesignerTree.h"

#include <QMainWindow>
#include <QTimer>
#include <functional>

class QDockWidget;
class QMenu;
class QStackedWidget;

namespace rpt {

class DesignCanvas;
class DesignerDialogCanvas;
class PropertyEditor;
class ReportPreview;

// The report designer: a tree of pages, bands, objects, dialog pages and
// their controls, the canvas of the report page or dialog page chosen, the
// property editor, adding/deleting/duplicating (the whole selection at once),
// moving objects to another band, the expression editor, a preview with the
// host's data, undo/redo, and saving through the host (which decides where
// the layout goes).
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
    DesignerDialogCanvas *dialogCanvas() const { return m_dialogCanvas; }
    PropertyEditor *properties() const { return m_properties; }
    QTreeWidget *structure() const { return m_tree; }

    bool save();
    // Shows the designer and returns when it is closed.
    void showModal();

    void addObject(ObjectKind kind);
    void addBand(BandType type);
    void addPage();
    void addDialog();
    // A control of the given type (see the layout format) on the dialog page shown.
    void addControl(const QString &type);
    void deleteSelection();
    void duplicateSelection();
    // The selected objects and bands onto the clipboard; cutting also deletes them.
    void copySelection();
    void cutSelection();
    // Objects from the clipboard into the selected band (or the band of the
    // selected object), bands at the end of the page shown.
    void paste();
    // Lines the selected objects or controls up with the first one selected.
    void alignSelection(designer::Alignment how);
    // Asks a new name for the selected band, object, dialog page or control
    // and renames it with everything that names it.
    void renameSelection();
    // Every object of the report page shown, or every control of the dialog page.
    void selectAll();
    // Moves the selected objects into the band, where they keep their position.
    void moveSelectionToBand(const QString &band);
    // The canvas's context menu for the current selection (the caller owns it).
    QMenu *contextMenu(QWidget *parent);
    void editExpression();
    // A dialog control's text, or the entries of a list or combo box (one a line).
    void editControl(const QString &name);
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
    // Shows the report page or dialog page holding the first selected item.
    void showSelected();
    QString selectedBand() const;
    // Selects what an insertion added, when made and when redone (which
    // shows its page or dialog page).
    DesignerDocument::Reveal selecting(const QString &name) const;
    // The report objects among the selected items.
    QStringList selectedObjects() const;
    std::unique_ptr<Report> preparedCopy();
    // Gives names not used in the layout nor given before by the same giver.
    designer::NameGiver newNames() const;
    void refreshLivePreview();
    // Bands among the selection that other parts name: the references are
    // listed and the user asked first. True to go on.
    bool confirmDeletingReferencedBands(const QStringList &selected);

    Report &m_report;
    DesignerDocument *m_document;
    DesignCanvas *m_canvas;
    DesignerDialogCanvas *m_dialogCanvas;
    QStackedWidget *m_views;
    PropertyEditor *m_properties;
    DesignerTree *m_tree;
    SaveHandler m_saveHandler;
    ReportPreview *m_livePreview = nullptr;
    QDockWidget *m_liveDock = nullptr;
    QTimer m_liveTimer;
    std::unique_ptr<Report> m_live;
};

} // namespace rpt
