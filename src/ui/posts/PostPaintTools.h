#pragma once
// Small painting helpers the painted post rows share. GUI thread only.
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <algorithm>

#include "ui/foundation/StyleUtil.h"

namespace postpaint {

// A round avatar: the picture filling the circle, else `initials` in white on `background` (the
// painter keeps that brush, pen and font).
void drawRoundAvatar(QPainter* painter, const QRect& box, const QImage& picture, const QColor& background,
                     const QString& initials, const QFont& font);

// The named picture at the rect's smaller side, at its top left.
inline void drawNamed(QPainter* painter, const QRect& rect, const QString& name) {
  const QPixmap pixmap = StyleUtil::getPixmapByName(name, std::min(rect.width(), rect.height()));
  if (!pixmap.isNull()) painter->drawPixmap(rect.topLeft(), pixmap);
}

}  // namespace postpaint
