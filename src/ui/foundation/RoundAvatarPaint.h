#pragma once
// The round avatar of a painted row: the picture clipped to a circle when there is one, else the
// initials in white on their colour, unless they are hidden.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>

namespace roundavatar {

inline void paint(QPainter* painter, const QRectF& avatar, const QImage& picture, bool initialsHidden,
                  const QColor& initialsColor, const QString& initials, const QFont& font) {
  QPainterPath circle;
  circle.addEllipse(avatar);
  if (!picture.isNull()) {
    painter->save();
    painter->setClipPath(circle);
    painter->drawImage(avatar, picture);
    painter->restore();
  } else if (!initialsHidden) {
    painter->fillPath(circle, initialsColor);
    painter->setPen(Qt::white);
    painter->setFont(font);
    painter->drawText(avatar, Qt::AlignCenter, initials);
  }
}

}  // namespace roundavatar
