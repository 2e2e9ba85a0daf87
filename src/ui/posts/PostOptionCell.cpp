#include "ui/posts/PostOptionCell.h"

#include <QPainter>

#include "ui/foundation/Palette.h"

void PostOptionCellView::paint(QPainter* painter, const QRect& rowRect, bool hovered) const {
  painter->save();
  if (hovered) painter->fillRect(rowRect, palette::softFill());
  QFont font;
  font.setPixelSize(14);
  font.setWeight(QFont::Normal);
  painter->setFont(font);
  painter->setPen(picked ? palette::accentText() : palette::mainText());
  const QRect text = rowRect.adjusted(20, 0, -20, 0);
  painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(font).elidedText(title, Qt::ElideRight, text.width()));
  painter->setPen(palette::separator());
  painter->drawLine(rowRect.left() + 20, rowRect.bottom(), rowRect.right() - 20, rowRect.bottom());
  painter->restore();
}
