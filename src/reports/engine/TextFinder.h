#pragma once

#include "reports/engine/PreparedReport.h"

namespace rpt {

// Where a text occurs in the prepared pages: the page and the rectangle (mm)
// of the line holding it. Case and accents of the letters are compared as
// typed, except that upper and lower case match.
struct FoundText {
    int page = 0;
    QRectF rect;
};

class TextFinder {
public:
    static QList<FoundText> find(const PreparedReport &report, const QString &text);
};

} // namespace rpt
