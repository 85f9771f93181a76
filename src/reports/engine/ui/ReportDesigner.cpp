#include "reports/engine/ui/ReportDesigner.h"

#include "platform/core/Exception.h"
#include "reports/engine/ui/DesignCanvas.h"
#include "reports/engine/ui/DesignerDocument.h"
#include "reports/engine/ui/ExpressionEditor.h"
#include "reports/engine/ui/PropertyEditor.h"
#include "reports/engine/ui/ReportPreview.h"
#include "reports/engine/ui/ReportPreviewWindow.h"

#include <QCloseEvent>
#include <QDockWidget>
#include <QEventLoop>
#include <QMenu>
#include <QMessageBox>
#include <QScrollArea>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

namespace rpt {

namespace {

struct KindInfo {
    ObjectKind kind;
    const char *prefix;
    const char *caption;
};

constexpr KindInfo Kinds[] = {
    {ObjectKind::Text, "Memo", "Texto"},           {ObjectKind::Line, "Line", "Linha"},
    {ObjectKind::Rect, "Shape", "Retângulo"},      {ObjectKind::Picture, "Picture", "Imagem"},
    {ObjectKind::Barcode, "Barcode", "Código de barras"}, {ObjectKind::RichText, "Rich", "Texto formatado"},
    {ObjectKind::CheckBox, "CheckBox", "Caixa de marcação"},
};

QString prefixOf(ObjectKind kind)
{
    for (const KindInfo &k : Kinds)
        if (k.kind == kind)
            return QString::fromLatin1(k.prefix);
    return QStringLiteral("Object");
}

// "masterData" -> "MasterData"
QString bandPrefix(BandType type)
{
    QString name = bandTypeName(type);
    name[0] = name[0].toUpper();
    return name;
}

const BandType BandTypes[] = {BandType::ReportTitle, BandType::PageHeader,   BandType::ColumnHeader,
                              BandType::Header,      BandType::GroupHeader,  BandType::MasterData,
                              BandType::DetailData,  BandType::GroupFooter,  BandType::Footer,
                              BandType::ColumnFooter, BandType::PageFooter,  BandType::ReportSummary,
                              BandType::Child};

// New objects get the suite's designer font: Arial, 13 pixels (at 96 dpi).
constexpr double DefaultFontPoints = 13.0 * 72.0 / 96.0;

} // namespace

ReportDesigner::ReportDesigner(Report &report, QWidget *parent)
    : QMainWindow(parent), m_report(report), m_document(new DesignerDocument(report.layout(), this)),
      m_canvas(new DesignCanvas(m_document)), m_properties(new PropertyEditor(m_document)), m_tree(new QTreeWidget)
{
    setObjectName(QStringLiteral("ReportDesigner"));
    setWindowTitle(QStringLiteral("Editor de relatórios[*]"));
    auto *scroll = new QScrollArea;
    scroll->setWidget(m_canvas);
    scroll->setBackgroundRole(QPalette::Dark);
    setCentralWidget(scroll);
    m_tree->setObjectName(QStringLiteral("structure"));
    m_tree->setHeaderHidden(true);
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
    m_liveTimer.setInterval(300);
    connect(&m_liveTimer, &QTimer::timeout, this, &ReportDesigner::refreshLivePreview);
    connect(m_liveDock, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (visible)
            m_liveTimer.start();
    });
    buildActions();
    connect(m_document, &DesignerDocument::layoutChanged, this, [this] {
        if (m_liveDock->isVisible())
            m_liveTimer.start();
    });
    connect(m_document, &DesignerDocument::layoutChanged, this, &ReportDesigner::rebuildTree);
    connect(m_document, &DesignerDocument::selectionChanged, this, &ReportDesigner::selectInTree);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (!item)
            return;
        const int page = item->data(0, Qt::UserRole + 1).toInt();
        m_document->setCurrentPage(page);
        m_document->select(item->data(0, Qt::UserRole).toString());
    });
    connect(m_canvas, &DesignCanvas::objectDoubleClicked, this, [this] { editExpression(); });
    connect(m_document->undoStack(), &QUndoStack::cleanChanged, this, [this](bool clean) { setWindowModified(!clean); });
    rebuildTree();
    resize(1100, 750);
}

ReportDesigner::~ReportDesigner() = default;

