#pragma once
// The look the two tag windows share: image buttons from the named images, and colours from hex
// texts in style sheets (their search boxes' card shadow is the lists' one).
#include <QGraphicsDropShadowEffect>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <QFontMetrics>
#include <algorithm>

#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/ListSearchHeader.h"
#include "ui/foundation/StyleUtil.h"

namespace tagwindowlook {

inline QString css(const QString& hex) {
  return StyleUtil::colorWithHex(hex).name(QColor::HexArgb);
}

// A flat button showing only the named image (optionally tinted) at `side` points.
inline void setImageButton(QPushButton* button, const QString& image, int side, const QColor& tint = QColor()) {
  button->setFlat(true);
  button->setText(QString());
  button->setIcon(QIcon(QPixmap::fromImage(StyleUtil::getImageByName(image, tint))));
  button->setIconSize(QSize(side, side));
  button->setFixedSize(side + 4, side + 4);
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"));
}

// A style button at least `minimum` wide and wide enough for its title with 16 points each side.
inline void fitTitle(BVStyleButton* button, int minimum) {
  const QFont font =
      button->attributedTitle() ? button->attributedTitle()->font.value_or(button->font()) : button->font();
  button->setFixedWidth(std::max(minimum, QFontMetrics(font).horizontalAdvance(button->title()) + 32));
}

}  // namespace tagwindowlook
