/*
 * Tracks hover and paints the row in two fills, base colour first, since the translucent hover
 * colour has to blend over what is already there.
 */
#include "ui/forward/ContactChooseTableRowView.h"

#include <QPainter>

#include "ui/foundation/StyleUtil.h"

bool ContactChooseTableRowView::setMouseInside(bool inside) {
  if (mouseInside_ == inside) return false;
  mouseInside_ = inside;
  return true;
}

void ContactChooseTableRowView::drawBackground(QPainter* painter, const QRect& rect) const {
  painter->fillRect(rect, backgroundColor);
  if (mouseInside_) painter->fillRect(rect, StyleUtil::colorWithHex(QString::fromLatin1(kHoverColor)));
}
