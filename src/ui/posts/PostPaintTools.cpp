#include "ui/posts/PostPaintTools.h"

#include <QPainterPath>

#include "ui/foundation/Palette.h"

namespace postpaint {

void drawRoundAvatar(QPainter* painter, const QRect& box, const QImage& picture, const QColor& background,
                     const QString& initials, const QFont& font) {
  if (!picture.isNull()) {
    QPainterPath circle;
    circle.addEllipse(box);
    painter->save();
    painter->setClipPath(circle);
    painter->drawImage(box, picture.scaled(box.size() * painter->device()->devicePixelRatioF(),
                                           Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    painter->restore();
    return;
  }
  painter->setBrush(background);
  painter->drawEllipse(box);
  painter->setPen(palette::white());
  painter->setFont(font);
  painter->drawText(box, Qt::AlignCenter, initials);
}

}  // namespace postpaint
