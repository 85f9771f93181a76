#include "reports/engine/TextMeasurer.h"

#include <QFontMetricsF>
#include <QHash>
#include <algorithm>
#include <array>
#include <QImage>

namespace rpt {

namespace {

// Measured at 720 dpi without hinting, then scaled: hinting at screen sizes
// would make the same report wrap differently on screen and on paper.
constexpr double MeasureDpi = 720.0;
constexpr double PixelsPerMm = MeasureDpi / 25.4;

QPaintDevice *measureDevice()
{
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(int(MeasureDpi / 0.0254));
        image.setDotsPerMeterY(int(MeasureDpi / 0.0254));
        return image;
    }();
    return &device;
}

} // namespace

struct TextMeasurer::Metrics {
    explicit Metrics(const QFont &font) : fm(font, measureDevice()), lineSpacing(fm.lineSpacing())
    {
        advances.fill(-1);
    }
    QFontMetricsF fm;
    double lineSpacing;
    std::array<double, 256> advances;  // Latin-1 letters, measured on first use
    // Texts that had to be shaped to be wrapped, by width and text: a report
    // repeats its long texts (descriptions, notes) row after row.
    QHash<std::pair<double, QString>, QStringList> wrapped;
    qsizetype wrappedLetters = 0;  // kept in it, to bound its memory
};

TextMeasurer::TextMeasurer() = default;
TextMeasurer::~TextMeasurer() = default;

QFont TextMeasurer::toQFont(const FontSpec &spec)
{
    QFont font(spec.family);
    font.setPointSizeF(spec.size);
    font.setBold(spec.bold);
    font.setItalic(spec.italic);
    font.setUnderline(spec.underline);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    return font;
}

TextMeasurer::Metrics &TextMeasurer::metrics(const FontSpec &font)
{
    // the objects of a band mostly share a font: the last one found is tried first
    const auto same = [&font](const FontSpec &known) {
        // (the family is mostly the very same text as the one kept: no need to compare letters)
        return known.size == font.size && known.bold == font.bold && known.italic == font.italic &&
               known.underline == font.underline &&
               known.family.size() == font.family.size() &&
               (known.family.constData() == font.family.constData() || known.family == font.family);
    };
    if (m_last < m_metrics.size() && same(m_metrics[m_last].first))
        return *m_metrics[m_last].second;
    for (m_last = 0; m_last < m_metrics.size(); ++m_last)
        if (same(m_metrics[m_last].first))
            return *m_metrics[m_last].second;
    m_metrics.append({font, std::make_shared<Metrics>(toQFont(font))});
    return *m_metrics.last().second;
}

double TextMeasurer::quickWidth(Metrics &m, const QString &text)
{
    double width = 0;
    const QChar *letters = text.constData();
    for (qsizetype i = 0, size = text.size(); i < size; ++i) {
        const char16_t u = letters[i].unicode();
        if (u >= 256)
            return m.fm.horizontalAdvance(text);
        double &advance = m.advances[u];
        if (advance < 0)
            advance = m.fm.horizontalAdvance(letters[i]);
        width += advance;
    }
    return width;
}

double TextMeasurer::lineHeight(const FontSpec &font)
{
    return metrics(font).lineSpacing / PixelsPerMm;
}

double TextMeasurer::width(const FontSpec &font, const QString &text)
{
    return metrics(font).fm.horizontalAdvance(text) / PixelsPerMm;
}

bool TextMeasurer::fitsOneLine(const FontSpec &font, const QString &text, double widthMm, bool wordWrap)
{
    if (std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c == u'\n' || c == u'\r'; }))
        return false;
    // without shaping: a margin of 2% keeps the quick sum on the safe side
    return !wordWrap || quickWidth(metrics(font), text) * 1.02 <= widthMm * PixelsPerMm;
}

QStringList TextMeasurer::wrap(const FontSpec &font, const QString &text, double widthMm, bool wordWrap)
{
    // most texts are one short line: answered without splitting, copying or shaping
    if (fitsOneLine(font, text, widthMm, wordWrap))
        return {text};
    if (!wordWrap)
        return paragraphs(text);
    Metrics &m = metrics(font);
    const double limit = widthMm * PixelsPerMm;
    const std::pair<double, QString> key{limit, text};
    if (const auto hit = m.wrapped.constFind(key); hit != m.wrapped.cend())
        return *hit;
    if (m.wrapped.size() >= MaxWrappedKept || m.wrappedLetters + text.size() > MaxWrappedLetters) {
        m.wrapped.clear();
        m.wrappedLetters = 0;
    }
    const QStringList lines = wrapShaped(m, text, limit);
    if (text.size() <= MaxWrappedLetters) {
        m.wrapped.insert(key, lines);
        m.wrappedLetters += text.size();
    }
    return lines;
}

QStringList TextMeasurer::paragraphs(const QString &text)
{
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return normalized.split(QLatin1Char('\n'));
}

QStringList TextMeasurer::wrapShaped(Metrics &m, const QString &text, double limit)
{
    QFontMetricsF &fm = m.fm;
    QStringList lines;
    for (const QString &paragraph : paragraphs(text)) {
        if (quickWidth(m, paragraph) * 1.02 <= limit || fm.horizontalAdvance(paragraph) <= limit) {
            lines.append(paragraph);
            continue;
        }
        QString line;
        const QStringList words = paragraph.split(QLatin1Char(' '));
        for (QString word : words) {
            const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (fm.horizontalAdvance(candidate) <= limit) {
                line = candidate;
                continue;
            }
            if (!line.isEmpty())
                lines.append(line);
            // a word wider than the object is cut where it must be
            while (word.size() > 1 && fm.horizontalAdvance(word) > limit) {
                qsizetype fit = 1;
                while (fit < word.size() && fm.horizontalAdvance(word.left(fit + 1)) <= limit)
                    ++fit;
                lines.append(word.left(fit));
                word = word.mid(fit);
            }
            line = word;
        }
        lines.append(line);
    }
    return lines;
}

} // namespace rpt
