/*
 * Shared painting helpers for the rows: colours, the small line font, tinted icons and the time
 * and repeat lines. drawLines sets the pen and leaves it set, so a caller that needs its old pen
 * must save and restore the painter.
 */
#include "ui/me/rows/RowPainting.h"

#include <QFontMetrics>

#include "ui/cells/DrawnText.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

namespace merows::painting {

QColor hex(const char* text) {
  return StyleUtil::colorWithHex(QString::fromLatin1(text));
}

QFont lineFont() {
  return DefaultStyle::systemFont(12);
}

// The pixmap is requested by the width alone and then stretched to the rectangle, so pass a square
// one. An icon that cannot be loaded leaves its place blank.
void drawIcon(QPainter* painter, const QRect& rect, const char* name, const QColor& tint) {
  const QPixmap pixmap = StyleUtil::getPixmapByName(QString::fromLatin1(name), rect.width(), tint);
  if (!pixmap.isNull()) painter->drawPixmap(rect, pixmap);
}

void drawLines(QPainter* painter, int left, int top, int width, bool clock, const QString& time, const QString& repeat,
               const QColor& colour) {
  constexpr int kIcon = 16;
  const QFont font = lineFont();
  const QFontMetrics metrics(font);
  painter->setPen(colour);
  auto line = [&](int y, const char* icon, const QString& text) {
    int x = left;
    if (icon) {
      drawIcon(painter, QRect(x, y + (kLineHeight - kIcon) / 2, kIcon, kIcon), icon, hex(DNMR_HEX_SECONDARY_TEXT));
      x += kIcon + 6;
    }
    // With left 16 and width 300, the icon and its gap move the text to 38 and leave it 278;
    // without an icon it gets all 300. A row too narrow gives 0, not a negative width.
    const QRect textRect(x, y, std::max(0, left + width - x), kLineHeight);
    const QString elided = metrics.elidedText(text, Qt::ElideRight, textRect.width());
    DrawnText::draw(*painter, textRect, Qt::TextSingleLine | Qt::AlignLeft | Qt::AlignVCenter, elided, font);
  };
  line(top, clock ? "icon_sign_expire_outlined" : nullptr, time);
  if (!repeat.isNull()) line(top + kLineHeight + 6, "icon_sign_repeat", repeat);
}

void drawMore(QPainter* painter, const QRect& rect) {
  drawIcon(painter, rect, "icon_nav_more", hex(DNMR_HEX_SECONDARY_TEXT));
}

}  // namespace merows::painting
