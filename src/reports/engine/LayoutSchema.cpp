/*
 * Describes, for each layout element, which XML attributes it has and how each converts between a
 * member and its text. Each Attribute pairs a name with a getter that produces text and a setter
 * that parses it. The setter throws std::invalid_argument on a bad or out-of-range value. The
 * templates in the anonymous namespace build these entries from member pointers and ranges. The
 * tables are function-local statics built on first use. LayoutReader feeds attribute text to the
 * setters and LayoutMerger compares elements through the getters, so the getter's text form
 * decides whether two values are equal.
 */
#include "reports/engine/LayoutSchema.h"

#include <QStringList>
#include <cmath>
#include <stdexcept>

namespace rpt::schema {

namespace {

// Bounds keep a hostile layout from asking for absurd pages or loops.
constexpr double MaxMillimetres = 10000.0;
// Limits for dialog pixel values: coordinates run from minus this to plus this, sizes from zero to
// it.
constexpr double MaxPixels = 10000.0;

// Builds the exception for callers to throw, with the message converted to UTF-8, which the reader
// converts back when it rewraps the message.
std::invalid_argument invalid(const QString &why)
{
    return std::invalid_argument(why.toStdString());
}

// Copies the text both ways with no check, so any string, empty included, is accepted.
template <typename T>
Attribute<T> text(const char *name, QString T::*member)
{
    return {name, [member](const T &o) { return o.*member; },
            [member](T &o, const QString &v) { o.*member = v; }};
}

template <typename T>
Attribute<T> number(const char *name, double T::*member, double min, double max)
{
    return {name, [member](const T &o) { return fromNumber(o.*member); },
            [member, min, max](T &o, const QString &v) { o.*member = toNumber(v, min, max); }};
}

// The text is parsed as a double and range-checked before truncation toward zero. For a range of 1
// to 20, "2.9" stores 2 while "20.5" fails the range.
template <typename T>
Attribute<T> integer(const char *name, int T::*member, int min, int max)
{
    return {name, [member](const T &o) { return QString::number(o.*member); },
            [member, min, max](T &o, const QString &v) { o.*member = int(toNumber(v, min, max)); }};
}

template <typename T>
Attribute<T> flag(const char *name, bool T::*member)
{
    return {name, [member](const T &o) { return o.*member ? QStringLiteral("true") : QStringLiteral("false"); },
            [member](T &o, const QString &v) { o.*member = toBool(v); }};
}

// Unset (empty text), true or false.
template <typename T>
Attribute<T> optionalFlag(const char *name, std::optional<bool> T::*member)
{
    return {name,
            [member](const T &o) {
                const std::optional<bool> &v = o.*member;
                // The getter mirrors the setter: unset gives empty text, which reads back as
                // unset.
                return !v ? QString() : *v ? QStringLiteral("true") : QStringLiteral("false");
            },
            [member](T &o, const QString &v) { o.*member = v.isEmpty() ? std::nullopt : std::optional<bool>(toBool(v)); }};
}

template <typename T>
Attribute<T> color(const char *name, QColor T::*member)
{
    return {name, [member](const T &o) { return fromColor(o.*member); },
            [member](T &o, const QString &v) { o.*member = toColor(v); }};
}

// Values are joined and split on ';'. An entry containing ';' therefore reads back as several, and
// a list holding one empty entry gives empty text that reads back as an empty list.
template <typename T>
Attribute<T> list(const char *name, QStringList T::*member)
{
    return {name, [member](const T &o) { return (o.*member).join(QLatin1Char(';')); },
            [member](T &o, const QString &v) {
                o.*member = v.isEmpty() ? QStringList() : v.split(QLatin1Char(';'));
            }};
}

// names is captured by reference, so the table must outlive the attribute, which the
// namespace-scope arrays below do. The getter gives empty text for a value missing from the table,
// and the setter matches names exactly.
template <typename T, typename E, std::size_t N>
Attribute<T> choice(const char *name, E T::*member, const std::pair<E, const char *> (&names)[N])
{
    return {name,
            [member, &names](const T &o) {
                for (const auto &n : names)
                    if (n.first == o.*member)
                        return QString::fromLatin1(n.second);
                return QString();
            },
            [member, &names](T &o, const QString &v) {
                for (const auto &n : names)
                    if (v == QLatin1String(n.second)) {
                        o.*member = n.first;
                        return;
                    }
                throw invalid(QStringLiteral("valor desconhecido \"%1\"").arg(v));
            }};
}

// part selects left, top, width or height (0 to 3). Left and top move the rectangle instead of
// setting one edge, so attribute order does not matter: with width 50 already read, left=10 gives
// left 10 and width 50, where setLeft would shrink the width to 40.
template <typename T>
Attribute<T> rectPart(const char *name, QRectF T::*member, int part, double min, double max)
{
    return {name,
            [member, part](const T &o) {
                const QRectF &r = o.*member;
                const double v[] = {r.left(), r.top(), r.width(), r.height()};
                return fromNumber(v[part]);
            },
            [member, part, min, max](T &o, const QString &v) {
                QRectF &r = o.*member;
                const double n = toNumber(v, min, max);
                switch (part) {
                case 0: r.moveLeft(n); break;
                case 1: r.moveTop(n); break;
                case 2: r.setWidth(n); break;
                default: r.setHeight(n); break;
                }
            }};
}

template <typename T>
Attribute<T> pixelPart(const char *name, QRect T::*member, int part)
{
    return {name,
            [member, part](const T &o) {
                const QRect &r = o.*member;
                const int v[] = {r.left(), r.top(), r.width(), r.height()};
                return QString::number(v[part]);
            },
            [member, part](T &o, const QString &v) {
                QRect &r = o.*member;
                // Left and top may be negative, width and height must not be, and fractional text
                // is truncated.
                const int n = int(toNumber(v, part < 2 ? -MaxPixels : 0, MaxPixels));
                switch (part) {
                case 0: r.moveLeft(n); break;
                case 1: r.moveTop(n); break;
                case 2: r.setWidth(n); break;
                default: r.setHeight(n); break;
                }
            }};
}

// An attribute of a part of an object (its cross-tab) as one of the object's.
template <typename Part>
Attribute<ReportObject> partOf(Part ReportObject::*part, Attribute<Part> attribute)
{
    // The wrapped attribute keeps its own name, so cross-tab attributes share one name space with
    // the object's own and are read from the same XML element.
    return {attribute.name, [part, get = attribute.get](const ReportObject &o) { return get(o.*part); },
            [part, set = attribute.set](ReportObject &o, const QString &v) { set(o.*part, v); }};
}

// Every name is checked before the member is assigned, so a bad name leaves the old list
// untouched. Empty text gives an empty list.
Attribute<CrossTabSpec> aggregateList(const char *name, QStringList CrossTabSpec::*member)
{
    return {name, [member](const CrossTabSpec &o) { return (o.*member).join(QLatin1Char(';')); },
            [member](CrossTabSpec &o, const QString &v) {
                const QStringList names = v.isEmpty() ? QStringList() : v.split(QLatin1Char(';'));
                for (const QString &n : names)
                    if (!crossTabAggregates().contains(n))
                        throw invalid(QStringLiteral("total desconhecido \"%1\" (use %2)")
                                          .arg(n.left(40), crossTabAggregates().join(QStringLiteral(", "))));
                o.*member = names;
            }};
}

const std::pair<HAlign, const char *> HAligns[] = {
    {HAlign::Left, "left"}, {HAlign::Center, "center"}, {HAlign::Right, "right"}, {HAlign::Justify, "justify"}};
const std::pair<VAlign, const char *> VAligns[] = {
    {VAlign::Top, "top"}, {VAlign::Center, "center"}, {VAlign::Bottom, "bottom"}};
// Maps the bool landscape member, so false is written as portrait.
const std::pair<bool, const char *> Orientations[] = {{false, "portrait"}, {true, "landscape"}};

} // namespace

double toNumber(const QString &text, double min, double max)
{
    bool ok = false;
    // Surrounding blanks are ignored. The finite check matters because NaN compares false with
    // both bounds and would otherwise pass the range test.
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        throw invalid(QStringLiteral("\"%1\" não é um número").arg(text.left(40)));
    // Both bounds are inclusive: for 0 to 100, both "0" and "100" are accepted.
    if (v < min || v > max)
        throw invalid(QStringLiteral("%1 fora do intervalo de %2 a %3").arg(fromNumber(v), fromNumber(min), fromNumber(max)));
    return v;
}

bool toBool(const QString &text)
{
    // Only the exact lower-case words are accepted, so "True", "1" or empty text fail.
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    throw invalid(QStringLiteral("\"%1\" não é true nem false").arg(text.left(40)));
}

QColor toColor(const QString &text)
{
    // Empty text means no colour: an invalid QColor, which fromColor writes back as empty text.
    if (text.isEmpty())
        return {};
    const QColor c = QColor::fromString(text);
    if (!c.isValid())
        throw invalid(QStringLiteral("\"%1\" não é uma cor").arg(text.left(40)));
    return c;
}

QString fromNumber(double value)
{
    // Ten significant digits in 'g' form: 1234.5678901 is written 1234.56789, so values differing
    // only beyond that compare equal through the getters.
    return QString::number(value, 'g', 10);
}

QString fromColor(const QColor &color)
{
    if (!color.isValid())
        return {};
    // Opaque colours are written as #rrggbb. Any transparency switches to #aarrggbb, so the alpha
    // survives a round trip.
    return color.alpha() == 255 ? color.name(QColor::HexRgb) : color.name(QColor::HexArgb);
}

const Attributes<Layout> &reportAttributes()
{
    // The version attribute is absent because the reader checks it itself. timeLimit must lie
    // between 1 and 86400.
    static const Attributes<Layout> a = {
        text("name", &Layout::name),
        text("base", &Layout::base),
        integer("timeLimit", &Layout::timeLimit, 1, 86400),
    };
    return a;
}

const Attributes<ReportPage> &pageAttributes()
{
    // Paper sizes have a floor of 10, while margins and column sizes may be zero.
    static const Attributes<ReportPage> a = {
        text("name", &ReportPage::name),
        text("paper", &ReportPage::paper),
        number("paperWidth", &ReportPage::paperWidth, 10, MaxMillimetres),
        number("paperHeight", &ReportPage::paperHeight, 10, MaxMillimetres),
        choice("orientation", &ReportPage::landscape, Orientations),
        number("leftMargin", &ReportPage::leftMargin, 0, MaxMillimetres),
        number("topMargin", &ReportPage::topMargin, 0, MaxMillimetres),
        number("rightMargin", &ReportPage::rightMargin, 0, MaxMillimetres),
        number("bottomMargin", &ReportPage::bottomMargin, 0, MaxMillimetres),
        integer("columns", &ReportPage::columns, 1, 20),
        number("columnWidth", &ReportPage::columnWidth, 0, MaxMillimetres),
        number("columnGap", &ReportPage::columnGap, 0, MaxMillimetres),
        flag("inherited", &ReportPage::inherited),
    };
    return a;
}

const Attributes<Band> &bandAttributes()
{
    // The band type is not in this table: the reader parses it separately and the merger compares
    // it separately.
    static const Attributes<Band> a = {
        text("name", &Band::name),
        number("height", &Band::height, 0, MaxMillimetres),
        text("dataset", &Band::dataset),
        text("master", &Band::master),
        list("masterFields", &Band::masterFields),
        list("detailFields", &Band::detailFields),
        integer("rowCount", &Band::rowCount, 0, 1000000),
        text("condition", &Band::condition),
        flag("keepTogether", &Band::keepTogether),
        text("group", &Band::group),
        text("dataBand", &Band::dataBand),
        text("child", &Band::child),
        flag("stretch", &Band::stretch),
        flag("allowSplit", &Band::allowSplit),
        flag("startNewPage", &Band::startNewPage),
        flag("printOnFirstPage", &Band::printOnFirstPage),
        flag("printOnLastPage", &Band::printOnLastPage),
        text("visible", &Band::visible),
        integer("columns", &Band::columns, 1, 100),
        number("columnWidth", &Band::columnWidth, 0, MaxMillimetres),
        number("columnGap", &Band::columnGap, 0, MaxMillimetres),
        flag("inherited", &Band::inherited),
    };
    return a;
}

const Attributes<ReportObject> &objectAttributes()
{
    // Left and top may be negative, width and height may not. The font fields use explicit lambdas
    // because they live in the nested font member, which a plain member pointer of ReportObject
    // cannot name.
    static const Attributes<ReportObject> a = {
        text("name", &ReportObject::name),
        rectPart("left", &ReportObject::geometry, 0, -MaxMillimetres, MaxMillimetres),
        rectPart("top", &ReportObject::geometry, 1, -MaxMillimetres, MaxMillimetres),
        rectPart("width", &ReportObject::geometry, 2, 0, MaxMillimetres),
        rectPart("height", &ReportObject::geometry, 3, 0, MaxMillimetres),
        text("file", &ReportObject::file),
        {"fontFamily", [](const ReportObject &o) { return o.font.family; },
         [](ReportObject &o, const QString &v) { o.font.family = v; }},
        {"fontSize", [](const ReportObject &o) { return fromNumber(o.font.size); },
         [](ReportObject &o, const QString &v) { o.font.size = toNumber(v, 1, 500); }},
        {"bold", [](const ReportObject &o) { return QString::fromLatin1(o.font.bold ? "true" : "false"); },
         [](ReportObject &o, const QString &v) { o.font.bold = toBool(v); }},
        {"italic", [](const ReportObject &o) { return QString::fromLatin1(o.font.italic ? "true" : "false"); },
         [](ReportObject &o, const QString &v) { o.font.italic = toBool(v); }},
        {"underline", [](const ReportObject &o) { return QString::fromLatin1(o.font.underline ? "true" : "false"); },
         [](ReportObject &o, const QString &v) { o.font.underline = toBool(v); }},
        {"color", [](const ReportObject &o) { return fromColor(o.font.color); },
         [](ReportObject &o, const QString &v) { o.font.color = toColor(v); }},
        choice("hAlign", &ReportObject::hAlign, HAligns),
        choice("vAlign", &ReportObject::vAlign, VAligns),
        flag("wordWrap", &ReportObject::wordWrap),
        flag("stretch", &ReportObject::stretch),
        flag("shift", &ReportObject::shift),
        text("visible", &ReportObject::visible),
        text("formatKind", &ReportObject::formatKind),
        text("format", &ReportObject::format),
        text("barcodeType", &ReportObject::barcodeType),
        flag("showText", &ReportObject::showText),
        color("fill", &ReportObject::fill),
        color("frameColor", &ReportObject::frameColor),
        number("frameWidth", &ReportObject::frameWidth, 0, 100),
    };
    return a;
}

const QStringList &crossTabAggregates()
{
    static const QStringList names = {QStringLiteral("sum"), QStringLiteral("count"), QStringLiteral("avg"),
                                      QStringLiteral("min"), QStringLiteral("max")};
    return names;
}

const Attributes<ReportObject> &objectAttributes(ObjectKind kind)
{
    // Every kind other than cross-tab shares one table.
    if (kind != ObjectKind::CrossTab)
        return objectAttributes();
    // Built once, on the first cross-tab request: the common table followed by the cross-tab
    // attributes, applied to the object's crossTab part.
    static const Attributes<ReportObject> a = [] {
        Attributes<ReportObject> all = objectAttributes();
        const Attributes<CrossTabSpec> own = {
            text("dataset", &CrossTabSpec::dataset),
            list("rowFields", &CrossTabSpec::rowFields),
            list("columnFields", &CrossTabSpec::columnFields),
            list("cellFields", &CrossTabSpec::cellFields),
            aggregateList("aggregates", &CrossTabSpec::aggregates),
            flag("rowTotals", &CrossTabSpec::rowTotals),
            flag("columnTotals", &CrossTabSpec::columnTotals),
            text("totalCaption", &CrossTabSpec::totalCaption),
            number("rowHeaderWidth", &CrossTabSpec::rowHeaderWidth, 1, MaxMillimetres),
            number("cellWidth", &CrossTabSpec::cellWidth, 1, MaxMillimetres),
            number("cellHeight", &CrossTabSpec::cellHeight, 1, MaxMillimetres),
            color("headerFill", &CrossTabSpec::headerFill),
            flag("headerBold", &CrossTabSpec::headerBold),
            color("totalFill", &CrossTabSpec::totalFill),
            flag("totalBold", &CrossTabSpec::totalBold),
        };
        for (const auto &attribute : own)
            all.push_back(partOf(&ReportObject::crossTab, attribute));
        return all;
    }();
    return a;
}

const Attributes<StyleRule> &ruleAttributes()
{
    // Unlike an object's, a rule's fontSize may be 0. Its font flags use optionalFlag, so a rule
    // can leave them unset.
    static const Attributes<StyleRule> a = {
        text("condition", &StyleRule::condition),
        text("fontFamily", &StyleRule::fontFamily),
        number("fontSize", &StyleRule::fontSize, 0, 500),
        optionalFlag("bold", &StyleRule::bold),
        optionalFlag("italic", &StyleRule::italic),
        optionalFlag("underline", &StyleRule::underline),
        color("color", &StyleRule::color),
        color("fill", &StyleRule::fill),
        color("frameColor", &StyleRule::frameColor),
        flag("hide", &StyleRule::hide),
    };
    return a;
}

const Attributes<DialogPage> &dialogAttributes()
{
    // Dialog sizes are whole pixels from 0 to MaxPixels.
    static const Attributes<DialogPage> a = {
        text("name", &DialogPage::name),
        text("caption", &DialogPage::caption),
        integer("width", &DialogPage::width, 0, int(MaxPixels)),
        integer("height", &DialogPage::height, 0, int(MaxPixels)),
        flag("inherited", &DialogPage::inherited),
    };
    return a;
}

const Attributes<DialogControl> &controlAttributes()
{
    // The control type is free text here; the reader checks it against its own list of control
    // types.
    static const Attributes<DialogControl> a = {
        text("type", &DialogControl::type),
        text("name", &DialogControl::name),
        pixelPart("left", &DialogControl::geometry, 0),
        pixelPart("top", &DialogControl::geometry, 1),
        pixelPart("width", &DialogControl::geometry, 2),
        pixelPart("height", &DialogControl::geometry, 3),
        text("caption", &DialogControl::caption),
        flag("checked", &DialogControl::checked),
        text("modalResult", &DialogControl::modalResult),
    };
    return a;
}

const Attributes<Variable> &variableAttributes()
{
    // Neither field is checked here; the reader requires a non-empty name.
    static const Attributes<Variable> a = {
        text("name", &Variable::name),
        text("expression", &Variable::expression),
    };
    return a;
}

} // namespace rpt::schema
