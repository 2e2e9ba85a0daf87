/*
 * Paints a row as layers of flat fills, so the order of the fills decides which colour shows.
 */
#include "ui/foundation/ContactNSTableRowView.h"

#include <QPainter>

#include "ui/foundation/StyleUtil.h"

namespace {
QColor hex(const char* text) {
  return StyleUtil::colorWithHex(QString::fromLatin1(text));
}
}  // namespace

void ContactNSTableRowView::setMouseInside(bool inside) {
  if (mouseInside_ == inside) return;
  mouseInside_ = inside;
  // The new value is stored before either callback runs, so both can read it through
  // mouseInside(). Either callback may be unset.
  if (needsDisplay) needsDisplay();
  if (mouseInChanged) mouseInChanged(inside);
}

void ContactNSTableRowView::drawBackgroundInRect(QPainter* painter, const QRect& rect) const {
  painter->fillRect(rect, backgroundColor);
  // A highlighted header takes the highlight colour, since that state is tested first.
  // customBgColor therefore reaches neither headers nor highlighted rows.
  if (highlight) {
    painter->fillRect(rect, hex(kHighlightColor));
  } else if (isHeader) {
    painter->fillRect(rect, hex(kRowColor));
  } else {
    painter->fillRect(rect, customBgColor.isValid() ? customBgColor : hex(kRowColor));
  }
  // Hover wins over the highlight and the header colour.
  if (mouseInside_) painter->fillRect(rect, hex(kHoverColor));
}

void ContactNSTableRowView::drawSelectionInRect(QPainter* painter, const QRect& rect,
                                                bool selectionHighlightStyleNone) const {
  if (selectionHighlightStyleNone) return;
  painter->fillRect(rect, hex(kSelectionColor));
}
