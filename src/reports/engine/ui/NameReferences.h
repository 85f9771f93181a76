#pragma once

#include "reports/engine/Layout.h"

// Renaming a band, object, dialog page or dialog control without breaking
// what names it: the bands that refer to it by attribute and the expressions
// and script that mention it. In expression text only whole identifiers are
// renamed: not a part of a longer name (MasterData10 stays when MasterData1 is
// renamed), nothing inside quotes ('...', "...", `...`), nothing in a comment,
// and not a member after a dot (ds.MasterData1 is a property of ds).
namespace rpt::designer {

// A name expressions can mention: a letter, "_" or "$", then also digits.
bool isIdentifier(const QString &name);

// The expression with each mention of oldName as an identifier renamed.
QString renameInExpression(const QString &expression, const QString &oldName, const QString &newName);
// A memo text: only its [expression] parts change; the literal text stays.
QString renameInMemo(const QString &text, const QString &oldName, const QString &newName);
// Every place in the layout that names oldName: master/group/dataBand/child of
// bands, object texts (memos; barcode, checkbox and picture values), visibility, style rules and
// group conditions, variables and the script.
void renameReferences(Layout &layout, const QString &oldName, const QString &newName);
// What names `name` in the layout, apart from the items in `leaving` (and
// what they hold): bands by attribute ("DetailData1 (master)"), objects and
// bands by expression, variables and the script. What a deletion would leave
// dangling.
QStringList referencesTo(const Layout &layout, const QString &name, const QStringList &leaving);
// Renames the band, object, dialog page or dialog control and every reference to it.
void renameItem(Layout &layout, const QString &oldName, const QString &newName);

} // namespace rpt::designer
