#pragma once
// Pictures cut to a circle on transparency, as avatars show them: the square canvas is
// premultiplied ARGB, painted antialiased and with smooth scaling, clipped to its inscribed circle.
#include <QImage>
#include <functional>

class QPainter;

namespace circleimage {

// A square canvas `side` points wide at `devicePixelRatio`; `draw` paints into it through the
// circle's clip (in points).
QImage paint(int side, qreal devicePixelRatio, const std::function<void(QPainter&)>& draw);

// The picture drawn over the whole square, stretched to it.
QImage stretched(const QImage& image, int side);

// The picture scaled to cover the square (aspect kept, smoothly), its centre in the circle.
QImage centred(const QImage& image, int side);

}  // namespace circleimage
