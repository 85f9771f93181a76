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
enum ColorTag : quint8 { InvalidColor, RgbColor, StreamedColor };

// Appends to the end of a byte array (grown in large steps and cut to size
// when done: QByteArray::append is slow for a few bytes at a time).
class Writer {
public:
    explicit Writer(QByteArray &out) : m_out(out), m_size(out.size()) {}
    ~Writer() { m_out.resize(m_size); }

    template <typename T>
    void put(T value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        bytes(&value, sizeof value);
    }

    void bytes(const void *data, qsizetype size)
    {
        if (m_size + size > m_capacity) {
            m_out.resize(std::max({m_size + size, 2 * m_capacity, qsizetype(4096)}));
            m_capacity = m_out.size();
            m_data = m_out.data();
        }
        std::memcpy(m_data + m_size, data, size_t(size));
        m_size += size;
    }

    void string(const QString &s)
    {
        // a null text stays null: -1
        put(qint32(s.isNull() ? -1 : s.size()));
        bytes(s.constData(), s.size() * qsizetype(sizeof(QChar)));
    }

    void rect(const QRectF &r)
    {
        put(r.x());
        put(r.y());
        put(r.width());
        put(r.height());
    }

    void color(const QColor &c)
    {
        if (!c.isValid()) {
            put(InvalidColor);
        } else if (c.spec() == QColor::Rgb) {
            put(RgbColor);
            const QRgba64 rgba = c.rgba64();
            put(rgba.red());
            put(rgba.green());
            put(rgba.blue());
            put(rgba.alpha());
        } else {
            put(StreamedColor);
            streamed(c);
        }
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
        case QMetaType::Int: put(IntValue); put(qint32(v.toInt())); return;
        case QMetaType::LongLong: put(LongValue); put(qint64(v.toLongLong())); return;
        case QMetaType::Double: put(DoubleValue); put(v.toDouble()); return;
        case QMetaType::Bool: put(BoolValue); put(quint8(v.toBool())); return;
        case QMetaType::QString: put(StringValue); string(v.toString()); return;
        case QMetaType::QDate: put(DateValue); put(qint64(v.toDate().toJulianDay())); return;
        default: put(StreamedValue); streamed(v); return;
        }
    }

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
    QByteArray &m_out;
    qsizetype m_size;
    qsizetype m_capacity = 0;
    char *m_data = nullptr;
};

class Reader {
public:
    explicit Reader(const QByteArray &in) : m_data(in.constData()), m_left(in.size()) {}

    bool ok() const { return m_ok; }

    template <typename T>
    T get()
    {
        static_assert(std::is_trivially_copyable_v<T>);
        T value{};
        if (take(sizeof value))
            std::memcpy(&value, m_data - sizeof value, sizeof value);
        return value;
    }

    QString string()
    {
        const qint32 size = get<qint32>();
        if (size < 0)
            return {};
        if (!take(qsizetype(size) * qsizetype(sizeof(QChar))))
            return {};
        return QString(reinterpret_cast<const QChar *>(m_data - qsizetype(size) * qsizetype(sizeof(QChar))), size);
    }

    QRectF rect()
    {
        const double x = get<double>(), y = get<double>(), w = get<double>(), h = get<double>();
        return QRectF(x, y, w, h);
    }

    QColor color()
    {
        switch (get<quint8>()) {
        case InvalidColor: return {};
        case RgbColor: {
            const quint16 r = get<quint16>(), g = get<quint16>(), b = get<quint16>(), a = get<quint16>();
            return QColor::fromRgba64(r, g, b, a);
        }
        case StreamedColor: return streamed<QColor>();
        default: m_ok = false; return {};
        }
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
        default: m_ok = false; return {};
        }
    }

    template <typename T>
    T streamed()
    {
        T thing{};
        const qint32 size = get<qint32>();
        if (size < 0 || !take(size))
            return thing;
        QDataStream in(QByteArray::fromRawData(m_data - size, size));
        in >> thing;
        if (in.status() != QDataStream::Ok)
            m_ok = false;
        return thing;
    }

private:
    bool take(qsizetype size)
    {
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

} // namespace

void PageCodec::encode(const PreparedPage &page, QByteArray &out)
{
    Writer w(out);
    w.put(page.width);
    w.put(page.height);
    w.put(qint32(page.items.size()));
    for (const Primitive &p : page.items) {
        w.put(quint8(p.type));
        w.rect(p.rect);
        w.string(p.text);
        w.string(p.font.family);
        w.put(p.font.size);
        w.put(quint8(p.font.bold | p.font.italic << 1 | p.font.underline << 2));
        w.color(p.font.color);
        w.put(quint8(p.hAlign));
        w.put(quint8(p.vAlign));
        w.put(p.lineHeight);
        w.color(p.color);
        w.color(p.fill);
        w.put(p.penWidth);
        w.value(p.value);
        w.string(p.object);
        w.put(quint8(!p.image.isNull()));
        if (!p.image.isNull())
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
    page.items.reserve(qBound(0, count, 100000));
    for (qint32 i = 0; i < count && r.ok(); ++i) {
        Primitive p;
        p.type = Primitive::Type(r.get<quint8>());
        p.rect = r.rect();
        p.text = r.string();
        p.font.family = r.string();
        p.font.size = r.get<double>();
        const quint8 style = r.get<quint8>();
        p.font.bold = style & 1;
        p.font.italic = style & 2;
        p.font.underline = style & 4;
        p.font.color = r.color();
        p.hAlign = HAlign(r.get<quint8>());
        p.vAlign = VAlign(r.get<quint8>());
        p.lineHeight = r.get<double>();
        p.color = r.color();
        p.fill = r.color();
        p.penWidth = r.get<double>();
        p.value = r.value();
        p.object = r.string();
        if (r.get<quint8>())
            p.image = r.streamed<QImage>();
        page.items.append(std::move(p));
    }
    return r.ok();
}

} // namespace rpt
