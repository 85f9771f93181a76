/*
 * Main window of the report designer: it edits the report's layout through a DesignerDocument and
 * hands that layout to the Report only on save, while previews prepare a separate Report. The page
 * canvas (with rulers) and the dialog canvas share one stacked view, chosen by whether the
 * document shows a dialog. The structure tree, the property editor and an optional live preview
 * sit in docks. Each toolbar and context-menu command reads the document's selection and its
 * current page or dialog, then makes its change through one apply call, which forms one undo step
 * and may be given a reveal closure that selects what was made. The undo stack's clean state
 * drives the window's modified mark and the save prompt on close.
 */
#include "reports/engine/ui/ReportDesigner.h"

#include "platform/core/Exception.h"
#include "reports/engine/ui/DesignCanvas.h"
#include "reports/engine/ui/DesignRuler.h"
#include "reports/engine/ui/PageSetupDialog.h"
#include "reports/engine/ui/DesignerClipboard.h"
#include "reports/engine/ui/DesignerDialogCanvas.h"
#include "reports/engine/ui/DesignerDocument.h"
#include "reports/engine/ui/DesignerEdits.h"
#include "reports/engine/ui/DesignerTree.h"
#include "reports/engine/ui/ExpressionEditor.h"
#include "reports/engine/ui/NameReferences.h"
#include "reports/engine/ui/PropertyEditor.h"
#include "reports/engine/ui/ReportPreview.h"
#include "reports/engine/ui/ReportPreviewWindow.h"

#include <QCloseEvent>
#include <QDockWidget>
#include <QEventLoop>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QGridLayout>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

