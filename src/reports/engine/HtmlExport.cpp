/*
 * Renders a prepared report as one HTML document in which each page is a fixed-size white div and
 * each primitive an absolutely positioned element sized in millimetres. writeHtml streams the
 * document head, then each page's markup, then the closing tags. Each page's markup is built by
 * item() from the box, font and frame CSS helpers. toHtml gathers that output in a QBuffer, while
 * write sends it through writeFileBy. Rich text is regenerated through QTextDocument, and images
 * become inline PNG data URIs.
 */
#include "reports/engine/Exports.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QTextDocument>

namespace rpt {

namespace {

QString mm(double v)
{
    // Two decimals with the unit appended, so 3.1 gives "3.10mm".
    return QString::number(v, 'f', 2) + QStringLiteral("mm");
}

QString box(const QRectF &r)
{
    return QStringLiteral("left:%1;top:%2;width:%3;height:%4;").arg(mm(r.left()), mm(r.top()), mm(r.width()), mm(r.height()));
}

QString fontCss(const FontSpec &f)
{
    // Only settings that differ from the defaults add declarations; a black or invalid colour adds
    // none, leaving the inherited colour.
    QString css = QStringLiteral("font-family:'%1';font-size:%2pt;").arg(f.family.toHtmlEscaped()).arg(f.size);
    if (f.bold)
        css += QStringLiteral("font-weight:bold;");
    if (f.italic)
        css += QStringLiteral("font-style:italic;");
    if (f.underline)
        css += QStringLiteral("text-decoration:underline;");
    if (f.color.isValid() && f.color != Qt::black)
        css += QStringLiteral("color:%1;").arg(f.color.name());
    return css;
}

QString frameCss(const Primitive &p)
{
    QString css;
    if (p.fill.isValid())
        css += QStringLiteral("background:%1;").arg(p.fill.name());
    // border-box keeps the border inside the box, so a frame does not push the element past the
    // primitive's rectangle.
    if (p.penWidth > 0)
        css += QStringLiteral("border:%1 solid %2;box-sizing:border-box;")
                   .arg(mm(p.penWidth), (p.color.isValid() ? p.color : QColor(Qt::black)).name());
    return css;
}

QString dataUri(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // Base64 output is plain ASCII, so reading it as Latin-1 changes nothing.
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

// The layout's HTML as the rich-text engine understood it: formatting only,
// never scripts or anything else a browser would run.
QString formattingOnly(const QString &html)
{
    QTextDocument doc;
    doc.setHtml(html);
    const QString regenerated = doc.toHtml();
    static const QRegularExpression body(QStringLiteral("<body[^>]*>(.*)</body>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = body.match(regenerated);
    // When the regenerated document has no body element, the original is shown as escaped text
    // instead of markup.
    return m.hasMatch() ? m.captured(1) : html.toHtmlEscaped();
}

QString item(const Primitive &p)
{
    switch (p.type) {
    case Primitive::Text: {
        // Indexed by HAlign's value, in the enum's order Left, Center, Right, Justify.
        static const char *aligns[] = {"left", "center", "right", "justify"};
        QStringList lines;
        // Each line is escaped on its own and the lines are joined with <br>; the class's
        // white-space:pre keeps runs of spaces.
        for (const QString &line : p.lines())
            lines.append(line.toHtmlEscaped());
        return QStringLiteral("<div class=\"t\" style=\"%1%2%3text-align:%4;line-height:%5\">%6</div>\n")
            .arg(box(p.rect), fontCss(p.font), frameCss(p), QLatin1String(aligns[int(p.hAlign)]), mm(p.lineHeight),
                 lines.join(QStringLiteral("<br>")));
    }
    case Primitive::RichText:
        // white-space:normal overrides the class's pre, so rich text wraps as ordinary HTML.
        return QStringLiteral("<div class=\"t\" style=\"%1%2white-space:normal\">%3</div>\n")
            .arg(box(p.rect), fontCss(p.font), formattingOnly(p.text));
    case Primitive::Rect:
        return QStringLiteral("<div class=\"t\" style=\"%1%2\"></div>\n").arg(box(p.rect), frameCss(p));
    case Primitive::Line: {
        const QRectF &r = p.rect;
        // The svg is a 1×1 box at the page's top-left with overflow visible, so the line's
        // millimetre coordinates are page coordinates instead of being relative to a box.
        return QStringLiteral("<svg class=\"t\" style=\"left:0;top:0;overflow:visible\" width=\"1\" height=\"1\">"
                              "<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" stroke=\"%5\" stroke-width=\"%6\"/></svg>\n")
            .arg(mm(r.left()), mm(r.top()), mm(r.right()), mm(r.bottom()),
                 (p.color.isValid() ? p.color : QColor(Qt::black)).name(), mm(p.penWidth));
    }
    case Primitive::Image:
        // A null image emits nothing at all instead of an empty img element.
        if (p.image.isNull())
            return {};
        return QStringLiteral("<img class=\"t\" style=\"%1\" src=\"%2\" alt=\"%3\">\n")
            .arg(box(p.rect), dataUri(p.image), p.object.toHtmlEscaped());
    }
    return {};
}

} // namespace

namespace {

// Page by page: a report of thousands of pages is never held whole.
void writeHtml(const PreparedReport &report, QIODevice &out)
{
    // Pages are centred on a grey background, and overflow:hidden on pages and items clips content
    // to its box, as on the printed page.
    out.write(QStringLiteral(
                  "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Relatório</title>\n"
                  "<style>body{background:#888;margin:0}.p{position:relative;background:#fff;margin:5mm auto;overflow:hidden}"
                  ".t{position:absolute;margin:0;padding:0 0.5mm;white-space:pre;overflow:hidden;box-sizing:border-box}</style>"
                  "</head><body>\n")
                  .toUtf8());
    // One string reused for every page; it is reassigned at each page start, so it holds only the
    // current page's markup.
    QString html;
    for (int i = 0; i < report.pageCount(); ++i) {
        const auto page = report.page(i);
        html = QStringLiteral("<div class=\"p\" id=\"page%1\" style=\"width:%2;height:%3\">\n")
                   .arg(i + 1)
                   .arg(mm(page->width), mm(page->height));
        for (const Primitive &p : page->items)
            html += item(p);
        html += QStringLiteral("</div>\n");
        out.write(html.toUtf8());
    }
    out.write("</body></html>\n");
}

} // namespace

QString HtmlExport::toHtml(const PreparedReport &report)
{
    // With no byte array given, the QBuffer uses its own, which data() returns once writeHtml has
    // finished.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    writeHtml(report, buffer);
    return QString::fromUtf8(buffer.data());
}

void HtmlExport::write(const PreparedReport &report, const QString &fileName)
{
    writeFileBy(fileName, [&](QIODevice &file) { writeHtml(report, file); });
}

} // namespace rpt
