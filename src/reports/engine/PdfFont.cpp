/*
 * Collects, for one font of a PDF, the glyphs the pages use and the letters each glyph shows. It
 * then produces the objects that embed the font: a Type0 font, its CID font with widths, a
 * descriptor, the font program and a ToUnicode map. Letters are looked up once through QRawFont at
 * size 1000 and cached, so advances come straight in thousandths. For TrueType outlines, the glyf
 * and loca tables are rebuilt with only the used glyphs and their parts; CFF fonts are embedded
 * whole. objects() reads the used set and the glyph-to-letter map, which only grow while pages are
 * drawn, so it belongs after the drawing.
 */
#include "reports/engine/PdfFont.h"

#include "reports/engine/PdfSyntax.h"

#include <QtEndian>
#include <algorithm>
#include <map>

namespace rpt {

namespace {

constexpr double Size = 1000.0;  // the raw font's size: advances come in thousandths

// A read past the end of the data gives 0, so short or missing tables read as zeros.
quint16 read16(const QByteArray &data, qsizetype at)
{
    return at + 2 <= data.size() ? qFromBigEndian<quint16>(data.constData() + at) : 0;
}

quint32 read32(const QByteArray &data, qsizetype at)
{
    return at + 4 <= data.size() ? qFromBigEndian<quint32>(data.constData() + at) : 0;
}

void append16(QByteArray &out, quint16 v)
{
    char b[2];
    qToBigEndian(v, b);
    out.append(b, 2);
}

void append32(QByteArray &out, quint32 v)
{
    char b[4];
    qToBigEndian(v, b);
    out.append(b, 4);
}

// Packs four characters into a big-endian table tag, the form in which an sfnt directory stores
// tags.
quint32 Tag(const char *s)
{
    return quint32(quint8(s[0])) << 24 | quint32(quint8(s[1])) << 16 | quint32(quint8(s[2])) << 8 | quint8(s[3]);
}

// A TrueType outline table cut down to the glyphs used (and the glyphs those
// are made of): the others stay, empty, so that glyph numbers do not change.
struct Outlines {
    QByteArray glyf, loca;
};

// used is taken by value because glyph 0 and the parts of composite glyphs are added to it.
// Returns false when loca is too short for glyphCount + 1 offsets. Short loca entries hold half
// the offset, hence the doubling.
bool subsetOutlines(const QByteArray &glyf, const QByteArray &loca, bool longLoca, int glyphCount, QSet<quint16> used,
                    Outlines &out)
{
    const auto offset = [&](int g) -> qsizetype { return longLoca ? read32(loca, g * 4) : qsizetype(read16(loca, g * 2)) * 2; };
    if (loca.size() < (glyphCount + 1) * (longLoca ? 4 : 2))
        return false;
    // Glyph 0, the shape for missing letters, is always kept.
    used.insert(0);
    // composite glyphs name their parts
    QVector<quint16> pending(used.cbegin(), used.cend());
    while (!pending.isEmpty()) {
        const quint16 g = pending.takeLast();
        if (g >= glyphCount)
            continue;
        const qsizetype start = offset(g), end = offset(g + 1);
        // A glyph under 10 bytes has no full header. A non-negative contour count at its start
        // marks a simple glyph, which has no parts.
        if (end - start < 10 || qint16(read16(glyf, start)) >= 0)
            continue;
        qsizetype at = start + 10;
        // Each part record holds flags and a glyph number, then arguments of 2 or 4 bytes (flag
        // 0x1), then an optional scale of 2, 4 or 8 bytes (flag 0x8, 0x40 or 0x80). Flag 0x20 says
        // another record follows, and starting with it set enters the loop once.
        for (quint16 flags = 0x20; (flags & 0x20) && at + 4 <= end;) {
            flags = read16(glyf, at);
            const quint16 part = read16(glyf, at + 2);
            if (!used.contains(part)) {
                used.insert(part);
                pending.append(part);
            }
            at += 4 + ((flags & 0x1) ? 4 : 2);
            if (flags & 0x8)
                at += 2;
            else if (flags & 0x40)
                at += 4;
            else if (flags & 0x80)
                at += 8;
        }
    }
    // Every glyph keeps a loca entry, with unused ones at zero length, so glyph numbers and widths
    // stay valid. Entries are always 32-bit, and each glyph is padded to 4 bytes.
    out.glyf.clear();
    out.loca.clear();
    for (int g = 0; g < glyphCount; ++g) {
        append32(out.loca, quint32(out.glyf.size()));
        if (used.contains(quint16(g))) {
            const qsizetype start = offset(g), end = offset(g + 1);
            // Offsets outside the glyf data leave the glyph empty.
            if (start >= 0 && end >= start && end <= glyf.size())
                out.glyf.append(glyf.constData() + start, end - start);
            while (out.glyf.size() % 4)
                out.glyf.append('\0');
        }
    }
    append32(out.loca, quint32(out.glyf.size()));
    return true;
}

// An sfnt file made of the given tables.
QByteArray sfnt(quint32 version, const std::map<quint32, QByteArray> &tables)
{
    // These are the directory's search fields, where power is the largest power of two not above
    // count. For example, 7 tables give power 4, search range 64, entry selector 2 and range shift
    // 48.
    const quint16 count = quint16(tables.size());
    quint16 power = 1, log = 0;
    while (power * 2 <= count) {
        power *= 2;
        ++log;
    }
    QByteArray out;
    append32(out, version);
    append16(out, count);
    append16(out, quint16(power * 16));
    append16(out, log);
    append16(out, quint16(count * 16 - power * 16));
    // Table data starts after the 12-byte header and one 16-byte record per table. std::map keeps
    // the tags in ascending order.
    quint32 offset = 12 + 16 * count;
    QByteArray body;
    for (const auto &[t, data] : tables) {
        // A table's checksum is the wrapping sum of its big-endian 32-bit words after zero
        // padding. The recorded length is the unpadded one.
        quint32 sum = 0;
        QByteArray padded = data;
        while (padded.size() % 4)
            padded.append('\0');
        for (qsizetype i = 0; i < padded.size(); i += 4)
            sum += read32(padded, i);
        append32(out, t);
        append32(out, sum);
        append32(out, offset);
        append32(out, quint32(data.size()));
        offset += quint32(padded.size());
        body += padded;
    }
    return out + body;
}

} // namespace

PdfFont::PdfFont(const QRawFont &raw) : m_raw(raw)
{
    // All metrics read from here on are in thousandths of the font size.
    m_raw.setPixelSize(Size);
    m_ascent = m_raw.ascent();
    m_descent = m_raw.descent();
    m_underline = m_raw.underlinePosition();
    m_thickness = m_raw.lineThickness();
}

PdfFont::Letter PdfFont::letter(char32_t c)
{
    // Letters below 256 are cached in the fixed arrays, the others in the hash. A letter the font
    // lacks is cached too, as glyph 0 with advance 0, so each letter is looked up only once.
    if (c < 256 && m_latinKnown[c])
        return m_latin[c];
    if (c >= 256)
        if (const auto it = m_other.constFind(c); it != m_other.cend())
            return *it;
    Letter l;
    const QString text = QString::fromUcs4(&c, 1);
    const QList<quint32> indexes = m_raw.glyphIndexesForString(text);
    if (!indexes.isEmpty()) {
        l.glyph = quint16(indexes.first());
        l.advance = m_raw.advancesForGlyphIndexes(indexes).value(0).x();
    }
    // Glyph 0 is marked as used as well. The first letter found for a glyph stays its text in
    // ToUnicode.
    m_used.insert(l.glyph);
    if (l.glyph != 0 && !m_text.contains(l.glyph))
        m_text.insert(l.glyph, text);
    if (c < 256) {
        m_latin[c] = l;
        m_latinKnown[c] = true;
    } else {
        m_other.insert(c, l);
    }
    return l;
}

void PdfFont::glyphs(const QString &text, QVector<quint16> &glyphs, QVector<double> &advances)
{
    glyphs.clear();
    advances.clear();
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        // A surrogate pair becomes one code point and so one glyph. A lone surrogate is looked up
        // as it stands.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i].unicode(), text[i + 1].unicode());
            ++i;
        }
        const Letter l = letter(c);
        glyphs.append(l.glyph);
        advances.append(l.advance);
    }
}

