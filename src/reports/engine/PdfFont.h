#pragma once

#include <QByteArray>
#include <QHash>
#include <QRawFont>
#include <QSet>
#include <QString>
#include <QVector>

namespace rpt {

// One font of a PDF file: the glyphs of the texts drawn with it, their widths
// and letters (so that readers can extract the text), and in the end the
// font program itself, cut down to the glyphs used and embedded.
class PdfFont {
public:
    // raw: the font at any size; glyph advances are asked at a size of 1000.
    explicit PdfFont(const QRawFont &raw);

    // The glyphs of a text and their advances in thousandths of the font
    // size (no kerning, as the report's measurer has none). Remembers which
    // letters each glyph shows.
    void glyphs(const QString &text, QVector<quint16> &glyphs, QVector<double> &advances);
    // Glyphs laid out by Qt (rich text): only marked as used, with the letters
    // of the text they came from when known.
    void useGlyphs(const QVector<quint32> &glyphs, const QString &text);

    double ascent() const { return m_ascent; }    // thousandths of the size
    double descent() const { return m_descent; }
    double underlinePosition() const { return m_underline; }
    double lineThickness() const { return m_thickness; }
    const QRawFont &raw() const { return m_raw; }

    // The objects describing the font, numbered from firstObject: the font
    // dictionary must be firstObject. Each entry is one object's body.
    QVector<QByteArray> objects(int firstObject) const;
    static constexpr int ObjectCount = 5;

private:
    struct Letter {
        quint16 glyph = 0;
        double advance = 0;
    };
    Letter letter(char32_t c);
    QByteArray fontProgram(bool *trueType) const;
    QByteArray toUnicode() const;
    QByteArray widths() const;
    QString subsetName() const;

    QRawFont m_raw;  // at size 1000
    double m_ascent = 800, m_descent = 200, m_underline = -100, m_thickness = 50;
    Letter m_latin[256];
    bool m_latinKnown[256] = {};
    QHash<char32_t, Letter> m_other;
    QSet<quint16> m_used;
    QHash<quint16, QString> m_text;  // the letters a glyph shows
};

} // namespace rpt
