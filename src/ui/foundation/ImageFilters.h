#pragma once
// Small image filters of our own: a Gaussian blur and the average colour of an area.
#include <QColor>
#include <QImage>
#include <QRect>

namespace foundation {

// The blur's default radius (in pixels; the Gaussian's standard deviation).
inline constexpr double kDefaultBlurRadius = 10.0;

// How far a blur of the radius reaches beyond the source on each side: ceil(3 * radius).
int gaussianBlurSpread(double radius);

// A Gaussian-blurred copy of the image with standard deviation `radius`, on a canvas grown by
// gaussianBlurSpread(radius) on every side so that nothing of the spread is cut; outside the
// source counts as transparent. Works on premultiplied samples, so the sum of every channel is
// kept (up to rounding). Premultiplied ARGB32; a null image for a null source. A radius of 0 or
// less gives a plain copy in that format.
QImage gaussianBlur(const QImage& image, double radius = kDefaultBlurRadius);

// The mean of the premultiplied samples over the rectangle (clipped to the image), as a colour
// whose alpha is the mean alpha. Invalid when the image is null or the rectangle misses it.
QColor areaAverage(const QImage& image, const QRect& rect);

}  // namespace foundation
