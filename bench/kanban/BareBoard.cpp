/*
 * Lays out and paints a row of card columns from plain data, with heights and offsets stored in
 * each BareList. Scrolling and painting walk the lists with the same stride and the same on-screen
 * test, and both call measure first, so a list costs text layout only once it comes into view. The
 * offsets that scrollVisibleLists stores are read by the next paintEvent. Nothing here schedules a
 * paint, so the caller repaints after changing an offset.
 */
#include "BareBoard.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

#include "core/foundation/BundleEx.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/kanban/BoardCellTexts.h"

namespace kanbanbench {

namespace {
constexpr int kHeader = 62;
constexpr int kFooter = 62;
constexpr int kCardPadding = 12;
constexpr int kCardGap = 8;
}  // namespace

BareBoard::BareBoard(std::vector<BareList> lists) : lists_(std::move(lists)) {
  titleFont_.setPixelSize(17);
  countFont_.setPixelSize(12);
  cardFont_.setPixelSize(17);
  const QColor ink(0x03, 0x07, 0x1A);
  moreIcon_ = StyleUtil::getPixmapByName(kanbancolumn::kMoreIcon, 28, ink);
  countIcon_ = StyleUtil::getPixmapByName(kanbancolumn::kCardIcon, 16, QColor(0x8D, 0x92, 0xA6));
  addIcon_ = StyleUtil::getPixmapByName(kanbancolumn::kCreateCardIcon, 24, ink);
  addText_ = foundation::localized(kanbancolumn::kCreateCard);
  // Qt no longer clears the widget before a paint with this attribute, so paintEvent has to fill
  // the whole exposed rectangle itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

// Counts one column slot more than there are lists: 50 lists give 2 * 16 + 51 * 315 + 50 * 16 =
// 16897 pixels.
int BareBoard::contentWidth() const {
  const int count = int(lists_.size()) + 1;
  return 2 * kInset + count * kWidth + (count - 1) * kSpacing;
}

// Filled heights mark a list as measured. A list without cards returns early too and keeps
// contentHeight 0, which leaves it no scroll range.
void BareBoard::measure(BareList& list) {
  if (!list.heights.empty() || list.cards.isEmpty()) return;
  const QFontMetrics metrics(cardFont_);
  int total = 0;
  for (const QString& card : list.cards) {
    // The wrap width must equal the text width in paintEvent, or lines would break differently
    // from the measured height: 315 - 4 * 12 = 267, there a 291 wide card less 12 on either side.
    const QRect bounds =
        metrics.boundingRect(QRect(0, 0, kWidth - 4 * kCardPadding, 10000), Qt::TextWordWrap | Qt::AlignLeft, card);
    const int height = bounds.height() + 2 * kCardPadding;
    list.heights.push_back(height);
    total += height + kCardGap;
  }
  list.contentHeight = kHeader + total + kFooter;
}

bool BareBoard::scrollVisibleLists(int step) {
  bool moved = false;
  const int stride = kWidth + kSpacing;
  for (int i = 0; i < int(lists_.size()); ++i) {
    const int left = kInset + i * stride - horizontal_;
    if (left + kWidth < 0 || left > width()) continue;
    BareList& list = lists_[i];
    measure(list);
    // The panel is 14 pixels shorter than the widget, as in paintEvent; content shorter than the
    // panel gives 0 instead of a negative range.
    const int maximum = std::max(0, list.contentHeight - (height() - 14));
    const int next = std::min(maximum, list.offset + step);
    // At the end of its content a list keeps its offset, so the result turns false once every
    // visible list has arrived, which lets a caller loop until then.
    moved = moved || next != list.offset;
    list.offset = next;
  }
  return moved;
}

void BareBoard::resetVertical() {
  for (BareList& list : lists_) list.offset = 0;
}

// Scroll offsets stay as they are; only the measurements go.
void BareBoard::forgetHeights() {
  for (BareList& list : lists_) {
    list.heights.clear();
    list.contentHeight = 0;
  }
}

void BareBoard::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(event->rect(), QColor(0xfa, 0xfa, 0xfa));
  painter.setRenderHint(QPainter::Antialiasing);
  const int stride = kWidth + kSpacing;
  const int columnHeight = height() - 14;
  for (int i = 0; i < int(lists_.size()); ++i) {
    const int left = kInset + i * stride - horizontal_;
    // With horizontal_ at 400, list 0 spans -384 to -69 and is skipped, while list 1 starts at -53
    // and is drawn.
    if (left + kWidth < 0 || left > width()) continue;
    BareList& list = lists_[i];
    // Has to run before the card loop, which indexes heights by card.
    measure(list);
    const QRect panel(left, 7, kWidth, columnHeight);
    painter.setPen(Qt::NoPen);
    // The shadow shows as a line under the panel: only its bottom band is filled.
    painter.save();
    // In an 800 pixel high widget the panel ends at row 792 and the shadow, one pixel lower, at
    // 793; the panel drawn next covers all but that edge.
    painter.setClipRect(QRect(left, panel.bottom() - 14, kWidth, 16));
    painter.setBrush(QColor(0, 0, 0, 51));
    painter.drawRoundedRect(panel.translated(0, 1), 12, 12);
    painter.restore();
    painter.setBrush(QColor(0xF0, 0xF1, 0xF7));
    painter.drawRoundedRect(panel, 12, 12);
    painter.save();
    // Cards show between the header and the footer, as the columns' bands cover them.
    painter.setClipRect(panel.adjusted(0, kHeader, 0, -kFooter));
    int y = panel.top() + kHeader - list.offset;
    painter.setFont(cardFont_);
    for (int c = 0; c < list.cards.size(); ++c) {
      const int height = list.heights[c];
      if (y + height >= panel.top() && y <= panel.bottom()) {
        const QRect card(left + kCardPadding, y, kWidth - 2 * kCardPadding, height);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(card, 8, 8);
        painter.setPen(QColor(0x03, 0x07, 0x1A));
        painter.drawText(card.adjusted(kCardPadding, kCardPadding, -kCardPadding, -kCardPadding),
                         Qt::TextWordWrap | Qt::AlignLeft, list.cards[c]);
      }
      // Advances for skipped cards as well, since each position is the sum of the heights above
      // it.
      y += height + kCardGap;
    }
    // Lifts the card clip, which would otherwise cut off the header and footer drawn below.
    painter.restore();
    painter.setFont(titleFont_);
    painter.setPen(QColor(0x03, 0x07, 0x1A));
    painter.drawText(QRect(left + 16, 16, kWidth - 80, 24), Qt::AlignLeft | Qt::AlignVCenter, list.title);
    painter.drawPixmap(left + kWidth - 36, 15, moreIcon_);
    painter.drawPixmap(left + 16, 43, countIcon_);
    painter.setFont(countFont_);
    painter.setPen(QColor(0x8D, 0x92, 0xA6));
    painter.drawText(QRect(left + 36, 42, 60, 18), Qt::AlignLeft | Qt::AlignVCenter,
                     QString::number(list.cards.size()));
    const int footer = panel.bottom() - kFooter;
    painter.drawPixmap(left + 20, footer + 19, addIcon_);
    painter.setFont(titleFont_);
    painter.setPen(QColor(0x03, 0x07, 0x1A));
    painter.drawText(QRect(left + 52, footer + 8, kWidth - 68, 46), Qt::AlignLeft | Qt::AlignVCenter, addText_);
  }
}

}  // namespace kanbanbench
