#pragma once

#include "reports/engine/PreparedPage.h"

#include <QByteArray>
#include <QColor>
#include <QMap>
#include <QPointF>
#include <QSet>
#include <QVector>

namespace rpt {

class PdfFont;
class PdfWriter;

// The drawing of one page in PDF operators, in points from the page's
// top-left corner (the page's matrix turns the y axis down).
class PdfPageContent {
public:
    PdfPageContent(PdfWriter &file, double heightPt);

    void draw(const Primitive &p);
    // The page's operators; nothing is drawn after.
    QByteArray finish();
    // The fonts and pictures the page uses, as its resource dictionary.
    QByteArray resources() const;

private:
    void number(double v);
    void point(QPointF mm);
    void rect(const QRectF &mm);
    void color(const QColor &c, const char *op, QColor &current);
    void stroke(const QColor &c, double widthMm);
    void endText();
    void beginText();
    void frame(const Primitive &p);
    void setFont(int object, double size);
    void glyphRun(const QVector<quint16> &glyphs, double x, double y);
    void text(const Primitive &p);
    void shapedLine(const Primitive &p, const QString &line, double left, double room, double baseline);
    void beginTextWith(const QColor &c);
    void richText(const Primitive &p);
    void image(const Primitive &p);

    PdfWriter &m_file;
    QByteArray m_ops;
    QMap<int, bool> m_fonts;
    QSet<int> m_images;
    bool m_inText = false;
    bool m_hasLineStart = false;  // where the last text run started, in this text object
    QPointF m_lineStart;
    PdfFont *m_textFont = nullptr;  // the font of the last memo text
    FontSpec m_textSpec;
    int m_textObject = 0;
    int m_fontObject = 0;  // the font and colours set, written again only when they change
    double m_fontSize = 0;
    QColor m_fill = QColor(Qt::black), m_stroke = QColor(Qt::black);
    double m_lineWidth = 1;
    QVector<quint16> m_glyphs;
    QVector<double> m_advances;
};

} // namespace rpt
