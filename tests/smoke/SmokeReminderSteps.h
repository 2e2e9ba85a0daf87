#pragma once
// What the reminder smoke tests share: the emulator's clock for timed work moved ahead, and the
// place of the peer's newest message in an open chat.
#include <QColor>
#include <QFile>
#include <QImage>
#include <QRect>
#include <optional>

#include "SmokeFixture.h"

namespace smoke {

// Moves the emulator's clock for timed work (the file its DNMR_EMULATOR_SCHEDULE_SHIFT_FILE names)
// to `ms` ahead of the real one.
inline bool shiftServiceClock(const QString& shiftFile, qint64 ms) {
  QFile file(shiftFile);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(QByteArray::number(ms)) > 0;
}

// The middle of the lowest of the peer's avatars down the open chat's left column (the lime of the
// demo peers' initials), beside his newest message; nullopt when none shows.
inline std::optional<int> lowestPeerAvatar(const QImage& shot, const QRect& frame) {
  const int x = frame.left() + kChatPaneLeft + 48;
  std::optional<int> found;
  int start = -1;
  for (int y = frame.top() + 90; y <= frame.bottom() - 100; ++y) {
    const QColor colour(shot.pixel(x, y));
    const bool avatar =
        colour.hsvHue() >= 60 && colour.hsvHue() <= 140 && colour.hsvSaturation() > 120 && colour.value() > 120;
    if (avatar && start < 0) start = y;
    if (!avatar && start >= 0) {
      if (y - start >= 16) found = (start + y) / 2;
      start = -1;
    }
  }
  return found;
}

}  // namespace smoke
