#pragma once

#include "reports/engine/Layout.h"

namespace rpt {

// Puts a layout over the layout it inherits from: pages and dialogs of the
// same name are merged, bands, objects and controls of the same name are
// replaced by the derived ones (keeping the name), the rest is added.
class LayoutMerger {
public:
    static Layout merge(const Layout &base, const Layout &derived);
};

} // namespace rpt
