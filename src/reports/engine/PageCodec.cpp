/*
 * Encodes a prepared page into a compact binary record and decodes it back. encode drives a Writer
 * that appends raw memory copies to the output: page size, item count, then for each primitive a
 * Fixed block followed by any streamed colours, three length-prefixed texts, a tagged value and an
 * optional streamed picture. decode reads the same sequence in the same order through a Reader, so
 * a change to one side must be mirrored on the other. The Reader latches a failure on the first
 * short or malformed read; every read after that returns a default.
 */
#include "reports/engine/PageCodec.h"

#include <QDataStream>
#include <QDate>
#include <QIODevice>
#include <algorithm>
#include <cstring>
#include <type_traits>

namespace rpt {

namespace {

// Tags of the kinds of value stored without QDataStream.
enum ValueTag : quint8 { NoValue, IntValue, LongValue, DoubleValue, BoolValue, StringValue, DateValue, StreamedValue };
// An invalid colour stores nothing more. An RGB colour lives in Fixed::colors as 64-bit RGBA. Any
// other spec is streamed after Fixed.
enum ColorTag : quint8 { InvalidColor, RgbColor, StreamedColor };

// Appends to the end of a byte array (grown in large steps and cut to size
// when done: QByteArray::append is slow for a few bytes at a time).
class Writer {
public:
    // Starting at the array's current size means encoding appends after any bytes already in out.
    // m_capacity is 0 until the first write, so that write always resizes.
    explicit Writer(QByteArray &out) : m_out(out), m_size(out.size()) {}
    // The buffer is grown beyond what is written, and cutting it back to m_size here gives out its
    // real length. out holds padding until the Writer is destroyed.
    ~Writer() { m_out.resize(m_size); }

    template <typename T>
    void put(T value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        bytes(&value, sizeof value);
    }

    void bytes(const void *data, qsizetype size)
    {
        room(size);
        std::memcpy(m_data + m_size, data, size_t(size));
        m_size += size;
    }

    // The length is a qint32 count of QChars, followed by the raw UTF-16 units. An empty but
    // non-null text has length 0 and no units.
    void string(const QString &s)
    {
        // a null text stays null: -1
        const qint32 length = s.isNull() ? -1 : qint32(s.size());
        const qsizetype letters = s.size() * qsizetype(sizeof(QChar));
        room(qsizetype(sizeof length) + letters);
        std::memcpy(m_data + m_size, &length, sizeof length);
        std::memcpy(m_data + m_size + qsizetype(sizeof length), s.constData(), size_t(letters));
        m_size += qsizetype(sizeof length) + letters;
    }


    void value(const QVariant &v)
    {
        // a typed null keeps its type and its nullness only in the streamed form
        if (v.isValid() && v.isNull()) {
            put(StreamedValue);
            streamed(v);
            return;
        }
        switch (v.metaType().id()) {
        case QMetaType::UnknownType: put(NoValue); return;
        // the common types read in place, without a conversion
        case QMetaType::Int: put(IntValue); put(qint32(*static_cast<const int *>(v.constData()))); return;
        case QMetaType::LongLong: put(LongValue); put(*static_cast<const qint64 *>(v.constData())); return;
        case QMetaType::Double: put(DoubleValue); put(*static_cast<const double *>(v.constData())); return;
        case QMetaType::Bool: put(BoolValue); put(quint8(v.toBool())); return;
        case QMetaType::QString: put(StringValue); string(*static_cast<const QString *>(v.constData())); return;
        // A date is stored as its Julian day number.
        case QMetaType::QDate: put(DateValue); put(qint64(v.toDate().toJulianDay())); return;
        default: put(StreamedValue); streamed(v); return;
        }
    }

    // The streamed size is written first as a qint32, so the reader takes exactly that many bytes
    // before handing them to QDataStream.
    template <typename T>
    void streamed(const T &thing)
    {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << thing;
        put(qint32(bytes.size()));
        this->bytes(bytes.constData(), bytes.size());
    }

private:
    // Grows to the largest of the need, twice the capacity and 4096 bytes; for example, the first
    // 8-byte put into an empty array resizes it to 4096. m_data is refreshed because a resize may
    // move the buffer.
    void room(qsizetype size)
    {
        if (m_size + size > m_capacity) {
            m_out.resize(std::max({m_size + size, 2 * m_capacity, qsizetype(4096)}));
            m_capacity = m_out.size();
            m_data = m_out.data();
        }
    }

    QByteArray &m_out;
    qsizetype m_size;
    qsizetype m_capacity = 0;
    char *m_data = nullptr;
};

class Reader {
public:
    explicit Reader(const QByteArray &in) : m_data(in.constData()), m_left(in.size()) {}

    // Becomes false once a read runs past the end, meets an unknown tag or fails in QDataStream.
    bool ok() const { return m_ok; }

    template <typename T>
    T get()
    {
        static_assert(std::is_trivially_copyable_v<T>);
        T value{};
        // On a short read the value stays zero-initialised.
        if (take(sizeof value))
            std::memcpy(&value, m_data - sizeof value, sizeof value);
        return value;
    }

    QString string()
    {
        const qint32 size = get<qint32>();
        // Any negative length yields a null text without consuming more bytes.
        if (size < 0)
            return {};
        if (!take(qsizetype(size) * qsizetype(sizeof(QChar))))
            return {};
        // take has already moved past the units, so they are found by stepping back from m_data.
        return QString(reinterpret_cast<const QChar *>(m_data - qsizetype(size) * qsizetype(sizeof(QChar))), size);
    }


