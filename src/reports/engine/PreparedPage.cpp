/*
 * QDataStream operators for primitives and pages. Enums go out as single bytes, and an image only
 * after a flag saying whether one follows. The readers take the fields in exactly the order the
 * writers put them, so a field added to one side must be added in the same place on the other.
 */
#include "reports/engine/PreparedPage.h"

namespace rpt {

QDataStream &operator<<(QDataStream &out, const Primitive &p)
{
    out << quint8(p.type) << p.rect << p.text << p.font.family << p.font.size << p.font.bold << p.font.italic
        << p.font.underline << p.font.color << quint8(p.hAlign) << quint8(p.vAlign) << p.lineHeight << p.color
        << p.fill << p.penWidth << p.value << p.object;
    // The flag keeps null images from being streamed; the reader relies on it to know whether an
    // image follows.
    out << bool(!p.image.isNull());
    if (!p.image.isNull())
        out << p.image;
    return out;
}

QDataStream &operator>>(QDataStream &in, Primitive &p)
{
    quint8 type = 0, h = 0, v = 0;
    in >> type >> p.rect >> p.text >> p.font.family >> p.font.size >> p.font.bold >> p.font.italic >> p.font.underline
        >> p.font.color >> h >> v >> p.lineHeight >> p.color >> p.fill >> p.penWidth >> p.value >> p.object;
    p.type = Primitive::Type(type);
    p.hAlign = HAlign(h);
    p.vAlign = VAlign(v);
    bool hasImage = false;
    in >> hasImage;
    if (hasImage)
        in >> p.image;
    return in;
}

QDataStream &operator<<(QDataStream &out, const PreparedPage &page)
{
    // The item count goes before the items, as a 32-bit signed number.
    out << page.width << page.height << qint32(page.items.size());
    for (const Primitive &p : page.items)
        out << p;
    return out;
}

QDataStream &operator>>(QDataStream &in, PreparedPage &page)
{
    qint32 count = 0;
    in >> page.width >> page.height >> count;
    page.items.clear();
    // qMax keeps a negative count read from bad data from reaching reserve.
    page.items.reserve(qMax(0, count));
    // Stops at the first stream error, leaving the page with the items read before it.
    for (qint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        Primitive p;
        in >> p;
        page.items.append(std::move(p));
    }
    return in;
}

} // namespace rpt
