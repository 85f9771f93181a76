#pragma once

#include "reports/engine/Layout.h"

#include <QImage>
#include <QRectF>
#include <QString>
#include <QVariant>
#include <QVector>

namespace rpt {

// One positioned thing on a prepared page, in millimetres from the page's
// top-left corner. Every output (screen, printer, exports) draws these.
struct Primitive {
    enum Type : quint8 { Text, Line, Rect, Image, RichText };

    Type type = Text;
    QRectF rect;
    QString text;            // Text: the lines, already wrapped, joined by '\n'; RichText: HTML
    FontSpec font;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    double lineHeight = 0;   // Text: distance between lines
    QColor color;            // Line/Rect: pen
    QColor fill;             // Rect and Text background
    double penWidth = 0;     // Line/Rect; Text: frame (0 = none)
    QImage image;
    QVariant value;          // Text showing one value: that value, typed (for spreadsheets)
    QString object;          // name of the layout object it came from

    QStringList lines() const { return text.split(QLatin1Char('\n')); }
};

struct PreparedPage {
    double width = 210;
    double height = 297;
    QVector<Primitive> items;
};

} // namespace rpt

// Pages grow one primitive at a time: moved in memory as a block when the
// list grows (every member is itself relocatable).
Q_DECLARE_TYPEINFO(rpt::Primitive, Q_RELOCATABLE_TYPE);
