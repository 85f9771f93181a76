#pragma once

#include "reports/engine/ui/DesignerEdits.h"

#include <optional>

// Report objects and bands on the clipboard, as a fragment in the layout's own
// stored form (so that what is pasted is read and checked like a stored
// layout): copied between bands, pages and designer windows.
namespace rpt::designer {

// Puts copies of the named objects and bands (with their objects) on the
// clipboard; objects of a band also copied go with their band. False when
// none of the names is an object or a band.
bool copyToClipboard(const Layout &layout, const QStringList &names);

// What the clipboard holds: a fragment copied by the designer; nothing when it
// holds anything else.
std::optional<Layout> clipboardFragment();

// Pastes a fragment: its objects into the band `band` where they keep their
// place (the band grows to fit them), its bands at the end of the report page
// `page`; anything whose name is taken gets a new one. Returns the names
// pasted; empty (and no change) when the fragment has objects and `band` is
// not a band.
QStringList pasteFragment(Layout &layout, const Layout &fragment, int page, const QString &band, const NameGiver &newName);

} // namespace rpt::designer
