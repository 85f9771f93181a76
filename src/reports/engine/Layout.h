#pragma once

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <optional>

// The report layout as the engine and the designer work on it. Positions and
// sizes are millimetres from the band's (or page's) top-left corner; font
// sizes are points. What is stored is described in docs/report-layout-format.md.
namespace rpt {

struct FontSpec {
    QString family = QStringLiteral("Arial");
    double size = 10.0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor color = QColor(0, 0, 0);  // black, made without a call into Qt

    bool operator==(const FontSpec &) const = default;
};

enum class ObjectKind { Text, Picture, Line, Rect, Barcode, RichText, CheckBox, CrossTab };

// A cross-tab: the rows of a dataset summed up by the values of some fields
// down the side and of others across the top.
struct CrossTabSpec {
    QString dataset;
    QStringList rowFields;        // one header column per field, outermost first
    QStringList columnFields;     // one header row per field, outermost first
    QStringList cellFields;       // the values totalled in each cell
    QStringList aggregates;       // per cell field: sum, count, avg, min, max (sum when missing)
    bool rowTotals = true;        // a total column at the right of the rows
    bool columnTotals = true;     // a total row under the columns
    QString totalCaption = QStringLiteral("Total");
    double rowHeaderWidth = 25.0; // mm, least width of a row header column
    double cellWidth = 15.0;      // mm, least width of a value column
    double cellHeight = 5.0;      // mm, height of every row
    QColor headerFill;            // headers; invalid = none
    bool headerBold = true;
    QColor totalFill;             // totals
    bool totalBold = true;
};

// A style an object takes while its condition holds: of an object's rules
// the first whose condition holds wins. What a rule leaves unset stays as
// the object has it.
struct StyleRule {
    QString condition;            // expression
    QString fontFamily;           // empty = the object's
    double fontSize = 0.0;        // 0 = the object's
    std::optional<bool> bold, italic, underline;
    QColor color;                 // font colour; invalid = the object's
    QColor fill;                  // invalid = the object's
    QColor frameColor;            // invalid = the object's
    bool hide = false;            // the object does not print

    bool operator==(const StyleRule &) const = default;
};

enum class HAlign { Left, Center, Right, Justify };
enum class VAlign { Top, Center, Bottom };

struct ReportObject {
    ObjectKind kind = ObjectKind::Text;
    QString name;
    QRectF geometry;              // mm within the band
    QString text;                 // memo text with [expressions], rich-text HTML,
                                  // or the expression of a barcode/checkbox/picture field
    QString file;                 // picture from a file
    FontSpec font;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wordWrap = true;
    bool stretch = false;         // grows with its text
    bool shift = false;           // moves down when an object above it grows
    QString visible;              // expression; empty = always
    QString formatKind;           // "", "number", "date", "datetime", "boolean"
    QString format;               // pattern of the display format
    QString barcodeType;          // "code128", "ean13", "qr", "datamatrix", "pdf417"
    bool showText = true;         // barcode's human-readable text
    QColor fill;                  // invalid = none
    QColor frameColor = Qt::black;
    double frameWidth = 0.0;      // 0 = no frame (rectangles and lines draw with at least 0.1)
    CrossTabSpec crossTab;        // cross-tabs only
    QList<StyleRule> rules;       // conditional styles, first match wins (not cross-tabs)
};

// The object as the rule styles it.
ReportObject styledBy(const ReportObject &object, const StyleRule &rule);

enum class BandType {
    ReportTitle,
    ReportSummary,
    PageHeader,
    PageFooter,
    ColumnHeader,
    ColumnFooter,
    Header,
    Footer,
    MasterData,
    DetailData,
    GroupHeader,
    GroupFooter,
    Child
};

struct Band {
    BandType type = BandType::MasterData;
    QString name;
    double height = 10.0;
    QString dataset;              // data bands
    QString master;               // detail data: name of the master band
    QStringList masterFields;     // detail data: fields of the master...
    QStringList detailFields;     // ...equal to these of the detail
    int rowCount = 0;             // data band without dataset: printed this many times
    QString condition;            // group header
    bool keepTogether = false;    // group header: the group starts on a new page rather than splitting
    QString group;                // group footer: its group header
    QString dataBand;             // header/footer (and group header when not the next data band)
    QString child;                // child band printed right after this one
    bool stretch = false;         // grows to fit its stretching objects
    bool allowSplit = false;      // may continue on the next page
    bool startNewPage = false;
    bool printOnFirstPage = true; // page header/footer
    bool printOnLastPage = true;
    QString visible;              // expression; empty = always
    int columns = 1;              // data band: rows side by side, across then down (labels)
    double columnWidth = 0.0;     // mm; 0 = the width shared by the columns
    double columnGap = 0.0;       // mm
    // In a layout that inherits: a band of the base named here only to hold
    // the objects this layout adds or overrides; the base's settings stay.
    bool inherited = false;
    QList<ReportObject> objects;
};

struct ReportPage {
    QString name;
    QString paper = QStringLiteral("A4");
    double paperWidth = 210.0;    // portrait size, mm
    double paperHeight = 297.0;
    bool landscape = false;
    double leftMargin = 10.0, topMargin = 10.0, rightMargin = 10.0, bottomMargin = 10.0;
    int columns = 1;              // body bands flow down a column, then to the next one
    double columnWidth = 0.0;     // mm; 0 = the printable width shared by the columns
    double columnGap = 0.0;       // mm between columns
    bool inherited = false;       // holds bands only; the base page's settings stay
    QList<Band> bands;

    double width() const { return landscape ? paperHeight : paperWidth; }
    double height() const { return landscape ? paperWidth : paperHeight; }
    double printableWidth() const { return width() - leftMargin - rightMargin; }
    double effectiveColumnWidth() const;
};

struct DialogControl {
    QString type;                 // listbox, button, speedbutton, checkbox, combobox, label, edit
    QString name;
    QRect geometry;               // pixels within the dialog
    QString caption;
    QStringList items;
    bool checked = false;
    QString modalResult;          // buttons: "ok" or "cancel" close the dialog with that result
};

struct DialogPage {
    QString name;
    QString caption;
    int width = 400;
    int height = 300;
    bool inherited = false;       // holds controls only; the base dialog's settings stay
    QList<DialogControl> controls;
};

struct Variable {
    QString name;
    QString expression;
};

struct Layout {
    static constexpr int FormatVersion = 1;

    QString name;
    QString base;                 // file name of the layout this one inherits from
    static constexpr int DefaultTimeLimit = 600;
    int timeLimit = DefaultTimeLimit;  // seconds the whole preparation may take
    QString script;               // helper functions in JavaScript
    // The scripts of the base layouts, run before this one's; they belong to
    // the bases and are never stored with this layout.
    QString baseScript;
    QList<Variable> variables;
    QList<ReportPage> pages;
    QList<DialogPage> dialogs;

    const Band *findBand(const QString &bandName) const;
    Band *findBand(const QString &bandName);
    const ReportObject *findObject(const QString &objectName) const;
    ReportObject *findObject(const QString &objectName);
    const DialogPage *findDialog(const QString &dialogName) const;
    int variableIndex(const QString &variableName) const;
    // The bases' scripts, then this layout's: what runs before the report.
    QString fullScript() const;
};

QString bandTypeName(BandType type);
bool bandTypeFromName(const QString &name, BandType &type);
bool isDataBand(BandType type);
QString objectKindName(ObjectKind kind);
bool objectKindFromName(const QString &name, ObjectKind &kind);

} // namespace rpt