namespace rpt {

namespace {

// Band types in the order the "Inserir banda" menu lists them.
const BandType BandTypes[] = {BandType::ReportTitle, BandType::PageHeader,   BandType::ColumnHeader,
                              BandType::Header,      BandType::GroupHeader,  BandType::MasterData,
                              BandType::DetailData,  BandType::GroupFooter,  BandType::Footer,
                              BandType::ColumnFooter, BandType::PageFooter,  BandType::ReportSummary,
                              BandType::Child};

// The scroll area takes the canvas as its widget; the dark background role sets the area around
// the canvas apart from it.
QScrollArea *scrolled(QWidget *canvas)
{
    auto *scroll = new QScrollArea;
    scroll->setWidget(canvas);
    scroll->setBackgroundRole(QPalette::Dark);
    return scroll;
}

// The canvas's scroll area with the rulers along its top and left edges.
QWidget *withRulers(QScrollArea *scroll, DesignCanvas *canvas, DesignerDocument *document)
{
    auto *box = new QWidget;
    auto *grid = new QGridLayout(box);
    // With zero margins and spacing the rulers meet the scroll area's edges; cell (0,0) is left
    // empty as the corner.
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(new DesignRuler(Qt::Horizontal, canvas, document), 0, 1);
    grid->addWidget(new DesignRuler(Qt::Vertical, canvas, document), 1, 0);
    grid->addWidget(scroll, 1, 1);
    return box;
}

// New objects get the suite's designer font: Arial, 13 pixels (at 96 dpi).
constexpr double DefaultFontPoints = 13.0 * 72.0 / 96.0;

} // namespace

ReportDesigner::ReportDesigner(Report &report, QWidget *parent)
    : QMainWindow(parent), m_report(report), m_document(new DesignerDocument(report.layout(), this)),
      m_canvas(new DesignCanvas(m_document)), m_dialogCanvas(new DesignerDialogCanvas(m_document)), m_views(new QStackedWidget),
      m_properties(new PropertyEditor(m_document)), m_tree(new DesignerTree(m_document))
{
    setObjectName(QStringLiteral("ReportDesigner"));
    setWindowTitle(QStringLiteral("Editor de relatórios[*]"));
    // Index 0 of the stack is the page canvas with rulers and index 1 the dialog canvas; the
    // viewChanged handler below picks between them by these positions.
    m_views->addWidget(withRulers(scrolled(m_canvas), m_canvas, m_document));
    m_views->addWidget(scrolled(m_dialogCanvas));
    setCentralWidget(m_views);
    connect(m_document, &DesignerDocument::viewChanged, this,
            [this] { m_views->setCurrentIndex(m_document->currentDialog() >= 0 ? 1 : 0); });
    // Both surfaces share one context menu, built anew at each request so its enabled states match
    // the selection at that moment; the unique_ptr deletes it once exec returns.
    for (DesignerSurface *surface : {static_cast<DesignerSurface *>(m_canvas), static_cast<DesignerSurface *>(m_dialogCanvas)}) {
        surface->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(surface, &QWidget::customContextMenuRequested, this, [this, surface](const QPoint &pos) {
            std::unique_ptr<QMenu> menu(contextMenu(this));
            menu->exec(surface->mapToGlobal(pos));
        });
    }
    auto *treeDock = new QDockWidget(QStringLiteral("Estrutura"));
    treeDock->setObjectName(QStringLiteral("structureDock"));
    treeDock->setWidget(m_tree);
    addDockWidget(Qt::LeftDockWidgetArea, treeDock);
    auto *propertyDock = new QDockWidget(QStringLiteral("Propriedades"));
    propertyDock->setObjectName(QStringLiteral("propertyDock"));
    propertyDock->setWidget(m_properties);
    addDockWidget(Qt::RightDockWidgetArea, propertyDock);
    m_livePreview = new ReportPreview;
    m_livePreview->setObjectName(QStringLiteral("livePreview"));
    m_livePreview->setOutlineVisible(false);
    m_livePreview->setZoom(0.5);
    m_liveDock = new QDockWidget(QStringLiteral("Visualização"));
    m_liveDock->setObjectName(QStringLiteral("livePreviewDock"));
    m_liveDock->setWidget(m_livePreview);
    addDockWidget(Qt::RightDockWidgetArea, m_liveDock);
    m_liveDock->hide();
    // re-prepared a moment after the last change, only while it is shown
    m_liveTimer.setSingleShot(true);
    // Single-shot and restarted on every change, so a burst of edits prepares once: five changes
    // 100 ms apart give one refresh, 300 ms after the last.
    m_liveTimer.setInterval(300);
    connect(&m_liveTimer, &QTimer::timeout, this, &ReportDesigner::refreshLivePreview);
    // Showing the dock starts a refresh, since changes made while it was hidden started no timer.
    connect(m_liveDock, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (visible)
            m_liveTimer.start();
    });
    // Must run after m_liveDock exists, as it takes the dock's toggle action.
    buildActions();
    connect(m_document, &DesignerDocument::layoutChanged, this, [this] {
        if (m_liveDock->isVisible())
            m_liveTimer.start();
    });
    // also after a change: an object moved to a band of another page is followed there
    connect(m_document, &DesignerDocument::selectionChanged, this, &ReportDesigner::showSelected);
    connect(m_document, &DesignerDocument::layoutChanged, this, &ReportDesigner::showSelected);
    connect(m_canvas, &DesignCanvas::objectDoubleClicked, this, [this] { editExpression(); });
    connect(m_dialogCanvas, &DesignerSurface::itemDoubleClicked, this, &ReportDesigner::editControl);
    // The "[*]" in the title shows the modified mark while the undo stack is away from its clean
    // state.
    connect(m_document->undoStack(), &QUndoStack::cleanChanged, this, [this](bool clean) { setWindowModified(!clean); });
    resize(1100, 750);
}

ReportDesigner::~ReportDesigner() = default;

