/*
 * Paints the rounded background behind a field's text; each setter stores its value and schedules
 * a repaint only when it differs from the one held.
 */
#include "ui/settings/fields/SettingInputBox.h"

#include <QPainter>

#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

SettingInputBox::SettingInputBox(QWidget* parent) : QWidget(parent) {}

void SettingInputBox::setBackground(const QColor& color) {
  if (background_ == color) return;
  background_ = color;
  update();
}

void SettingInputBox::setBorderWidth(int width) {
  if (borderWidth_ == width) return;
  borderWidth_ = width;
  update();
}

void SettingInputBox::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The half-point inset keeps a 1-wide outline, centred on its path, inside the widget: at height
  // 40 the path runs from 0.5 to 39.5.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  painter.setPen(borderWidth_ > 0 ? QPen(palette::mainText(), borderWidth_) : QPen(Qt::NoPen));
  painter.setBrush(background_.isValid() ? QBrush(background_) : QBrush(Qt::NoBrush));
  painter.drawRoundedRect(box, 8, 8);
}
