/*
 * Per-pixel colour arithmetic on QImage. The three channel functions compute one value each, and
 * forEachColour applies a channel function to the red, green and blue of every pixel while keeping
 * alpha. Brightness, contrast and greying are built from these, with greyed working on a copy.
 */
#include "components/PictureFilters.h"

#include <algorithm>
#include <cmath>

namespace PictureFilters {

namespace {

// Rounds half away from zero, then clamps to 0..255. For example, 260.0 gives 255 and -3.4 gives
// 0.
int limited(double value)
{
    return std::clamp(static_cast<int>(std::lround(value)), 0, 255);
}

// Applies change to red, green and blue of every pixel; the image ends up
// as non-premultiplied 32-bit so that the values are the real colours.
template <typename Change>
void forEachColour(QImage &image, Change change)
{
    if (image.isNull())
        return;
    const bool opaque = !image.hasAlphaChannel();
    // Switching to non-premultiplied 32-bit makes each pixel a plain QRgb. An image without alpha
    // becomes RGB32, whose alpha reads as fully opaque.
    image.convertTo(opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            line[x] = qRgba(change(qRed(p)), change(qGreen(p)), change(qBlue(p)), qAlpha(p));
        }
    }
}

} // namespace

int brightened(int value, int percent)
{
    return limited(value + value * percent / 100.0);
}

// With percent 50, 200 becomes 200 + 73 * 0.5 = 236.5, which rounds to 237. 100 becomes 86.5,
// which rounds to 87. 127 is the fixed point; 128 moves up by 1 * percent / 100.
int contrasted(int value, int percent)
{
    if (value >= 128)
        return limited(value + (value - 127) * percent / 100.0);
    return limited(value - (127 - value) * percent / 100.0);
}

// Integer division truncates, so (10, 10, 11) gives 10.
int greyOf(int red, int green, int blue)
{
    return (red + green + blue) / 3;
}

void adjustBrightness(QImage &image, int percent)
{
    forEachColour(image, [percent](int v) { return brightened(v, percent); });
}

void adjustContrast(QImage &image, int percent)
{
    forEachColour(image, [percent](int v) { return contrasted(v, percent); });
}

// Works on an ARGB32 copy and leaves the argument unchanged; a null picture is returned as it is.
QImage greyed(const QImage &picture, int lightenPercent)
{
    if (picture.isNull())
        return picture;
    QImage grey = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < grey.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            const QRgb p = line[x];
            const int g = greyOf(qRed(p), qGreen(p), qBlue(p));
            line[x] = qRgba(g, g, g, qAlpha(p));
        }
    }
    if (lightenPercent != 0)
        adjustBrightness(grey, lightenPercent);
    return grey;
}

} // namespace PictureFilters