void ReportDesigner::buildActions()
{
    QToolBar *bar = addToolBar(QStringLiteral("Editor"));
    bar->setObjectName(QStringLiteral("designerToolBar"));
    // Adds a toolbar action with an object name and, when the key is not empty, a shortcut; slot
    // is any callable without arguments.
    auto add = [&](const QString &name, const QString &text, const QKeySequence &key, auto slot) {
        QAction *a = bar->addAction(text, this, slot);
        a->setObjectName(name);
        if (!key.isEmpty())
            a->setShortcut(key);
        return a;
    };
    add(QStringLiteral("actSave"), QStringLiteral("Salvar"), QKeySequence::Save, [this] { save(); });
    // Undo and redo come from the undo stack, so their enabled state and text follow it.
    QAction *undo = m_document->undoStack()->createUndoAction(this, QStringLiteral("Desfazer"));
    undo->setObjectName(QStringLiteral("actUndo"));
    undo->setShortcut(QKeySequence::Undo);
    bar->addAction(undo);
    QAction *redo = m_document->undoStack()->createRedoAction(this, QStringLiteral("Refazer"));
    redo->setObjectName(QStringLiteral("actRedo"));
    redo->setShortcut(QKeySequence::Redo);
    bar->addAction(redo);
    bar->addSeparator();
    auto *objects = new QToolButton;
    objects->setObjectName(QStringLiteral("btAddObject"));
    objects->setText(QStringLiteral("Inserir objeto"));
    objects->setPopupMode(QToolButton::InstantPopup);
    auto *objectMenu = new QMenu(objects);
    // One entry per object kind; the kind is captured by value so each entry adds its own kind.
    for (const designer::ObjectKindInfo &k : designer::objectKinds())
        objectMenu->addAction(QString::fromUtf8(k.caption), this, [this, kind = k.kind] { addObject(kind); });
    objects->setMenu(objectMenu);
    bar->addWidget(objects);
    auto *bands = new QToolButton;
    bands->setObjectName(QStringLiteral("btAddBand"));
    bands->setText(QStringLiteral("Inserir banda"));
    bands->setPopupMode(QToolButton::InstantPopup);
    auto *bandMenu = new QMenu(bands);
    for (BandType t : BandTypes)
        bandMenu->addAction(bandTypeName(t), this, [this, t] { addBand(t); });
    bands->setMenu(bandMenu);
    bar->addWidget(bands);
    add(QStringLiteral("actAddPage"), QStringLiteral("Inserir página"), QKeySequence(), [this] { addPage(); });
    add(QStringLiteral("actAddDialog"), QStringLiteral("Inserir diálogo"), QKeySequence(), [this] { addDialog(); });
    auto *controls = new QToolButton;
    controls->setObjectName(QStringLiteral("btAddControl"));
    controls->setText(QStringLiteral("Inserir controle"));
    controls->setPopupMode(QToolButton::InstantPopup);
    auto *controlMenu = new QMenu(controls);
    for (const designer::ControlKind &k : designer::controlKinds())
        controlMenu->addAction(QString::fromUtf8(k.caption), this, [this, type = QString::fromLatin1(k.type)] { addControl(type); });
    controls->setMenu(controlMenu);
    bar->addWidget(controls);
    add(QStringLiteral("actCut"), QStringLiteral("Recortar"), QKeySequence::Cut, [this] { cutSelection(); });
    add(QStringLiteral("actCopy"), QStringLiteral("Copiar"), QKeySequence::Copy, [this] { copySelection(); });
    add(QStringLiteral("actPaste"), QStringLiteral("Colar"), QKeySequence::Paste, [this] { paste(); });
    add(QStringLiteral("actDuplicate"), QStringLiteral("Duplicar"), QKeySequence(Qt::CTRL | Qt::Key_D), [this] { duplicateSelection(); });
    add(QStringLiteral("actDelete"), QStringLiteral("Excluir"), QKeySequence::Delete, [this] { deleteSelection(); });
    add(QStringLiteral("actRename"), QStringLiteral("Renomear..."), QKeySequence(Qt::Key_F2), [this] { renameSelection(); });
    add(QStringLiteral("actSelectAll"), QStringLiteral("Selecionar tudo"), QKeySequence::SelectAll, [this] { selectAll(); });
    bar->addSeparator();
    add(QStringLiteral("actExpression"), QStringLiteral("Expressão..."), QKeySequence(), [this] { editExpression(); });
    add(QStringLiteral("actPreview"), QStringLiteral("Visualizar"), QKeySequence(Qt::CTRL | Qt::Key_P), [this] { showPreview(); });
    // The dock's own toggle action, so the button and the dock's visibility stay in step.
    QAction *live = m_liveDock->toggleViewAction();
    live->setObjectName(QStringLiteral("actLivePreview"));
    live->setText(QStringLiteral("Visualização ao vivo"));
    bar->addAction(live);
    // Reads the current pixels per millimetre as a factor of 96 dpi (96 / 25.4, about 3.78 px/mm,
    // gives 1.0) and steps it up by 0.25, so 1.0 becomes 1.25.
    add(QStringLiteral("actZoomIn"), QStringLiteral("Ampliar"), QKeySequence::ZoomIn, [this] { m_canvas->setZoom(m_canvas->pixelsPerMm() * 25.4 / 96.0 + 0.25); });
    add(QStringLiteral("actPageSetup"), QStringLiteral("Configurar página"), QKeySequence(),
        [this] { PageSetupDialog::edit(m_document, this); });
    // Same conversion as zooming in, stepped down by 0.25.
    add(QStringLiteral("actZoomOut"), QStringLiteral("Reduzir"), QKeySequence::ZoomOut, [this] { m_canvas->setZoom(m_canvas->pixelsPerMm() * 25.4 / 96.0 - 0.25); });
}

