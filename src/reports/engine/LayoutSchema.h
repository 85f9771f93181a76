#pragma once

#include "reports/engine/Layout.h"

#include <QString>
#include <functional>
#include <vector>

// The attributes of each element of the stored layout, declared once and used
// by both the reader and the writer, so the two cannot drift apart.
namespace rpt::schema {

// Converts attribute text; throws std::invalid_argument with the reason.
double toNumber(const QString &text, double min, double max);
bool toBool(const QString &text);
QColor toColor(const QString &text);
QString fromNumber(double value);
QString fromColor(const QColor &color);

template <typename T>
struct Attribute {
    const char *name;
    std::function<QString(const T &)> get;        // text to store
    std::function<void(T &, const QString &)> set; // throws std::invalid_argument
};

template <typename T>
using Attributes = std::vector<Attribute<T>>;

const Attributes<Layout> &reportAttributes();
const Attributes<ReportPage> &pageAttributes();
const Attributes<Band> &bandAttributes();
const Attributes<ReportObject> &objectAttributes();
// Those of an object of the given kind: a cross-tab has its own besides.
const Attributes<ReportObject> &objectAttributes(ObjectKind kind);
// The totals a cross-tab cell may show.
const QStringList &crossTabAggregates();
// Those of a conditional style (<rule>, a child of an object).
const Attributes<StyleRule> &ruleAttributes();
const Attributes<DialogPage> &dialogAttributes();
const Attributes<DialogControl> &controlAttributes();
const Attributes<Variable> &variableAttributes();

} // namespace rpt::schema