void ReportDesigner::buildActions()
{
    QToolBar *bar = addToolBar(QStringLiteral("Editor"));
    bar->setObjectName(QStringLiteral("designerToolBar"));
    auto add = [&](const QString &name, const QString &text, const QKeySequence &key, auto slot) {
        QAction *a = bar->addAction(text, this, slot);
        a->setObjectName(name);
        if (!key.isEmpty())
            a->setShortcut(key);
        return a;
    };
    add(QStringLiteral("actSave"), QStringLiteral("Salvar"), QKeySequence::Save, [this] { save(); });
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
    for (const KindInfo &k : Kinds)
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
    add(QStringLiteral("actDuplicate"), QStringLiteral("Duplicar"), QKeySequence(Qt::CTRL | Qt::Key_D), [this] { duplicateSelection(); });
    add(QStringLiteral("actDelete"), QStringLiteral("Excluir"), QKeySequence::Delete, [this] { deleteSelection(); });
    bar->addSeparator();
    add(QStringLiteral("actExpression"), QStringLiteral("Expressão..."), QKeySequence(), [this] { editExpression(); });
    add(QStringLiteral("actPreview"), QStringLiteral("Visualizar"), QKeySequence(Qt::CTRL | Qt::Key_P), [this] { showPreview(); });
    QAction *live = m_liveDock->toggleViewAction();
    live->setObjectName(QStringLiteral("actLivePreview"));
    live->setText(QStringLiteral("Visualização ao vivo"));
    bar->addAction(live);
    add(QStringLiteral("actZoomIn"), QStringLiteral("Ampliar"), QKeySequence::ZoomIn, [this] { m_canvas->setZoom(m_canvas->pixelsPerMm() * 25.4 / 96.0 + 0.25); });
    add(QStringLiteral("actZoomOut"), QStringLiteral("Reduzir"), QKeySequence::ZoomOut, [this] { m_canvas->setZoom(m_canvas->pixelsPerMm() * 25.4 / 96.0 - 0.25); });
}

void ReportDesigner::rebuildTree()
{
    const QSignalBlocker blocker(m_tree);
    m_tree->clear();
    const Layout &layout = m_document->layout();
    for (int p = 0; p < layout.pages.size(); ++p) {
        const ReportPage &page = layout.pages[p];
        auto *pageItem = new QTreeWidgetItem(m_tree, {page.name.isEmpty() ? QStringLiteral("Página %1").arg(p + 1) : page.name});
        pageItem->setData(0, Qt::UserRole, QString());
        pageItem->setData(0, Qt::UserRole + 1, p);
        for (const Band &band : page.bands) {
            auto *bandItem = new QTreeWidgetItem(pageItem, {band.name + QStringLiteral(" (") + bandTypeName(band.type) + QLatin1Char(')')});
            bandItem->setData(0, Qt::UserRole, band.name);
            bandItem->setData(0, Qt::UserRole + 1, p);
            for (const ReportObject &object : band.objects) {
                auto *objectItem = new QTreeWidgetItem(bandItem, {object.name});
                objectItem->setData(0, Qt::UserRole, object.name);
                objectItem->setData(0, Qt::UserRole + 1, p);
            }
        }
    }
    for (const DialogPage &dialog : layout.dialogs) {
        auto *dialogItem = new QTreeWidgetItem(m_tree, {dialog.name + QStringLiteral(" (diálogo)")});
        for (const DialogControl &control : dialog.controls)
            new QTreeWidgetItem(dialogItem, {control.name + QStringLiteral(" (") + control.type + QLatin1Char(')')});
    }
    m_tree->expandAll();
    selectInTree(m_document->selection());
}

void ReportDesigner::selectInTree(const QString &name)
{
    const QSignalBlocker blocker(m_tree);
    QTreeWidgetItemIterator it(m_tree);
    for (; *it; ++it)
        if (!name.isEmpty() && (*it)->data(0, Qt::UserRole).toString() == name) {
            m_tree->setCurrentItem(*it);
            return;
        }
    m_tree->setCurrentItem(nullptr);
}

QString ReportDesigner::selectedBand() const
{
    const Layout &layout = m_document->layout();
    const QString selected = m_document->selection();
    if (layout.findBand(selected))
        return selected;
    for (const ReportPage &page : layout.pages)
        for (const Band &band : page.bands)
            for (const ReportObject &object : band.objects)
                if (object.name == selected)
                    return band.name;
    return {};
}

