/*
 * Supplies the fixed inputs and the pixel check with which tests hold one text rendering against
 * another. A test takes a font from textFont, walks the samples, paints each text twice from
 * kOrigin in kText and hands both images to compare. Nothing here is changed by a test, so the
 * order of calls is free, but a running QGuiApplication is needed for the font.
 */
#pragma once
// The colour emoji texts the stand-in tests lay out, and the pixel comparison of two renderings.
#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QList>
#include <QString>
#include <algorithm>
#include <cstdlib>

#include "ui/foundation/DefaultStyle.h"

namespace emojisamples {

// The size is set in pixels before the fallback is added, so the font handed to withEmojiFallback
// already has its final size.
inline QFont textFont(int pixels) {
  QFont f = QGuiApplication::font();
  f.setPixelSize(pixels);
  return DefaultStyle::withEmojiFallback(f);
}

struct Sample {
  const char* name;
  QString text;
};

// Built on the first call and then shared by reference; a test that needs more cases appends to
// its own copy.
inline const QList<Sample>& samples() {
  static const QList<Sample> list = {
      {"single", QStringLiteral("\U0001F600")},
      {"emoji only", QStringLiteral("\U0001F600\U0001F389\U0001F44D")},
      {"mixed", QStringLiteral("Hi \U0001F600 there, party \U0001F389 time \U0001F44D ok")},
      {"family (ZWJ)", QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466 family")},
      {"flags", QStringLiteral("flag \U0001F1FA\U0001F1F8 and \U0001F1EC\U0001F1E7\U0001F1EF\U0001F1F5")},
      {"tag flag", QStringLiteral("go \U0001F3F4\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F go")},
      {"keycaps", QStringLiteral("keycap 1\uFE0F\u20E3 and #\uFE0F\u20E3")},
      {"skin tones", QStringLiteral("thumbs \U0001F44D\U0001F3FD coder \U0001F9D1\U0001F3FD\u200D\U0001F4BB")},
      {"presentation selector", QStringLiteral("love \u2764\uFE0F \u2764 \u263A\uFE0F \u00A9\uFE0F")},
      {"right to left", QStringLiteral("\u0645\u0631\u062D\u0628\u0627 \U0001F600 \u0628\u0643\u0645 \U0001F389")},
      {"right to left, emoji first", QStringLiteral("\U0001F44D\U0001F3FD \u05E9\u05DC\u05D5\u05DD \U0001F600!")},
      {"lines", QStringLiteral("first \U0001F600\nsecond \U0001F389 line\n\U0001F44D")},
      {"wrapping", QStringLiteral("long words \U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600"
                                  "\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600 then text around \U0001F389 ok")},
  };
  return list;
}

constexpr QPointF kOrigin(5.3, 3.6);  // a fractional origin: glyphs stand between pixels

const QColor kText(0x03, 0x07, 0x1A);

struct PixelDifference {
  int pixels = 0;
  int largest = 0;  // of one colour channel, 0-255
};

// Counts pixels that differ at all, alpha included, while largest looks at red, green and blue
// only. For (10, 20, 30) against (12, 15, 30), pixels grows by 1 and largest becomes at least 5.
inline PixelDifference compare(const QImage& a, const QImage& b) {
  PixelDifference d;
  // Images of unlike size are not walked, since b.pixel could fall outside b; each pixel of a
  // counts as different.
  if (a.size() != b.size()) return {a.width() * a.height(), 255};
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      if (p == q) continue;
      ++d.pixels;
      d.largest = std::max(
          {d.largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
    }
  }
  return d;
}

}  // namespace emojisamples
