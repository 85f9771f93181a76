/*
 * Locates named bands, report objects, dialog pages and dialog controls in a Layout, and carries
 * out the designer's edits that reach across bands, pages or dialogs. The finders search every
 * page, band and dialog by name, and the edits build on them: moving objects removes them and then
 * appends them elsewhere, aligning moves or sizes them and then grows their bands, and duplicating
 * copies them and renames each copy through the caller's NameGiver. Static tables list the object
 * kinds, control kinds and alignments the designer offers, together with their name prefixes and
 * captions.
 */
#include "reports/engine/ui/DesignerEdits.h"

#include <algorithm>

namespace rpt::designer {

namespace {

// Serves const and non-const layouts with one body; the return type follows the constness of L, so
// the const overload gets a const Band pointer. Searching stops at the first band holding an
// object of that name, and gives nullptr when no band holds one.
template <typename L>
auto bandOf(L &layout, const QString &objectName) -> decltype(&layout.pages[0].bands[0])
{
    for (auto &page : layout.pages)
        for (auto &band : page.bands)
            for (const ReportObject &object : band.objects)
                if (object.name == objectName)
                    return &band;
    return nullptr;
}

// Same scheme as bandOf, over every dialog's controls; gives nullptr when no control has the name.
template <typename L>
auto controlIn(L &layout, const QString &controlName) -> decltype(&layout.dialogs[0].controls[0])
{
    for (auto &dialog : layout.dialogs)
        for (auto &control : dialog.controls)
            if (control.name == controlName)
                return &control;
    return nullptr;
}

} // namespace

const QList<ObjectKindInfo> &objectKinds()
{
    // Built once on first call and returned by reference, so the ObjectKindInfo pointers and the
    // prefixes stay valid for the whole program.
    static const QList<ObjectKindInfo> kinds = {
        {ObjectKind::Text, "Memo", "Texto"},
        {ObjectKind::Line, "Line", "Linha"},
        {ObjectKind::Rect, "Shape", "Retângulo"},
        {ObjectKind::Picture, "Picture", "Imagem"},
        {ObjectKind::Barcode, "Barcode", "Código de barras"},
        {ObjectKind::RichText, "Rich", "Texto formatado"},
        {ObjectKind::CheckBox, "CheckBox", "Caixa de marcação"},
        {ObjectKind::CrossTab, "Cross", "Tabela cruzada"},
    };
    return kinds;
}

QString namePrefix(ObjectKind kind)
{
    for (const ObjectKindInfo &k : objectKinds())
        if (k.kind == kind)
            return QString::fromLatin1(k.prefix);
    // Used for a kind that has no entry in the table.
    return QStringLiteral("Object");
}

// "masterData" -> "MasterData"
QString namePrefix(BandType type)
{
    // bandTypeName gives a lower-camel name, and only its first letter is raised.
    QString name = bandTypeName(type);
    name[0] = name[0].toUpper();
    return name;
}

QString controlPrefix(const QString &type)
{
    const ControlKind *kind = controlKind(type);
    // Unknown control types fall back to the prefix "Control".
    return kind ? QString::fromLatin1(kind->prefix) : QStringLiteral("Control");
}

const QList<ControlKind> &controlKinds()
{
    // The size is what a new control of that kind gets, and what designedGeometry uses for a
    // control stored without a size.
    static const QList<ControlKind> kinds = {
        {"label", "Label", "Rótulo", {100, 16}},
        {"edit", "Edit", "Campo de edição", {120, 22}},
        {"button", "Button", "Botão", {75, 25}},
        {"speedbutton", "SpeedButton", "Botão rápido", {24, 24}},
        {"checkbox", "CheckBox", "Caixa de marcação", {120, 20}},
        {"combobox", "ComboBox", "Caixa de combinação", {120, 22}},
        {"listbox", "ListBox", "Lista", {150, 120}},
    };
    return kinds;
}

const ControlKind *controlKind(const QString &type)
{
    for (const ControlKind &kind : controlKinds())
        if (type == QLatin1String(kind.type))
            return &kind;
    return nullptr;
}

QRect designedGeometry(const DialogControl &control)
{
    QRect g = control.geometry;
    // A stored width or height of zero or less counts as no size at all. An "edit" at 0x0 is
    // designed at 120x22; a type missing from the table gets 100x25. The position is kept either
    // way.
    if (g.width() <= 0 || g.height() <= 0) {
        const ControlKind *kind = controlKind(control.type);
        g.setSize(kind ? kind->size : QSize(100, 25));
    }
    return g;
}

ItemKind kindOf(const Layout &layout, const QString &name)
{
    // Checked in the order object, band, dialog, control; since names are unique within a layout,
    // at most one of these lookups can succeed.
    if (name.isEmpty())
        return ItemKind::None;
    if (layout.findObject(name))
        return ItemKind::Object;
    if (layout.findBand(name))
        return ItemKind::Band;
    if (layout.findDialog(name))
        return ItemKind::Dialog;
    if (findControl(layout, name))
        return ItemKind::Control;
    return ItemKind::None;
}

const Band *bandOfObject(const Layout &layout, const QString &objectName)
{
    return bandOf(layout, objectName);
}

Band *bandOfObject(Layout &layout, const QString &objectName)
{
    return bandOf(layout, objectName);
}

int pageOf(const Layout &layout, const QString &name)
{
    // The name may be a band itself or an object inside one. The page is then found by comparing
    // the band's address with each band in turn, so this works only while that band pointer is
    // still valid.
    const Band *band = layout.findBand(name);
    if (!band)
        band = bandOfObject(layout, name);
    for (int p = 0; band && p < layout.pages.size(); ++p)
        for (const Band &b : layout.pages[p].bands)
            if (&b == band)
                return p;
    return -1;
}

int dialogOf(const Layout &layout, const QString &name)
{
    // A name matches either the dialog page itself or one of its controls.
    for (int d = 0; d < layout.dialogs.size(); ++d) {
        const DialogPage &dialog = layout.dialogs[d];
        if (dialog.name == name)
            return d;
        for (const DialogControl &control : dialog.controls)
            if (control.name == name)
                return d;
    }
    return -1;
}

const DialogPage *findDialog(const Layout &layout, const QString &dialogName)
{
    return layout.findDialog(dialogName);
}

DialogPage *findDialog(Layout &layout, const QString &dialogName)
{
    for (DialogPage &dialog : layout.dialogs)
        if (dialog.name == dialogName)
            return &dialog;
    return nullptr;
}

const DialogControl *findControl(const Layout &layout, const QString &controlName)
{
    return controlIn(layout, controlName);
}

DialogControl *findControl(Layout &layout, const QString &controlName)
{
    return controlIn(layout, controlName);
}

QString describe(const QString &verb, const QStringList &names)
{
    // One name gives "Mover Memo1"; three give "Mover 3 itens". An empty list gives "Mover 0
    // itens".
    return names.size() == 1 ? verb + QLatin1Char(' ') + names.first() : QStringLiteral("%1 %2 itens").arg(verb).arg(names.size());
}

void removeNamed(Layout &layout, const QStringList &names)
{
    // Bands go first and the objects of the remaining bands after them, so an object inside a
    // removed band leaves with that band. Dialogs and their controls are handled in the same way.
    for (ReportPage &page : layout.pages) {
        page.bands.removeIf([&](const Band &b) { return names.contains(b.name); });
        for (Band &band : page.bands)
            band.objects.removeIf([&](const ReportObject &o) { return names.contains(o.name); });
    }
    layout.dialogs.removeIf([&](const DialogPage &d) { return names.contains(d.name); });
    for (DialogPage &dialog : layout.dialogs)
        dialog.controls.removeIf([&](const DialogControl &c) { return names.contains(c.name); });
}

bool moveObjectsToBand(Layout &layout, const QStringList &objectNames, const QString &bandName)
{
    // The target is checked first, so that a bad target leaves the layout untouched.
    if (!layout.findBand(bandName))
        return false;
    QList<ReportObject> moved;
    QStringList found;
    // Names that are not objects are skipped, and only the names that were found are removed.
    for (const QString &name : objectNames)
        if (const ReportObject *object = layout.findObject(name)) {
            moved.append(*object);
            found.append(name);
        }
    // The target band is looked up again after removal, rather than kept from the check above,
    // because removeNamed rewrites the band lists. Moving objects into the band they already sit
    // in takes them out and appends them at the end, so they end up last in that band.
    removeNamed(layout, found);
    layout.findBand(bandName)->objects.append(moved);
    return true;
}

void growBandsToFit(Layout &layout, const QStringList &objectNames)
{
    for (const QString &name : objectNames)
        if (const ReportObject *object = layout.findObject(name)) {
            // The larger of top and bottom is taken, so a rectangle with a negative height still
            // counts by its lower edge. For example, an object at top 40 with height 15 makes its
            // band at least 55 tall; a band that is already taller stays as it is.
            const double bottom = std::max(object->geometry.top(), object->geometry.bottom());
            Band *band = bandOfObject(layout, name);
            band->height = std::max(band->height, bottom);
        }
}

const QList<AlignmentInfo> &alignments()
{
    static const QList<AlignmentInfo> list = {
        {Alignment::Left, "Pela esquerda"}, {Alignment::Right, "Pela direita"},  {Alignment::Top, "Pelo topo"},
        {Alignment::Bottom, "Pela base"},   {Alignment::SameWidth, "Mesma largura"}, {Alignment::SameHeight, "Mesma altura"},
    };
    return list;
}

namespace {

// QRectF and QRect alike; left + width rather than right(), which QRect counts
// one pixel short.
template <typename R>
R aligned(R g, const R &to, Alignment how)
{
    switch (how) {
    // For Right with a target at left 10 and width 50, an item 20 wide is moved to left 40. Bottom
    // works the same way vertically.
    case Alignment::Left: g.moveLeft(to.left()); break;
    case Alignment::Right: g.moveLeft(to.left() + to.width() - g.width()); break;
    case Alignment::Top: g.moveTop(to.top()); break;
    case Alignment::Bottom: g.moveTop(to.top() + to.height() - g.height()); break;
    case Alignment::SameWidth: g.setWidth(to.width()); break;
    case Alignment::SameHeight: g.setHeight(to.height()); break;
    }
    return g;
}

} // namespace

void alignNamed(Layout &layout, const QStringList &names, Alignment how)
{
    // With fewer than two names there is nothing to line up with.
    if (names.size() < 2)
        return;
    // The first name decides whether the edit works on objects or on controls. If it is neither,
    // nothing changes.
    if (const ReportObject *first = layout.findObject(names.first())) {
        const QRectF to = first->geometry;
        for (const QString &name : names.mid(1))
            if (ReportObject *object = layout.findObject(name))
                object->geometry = aligned(object->geometry, to, how);
        // Only the moved items are passed on; the first item does not change.
        growBandsToFit(layout, names.mid(1));
    } else if (const DialogControl *first = findControl(layout, names.first())) {
        // lined up at the size they are designed at; a control without a size
        // of its own keeps none unless its size is what is aligned
        const QRect to = designedGeometry(*first);
        // For example, a button stored without a size is placed by its designed 75x25 when aligned
        // by its right edge, but afterwards keeps its empty stored size. With SameWidth it gets a
        // real size of its own.
        const bool sizing = how == Alignment::SameWidth || how == Alignment::SameHeight;
        for (const QString &name : names.mid(1))
            if (DialogControl *control = findControl(layout, name)) {
                QRect g = aligned(designedGeometry(*control), to, how);
                if (!sizing)
                    g.setSize(control->geometry.size());
                control->geometry = g;
            }
    }
}

QStringList duplicateNamed(Layout &layout, const QStringList &names, const NameGiver &newName)
{
    QStringList copies;
    for (const QString &name : names) {
        // copied before appending: appending may move what a pointer shows
        if (const ReportObject *object = layout.findObject(name)) {
            ReportObject copy = *object;
            // Each copy takes a fresh name from newName; the band and dialog copies below rename
            // every object or control they carry, so no name repeats one already in the layout.
            copy.name = newName(namePrefix(copy.kind));
            copy.geometry.translate(2, 2);
            bandOfObject(layout, name)->objects.append(copy);
            copies.append(copy.name);
        } else if (const Band *band = layout.findBand(name)) {
            Band copy = *band;
            copy.name = newName(namePrefix(copy.type));
            for (ReportObject &o : copy.objects)
                o.name = newName(namePrefix(o.kind));
            // The copied band goes at the end of the page its source sits on.
            layout.pages[pageOf(layout, name)].bands.append(copy);
            copies.append(copy.name);
        } else if (const DialogControl *control = findControl(layout, name)) {
            DialogControl copy = *control;
            copy.name = newName(controlPrefix(copy.type));
            copy.geometry.translate(8, 8);
            layout.dialogs[dialogOf(layout, name)].controls.append(copy);
            copies.append(copy.name);
        } else if (const DialogPage *dialog = layout.findDialog(name)) {
            DialogPage copy = *dialog;
            // Dialog copies are appended after all existing dialogs, with no offset.
            copy.name = newName(QStringLiteral("DialogPage"));
            for (DialogControl &c : copy.controls)
                c.name = newName(controlPrefix(c.type));
            layout.dialogs.append(copy);
            copies.append(copy.name);
        }
    }
    return copies;
}

} // namespace rpt::designer
