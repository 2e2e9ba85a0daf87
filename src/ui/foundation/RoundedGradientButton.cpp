/*
 * Draws the cursor button through a clip path of rounded corners, between save and restore so that
 * neither the clip nor the antialiasing hint reaches later painting.
 */
#include "ui/foundation/RoundedGradientButton.h"

#include <QPainter>
#include <QPainterPath>

RoundedGradientButton::~RoundedGradientButton() = default;

void RoundedGradientButton::drawRect(QPainter& painter) {
  painter.save();
  QPainterPath corners;
  corners.addRoundedRect(QRectF(rect()), layer().cornerRadius, layer().cornerRadius);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setClipPath(corners);
  CursorButton::drawRect(painter);
  painter.restore();
}