void PdfFont::useGlyphs(const QVector<quint32> &glyphs, const QString &text)
{
    for (quint32 g : glyphs)
        m_used.insert(quint16(g));
    // which glyph shows which letter is known through the font's own map
    QVector<quint16> shown;
    QVector<double> advances;
    // Only the lookup's side effect matters here: each letter of the text records its glyph and
    // letter in the font's maps.
    this->glyphs(text, shown, advances);
}

QString PdfFont::subsetName() const
{
    // six capitals naming this subset, then the font's name without blanks
    QVector<quint16> used(m_used.cbegin(), m_used.cend());
    std::sort(used.begin(), used.end());
    // Sorting makes the prefix depend only on the set of used glyphs and the family. Each step
    // takes hash % 26 as a letter, so hash 27 gives BBAAAA.
    quint32 hash = qHashRange(used.cbegin(), used.cend()) ^ qHash(m_raw.familyName());
    QString prefix;
    for (int i = 0; i < 6; ++i, hash /= 26)
        prefix += QChar(u'A' + hash % 26);
    QString name = m_raw.familyName() + QLatin1Char('-') + m_raw.styleName();
    name.remove(QLatin1Char(' '));
    QString safe;
    // Only printable ASCII outside PDF delimiters is kept, because the result is written as a PDF
    // name.
    for (const QChar c : name)
        if (c.unicode() > 32 && c.unicode() < 127 && !QStringLiteral("()<>[]{}/%#").contains(c))
            safe += c;
    return prefix + QLatin1Char('+') + safe;
}