void ReportDesigner::showSelected()
{
    // A name inside a dialog switches the view to that dialog and stops there; otherwise a name on
    // a page switches to that page. When both lookups give a negative index the view stays as it
    // is.
    const Layout &layout = m_document->layout();
    const QString first = m_document->selection();
    const int dialog = designer::dialogOf(layout, first);
    if (dialog >= 0) {
        m_document->setCurrentDialog(dialog);
        return;
    }
    const int page = designer::pageOf(layout, first);
    if (page >= 0)
        m_document->setCurrentPage(page);
}

QString ReportDesigner::selectedBand() const
{
    // The selected band itself, else the band holding the selected object, else an empty string.
    const Layout &layout = m_document->layout();
    const QString selected = m_document->selection();
    if (layout.findBand(selected))
        return selected;
    const Band *band = designer::bandOfObject(layout, selected);
    return band ? band->name : QString();
}

DesignerDocument::Reveal ReportDesigner::selecting(const QString &name) const
{
    // The closure keeps the document pointer and a copy of the name, so it stays usable after the
    // caller returns; apply receives it as the step's reveal.
    return [document = m_document, name] { document->select(name); };
}

void ReportDesigner::addObject(ObjectKind kind)
{
    const QString band = selectedBand();
    // Refused with a warning when no band comes from the selection or a dialog is shown, since
    // objects are placed only in page bands.
    if (band.isEmpty() || m_document->currentDialog() >= 0) {
        QMessageBox::warning(this, QStringLiteral("Alerta"), QStringLiteral("Selecione a banda que receberá o objeto."));
        return;
    }
    // The name is taken before apply, so the edit and the reveal use the same one.
    const QString name = m_document->freeName(designer::namePrefix(kind));
    m_document->apply(QStringLiteral("Inserir %1").arg(name), [&](Layout &layout) {
        ReportObject object;
        object.kind = kind;
        object.name = name;
        object.font.family = QStringLiteral("Arial");
        object.font.size = DefaultFontPoints;
        // A line starts 50 wide and 0 high, any other object 30 by 5; barcodes and cross-tabs
        // replace the size below.
        object.geometry = QRectF(0, 0, kind == ObjectKind::Line ? 50 : 30, kind == ObjectKind::Line ? 0 : 5);
        if (kind == ObjectKind::Barcode) {
            object.barcodeType = QStringLiteral("code128");
            object.geometry.setSize(QSizeF(50, 12));
        }
        if (kind == ObjectKind::CrossTab) {
            // filled in the property editor: the dataset and its fields
            object.geometry.setSize(QSizeF(120, 15));
            object.frameWidth = 0.2;
            object.crossTab.aggregates = {QStringLiteral("sum")};
        }
        // The band name was found from this layout just before the edit; growBandsToFit then lets
        // bands grow to hold the new object.
        layout.findBand(band)->objects.append(object);
        designer::growBandsToFit(layout, {name});
    }, selecting(name));
}

void ReportDesigner::addBand(BandType type)
{
    const QString name = m_document->freeName(designer::namePrefix(type));
    // The page index is read before the edit; the new band goes at the end of that page's bands.
    const int page = m_document->currentPage();
    m_document->apply(QStringLiteral("Inserir %1").arg(name), [&](Layout &layout) {
        Band band;
        band.type = type;
        band.name = name;
        layout.pages[page].bands.append(band);
    }, selecting(name));
}

void ReportDesigner::addPage()
{
    const QString name = m_document->freeName(QStringLiteral("Page"));
    m_document->apply(QStringLiteral("Inserir %1").arg(name), [&](Layout &layout) {
        ReportPage page;
        page.name = name;
        layout.pages.append(page);
    }, [document = m_document, name] {
        const QList<ReportPage> &pages = document->layout().pages;
        for (int p = 0; p < pages.size(); ++p)
            if (pages[p].name == name)
                document->setCurrentPage(p);
        document->select(QString());
    });
}