    QVariant value()
    {
        switch (get<quint8>()) {
        case NoValue: return {};
        case IntValue: return get<qint32>();
        case LongValue: return get<qint64>();
        case DoubleValue: return get<double>();
        case BoolValue: return bool(get<quint8>());
        case StringValue: return string();
        case DateValue: return QDate::fromJulianDay(get<qint64>());
        case StreamedValue: return streamed<QVariant>();
        // An unknown tag marks the reader as failed.
        default: m_ok = false; return {};
        }
    }

    template <typename T>
    T streamed()
    {
        // A negative size returns a default T and leaves ok() as it was; a size beyond what
        // remains fails the reader.
        T thing{};
        const qint32 size = get<qint32>();
        if (size < 0 || !take(size))
            return thing;
        // fromRawData wraps the bytes already taken instead of copying them.
        QDataStream in(QByteArray::fromRawData(m_data - size, size));
        in >> thing;
        if (in.status() != QDataStream::Ok)
            m_ok = false;
        return thing;
    }

private:
    bool take(qsizetype size)
    {
        // Once the reader has failed, every later take fails too, so all reads after an error
        // return defaults.
        if (!m_ok || size > m_left) {
            m_ok = false;
            return false;
        }
        m_data += size;
        m_left -= size;
        return true;
    }

    const char *m_data;
    qsizetype m_left;
    bool m_ok = true;
};

// The fixed-size part of a primitive, written in one piece; its texts, value,
// colours that are not RGB and picture follow.
struct Fixed {
    // Primitive geometry, font size, line height and pen width, copied as doubles in one memcpy.
    double x, y, width, height;
    double fontSize, lineHeight, penWidth;
    quint64 colors[3];  // font, pen, fill: QRgba64 when RgbColor
    quint8 colorTags[3];
    // style holds bold, italic and underline as bits 1, 2 and 4. hasImage says whether a streamed
    // picture follows.
    quint8 type, style, hAlign, vAlign, hasImage;
};
// This is required because put and get copy Fixed as raw bytes.
static_assert(std::is_trivially_copyable_v<Fixed>);

quint8 colorTag(const QColor &c, quint64 &rgba)
{
    if (!c.isValid())
        return InvalidColor;
    if (c.spec() != QColor::Rgb)
        return StreamedColor;
    rgba = c.rgba64();
    return RgbColor;
}

bool toColor(quint8 tag, quint64 rgba, Reader &r, QColor &color)
{
    switch (tag) {
    case InvalidColor: color = QColor(); return true;
    case RgbColor: color = QColor::fromRgba64(QRgba64::fromRgba64(rgba)); return true;
    case StreamedColor: color = r.streamed<QColor>(); return true;
    default: return false;
    }
}

} // namespace

void PageCodec::encode(const PreparedPage &page, QByteArray &out)
{
    Writer w(out);
    w.put(page.width);
    w.put(page.height);
    w.put(qint32(page.items.size()));
    for (const Primitive &p : page.items) {
        Fixed f{};
        f.x = p.rect.x();
        f.y = p.rect.y();
        f.width = p.rect.width();
        f.height = p.rect.height();
        f.fontSize = p.font.size;
        f.lineHeight = p.lineHeight;
        f.penWidth = p.penWidth;
        const QColor *colors[3] = {&p.font.color, &p.color, &p.fill};
        for (int i = 0; i < 3; ++i)
            f.colorTags[i] = colorTag(*colors[i], f.colors[i]);
        f.type = quint8(p.type);
        // For example, bold with underline gives 1 | 4 = 5.
        f.style = quint8(p.font.bold | p.font.italic << 1 | p.font.underline << 2);
        f.hAlign = quint8(p.hAlign);
        f.vAlign = quint8(p.vAlign);
        f.hasImage = !p.image.isNull();
        w.put(f);
        // Non-RGB colours follow Fixed in font, pen, fill order, which is the order decode reads
        // them.
        for (int i = 0; i < 3; ++i)
            if (f.colorTags[i] == StreamedColor)
                w.streamed(*colors[i]);
        w.string(p.text);
        w.string(p.font.family);
        w.string(p.object);
        w.value(p.value);
        if (f.hasImage)
            w.streamed(p.image);
    }
}

bool PageCodec::decode(const QByteArray &bytes, PreparedPage &page)
{
    Reader r(bytes);
    page.width = r.get<double>();
    page.height = r.get<double>();
    const qint32 count = r.get<qint32>();
    page.items.clear();
    // The count comes from the bytes, so the reservation is clamped to 0..100000. A negative count
    // skips the loop, and the loop also ends as soon as a read fails.
    page.items.reserve(qBound(0, count, 100000));
    for (qint32 i = 0; i < count && r.ok(); ++i) {
        const Fixed f = r.get<Fixed>();
        Primitive p;
        p.type = Primitive::Type(f.type);
        p.rect = QRectF(f.x, f.y, f.width, f.height);
        p.font.size = f.fontSize;
        p.font.bold = f.style & 1;
        p.font.italic = f.style & 2;
        p.font.underline = f.style & 4;
        p.hAlign = HAlign(f.hAlign);
        p.vAlign = VAlign(f.vAlign);
        p.lineHeight = f.lineHeight;
        p.penWidth = f.penWidth;
        QColor *colors[3] = {&p.font.color, &p.color, &p.fill};
        for (int c = 0; c < 3; ++c)
            if (!toColor(f.colorTags[c], f.colors[c], r, *colors[c]))
                return false;
        p.text = r.string();
        p.font.family = r.string();
        p.object = r.string();
        p.value = r.value();
        if (f.hasImage)
            p.image = r.streamed<QImage>();
        page.items.append(std::move(p));
    }
    // This also catches a shortfall in the last item, since the loop checks ok() only before each
    // item.
    return r.ok();
}

} // namespace rpt