QByteArray PdfFont::fontProgram(bool *trueType) const
{
    const QByteArray glyf = m_raw.fontTable("glyf");
    *trueType = !glyf.isEmpty();
    std::map<quint32, QByteArray> tables;
    if (*trueType) {
        QByteArray head = m_raw.fontTable("head");
        const QByteArray maxp = m_raw.fontTable("maxp");
        Outlines outlines;
        // In head, offset 50 holds the loca format (1 means long) and offset 18 the units per em;
        // in maxp, offset 4 holds the glyph count. A head under 54 bytes, or a failed subset,
        // embeds the three tables unchanged.
        if (head.size() >= 54 &&
            subsetOutlines(glyf, m_raw.fontTable("loca"), read16(head, 50) == 1, read16(maxp, 4), m_used, outlines)) {
            head[50] = 0;  // the new location table has long offsets
            head[51] = 1;
            // Bytes 8 to 11 hold the whole-file checksum adjustment, set to zero here because the
            // file's contents changed.
            std::fill(head.begin() + 8, head.begin() + 12, '\0');
            tables[Tag("head")] = head;
            tables[Tag("glyf")] = outlines.glyf;
            tables[Tag("loca")] = outlines.loca;
        } else {
            tables[Tag("head")] = head;
            tables[Tag("glyf")] = glyf;
            tables[Tag("loca")] = m_raw.fontTable("loca");
        }
        tables[Tag("maxp")] = maxp;
        // Glyphs are addressed by number through the identity CID map, so no cmap is copied. Only
        // the tables for metrics and hinting go with the outlines.
        for (const char *t : {"hhea", "hmtx", "cvt ", "fpgm", "prep"}) {
            const QByteArray data = m_raw.fontTable(t);
            if (!data.isEmpty())
                tables[Tag(t)] = data;
        }
        return sfnt(0x00010000, tables);
    }
    // outlines in CFF: the whole font, as OpenType
    for (const char *t : {"CFF ", "head", "hhea", "hmtx", "maxp", "cmap", "OS/2", "name", "post"}) {
        const QByteArray data = m_raw.fontTable(t);
        if (!data.isEmpty())
            tables[Tag(t)] = data;
    }
    return sfnt(Tag("OTTO"), tables);
}

