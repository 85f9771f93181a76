#pragma once

#include <QString>
#include <QVector>

namespace rpt {

// A memo text cut into literal text and [expression] parts. Brackets nest
// and quotes inside an expression are skipped; a "[" without its "]" is text.
struct MemoPart {
    bool isExpression = false;
    QString text;
};

QVector<MemoPart> splitMemo(const QString &text);

} // namespace rpt
