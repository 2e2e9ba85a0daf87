/*
 * Paints a label as a rounded band in its palette colour with the title on it, and a check mark at
 * the right when chosen. setData copies what paint needs, so a later change to the label shows
 * only after another setData.
 */
#include "ui/kanban/BoardSearchTagCellView.h"

#include <QFontMetricsF>
#include <QPainter>

#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/kanban/BoardSearchTexts.h"
#include "ui/kanban/BoardTagCollectionViewItem.h"

void BoardSearchTagCellView::setData(const BoardTag& tag, bool selected) {
  selected_ = selected;
  title_ = tag.title;
  bandColor_ = BoardTagCollectionViewItem::paletteColor(tag.color());
}

void BoardSearchTagCellView::paint(QPainter* painter, const QRectF& rect) const {
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  const double checkLeft = rect.right() - kLeading - kCheckSize;
  // In a rect from 0 to 300 the check mark starts at 264 and the band runs from 16 to 252, 12
  // short of it, chosen or not. A rect too narrow for this gives a band of width 0, not a negative
  // one.
  const QRectF band(rect.left() + kLeading, rect.center().y() - kBandHeight / 2,
                    std::max(0.0, checkLeft - 12 - rect.left() - kLeading), kBandHeight);
  if (bandColor_.isValid()) {
    painter->setPen(Qt::NoPen);
    painter->setBrush(bandColor_);
    painter->drawRoundedRect(band, kBandHeight / 2, kBandHeight / 2);
  }
  const QFont font = DefaultStyle::systemFont(kFontSize);
  painter->setFont(font);
  painter->setPen(StyleUtil::colorWithHex(kanbansearch::kTitleColor));
  const QRectF text = band.adjusted(12, 0, -12, 0);
  painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    QFontMetricsF(font).elidedText(title_, Qt::ElideRight, text.width()));
  if (selected_) {
    // Loaded once, when a chosen row is first painted, and then shared by the rows.
    static const QPixmap check = StyleUtil::getPixmapByName(kanbansearch::kCheckGradientImage, int(kCheckSize));
    painter->drawPixmap(QRectF(checkLeft, rect.center().y() - kCheckSize / 2, kCheckSize, kCheckSize), check,
                        QRectF(check.rect()));
  }
  painter->restore();
}
