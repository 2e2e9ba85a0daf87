/*
 * Paints two fixed-height rows that elide or clip nothing into a second line, so their heights
 * ignore the width. In the view-more row isSub_ picks the text, the indent and whether an arrow
 * precedes the label, and buttonRect supplies the left edge that paint draws from. The owner tests
 * clicks against buttonRect and calls onMoreButton, which passes the tap to the delegate.
 */
#include "ui/posts/BVPostReplyMoreTableCellView.h"

#include <QFontMetrics>
#include <QPainter>

#include "core/foundation/BundleEx.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/PixelFont.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/posts/BVSinglePostTexts.h"
#include "ui/posts/PostPaintTools.h"

namespace t = singlepost::texts;

namespace {

constexpr int kArrowSide = 16;

}  // namespace

QString BVPostReplyMoreTableCellView::shownText() const {
  return foundation::localized(QLatin1String(isSub_ ? t::kMoreRepliesKey : t::kMoreCommentsKey));
}

int BVPostReplyMoreTableCellView::heightForWidth(int) const {
  return kHeight;
}

QRect BVPostReplyMoreTableCellView::buttonRect(const QRect& row) const {
  const int left = row.left() + (isSub_ ? kSubLeading : kCommentLeading);
  const int textWidth = QFontMetrics(pixelFont(15)).horizontalAdvance(shownText());
  // A sub-reply row adds the arrow and a gap of 4: a text 120 wide gives a button 140 wide. The
  // font must match the one in paint, or the click area no longer fits the label.
  const int width = textWidth + (isSub_ ? kArrowSide + 4 : 0);
  return QRect(left, row.top(), std::min(width, std::max(0, row.right() - left)), row.height());
}

void BVPostReplyMoreTableCellView::paint(QPainter* painter, const QRect& row) const {
  painter->save();
  const QColor green = palette::accent();
  const QRect button = buttonRect(row);
  int left = button.left();
  if (isSub_) {
    const QPixmap arrow = StyleUtil::getPixmapByName(QLatin1String(t::kMoreArrowImage), kArrowSide, green);
    painter->drawPixmap(left, row.center().y() - kArrowSide / 2, arrow);
    left += kArrowSide + 4;
  }
  painter->setFont(pixelFont(15));
  painter->setPen(green);
  // The label stops 24 short of the row's right edge and is elided there; the clamp keeps a very
  // narrow row from giving a negative width.
  const QRect label(left, row.top(), std::max(0, row.right() - 24 - left), row.height());
  painter->drawText(label, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(painter->font()).elidedText(shownText(), Qt::ElideRight, label.width()));
  painter->restore();
}

void BVPostReplyMoreTableCellView::onMoreButton() {
  if (delegate) delegate->postReplyMoreCell_tapFullButton(*this);
}

QString BVPostReplySpaceCellView::bottomText() const {
  return bottomLabelHidden ? QString() : foundation::localized(QLatin1String(t::kFirstCommentKey));
}

int BVPostReplySpaceCellView::heightForWidth(int) const {
  return kHeight;
}

void BVPostReplySpaceCellView::paint(QPainter* painter, const QRect& row) const {
  painter->save();
  const QPixmap image = StyleUtil::getPixmapByName(QLatin1String(t::kPlaceholderImage), kImageSide);
  // Down the row: 16 of space, the 96 image, a gap of 8 and a 24 high label make 144, leaving 16
  // of the 160 below.
  const int top = row.top() + 16;
  painter->drawPixmap(row.center().x() - kImageSide / 2, top, image);
  if (!bottomLabelHidden) {
    painter->setFont(pixelFont(12));
    painter->setPen(palette::mainText());
    painter->drawText(QRect(row.left() + 16, top + kImageSide + 8, std::max(0, row.width() - 32), 24),
                      Qt::AlignHCenter | Qt::AlignVCenter, bottomText());
  }
  painter->restore();
}
