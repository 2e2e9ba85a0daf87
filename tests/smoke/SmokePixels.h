#pragma once
// Reading the smoke tests' photographs of the screen: the colours of the user's own bubbles, of
// red marks and of a bar's mark, bubbles found down one column, and colours found in an area.
#include <QColor>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <algorithm>
#include <cstdlib>

namespace smoke {

// Colours the screen is read by: the user's own bubbles and buttons (blue), and red marks.
inline bool ownBubbleColour(QRgb pixel) {
  const QColor colour(pixel);
  return colour.hsvSaturation() > 100 && colour.value() > 140 && colour.hsvHue() >= 140 && colour.hsvHue() <= 215;
}

inline bool redColour(QRgb pixel) {
  const QColor colour(pixel);
  return colour.hsvSaturation() > 150 && colour.value() > 150 && (colour.hsvHue() <= 8 || colour.hsvHue() >= 352);
}

// A bar's mark at its left end (the progress green, never a bubble's or an avatar's).
inline bool barMarkColour(QRgb pixel) {
  const QColor colour(pixel);
  return colour.hsvHue() >= 118 && colour.hsvHue() <= 140 && colour.hsvSaturation() >= 110 &&
         colour.hsvSaturation() <= 200 && colour.value() >= 170 && colour.value() <= 235;
}

// A bubble read by its colour down one column of a shot.
struct ColumnRun {
  int top = 0;
  int bottom = 0;
  int x = 0;
  bool cut = false;  // it runs on past the foot of what was read
  int height() const { return bottom - top + 1; }
  QPoint centre() const { return {x, (top + bottom) / 2}; }
};

// The runs of pixels passing `wanted` down column `x` from `top` to `bottom`, top first, each at
// least 16 lines tall (a bubble, not an avatar's rim or a letter).
template <typename Wanted>
QList<ColumnRun> runsDown(const QImage& shot, int x, int top, int bottom, Wanted wanted) {
  QList<ColumnRun> found;
  int start = -1;
  for (int y = top; y <= bottom + 1; ++y) {
    const bool inside = y <= bottom && wanted(shot.pixel(x, y));
    if (inside && start < 0) start = y;
    if (!inside && start >= 0) {
      if (y - start >= 16) found.append(ColumnRun{start, y - 1, x, y > bottom});
      start = -1;
    }
  }
  return found;
}

// The bounds of the pixels in `area` of the shot that pass `wanted`; empty when none do.
template <typename Wanted>
QRect pixelsIn(const QImage& shot, const QRect& area, Wanted wanted) {
  QRect found;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (wanted(shot.pixel(x, y))) found |= QRect(x, y, 1, 1);
  return found;
}

// Whether a chat list row whose top left is `row` shows a preview line: a row whose last message
// is not read yet (waiting for its key) has none, and moves once it gets one.
inline bool rowPreviewShown(const QImage& shot, QPoint row) {
  return !pixelsIn(shot, QRect(row + QPoint(66, 34), QSize(110, 18)), [](QRgb pixel) {
            return std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)}) < 200;
          }).isNull();
}

// The first point of the area, on a grid of 4, whose colour is within `tolerance` of `color` in
// each channel; a null point when there is none.
inline QPoint findColour(const QImage& screen, const QRect& area, QColor color, int tolerance = 24) {
  for (int y = area.top(); y < area.bottom(); y += 4)
    for (int x = area.left(); x < area.right(); x += 4) {
      const QColor c = screen.pixelColor(x, y);
      if (std::abs(c.red() - color.red()) <= tolerance && std::abs(c.green() - color.green()) <= tolerance &&
          std::abs(c.blue() - color.blue()) <= tolerance)
        return QPoint(x, y);
    }
  return {};
}

}  // namespace smoke
