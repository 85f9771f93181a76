#pragma once

#include "reports/engine/Layout.h"

#include <QString>

namespace rpt {

// Why the page's margins or columns leave no room to print (the layout
// reader refuses such a page); empty when they fit.
QString pageSettingsProblem(const ReportPage &page);

} // namespace rpt
