/*
 * Shows and edits the properties of the document's selection as a two-column table of names and
 * values. target() decides what is shown: the selected items of the primary selection's kind, else
 * the current dialog page, else the current report page. refresh() rebuilds the rows from that
 * kind's schema attributes plus a few extra rows, leaving a value blank where the selected items
 * differ. Editing a value cell reaches edited(), which checks it with refusal(), sends names
 * through the document's rename() and applies any other change to every target as one
 * document->apply() step. refresh() runs on every layout, selection or view change, and m_filling
 * keeps its own cell writes from counting as edits.
 */
#include "reports/engine/ui/PropertyEditor.h"

#include "reports/engine/BarcodeRenderer.h"
#include "reports/engine/LayoutSchema.h"
#include "reports/engine/ui/DesignerDocument.h"
#include "reports/engine/ui/StyleRulesDialog.h"

#include <QComboBox>
#include <QHeaderView>
#include <QMessageBox>
#include <stdexcept>

namespace rpt {

using designer::ItemKind;

namespace {

// Extra rows that are not schema attributes; edited() and refusal() recognise them by this
// first-column text.
const QString ContentRow = QStringLiteral("(conteúdo)");
const QString BandRow = QStringLiteral("(banda)");
const QString ItemsRow = QStringLiteral("(itens)");
// Schema attribute names whose rows get special handling.
const QString NameRow = QStringLiteral("name");
const QString BarcodeTypeRow = QStringLiteral("barcodeType");
const QString RulesRow = QStringLiteral("(regras)");

// Finders that work on a const or a mutable layout alike.
const auto findObject = [](auto &layout, const QString &name) { return layout.findObject(name); };
const auto findBand = [](auto &layout, const QString &name) { return layout.findBand(name); };
const auto findDialog = [](auto &layout, const QString &name) { return designer::findDialog(layout, name); };
const auto findControl = [](auto &layout, const QString &name) { return designer::findControl(layout, name); };
// The finder ignores the name and returns the page at index, or null past the last page; callers
// pass a single empty name so the page is visited once.
auto findPage(int index)
{
    return [index](auto &layout, const QString &) { return index < layout.pages.size() ? &layout.pages[index] : nullptr; };
}

void addRow(QTableWidget *table, const QString &property, const QStringList &values, bool editable)
{
    // Appends a row; the property cell is never editable, and the value cell is editable only when
    // editable is set.
    const int row = table->rowCount();
    table->insertRow(row);
    auto *name = new QTableWidgetItem(property);
    name->setFlags(Qt::ItemIsEnabled);
    table->setItem(row, 0, name);
    // Shared when every value equals the first: ["10", "10", "12"] counts 2 of 3, so the cell is
    // blank with a tooltip. An empty list also counts as shared and shows an empty value.
    const bool shared = values.count(values.value(0)) == values.size();
    auto *value = new QTableWidgetItem(shared ? values.value(0) : QString());
    if (!shared)
        value->setToolTip(QStringLiteral("Valores diferentes nos itens selecionados"));
    // Read-only values stay selectable but cannot be edited.
    if (!editable)
        value->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    table->setItem(row, 1, value);
}

template <typename Find>
QStringList valuesOf(const Layout &layout, const QStringList &names, Find find, const auto &get)
{
    // Names the finder does not find are left out, so the list can be shorter than names.
    QStringList values;
    for (const QString &name : names)
        if (const auto *target = find(layout, name))
            values.append(get(*target));
    return values;
}

template <typename T, typename Find>
void fillShared(QTableWidget *table, const Layout &layout, const QStringList &names, const schema::Attributes<T> &attributes, Find find)
{
    for (const auto &a : attributes) {
        const QString property = QString::fromLatin1(a.name);
        // set when a layout that inherits is stored, never by hand
        if (property == QLatin1String("inherited"))
            continue;
        // The name is editable only with one item selected, since several items cannot share one
        // name.
        addRow(table, property, valuesOf(layout, names, find, a.get), names.size() == 1 || property != NameRow);
    }
}

// A cross-tab's own properties show when every selected object is one.
const schema::Attributes<ReportObject> &objectAttributesOf(const Layout &layout, const QStringList &names)
{
    // A missing name counts as not a cross-tab, so any non-cross-tab or unknown name gives the
    // general object attributes.
    for (const QString &name : names)
        if (const ReportObject *o = layout.findObject(name); !o || o->kind != ObjectKind::CrossTab)
            return schema::objectAttributes();
    return schema::objectAttributes(ObjectKind::CrossTab);
}

template <typename T, typename Find>
void setShared(Layout &layout, const QStringList &names, const schema::Attributes<T> &attributes, const QString &property,
               const QString &value, Find find)
{
    // Sets the value on each target that is found, through the attribute's setter; a property
    // matching no attribute changes nothing.
    for (const auto &a : attributes)
        if (property == QLatin1String(a.name))
            for (const QString &name : names)
                if (T *target = find(layout, name))
                    a.set(*target, value);
}

QStringList splitItems(const QString &value)
{
    QStringList items;
    // Items are separated by ';' and trimmed, and blank ones are dropped: "A; B;; ; C" gives A, B
    // and C.
    for (const QString &item : value.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!item.trimmed().isEmpty())
            items.append(item.trimmed());
    return items;
}

} // namespace

PropertyEditor::PropertyEditor(DesignerDocument *document, QWidget *parent) : QTableWidget(0, 2, parent), m_document(document)
{
    setObjectName(QStringLiteral("propertyEditor"));
    setHorizontalHeaderLabels({QStringLiteral("Propriedade"), QStringLiteral("Valor")});
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->hide();
    connect(document, &DesignerDocument::layoutChanged, this, &PropertyEditor::refresh);
    connect(document, &DesignerDocument::selectionChanged, this, &PropertyEditor::refresh);
    connect(document, &DesignerDocument::viewChanged, this, &PropertyEditor::refresh);
    // Every cell change comes here, including those made by refresh() and by the barcode combo.
    connect(this, &QTableWidget::cellChanged, this, &PropertyEditor::edited);
    // Only the rules row reacts to a double-click, since it cannot be edited in place.
    connect(this, &QTableWidget::cellDoubleClicked, this, [this](int row) {
        if (item(row, 0) && item(row, 0)->text() == RulesRow)
            editRules();
    });
    refresh();
}

int PropertyEditor::rowOf(const QString &property) const
{
    for (int r = 0; r < rowCount(); ++r)
        if (item(r, 0) && item(r, 0)->text() == property)
            return r;
    return -1;
}

PropertyEditor::Target PropertyEditor::target() const
{
    const Layout &layout = m_document->layout();
    Target t;
    t.page = m_document->currentPage();
    // The kind follows the document's selection; of the selected names only those of that kind are
    // kept, so a mixed selection shows one kind.
    t.kind = designer::kindOf(layout, m_document->selection());
    if (t.kind != ItemKind::None) {
        for (const QString &name : m_document->selectedNames())
            if (designer::kindOf(layout, name) == t.kind)
                t.names.append(name);
    } else if (m_document->currentDialog() >= 0) {
        t.kind = ItemKind::Dialog;
        t.names = {layout.dialogs[m_document->currentDialog()].name};
    }
    return t;
}

void PropertyEditor::refresh()
{
    // Raised while rows are written so that edited() ignores the cellChanged signals this causes.
    m_filling = true;
    // Clearing the rows also removes any combo placed in a cell, so each refresh builds the
    // barcode combo again.
    setRowCount(0);
    const Layout &layout = m_document->layout();
    const Target t = target();
    switch (t.kind) {
    case ItemKind::Object:
        fillShared(this, layout, t.names, objectAttributesOf(layout, t.names), findObject);
        addRow(this, ContentRow, valuesOf(layout, t.names, findObject, [](const ReportObject &o) { return o.text; }), true);
        addRow(this, BandRow, valuesOf(layout, t.names, [](const Layout &l, const QString &n) { return designer::bandOfObject(l, n); },
                                       [](const Band &b) { return b.name; }),
               true);
        // Runs after the rows exist; it needs the barcodeType row, present only when the attribute
        // set has one.
        offerBarcodeTypes();
        // Style rules are shown only for a single object that is not a cross-tab, as a count that
        // a double-click opens.
        if (const ReportObject *o = layout.findObject(t.names.value(0)); t.names.size() == 1 && o && o->kind != ObjectKind::CrossTab)
            addRow(this, RulesRow,
                   {o->rules.isEmpty() ? QStringLiteral("nenhuma") : QStringLiteral("%1 regra(s)").arg(o->rules.size())}, false);
        break;
    case ItemKind::Band:
        fillShared(this, layout, t.names, schema::bandAttributes(), findBand);
        break;
    case ItemKind::Dialog:
        fillShared(this, layout, t.names, schema::dialogAttributes(), findDialog);
        break;
    case ItemKind::Control:
        fillShared(this, layout, t.names, schema::controlAttributes(), findControl);
        addRow(this, ItemsRow,
               valuesOf(layout, t.names, findControl, [](const DialogControl &c) { return c.items.join(QStringLiteral("; ")); }), true);
        break;
    case ItemKind::None:
        // With nothing selected and no dialog page current, the report page's own attributes are
        // shown.
        if (t.page < layout.pages.size())
            fillShared(this, layout, {QString()}, schema::pageAttributes(), findPage(t.page));
        break;
    }
    m_filling = false;
}

void PropertyEditor::editRules()
{
    const Target t = target();
    const ReportObject *object = t.kind == ItemKind::Object && t.names.size() == 1 ? m_document->layout().findObject(t.names[0]) : nullptr;
    if (!object || object->kind == ObjectKind::CrossTab)
        return;
    // Opened without blocking and deleted on close; the object's name is captured rather than a
    // pointer and looked up again on accept, so an object that is gone by then is skipped.
    auto *dialog = new StyleRulesDialog(object->rules, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const QString name = object->name;
    connect(dialog, &QDialog::accepted, this, [this, dialog, name] {
        const QList<StyleRule> rules = dialog->rules();
        m_document->apply(QStringLiteral("Alterar regras"), [&](Layout &layout) {
            if (ReportObject *o = layout.findObject(name))
                o->rules = rules;
        });
    });
    dialog->open();
}

void PropertyEditor::offerBarcodeTypes()
{
    const int row = rowOf(BarcodeTypeRow);
    if (row < 0)
        return;
    auto *types = new QComboBox(this);
    types->setObjectName(QStringLiteral("barcodeTypes"));
    types->addItems(BarcodeRenderer::types());
    // a blank stands for differing values (or the default, code128)
    const QString current = item(row, 1)->text();
    // A value missing from the type list, like a blank, leaves no type selected, at index -1.
    types->setCurrentIndex(current.isEmpty() ? -1 : int(BarcodeRenderer::types().indexOf(current)));
    // Choosing a type writes the value cell, which raises cellChanged and so passes through
    // edited() and its checks like typed text. The captured row stays right because refresh()
    // rebuilds the combo together with the rows.
    connect(types, &QComboBox::textActivated, this, [this, row](const QString &type) {
        if (QTableWidgetItem *value = item(row, 1); value && value->text() != type)
            value->setText(type);  // applied as if typed
    });
    setCellWidget(row, 1, types);
}

QString PropertyEditor::refusal(const Target &t, const QString &property, const QString &value) const
{
    const Layout &layout = m_document->layout();
    // A name change is judged by the document for the first target name; an empty result means the
    // value is accepted.
    if (property == NameRow && t.kind != ItemKind::None)
        return m_document->renameRefusal(t.names.value(0), value);
    if (t.kind == ItemKind::Object && property == BandRow && !layout.findBand(value))
        return QStringLiteral("a banda \"%1\" não existe").arg(value);
    // An empty barcode type is allowed.
    if (t.kind == ItemKind::Object && property == BarcodeTypeRow && !value.isEmpty() && !BarcodeRenderer::isKnownType(value))
        return QStringLiteral("tipo de código de barras desconhecido \"%1\" (tipos: %2)")
            .arg(value, BarcodeRenderer::types().join(QStringLiteral(", ")));
    if (t.kind == ItemKind::Control && property == QLatin1String("type") && !designer::controlKind(value))
        return QStringLiteral("tipo de controle desconhecido \"%1\"").arg(value);
    return {};
}

void PropertyEditor::edited(int row, int column)
{
    if (m_filling || column != 1)
        return;
    // Only value cells count; the property comes from the first column of the same row.
    const QString property = item(row, 0)->text();
    const QString value = item(row, 1)->text();
    const Target t = target();
    QString error = refusal(t, property, value);
    // Renames go through the document's rename() instead of an attribute setter, and only for the
    // first target name.
    if (error.isEmpty() && property == NameRow && t.kind != ItemKind::None) {
        m_document->rename(t.names.value(0), value);
        return;
    }
    if (error.isEmpty()) {
        try {
            m_document->apply(QStringLiteral("Alterar %1").arg(property), [&](Layout &layout) {
                switch (t.kind) {
                case ItemKind::Object:
                    // After a band, top or height change, growBandsToFit() runs for the edited
                    // objects.
                    if (property == BandRow)
                        designer::moveObjectsToBand(layout, t.names, value);
                    else if (property == ContentRow)
                        for (const QString &name : t.names)
                            layout.findObject(name)->text = value;
                    else
                        setShared(layout, t.names, objectAttributesOf(layout, t.names), property, value, findObject);
                    if (property == BandRow || property == QLatin1String("top") || property == QLatin1String("height"))
                        designer::growBandsToFit(layout, t.names);
                    break;
                case ItemKind::Band:
                    setShared(layout, t.names, schema::bandAttributes(), property, value, findBand);
                    break;
                case ItemKind::Dialog: setShared(layout, t.names, schema::dialogAttributes(), property, value, findDialog); break;
                case ItemKind::Control:
                    // The items text is split once with splitItems(), and the same list is given
                    // to every selected control.
                    if (property == ItemsRow)
                        for (const QString &name : t.names)
                            designer::findControl(layout, name)->items = splitItems(value);
                    else
                        setShared(layout, t.names, schema::controlAttributes(), property, value, findControl);
                    break;
                case ItemKind::None:
                    // The page finder ignores the name, so one empty name stands for the current
                    // page.
                    setShared(layout, {QString()}, schema::pageAttributes(), property, value, findPage(t.page));
                    break;
                }
            });
        } catch (const std::invalid_argument &e) {
            // A setter that rejects the value throws; its message becomes the error shown below.
            error = QString::fromStdString(e.what());
        }
    }
    // After a refused or failed edit the warning names the property, and refresh() puts the
    // layout's values back into the table.
    if (!error.isEmpty()) {
        QMessageBox::warning(this, QStringLiteral("Alerta"), QStringLiteral("Valor inválido para %1: %2").arg(property, error));
        refresh();
        return;
    }
}

} // namespace rpt
