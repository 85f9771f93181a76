#pragma once

#include <QColor>
#include <QImage>

// Small pictures and pixel counting shared by the component tests.
namespace PictureSamples {

inline QImage solid(const QColor &colour, int size = 16)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// How many pixels of image satisfy test(red, green, blue).
template <typename Test>
int countPixels(const QImage &picture, Test test)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (test(qRed(p), qGreen(p), qBlue(p)))
                ++count;
        }
    }
    return count;
}

inline int countColour(const QImage &picture, const QColor &colour)
{
    return countPixels(picture, [&](int r, int g, int b) {
        return r == colour.red() && g == colour.green() && b == colour.blue();
    });
}

} // namespace PictureSamples
