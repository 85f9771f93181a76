/*
 * Lookups and name mappings over the report layout. Bands, objects, dialogs and variables are
 * found by name, and band types and object kinds are converted to and from their stored names
 * through two fixed tables. The file also joins the base and own scripts, applies a style rule to
 * an object and works out a page's column width. Searches are linear and return the first match in
 * page, band and object order, or null or -1 when nothing matches.
 */
#include "reports/engine/Layout.h"

#include <algorithm>

namespace rpt {

namespace {

struct BandName {
    BandType type;
    const char *name;
};

// Each BandType appears here once, so names and types map one to one; lookups compare exactly and
// are case-sensitive.
constexpr BandName BandNames[] = {
    {BandType::ReportTitle, "reportTitle"},   {BandType::ReportSummary, "reportSummary"},
    {BandType::PageHeader, "pageHeader"},     {BandType::PageFooter, "pageFooter"},
    {BandType::ColumnHeader, "columnHeader"}, {BandType::ColumnFooter, "columnFooter"},
    {BandType::Header, "header"},             {BandType::Footer, "footer"},
    {BandType::MasterData, "masterData"},     {BandType::DetailData, "detailData"},
    {BandType::GroupHeader, "groupHeader"},   {BandType::GroupFooter, "groupFooter"},
    {BandType::Child, "child"},
};

struct KindName {
    ObjectKind kind;
    const char *name;
};

constexpr KindName KindNames[] = {
    {ObjectKind::Text, "text"},         {ObjectKind::Picture, "picture"},
    {ObjectKind::Line, "line"},         {ObjectKind::Rect, "rect"},
    {ObjectKind::Barcode, "barcode"},   {ObjectKind::RichText, "richtext"},
    {ObjectKind::CheckBox, "checkbox"}, {ObjectKind::CrossTab, "crosstab"},
};

// One template serves both overloads: Pages and Band carry the constness, so the const member gets
// const pointers into the same lists.
template <typename Pages, typename Band>
Band *findBandIn(Pages &pages, const QString &bandName)
{
    for (auto &page : pages)
        for (auto &band : page.bands)
            if (band.name == bandName)
                return &band;
    return nullptr;
}

template <typename Pages, typename Object>
Object *findObjectIn(Pages &pages, const QString &objectName)
{
    for (auto &page : pages)
        for (auto &band : page.bands)
            for (auto &object : band.objects)
                if (object.name == objectName)
                    return &object;
    return nullptr;
}

} // namespace

const Band *Layout::findBand(const QString &bandName) const
{
    return findBandIn<const QList<ReportPage>, const Band>(pages, bandName);
}

Band *Layout::findBand(const QString &bandName)
{
    return findBandIn<QList<ReportPage>, Band>(pages, bandName);
}

const ReportObject *Layout::findObject(const QString &objectName) const
{
    return findObjectIn<const QList<ReportPage>, const ReportObject>(pages, objectName);
}

ReportObject *Layout::findObject(const QString &objectName)
{
    return findObjectIn<QList<ReportPage>, ReportObject>(pages, objectName);
}

const DialogPage *Layout::findDialog(const QString &dialogName) const
{
    for (const DialogPage &d : dialogs)
        if (d.name == dialogName)
            return &d;
    return nullptr;
}

// Index of the first variable with that name, or -1; when names repeat, the earliest wins.
int Layout::variableIndex(const QString &variableName) const
{
    for (int i = 0; i < variables.size(); ++i)
        if (variables[i].name == variableName)
            return i;
    return -1;
}

QString Layout::fullScript() const
{
    // A newline is added only when both parts are non-empty, with the base script first since it
    // runs first.
    if (baseScript.isEmpty())
        return script;
    return script.isEmpty() ? baseScript : baseScript + QLatin1Char('\n') + script;
}

ReportObject styledBy(const ReportObject &object, const StyleRule &rule)
{
    // Works on a copy, so the source object is left unchanged.
    ReportObject styled = object;
    if (!rule.fontFamily.isEmpty())
        styled.font.family = rule.fontFamily;
    // A size of 0 or less keeps the object's size.
    if (rule.fontSize > 0)
        styled.font.size = rule.fontSize;
    // An unset optional keeps the object's value, but a set one overrides it even when false: bold
    // = false turns off a bold font.
    styled.font.bold = rule.bold.value_or(object.font.bold);
    styled.font.italic = rule.italic.value_or(object.font.italic);
    styled.font.underline = rule.underline.value_or(object.font.underline);
    if (rule.color.isValid())
        styled.font.color = rule.color;
    if (rule.fill.isValid())
        styled.fill = rule.fill;
    if (rule.frameColor.isValid())
        styled.frameColor = rule.frameColor;
    return styled;
}

QString bandTypeName(BandType type)
{
    for (const BandName &b : BandNames)
        if (b.type == type)
            return QString::fromLatin1(b.name);
    return {};
}

bool bandTypeFromName(const QString &name, BandType &type)
{
    for (const BandName &b : BandNames)
        if (name == QLatin1String(b.name)) {
            type = b.type;
            return true;
        }
    return false;
}

double ReportPage::effectiveColumnWidth() const
{
    if (columnWidth > 0)
        return columnWidth;
    // A 210 mm page with 10 mm margins gives 190; with 3 columns and a 5 mm gap that is (190 - 10)
    // / 3 = 60 mm. Below 1 column, std::max makes the divisor 1.
    return (printableWidth() - (columns - 1) * columnGap) / std::max(1, columns);
}

bool isDataBand(BandType type)
{
    // Only master and detail bands count; group, header and other bands do not.
    return type == BandType::MasterData || type == BandType::DetailData;
}

QString objectKindName(ObjectKind kind)
{
    for (const KindName &k : KindNames)
        if (k.kind == kind)
            return QString::fromLatin1(k.name);
    return {};
}

bool objectKindFromName(const QString &name, ObjectKind &kind)
{
    for (const KindName &k : KindNames)
        if (name == QLatin1String(k.name)) {
            kind = k.kind;
            return true;
        }
    return false;
}

} // namespace rpt
