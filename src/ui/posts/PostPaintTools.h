#pragma once
// Small painting helpers the painted post rows share. GUI thread only.
#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <algorithm>

#include "ui/foundation/StyleUtil.h"

namespace postpaint {

inline QFont pixelFont(int size, bool bold = false) {
  QFont font;
  font.setPixelSize(size);
  font.setBold(bold);
  return font;
}

// The named picture at the rect's smaller side, at its top left.
inline void drawNamed(QPainter* painter, const QRect& rect, const QString& name) {
  const QPixmap pixmap = StyleUtil::getPixmapByName(name, std::min(rect.width(), rect.height()));
  if (!pixmap.isNull()) painter->drawPixmap(rect.topLeft(), pixmap);
}

}  // namespace postpaint
