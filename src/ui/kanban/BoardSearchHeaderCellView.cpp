/*
 * Paints a section title on a single line, elided between the side margins, over a one-point line
 * at the bottom edge.
 */
#include "ui/kanban/BoardSearchHeaderCellView.h"

#include <QFontMetricsF>
#include <QPainter>

#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/kanban/BoardSearchTexts.h"

void BoardSearchHeaderCellView::paint(QPainter* painter, const QRectF& rect) const {
  painter->save();
  const QFont font = DefaultStyle::systemFont(kFontSize);
  painter->setFont(font);
  painter->setPen(StyleUtil::colorWithHex(kanbansearch::kTitleColor));
  // The bottom point is kept free for the line; a rect 300 wide leaves 300 - 2 * 16 = 268 for the
  // title before it is elided.
  const QRectF text = rect.adjusted(kLeading, 0, -kLeading, -1);
  painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    QFontMetricsF(font).elidedText(title_, Qt::ElideRight, text.width()));
  painter->fillRect(QRectF(rect.left() + kLeading, rect.bottom() - 1, rect.width() - 2 * kLeading, 1),
                    StyleUtil::colorWithHex(kanbansearch::kHeaderLineColor));
  painter->restore();
}
