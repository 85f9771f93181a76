#pragma once

#include "reports/engine/Layout.h"

#include <QSize>
#include <QStringList>
#include <functional>

// Where a named band, object, dialog page or dialog control is in a layout,
// and the designer's edits that span more than one place (deleting a mixed
// selection, moving objects to another band). Names are unique in a layout,
// so a name alone says what it is.
namespace rpt::designer {

enum class ItemKind { None, Band, Object, Dialog, Control };

// The kinds of report object the designer inserts: kind, prefix of new
// names, caption in the designer's menu.
struct ObjectKindInfo {
    ObjectKind kind;
    const char *prefix;
    const char *caption;
};
const QList<ObjectKindInfo> &objectKinds();

// Prefixes of new names: "Memo", "MasterData", "Button"...
QString namePrefix(ObjectKind kind);
QString namePrefix(BandType type);
QString controlPrefix(const QString &type);

// The kinds of dialog control: stored type, prefix of new names, caption in
// the designer's menu, size of a new one.
struct ControlKind {
    const char *type;
    const char *prefix;
    const char *caption;
    QSize size;
};
const QList<ControlKind> &controlKinds();
const ControlKind *controlKind(const QString &type);
// The size a control is designed at: its own, or its kind's when it has none
// stored (the dialog then gives the widget its natural size).
QRect designedGeometry(const DialogControl &control);

ItemKind kindOf(const Layout &layout, const QString &name);

const Band *bandOfObject(const Layout &layout, const QString &objectName);
Band *bandOfObject(Layout &layout, const QString &objectName);
// The report page holding a band or an object; -1 when none does.
int pageOf(const Layout &layout, const QString &name);
// The dialog page that is, or holds, the named dialog or control; -1 when none.
int dialogOf(const Layout &layout, const QString &name);

const DialogPage *findDialog(const Layout &layout, const QString &dialogName);
DialogPage *findDialog(Layout &layout, const QString &dialogName);
const DialogControl *findControl(const Layout &layout, const QString &controlName);
DialogControl *findControl(Layout &layout, const QString &controlName);

// The text of an undo step: "Mover Memo1", "Mover 3 itens".
QString describe(const QString &verb, const QStringList &names);

// Takes the named bands, objects, dialog pages and controls out.
void removeNamed(Layout &layout, const QStringList &names);
// Takes the named objects out of their bands and appends them, in the order
// given, to the target band, keeping their geometry. False (and no change)
// when the target is not a band.
bool moveObjectsToBand(Layout &layout, const QStringList &objectNames, const QString &bandName);

// Makes each band holding one of the named objects at least as tall as the
// object's bottom: an object dropped, moved or sized past the bottom of its
// band grows the band rather than hanging out of it.
void growBandsToFit(Layout &layout, const QStringList &objectNames);

// Ways of lining the selection up with its first item.
enum class Alignment { Left, Right, Top, Bottom, SameWidth, SameHeight };
struct AlignmentInfo {
    Alignment how;
    const char *caption;
};
const QList<AlignmentInfo> &alignments();

// Lines the named report objects, or dialog controls, up with the first of
// them: its left, right, top or bottom edge (within their own band), its width
// or its height. Items of another kind than the first are left alone; bands
// grow to objects moved past their bottom.
void alignNamed(Layout &layout, const QStringList &names, Alignment how);

// Gives a name not used yet, starting with the prefix.
using NameGiver = std::function<QString(const QString &prefix)>;

// Copies the named objects (into their band, 2 mm lower right), bands (with
// their objects, at the end of their page), dialog controls (8 px lower
// right) and dialog pages (with their controls), each copy and each object or
// control in it under a new name. Returns the copies' names.
QStringList duplicateNamed(Layout &layout, const QStringList &names, const NameGiver &newName);

} // namespace rpt::designer
