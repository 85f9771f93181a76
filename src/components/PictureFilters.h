#pragma once

#include <QImage>

// Colour adjustments shared by the greyed button pictures and the dimmed
// window snapshots. Each works on the red, green and blue of every pixel and
// leaves the alpha alone.
namespace PictureFilters {

// v + v * percent / 100, rounded and limited to 0..255 (negative darkens).
int brightened(int value, int percent);
// Moves a value away from the middle: 128 and above up, below 128 down.
int contrasted(int value, int percent);
// Whole-number average of the three colours.
int greyOf(int red, int green, int blue);

void adjustBrightness(QImage &image, int percent);
void adjustContrast(QImage &image, int percent);
// The picture of a disabled button: grey, then lightened by lightenPercent.
QImage greyed(const QImage &picture, int lightenPercent);

} // namespace PictureFilters