void ReportDesigner::addDialog()
{
    const QString name = m_document->freeName(QStringLiteral("DialogPage"));
    m_document->apply(QStringLiteral("Inserir %1").arg(name), [&](Layout &layout) {
        DialogPage dialog;
        dialog.name = name;
        // The caption starts out as the name.
        dialog.caption = name;
        layout.dialogs.append(dialog);
    }, selecting(name));
}

void ReportDesigner::addControl(const QString &type)
{
    const designer::ControlKind *kind = designer::controlKind(type);
    const int dialog = m_document->currentDialog();
    // An unknown type is ignored without a message; a known one with no dialog shown gets a
    // warning.
    if (!kind)
        return;
    if (dialog < 0) {
        QMessageBox::warning(this, QStringLiteral("Alerta"), QStringLiteral("Selecione o diálogo que receberá o controle."));
        return;
    }
    const QString name = m_document->freeName(designer::controlPrefix(type));
    m_document->apply(QStringLiteral("Inserir %1").arg(name), [&](Layout &layout) {
        DialogControl control;
        control.type = type;
        control.name = name;
        // cascaded from the top-left corner, so a new control does not hide one added before
        QPoint at(8, 8);
        const QList<DialogControl> &others = layout.dialogs[dialog].controls;
        // Only exact top-left matches count: with controls at (8,8) and (16,16) the new one goes
        // to (24,24), while a control at (10,10) does not block (8,8).
        while (std::any_of(others.cbegin(), others.cend(), [&](const DialogControl &c) { return c.geometry.topLeft() == at; }))
            at += QPoint(8, 8);
        control.geometry = QRect(at, kind->size);
        // Edit, list and combo boxes get no caption; every other control shows its own name as
        // caption at first.
        if (type != QLatin1String("edit") && type != QLatin1String("listbox") && type != QLatin1String("combobox"))
            control.caption = name;
        layout.dialogs[dialog].controls.append(control);
    }, selecting(name));
}

void ReportDesigner::deleteSelection()
{
    const QStringList selected = m_document->selectedNames();
    if (selected.isEmpty())
        return;
    // Stops when the user declines to delete bands that other parts of the report still cite.
    if (!confirmDeletingReferencedBands(selected))
        return;
    const int dialog = m_document->currentDialog();
    // Worked out before the removal, while the dialog index still refers to the dialog about to
    // go.
    const bool dialogGoes = dialog >= 0 && selected.contains(m_document->layout().dialogs[dialog].name);
    m_document->apply(designer::describe(QStringLiteral("Excluir"), selected), [&](Layout &layout) { designer::removeNamed(layout, selected); });
    m_document->select(QString());
    // the dialog page shown is gone: back to the report page rather than another dialog
    if (dialogGoes)
        m_document->setCurrentPage(m_document->currentPage());
}

