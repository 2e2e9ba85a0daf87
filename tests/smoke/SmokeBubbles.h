#pragma once
// Other people's bubbles in a main window's open chat, as the screen shows them: the grey of their
// bubbles, read down a column just inside their left edge (right of the avatars, left of the
// texts), against the wallpaper in the gap between avatar and bubble. The one-to-one and group
// chats place them alike.
#include <QColor>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <cstdlib>

#include "SmokeFixture.h"

namespace smoke {

// The grey of another person's bubble: light and nearly colourless.
inline bool otherBubbleColour(QRgb pixel) {
  const QColor colour(pixel);
  return colour.hsvSaturation() < 40 && colour.value() >= 215 && colour.value() <= 250;
}

// How far two colours are apart (the sum of their channels' differences).
inline int distance(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

struct OtherBubble {
  int top = 0;
  int bottom = 0;
  int x = 0;
  QPoint centre() const { return {x + 40, (top + bottom) / 2}; }
};

// The bubbles of others in the main window's photograph, top to bottom.
inline QList<OtherBubble> otherBubbles(const QImage& shot, const QRect& frame) {
  const int x = frame.left() + kChatPaneLeft + 83;
  const int gap = frame.left() + kChatPaneLeft + 69;
  const int top = frame.top() + 90;
  const int bottom = frame.bottom() - 110;
  QList<OtherBubble> found;
  int start = -1;
  for (int y = top; y <= bottom + 1; ++y) {
    const bool inside =
        y <= bottom && otherBubbleColour(shot.pixel(x, y)) && distance(shot.pixel(x, y), shot.pixel(gap, y)) > 12;
    if (inside && start < 0) start = y;
    if (!inside && start >= 0) {
      if (y - start >= 20) found.append(OtherBubble{start, y - 1, x});
      start = -1;
    }
  }
  return found;
}

}  // namespace smoke
