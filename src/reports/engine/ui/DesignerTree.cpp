/*
 * Shows the layout as a tree: report pages hold bands, bands hold objects, and dialog pages hold
 * controls. The tree's selection is kept the same as the document's in both directions. The
 * document's layoutChanged signal rebuilds the tree and selectionChanged marks the selected items,
 * while signal blockers stop those updates from reaching chosen. Choosing items in the tree sets
 * the document's current page or dialog and then its selection.
 */
#include "reports/engine/ui/DesignerTree.h"

#include "reports/engine/ui/DesignerDocument.h"

namespace rpt {

namespace {

// Each item carries the name of its item plus the index of its page or dialog; the unused index is
// -1.
enum TreeRole { NameRole = Qt::UserRole, PageRole, DialogRole };

QTreeWidgetItem *treeItem(QTreeWidgetItem *parent, const QString &text, const QString &name, int page, int dialog)
{
    auto *item = new QTreeWidgetItem(parent, {text});
    item->setData(0, NameRole, name);
    item->setData(0, PageRole, page);
    item->setData(0, DialogRole, dialog);
    return item;
}

} // namespace

DesignerTree::DesignerTree(DesignerDocument *document, QWidget *parent) : QTreeWidget(parent), m_document(document)
{
    setObjectName(QStringLiteral("structure"));
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(document, &DesignerDocument::layoutChanged, this, &DesignerTree::rebuild);
    connect(document, &DesignerDocument::selectionChanged, this, &DesignerTree::showSelection);
    connect(this, &QTreeWidget::itemSelectionChanged, this, &DesignerTree::chosen);
    rebuild();
}

void DesignerTree::rebuild()
{
    // Blocked so that clearing and refilling the tree does not reach chosen and wipe the
    // document's selection.
    const QSignalBlocker blocker(this);
    clear();
    const Layout &layout = m_document->layout();
    for (int p = 0; p < layout.pages.size(); ++p) {
        const ReportPage &page = layout.pages[p];
        // Page items carry an empty name, so showSelection never marks them; a page without a name
        // is shown as "Página" and its number, counted from 1.
        auto *pageItem = treeItem(invisibleRootItem(), page.name.isEmpty() ? QStringLiteral("Página %1").arg(p + 1) : page.name,
                                  QString(), p, -1);
        for (const Band &band : page.bands) {
            auto *bandItem = treeItem(pageItem, band.name + QStringLiteral(" (") + bandTypeName(band.type) + QLatin1Char(')'), band.name, p, -1);
            for (const ReportObject &object : band.objects)
                treeItem(bandItem, object.name, object.name, p, -1);
        }
    }
    for (int d = 0; d < layout.dialogs.size(); ++d) {
        const DialogPage &dialog = layout.dialogs[d];
        auto *dialogItem = treeItem(invisibleRootItem(), dialog.name + QStringLiteral(" (diálogo)"), dialog.name, -1, d);
        for (const DialogControl &control : dialog.controls)
            treeItem(dialogItem, control.name + QStringLiteral(" (") + control.type + QLatin1Char(')'), control.name, -1, d);
    }
    expandAll();
    showSelection();
}

void DesignerTree::showSelection()
{
    const QSignalBlocker blocker(this);
    // The first selected name becomes the current item. NoUpdate moves the current item without
    // changing the selection just set; with no match, the current item is cleared.
    const QString first = m_document->selection();
    clearSelection();
    QTreeWidgetItem *current = nullptr;
    for (QTreeWidgetItemIterator it(this); *it; ++it) {
        const QString name = (*it)->data(0, NameRole).toString();
        if (name.isEmpty() || !m_document->isSelected(name))
            continue;
        (*it)->setSelected(true);
        if (name == first)
            current = *it;
    }
    setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
}

void DesignerTree::chosen()
{
    QTreeWidgetItem *current = currentItem();
    if (current && current->isSelected()) {
        // Dialog items carry a dialog index of 0 or more; every other item carries -1 there and a
        // page index instead.
        const int dialog = current->data(0, DialogRole).toInt();
        if (dialog >= 0)
            m_document->setCurrentDialog(dialog);
        else
            m_document->setCurrentPage(current->data(0, PageRole).toInt());
    }
    // the item clicked last is the one the property editor shows
    QStringList names;
    if (current && current->isSelected())
        names.append(current->data(0, NameRole).toString());
    for (QTreeWidgetItem *item : selectedItems())
        names.append(item->data(0, NameRole).toString());
    m_document->setSelection(names);
}

} // namespace rpt