bool ReportDesigner::confirmDeletingReferencedBands(const QStringList &selected)
{
    QStringList lines;
    for (const QString &name : selected) {
        // Only bands are checked; other selected names pass without a question.
        if (!m_document->layout().findBand(name))
            continue;
        const QStringList references = designer::referencesTo(m_document->layout(), name, selected);
        if (!references.isEmpty())
            lines.append(QStringLiteral("%1: %2").arg(name, references.join(QStringLiteral(", "))));
    }
    if (lines.isEmpty())
        return true;
    // No is the default button, so pressing Enter keeps the bands.
    return QMessageBox::question(this, QStringLiteral("Confirmação"),
                                 QStringLiteral("Estas bandas são citadas por outras partes do relatório, que ficarão "
                                                "sem elas:\n%1\n\nExcluir assim mesmo?")
                                     .arg(lines.join(QLatin1Char('\n'))),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

void ReportDesigner::duplicateSelection()
{
    const QStringList selected = m_document->selectedNames();
    const designer::NameGiver newName = newNames();
    // Shared so that the reveal, run after this method returns, can still read the names the edit
    // filled in.
    auto copies = std::make_shared<QStringList>();
    m_document->apply(
        designer::describe(QStringLiteral("Duplicar"), selected),
        [&](Layout &layout) {
            *copies = designer::duplicateNamed(layout, selected, newName);
            designer::growBandsToFit(layout, *copies);
        },
        [document = m_document, copies] { document->setSelection(*copies); });
}

designer::NameGiver ReportDesigner::newNames() const
{
    // names handed out to copies not yet in the layout count as taken
    auto handedOut = std::make_shared<QSet<QString>>();
    // The set is shared by every copy of the returned function, so two copies asking for the same
    // prefix in one duplicate or paste get different names though neither is in the layout yet.
    return [document = m_document, handedOut](const QString &prefix) {
        const QString name = document->freeName(prefix, *handedOut);
        handedOut->insert(name);
        return name;
    };
}

void ReportDesigner::copySelection()
{
    designer::copyToClipboard(m_document->layout(), m_document->selectedNames());
}

void ReportDesigner::cutSelection()
{
    const QStringList selected = m_document->selectedNames();
    // Nothing is removed when copying to the clipboard fails.
    if (!designer::copyToClipboard(m_document->layout(), selected))
        return;
    // Everything selected is copied, but only objects and bands are removed; pages, dialogs and
    // controls stay in place.
    QStringList cut = selected;
    cut.removeIf([&](const QString &name) {
        const designer::ItemKind kind = designer::kindOf(m_document->layout(), name);
        return kind != designer::ItemKind::Object && kind != designer::ItemKind::Band;
    });
    if (!confirmDeletingReferencedBands(cut))
        return;
    m_document->apply(designer::describe(QStringLiteral("Recortar"), cut), [&](Layout &layout) { designer::removeNamed(layout, cut); });
    m_document->select(QString());
}

void ReportDesigner::paste()
{
    const std::optional<Layout> fragment = designer::clipboardFragment();
    // Pasting needs a page view: with a dialog shown, or no fragment on the clipboard, nothing
    // happens.
    if (!fragment || m_document->currentDialog() >= 0)
        return;
    const QString band = selectedBand();
    const int page = m_document->currentPage();
    const designer::NameGiver newName = newNames();
    auto pasted = std::make_shared<QStringList>();
    m_document->apply(
        QStringLiteral("Colar"), [&](Layout &layout) { *pasted = designer::pasteFragment(layout, *fragment, page, band, newName); },
        [document = m_document, pasted] { document->setSelection(*pasted); });
    // The edit captures locals by reference and so runs within apply; an empty result means
    // pasteFragment placed nothing, reported as a missing band.
    if (pasted->isEmpty())
        QMessageBox::warning(this, QStringLiteral("Alerta"), QStringLiteral("Selecione a banda que receberá o objeto."));
}

void ReportDesigner::alignSelection(designer::Alignment how)
{
    // Every selected name is passed on; alignNamed decides how they are lined up, all in one undo
    // step.
    const QStringList selected = m_document->selectedNames();
    m_document->apply(designer::describe(QStringLiteral("Alinhar"), selected),
                      [&](Layout &layout) { designer::alignNamed(layout, selected, how); });
}

void ReportDesigner::renameSelection()
{
    const QString old = m_document->selection();
    // Only a name the layout knows can be renamed; an empty or stale selection does nothing.
    if (designer::kindOf(m_document->layout(), old) == designer::ItemKind::None)
        return;
    bool ok = false;
    const QString name = QInputDialog::getText(this, QStringLiteral("Renomear %1").arg(old), QStringLiteral("Novo nome:"),
                                               QLineEdit::Normal, old, &ok);
    if (!ok)
        return;
    // renameRefusal gives the reason the new name is refused, or empty; only then does rename run.
    const QString refusal = m_document->renameRefusal(old, name);
    if (!refusal.isEmpty()) {
        QMessageBox::warning(this, QStringLiteral("Alerta"), QStringLiteral("Nome inválido: ") + refusal);
        return;
    }
    m_document->rename(old, name);
}

void ReportDesigner::selectAll()
{
    const Layout &layout = m_document->layout();
    QStringList names;
    const int dialog = m_document->currentDialog();
    // Selects every control of the shown dialog or every object on the current page; bands are not
    // included, and the page index is bounds-checked before use.
    if (dialog >= 0) {
        for (const DialogControl &control : layout.dialogs[dialog].controls)
            names.append(control.name);
    } else if (m_document->currentPage() < layout.pages.size()) {
        for (const Band &band : layout.pages[m_document->currentPage()].bands)
            for (const ReportObject &object : band.objects)
                names.append(object.name);
    }
    m_document->setSelection(names);
}

QStringList ReportDesigner::selectedObjects() const
{
    QStringList objects;
    // Keeps the selected names that are objects, in selection order.
    for (const QString &name : m_document->selectedNames())
        if (m_document->layout().findObject(name))
            objects.append(name);
    return objects;
}

void ReportDesigner::moveSelectionToBand(const QString &band)
{
    const QStringList objects = selectedObjects();
    if (objects.isEmpty())
        return;
    // Moving and regrowing bands form one step, described by the object names and the target band.
    m_document->apply(designer::describe(QStringLiteral("Mover"), objects) + QStringLiteral(" para ") + band,
                      [&](Layout &layout) {
                          designer::moveObjectsToBand(layout, objects, band);
                          designer::growBandsToFit(layout, objects);
                      });
}

QMenu *ReportDesigner::contextMenu(QWidget *parent)
{
    // Built from the state at the moment of the request; the caller owns the returned menu.
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("designerContextMenu"));
    const bool any = !m_document->selectedNames().isEmpty();
    menu->addAction(QStringLiteral("Recortar"), this, [this] { cutSelection(); })->setEnabled(any);
    menu->addAction(QStringLiteral("Copiar"), this, [this] { copySelection(); })->setEnabled(any);
    menu->addAction(QStringLiteral("Colar"), this, [this] { paste(); })->setEnabled(designer::clipboardFragment().has_value());
    menu->addAction(QStringLiteral("Duplicar"), this, [this] { duplicateSelection(); })->setEnabled(any);
    menu->addAction(QStringLiteral("Excluir"), this, [this] { deleteSelection(); })->setEnabled(any);
    // Renaming needs exactly one selected name.
    menu->addAction(QStringLiteral("Renomear..."), this, [this] { renameSelection(); })->setEnabled(m_document->selectedNames().size() == 1);
    const Layout &layout = m_document->layout();
    QMenu *align = menu->addMenu(QStringLiteral("Alinhar"));
    align->setObjectName(QStringLiteral("menuAlign"));
    const designer::ItemKind firstKind = designer::kindOf(layout, m_document->selection());
    // Aligning needs at least two selected names, the first an object or a dialog control.
    align->setEnabled(m_document->selectedNames().size() > 1 &&
                      (firstKind == designer::ItemKind::Object || firstKind == designer::ItemKind::Control));
    for (const designer::AlignmentInfo &a : designer::alignments())
        align->addAction(QString::fromUtf8(a.caption), this, [this, how = a.how] { alignSelection(how); });
    const QStringList objects = selectedObjects();
    QMenu *bands = menu->addMenu(QStringLiteral("Mover para a banda"));
    bands->setObjectName(QStringLiteral("menuMoveToBand"));
    // Disabled while a dialog is shown or no object is selected, though the current page's bands
    // are still listed.
    bands->setEnabled(!objects.isEmpty() && m_document->currentDialog() < 0);
    if (m_document->currentPage() < layout.pages.size())
        for (const Band &band : layout.pages[m_document->currentPage()].bands) {
            // Two selected objects both in band A leave A disabled and every other band enabled.
            QAction *a = bands->addAction(band.name, this, [this, name = band.name] { moveSelectionToBand(name); });
            // offered only where some selected object is not yet
            a->setEnabled(std::any_of(objects.cbegin(), objects.cend(),
                                      [&](const QString &o) { return designer::bandOfObject(layout, o) != &band; }));
        }
    return menu;
}

void ReportDesigner::editExpression()
{
    // Acts only when the first selected name is an object.
    const ReportObject *object = m_document->layout().findObject(m_document->selection());
    if (!object)
        return;
    // The name is copied before the modal dialog runs; the edit finds the object again by that
    // name in the layout it is given.
    const QString name = object->name;
    ExpressionEditor editor(m_document->layout(), m_report.dataSources(), m_report.functions(), object->text, this);
    if (editor.exec() != QDialog::Accepted)
        return;
    const QString text = editor.text();
    m_document->apply(QStringLiteral("Alterar texto de %1").arg(name), [&](Layout &layout) {
        if (ReportObject *o = layout.findObject(name))
            o->text = text;
    });
}

void ReportDesigner::editControl(const QString &name)
{
    const DialogControl *control = designer::findControl(m_document->layout(), name);
    if (!control)
        return;
    // List and combo boxes edit their items, one per line; every other control edits its caption.
    const bool listed = control->type == QLatin1String("listbox") || control->type == QLatin1String("combobox");
    bool ok = false;
    if (listed) {
        const QString text = QInputDialog::getMultiLineText(this, QStringLiteral("Itens de %1").arg(name), QStringLiteral("Um item por linha:"),
                                                            control->items.join(QLatin1Char('\n')), &ok);
        if (!ok)
            return;
        QStringList items = text.split(QLatin1Char('\n'));
        // Blank or whitespace-only lines are dropped: "a\n\nb\n" gives the items a and b.
        items.removeIf([](const QString &item) { return item.trimmed().isEmpty(); });
        m_document->apply(QStringLiteral("Alterar itens de %1").arg(name),
                          [&](Layout &layout) { designer::findControl(layout, name)->items = items; });
        return;
    }
    const QString caption = QInputDialog::getText(this, QStringLiteral("Texto de %1").arg(name), QStringLiteral("Texto:"), QLineEdit::Normal,
                                                  control->caption, &ok);
    if (ok)
        m_document->apply(QStringLiteral("Alterar texto de %1").arg(name),
                          [&](Layout &layout) { designer::findControl(layout, name)->caption = caption; });
}

std::unique_ptr<Report> ReportDesigner::preparedCopy()
{
    // A separate Report gets the same data sources and functions, the options and the document's
    // current layout, so previews leave m_report's layout as it was; prepare may throw Exception,
    // which the callers catch.
    auto preview = std::make_unique<Report>();
    for (DataSource *source : m_report.dataSources())
        preview->addDataSource(source);
    for (const UserFunction &f : m_report.functions())
        preview->registerFunction(f);
    preview->options() = m_report.options();
    preview->setLayout(m_document->layout());
    preview->prepare();
    return preview;
}

void ReportDesigner::showPreview()
{
    std::unique_ptr<Report> preview;
    try {
        preview = preparedCopy();
    } catch (const Exception &e) {
        QMessageBox::critical(this, QStringLiteral("Erro"), e.message());
        return;
    }
    // The prepared copy lives until the modal window closes and is destroyed when this method
    // returns.
    ReportPreviewWindow window(*preview, this);
    window.exec();
}

void ReportDesigner::refreshLivePreview()
{
    // The page shown is kept across the refresh.
    const int page = m_livePreview->pageNumber();
    // Detached first, since the assignment below destroys the report whose prepared result the
    // preview is showing.
    m_livePreview->setReport(nullptr);
    try {
        m_live = preparedCopy();
        m_liveDock->setWindowTitle(QStringLiteral("Visualização"));
    } catch (const Exception &e) {
        m_live.reset();
        // the error is shown in the title: a box at every keystroke would be a nuisance
        m_liveDock->setWindowTitle(QStringLiteral("Visualização - ") + e.message());
        return;
    }
    m_livePreview->setReport(m_live->prepared());
    m_livePreview->setPageNumber(page);
}

bool ReportDesigner::save()
{
    // The document's layout goes to the report before saving; a thrown Exception shows its message
    // and returns false without marking the document saved.
    m_report.setLayout(m_document->layout());
    bool stored = true;
    try {
        // a layout the reader would refuse is never handed over to be stored
        m_report.save();
        // With a save handler, its result decides whether the layout counts as stored; without
        // one, saving the report is enough.
        stored = m_saveHandler ? m_saveHandler(m_report) : true;
    } catch (const Exception &e) {
        QMessageBox::critical(this, QStringLiteral("Erro"), e.message());
        return false;
    }
    // Only a stored layout marks the document saved.
    if (stored)
        m_document->markSaved();
    return stored;
}

void ReportDesigner::showModal()
{
    // Blocks in a local event loop until closed is emitted, which happens only when a close is
    // accepted.
    setWindowModality(Qt::ApplicationModal);
    show();
    QEventLoop loop;
    connect(this, &ReportDesigner::closed, &loop, &QEventLoop::quit);
    loop.exec();
}

void ReportDesigner::closeEvent(QCloseEvent *event)
{
    // Cancel, or Yes followed by a failed save, keeps the window open; No closes without saving.
    if (m_document->isModified()) {
        const auto answer = QMessageBox::question(this, QStringLiteral("Confirmação"),
                                                  QStringLiteral("Salvar as alterações do relatório?"),
                                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel || (answer == QMessageBox::Yes && !save())) {
            event->ignore();
            return;
        }
    }
    event->accept();
    // Emitted only after accepting, which ends the loop in showModal.
    emit closed();
}

} // namespace rpt