void ReportDesigner::addObject(ObjectKind kind)
{
    const QString band = selectedBand();
    if (band.isEmpty()) {
        QMessageBox::warning(this, QStringLiteral("Alerta"), QStringLiteral("Selecione a banda que receberá o objeto."));
        return;
    }
    const QString name = m_document->freeName(prefixOf(kind));
    m_document->apply(QStringLiteral("Inserir %1").arg(name), [&](Layout &layout) {
        ReportObject object;
        object.kind = kind;
        object.name = name;
        object.font.family = QStringLiteral("Arial");
        object.font.size = DefaultFontPoints;
        object.geometry = QRectF(0, 0, kind == ObjectKind::Line ? 50 : 30, kind == ObjectKind::Line ? 0 : 5);
        if (kind == ObjectKind::Barcode) {
            object.barcodeType = QStringLiteral("code128");
            object.geometry.setSize(QSizeF(50, 12));
        }
        layout.findBand(band)->objects.append(object);
    });
    m_document->select(name);
}

void ReportDesigner::addBand(BandType type)
{
    const QString name = m_document->freeName(bandPrefix(type));
    const int page = m_document->currentPage();
    m_document->apply(QStringLiteral("Inserir %1").arg(name), [&](Layout &layout) {
        Band band;
        band.type = type;
        band.name = name;
        layout.pages[page].bands.append(band);
    });
    m_document->select(name);
}

void ReportDesigner::addPage()
{
    const QString name = m_document->freeName(QStringLiteral("Page"));
    m_document->apply(QStringLiteral("Inserir %1").arg(name), [&](Layout &layout) {
        ReportPage page;
        page.name = name;
        layout.pages.append(page);
    });
    m_document->setCurrentPage(int(m_document->layout().pages.size()) - 1);
    m_document->select(QString());
}

void ReportDesigner::deleteSelection()
{
    const QString selected = m_document->selection();
    if (selected.isEmpty())
        return;
    m_document->apply(QStringLiteral("Excluir %1").arg(selected), [&](Layout &layout) {
        for (ReportPage &page : layout.pages) {
            page.bands.removeIf([&](const Band &b) { return b.name == selected; });
            for (Band &band : page.bands)
                band.objects.removeIf([&](const ReportObject &o) { return o.name == selected; });
        }
    });
    m_document->select(QString());
}

void ReportDesigner::duplicateSelection()
{
    const Layout &current = m_document->layout();
    const QString selected = m_document->selection();
    if (const ReportObject *object = current.findObject(selected)) {
        ReportObject copy = *object;
        copy.name = m_document->freeName(prefixOf(copy.kind));
        copy.geometry.translate(2, 2);
        const QString band = selectedBand();
        m_document->apply(QStringLiteral("Duplicar %1").arg(selected),
                          [&](Layout &layout) { layout.findBand(band)->objects.append(copy); });
        m_document->select(copy.name);
    } else if (const Band *band = current.findBand(selected)) {
        Band copy = *band;
        copy.name = m_document->freeName(bandPrefix(copy.type));
        QSet<QString> handedOut{copy.name};
        for (ReportObject &o : copy.objects) {
            o.name = m_document->freeName(prefixOf(o.kind), handedOut);
            handedOut.insert(o.name);
        }
        const int page = m_document->currentPage();
        m_document->apply(QStringLiteral("Duplicar %1").arg(selected), [&](Layout &layout) { layout.pages[page].bands.append(copy); });
        m_document->select(copy.name);
    }
}

void ReportDesigner::editExpression()
{
    const ReportObject *object = m_document->layout().findObject(m_document->selection());
    if (!object)
        return;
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

std::unique_ptr<Report> ReportDesigner::preparedCopy()
{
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
    ReportPreviewWindow window(*preview, this);
    window.exec();
}

void ReportDesigner::refreshLivePreview()
{
    const int page = m_livePreview->pageNumber();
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
    m_report.setLayout(m_document->layout());
    bool stored = true;
    try {
        stored = m_saveHandler ? m_saveHandler(m_report) : true;
    } catch (const Exception &e) {
        QMessageBox::critical(this, QStringLiteral("Erro"), e.message());
        return false;
    }
    if (stored)
        m_document->markSaved();
    return stored;
}

void ReportDesigner::showModal()
{
    setWindowModality(Qt::ApplicationModal);
    show();
    QEventLoop loop;
    connect(this, &ReportDesigner::closed, &loop, &QEventLoop::quit);
    loop.exec();
}

void ReportDesigner::closeEvent(QCloseEvent *event)
{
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
    emit closed();
}

} // namespace rpt
