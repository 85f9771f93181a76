#pragma once

#include "reports/engine/Layout.h"

#include <QFont>
#include <QVector>
#include <QStringList>
#include <memory>

class QFontMetricsF;

namespace rpt {

// Measures and wraps text in millimetres, the same way for every output (the
// lines are decided once, when the report is prepared).
class TextMeasurer {
public:
    TextMeasurer();
    ~TextMeasurer();

    static QFont toQFont(const FontSpec &font);

    double lineHeight(const FontSpec &font);
    double width(const FontSpec &font, const QString &text);
    // Breaks the text at its line ends and, when wrapping, at blanks (a word
    // longer than the width is broken where it must).
    QStringList wrap(const FontSpec &font, const QString &text, double widthMm, bool wordWrap);
    // True when wrap() would give the text back whole as its only line; cheap.
    bool fitsOneLine(const FontSpec &font, const QString &text, double widthMm, bool wordWrap);

private:
    struct Metrics;
    Metrics &metrics(const FontSpec &font);
    // Sum of the letters' advances: no shaping, so cheap; close to the shaped
    // width since kerning is off.
    double quickWidth(Metrics &m, const QString &text);
    static QStringList paragraphs(const QString &text);
    QStringList wrapShaped(Metrics &m, const QString &text, double limitPixels);

    // texts remembered per font, and their letters (the lines hold as many again)
    static constexpr qsizetype MaxWrappedKept = 4096;
    static constexpr qsizetype MaxWrappedLetters = 1 << 20;

    // a report uses a handful of fonts: a short list searched in order
    QVector<std::pair<FontSpec, std::shared_ptr<Metrics>>> m_metrics;
    qsizetype m_last = 0;
};

} // namespace rpt
