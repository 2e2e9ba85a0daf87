/*
 * Computes the layout of one label row, paints it and tells which part a point falls on. The three
 * rectangles are derived from the row's rectangle alone, and painting and hit testing share them,
 * so the picture and the clickable area cannot drift apart. The pill takes the width left between
 * the tick box and the more button. A press on that button goes to the delegate with the cell
 * itself as the argument, from which the host finds the row.
 */
#include "ui/kanban/BoardTagTableCellView.h"

#include <QFontMetrics>
#include <QPainter>

#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

namespace {

const QString kTitleColor = QStringLiteral(DNMR_HEX_MAIN_TEXT);
const QString kHoverColor = QStringLiteral(DNMR_HEX_BUTTON_PRESSED);
constexpr int kSideMargin = 16;
constexpr int kCheckSize = 20;
constexpr int kMoreSize = 24;
constexpr int kGap = 12;
constexpr int kBgHeight = 40;
constexpr int kTitlePadding = 14;

}  // namespace

void BoardTagTableCellView::setData(const BoardTagPtr& tag) {
  boardTag_ = tag;
}

QColor BoardTagTableCellView::backgroundColor() const {
  const std::optional<int> color = boardTag_ ? boardTag_->color() : std::nullopt;
  const QList<QColor> colors = DefaultStyle::getKanbanCardColorArray();
  // Colour numbers start at 1; a missing label, a missing number or one past the palette falls
  // back to white.
  if (!color || *color < 1 || *color > colors.size()) return QColor(Qt::white);
  return colors.at(*color - 1);
}

void BoardTagTableCellView::pressMoreButton() {
  if (delegate_) delegate_->boardTagTableCellViewPressMoreButton(this);
}

QRect BoardTagTableCellView::checkRect(const QRect& rowRect) {
  // The integer centre of an even height lies half a pixel high, hence the + 1: a row from 0 to 63
  // has centre 31, so the box covers 22 to 41 with 22 pixels free on both sides.
  return QRect(rowRect.left() + kSideMargin, rowRect.center().y() - kCheckSize / 2 + 1, kCheckSize, kCheckSize);
}

QRect BoardTagTableCellView::moreButtonRect(const QRect& rowRect) {
  // QRect::right() is the last pixel inside, hence the + 1: in a row 300 wide at 0 the button
  // covers 260 to 283, leaving 16 pixels.
  return QRect(rowRect.right() - kSideMargin - kMoreSize + 1, rowRect.center().y() - kMoreSize / 2 + 1, kMoreSize,
               kMoreSize);
}

QRect BoardTagTableCellView::bgRect(const QRect& rowRect) {
  const int left = checkRect(rowRect).right() + 1 + kGap;
  const int right = moreButtonRect(rowRect).left() - kGap;
  // In that row of 300 the pill starts at 48 and is 200 wide. A row too narrow for it gives width
  // 0 instead of a negative one.
  return QRect(left, rowRect.center().y() - kBgHeight / 2 + 1, std::max(0, right - left), kBgHeight);
}

BoardTagTableCellView::Hit BoardTagTableCellView::hitTest(const QPoint& point, const QRect& rowRect) const {
  if (!rowRect.contains(point)) return Hit::None;
  // Tested before the row, which contains it. The tick box and the pill have no result of their
  // own and count as the row.
  if (moreButtonRect(rowRect).contains(point)) return Hit::MoreButton;
  return Hit::Row;
}

void BoardTagTableCellView::paint(QPainter& painter, const QRect& rowRect, bool hovered) const {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // Drawn first, because the other parts are painted over it.
  if (hovered) painter.fillRect(rowRect, StyleUtil::colorWithHex(kHoverColor));

  painter.drawImage(checkRect(rowRect), StyleUtil::getImageByName(checkImageName()));

  const QRect bg = bgRect(rowRect);
  painter.setPen(Qt::NoPen);
  painter.setBrush(backgroundColor());
  painter.drawRoundedRect(bg, bg.height() / 2.0, bg.height() / 2.0);

  const QFont font = DefaultStyle::systemFont(kTitleFontSize);
  painter.setFont(font);
  painter.setPen(StyleUtil::colorWithHex(kTitleColor));
  const QRect textRect = bg.adjusted(kTitlePadding, 0, -kTitlePadding, 0);
  const QString title = boardTag_ ? boardTag_->title : QString();
  // One line: the name may hold breaks typed in the editor.
  QString line = title;
  // Replaced before eliding, so that the width is measured on the text that is drawn.
  line.replace(QLatin1Char('\n'), QLatin1Char(' '));
  painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   QFontMetrics(font).elidedText(line, Qt::ElideRight, textRect.width()));

  painter.drawImage(moreButtonRect(rowRect), StyleUtil::getImageByName(kMoreImage));
  painter.restore();
}
