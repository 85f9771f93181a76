#pragma once

#include <QString>
#include <QVariant>
#include <functional>

namespace rpt {

// A function the host offers to expressions. Declaration, description and
// category are what the designer's expression editor shows.
struct UserFunction {
    QString name;
    QString declaration;
    QString description;
    QString category;
    std::function<QVariant(const QVariantList &args)> call;
};

} // namespace rpt
