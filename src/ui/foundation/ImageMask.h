#pragma once
// Image operations of the older views: recolouring, turning, mirroring, rendering into a 32-bit
// bitmap and the average colour. Every operation answers a new image and leaves its argument
// unchanged. Sizes are in points (QImage::deviceIndependentSize()); results keep the source's
// device pixel ratio unless said otherwise. QImage only, so they run on any thread.
#include <QColor>
#include <QImage>

namespace foundation {

// A copy of the image; with a valid colour the whole copy is filled with it in source-in mode,
// leaving a one-colour silhouette with the image's alpha. An invalid colour (nil) gives an
// unchanged copy.
QImage maskColor(const QImage& image, const QColor& color);

// The image turned by `angle` degrees about its centre; positive angles turn counter-clockwise
// on screen. The angle is taken modulo 360 (sign kept): 0 answers the image itself; ±90 and ±270
// give a canvas of h × w, ±180 one of w × h, any other angle a square of side max(w, h) + 20
// with the image centred (corners outside it are cut).
QImage imageRotated(const QImage& image, float angle);

// A new image of the same size holding the image mirrored left to right.
QImage flipHorizontally(const QImage& image);

// A new 8-bit RGBA bitmap (premultiplied, 4 × width bytes per row, device pixel ratio 1) of the
// image's point size truncated to whole numbers, holding the whole image drawn at the origin.
// A null image when either side is below 1.
QImage bitmapImageRepresentation(const QImage& image);

// bitmapImageRepresentation() passed through PNG encoding and decoding: the image as another
// program would read it back. A null image when there is no bitmap or no PNG.
QImage toCGImageRef(const QImage& image);

// The mean colour of the image (mean of its premultiplied samples) with alpha 0.6; an invalid
// colour (nil) for a null image.
QColor averageColor(const QImage& image);

}  // namespace foundation