QByteArray PdfFont::toUnicode() const
{
    QByteArray cmap =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
        "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    // A bfchar block holds at most 100 entries, so glyphs are written in chunks: 250 glyphs give
    // blocks of 100, 100 and 50.
    QVector<quint16> glyphs(m_text.keyBegin(), m_text.keyEnd());
    std::sort(glyphs.begin(), glyphs.end());
    for (qsizetype i = 0; i < glyphs.size(); i += 100) {
        const qsizetype n = std::min<qsizetype>(100, glyphs.size() - i);
        cmap += QByteArray::number(n) + " beginbfchar\n";
        for (qsizetype k = i; k < i + n; ++k) {
            // OR-ing in 0x10000 and dropping the first digit writes four hex digits with leading
            // zeros, so glyph 0x2A becomes 002a. The letters are written as UTF-16 units in the
            // same way.
            cmap += '<' + QByteArray::number(glyphs[k] | 0x10000, 16).mid(1) + "> <";
            for (const QChar c : m_text.value(glyphs[k]))
                cmap += QByteArray::number(c.unicode() | 0x10000, 16).mid(1);
            cmap += ">\n";
        }
        cmap += "endbfchar\n";
    }
    return cmap + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
}

QByteArray PdfFont::widths() const
{
    QVector<quint32> glyphs(m_used.cbegin(), m_used.cend());
    std::sort(glyphs.begin(), glyphs.end());
    // The widths use the CID array form, one "glyph [width]" pair per used glyph, with advances at
    // size 1000.
    const QList<QPointF> advances = m_raw.advancesForGlyphIndexes(QList<quint32>(glyphs.cbegin(), glyphs.cend()));
    QByteArray w = "[";
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        w += QByteArray::number(glyphs[i]) + " [";
        pdf::appendNumber(w, advances.value(i).x());
        w += "] ";
    }
    return w + ']';
}

QVector<QByteArray> PdfFont::objects(int firstObject) const
{
    const auto ref = [firstObject](int i) { return QByteArray::number(firstObject + i) + " 0 R"; };
    const QByteArray name = '/' + subsetName().toLatin1();
    bool trueType = true;
    const QByteArray program = fontProgram(&trueType);
    const QByteArray head = m_raw.fontTable("head");
    // unitsPerEm, at least 16, scales the head's signed bounding box at offsets 36 to 43 to
    // thousandths. With 2048 units, an xMin of -200 becomes about -97.66.
    const double unitsPerEm = std::max<quint16>(16, read16(head, 18));
    QByteArray box = "[";
    for (int i = 0; i < 4; ++i) {
        pdf::appendNumber(box, qint16(read16(head, 36 + 2 * i)) * Size / unitsPerEm);
        box += ' ';
    }
    box += ']';
    // Flag 4 marks the font as symbolic, and 64 marks it italic for any style other than normal.
    QByteArray descriptor = "<< /Type /FontDescriptor /FontName " + name + " /Flags " +
                            QByteArray::number(4 | (m_raw.style() != QFont::StyleNormal ? 64 : 0)) + " /FontBBox " + box +
                            " /ItalicAngle 0 /Ascent ";
    pdf::appendNumber(descriptor, m_ascent);
    descriptor += " /Descent ";
    // PDF's descent is negative below the baseline, while QRawFont's is positive.
    pdf::appendNumber(descriptor, -m_descent);
    descriptor += " /CapHeight ";
    pdf::appendNumber(descriptor, m_raw.capHeight());
    descriptor += " /StemV 80 " + QByteArray(trueType ? "/FontFile2 " : "/FontFile3 ") + ref(3) + " >>";
    // The order fixes the numbering: firstObject is the Type0 font, +1 the CID font, +2 the
    // descriptor, +3 the program and +4 ToUnicode, five in all. TrueType programs carry Length1
    // and an identity CID-to-glyph map, while CFF ones go as FontFile3 of subtype OpenType.
    return {
        "<< /Type /Font /Subtype /Type0 /BaseFont " + name + " /Encoding /Identity-H /DescendantFonts [" + ref(1) +
            "] /ToUnicode " + ref(4) + " >>",
        "<< /Type /Font /Subtype " + QByteArray(trueType ? "/CIDFontType2" : "/CIDFontType0") + " /BaseFont " + name +
            " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor " + ref(2) +
            (trueType ? " /CIDToGIDMap /Identity" : "") + " /W " + widths() + " >>",
        descriptor,
        pdf::stream(program, trueType ? "/Length1 " + QByteArray::number(program.size()) : QByteArray("/Subtype /OpenType")),
        pdf::stream(toUnicode()),
    };
}

} // namespace rpt
