/*
 * Reads a picture from a file name or from bytes, both through a QImageReader and the shared
 * readFrom. readFrom takes the size from the reader before decoding, refuses sizes it cannot read
 * or above MaxPixels, and has the reader scale the picture down whenever it is more than twice the
 * 300 dpi size of its object.
 */
#include "reports/engine/PictureLoader.h"

#include <QBuffer>
#include <QImageReader>
#include <stdexcept>

namespace rpt {

namespace {

std::invalid_argument invalid(const QString &why)
{
    return std::invalid_argument(why.toStdString());
}

QImage readFrom(QImageReader &reader, QSizeF sizeMm)
{
    const QSize size = reader.size();
    if (!size.isValid())
        throw invalid(QStringLiteral("a imagem não pode ser lida (%1)").arg(reader.errorString()));
    // The product is taken in 64 bits so that large sides cannot overflow an int: 10000 x 7000 =
    // 70,000,000 pixels is over the 67,108,864 allowed and is refused.
    if (qint64(size.width()) * size.height() > PictureLoader::MaxPixels)
        throw invalid(QStringLiteral("a imagem é grande demais (%1 x %2 pixels)").arg(size.width()).arg(size.height()));
    // Target pixels at 300 dpi: 50 mm becomes 590.55, rounded to 591. expandedTo keeps a
    // zero-sized object from giving an empty target.
    const QSize target = (sizeMm * (300.0 / 25.4)).toSize().expandedTo(QSize(1, 1));
    // Only pictures more than twice the target are scaled. With a target of 591, a 2000-pixel side
    // is reduced and a 1000-pixel one is kept.
    if (size.width() > target.width() * 2 || size.height() > target.height() * 2)
        reader.setScaledSize(size.scaled(target, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull())
        throw invalid(QStringLiteral("a imagem não pode ser lida (%1)").arg(reader.errorString()));
    return image;
}

} // namespace

QImage PictureLoader::fromFile(const QString &fileName, QSizeF sizeMm)
{
    QImageReader reader(fileName);
    return readFrom(reader, sizeMm);
}

QImage PictureLoader::fromData(const QByteArray &data, QSizeF sizeMm)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return readFrom(reader, sizeMm);
}

} // namespace rpt
