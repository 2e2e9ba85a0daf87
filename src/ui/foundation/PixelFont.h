#pragma once
// A font of the given size in pixels with nothing else set, so the rest comes from the application
// font (or from the widget it is set on); the two-argument form also sets the weight to bold or
// normal.
#include <QFont>

inline QFont pixelFont(int pixelSize) {
  QFont font;
  font.setPixelSize(pixelSize);
  return font;
}

inline QFont pixelFont(int pixelSize, bool bold) {
  QFont font = pixelFont(pixelSize);
  font.setBold(bold);
  return font;
}
