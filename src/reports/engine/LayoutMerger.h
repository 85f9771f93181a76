#pragma once

#include "reports/engine/Layout.h"

namespace rpt {

// Puts a layout over the layout it inherits from: pages and dialogs of the
// same name are merged, bands, objects and controls of the same name are
// replaced by the derived ones (keeping the name), the rest is added. An
// element marked inherited only carries its children: the base's settings
// stay. The bases' scripts run before the derived one's and stay theirs.
class LayoutMerger {
public:
    static Layout merge(const Layout &base, const Layout &derived);
    // What a merged layout adds to its base or changes in it: what is stored
    // for a layout that inherits, so that later changes of the base reach
    // it. Elements of the base that only hold changed ones are marked
    // inherited. merge(base, overrides(base, merged)) gives merged back,
    // except for what was deleted from the base's part.
    static Layout overrides(const Layout &base, const Layout &merged);
};

} // namespace rpt
