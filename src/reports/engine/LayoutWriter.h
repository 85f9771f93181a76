#pragma once

#include "reports/engine/Layout.h"

#include <QByteArray>

namespace rpt {

// Writes a layout in its stored XML form, leaving out values that equal the
// defaults so that stored layouts stay small and readable.
class LayoutWriter {
public:
    static QByteArray write(const Layout &layout);
};

} // namespace rpt
