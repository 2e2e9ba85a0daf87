#pragma once
// The colour emoji font that text fonts fall back to (DefaultStyle::withEmojiFallback).
#include <QString>

namespace foundation {

inline QString colourEmojiFamily() {
  return QStringLiteral("Noto Color Emoji");
}

}  // namespace foundation
