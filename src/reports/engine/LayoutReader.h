#pragma once

#include "reports/engine/Layout.h"

#include <QByteArray>

namespace rpt {

// Reads the stored XML form of a layout. Anything it does not know (another
// format, a newer version, an unknown element or attribute, a value out of
// range) is refused with a LayoutError naming the line and column.
class LayoutReader {
public:
    static Layout read(const QByteArray &xml);
};

} // namespace rpt
