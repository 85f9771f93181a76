#pragma once

#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <QString>

namespace rpt {

// Reads pictures for picture objects, refusing those too big to be sensible
// before decoding them, and scales them to what the object prints (300 dpi),
// so the prepared pages stay small. Throws std::invalid_argument.
class PictureLoader {
public:
    static constexpr qint64 MaxPixels = 64LL * 1024 * 1024;

    static QImage fromFile(const QString &fileName, QSizeF sizeMm);
    static QImage fromData(const QByteArray &data, QSizeF sizeMm);
};

} // namespace rpt
