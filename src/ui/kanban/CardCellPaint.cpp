// Places, hit-testing and painting of CardCell.
#include <QPainter>
#include <QPainterPath>
#include <QTextLine>

#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/kanban/BoardCellPaint.h"
#include "ui/kanban/CardCell.h"
#include "ui/kanban/CardCellTexts.h"

namespace {
const QString kCardColor = QStringLiteral(DNMR_HEX_WINDOW_BACKGROUND);
const QString kTitleColor = QStringLiteral(DNMR_HEX_MAIN_TEXT);
const QString kGreyColor = QStringLiteral(DNMR_HEX_SECONDARY_TEXT);
const QColor kOverdueColor(220, 50, 50);
constexpr int kCounterFontSize = 13;
constexpr double kCounterGap = 12;
constexpr double kIconTextGap = 4;
constexpr double kPillInset = 5;

// Fixed at 13 pixels in both styles; only the icons and gaps beside the text follow the scale.
const QFont& counterFont() {
  static const QFont font = [] {
    QFont made = CardCell::dateFont(false);
    made.setPixelSize(kCounterFontSize);
    return made;
  }();
  return font;
}

const QPixmap& checkBox(bool on) {
  // Made on first use rather than at program start, because a QPixmap needs a running
  // QGuiApplication.
  static const QPixmap onBox = StyleUtil::getPixmapByName(kanbancells::kCheckboxOn, int(CardCell::kCheckBoxSize));
  static const QPixmap offBox = StyleUtil::getPixmapByName(kanbancells::kCheckboxOff, int(CardCell::kCheckBoxSize));
  return on ? onBox : offBox;
}
}  // namespace

QRectF CardCell::cardRect(const QRect& rowRect) const {
  const double s = scaleFor(smallStyle_);
  const double shift = selectMode_ ? kSelectShift : 0;
  // The check box's room comes off the card's width: the host lays a select-mode card out that
  // much narrower.
  return QRectF(rowRect.left() + 14 * s + shift, rowRect.top(), rowRect.width() - 28 * s - shift,
                rowRect.height() - 8 * s);
}

QRectF CardCell::selectBoxRect(const QRect& rowRect) const {
  if (!selectMode_) return {};
  const QRectF card = cardRect(rowRect);
  // Centres the box in the 40 pixels cleared for it, then moves it left by half the card's outer
  // margin. At normal size this is 54 - 40 + 10 - 7 = 17 from the row's left edge, and the box
  // ends at 37, clear of the card at 54.
  const double x = card.left() - kSelectShift + (kSelectShift - kCheckBoxSize) / 2 - 7 * scaleFor(smallStyle_);
  return QRectF(x, card.center().y() - kCheckBoxSize / 2, kCheckBoxSize, kCheckBoxSize);
}

QRectF CardCell::memberStripRect(const QRect& rowRect) const {
  if (members_.empty()) return {};
  const double s = scaleFor(smallStyle_);
  const QRectF card = cardRect(rowRect);
  // Adds up the parts above the strip in painting order. At normal size, without a cover and with
  // a title 20 high and a due date, the strip starts 14 + 20 + 14 + 26 = 74 below the card's top.
  // A new part above the avatars must be added here, in tagStripRect(), in paint() and in
  // rowHeight().
  const double top = card.top() + coverH_ + 14 * s + titleH_ + 14 * s + dateH_ + fileH_;
  return QRectF(card.left() + 14 * s, top, card.width() - 28 * s, members_.front().size());
}

QRectF CardCell::tagStripRect(const QRect& rowRect) const {
  if (tags_.empty()) return {};
  const double s = scaleFor(smallStyle_);
  const QRectF card = cardRect(rowRect);
  // memberH_ counts even without avatars, when it may be the spacer of 8. With avatars at normal
  // size it is 38, which leaves 8 under the 30 pixel pictures.
  const double top = card.top() + coverH_ + 14 * s + titleH_ + 14 * s + dateH_ + fileH_ + memberH_;
  return QRectF(card.left() + 14 * s, top, card.width() - 28 * s, tagH_);
}

CardCell::Hit CardCell::hitTest(const QRect& rowRect, const QPoint& point) const {
  if (!card_ || !rowRect.contains(point)) return Hit::None;
  if (selectMode_ && selectBoxRect(rowRect).contains(point)) return Hit::SelectBox;
  // Both strips lie inside the card, so they are asked before it; the other way round, the card
  // would take their clicks. A strip without items has a null rectangle, which contains no point.
  if (memberStripRect(rowRect).contains(point)) return Hit::MemberStrip;
  if (tagStripRect(rowRect).contains(point)) return Hit::TagStrip;
  if (cardRect(rowRect).contains(point)) return Hit::Card;
  return Hit::None;
}

void CardCell::paint(QPainter* painter, const QRect& rowRect) const {
  if (!card_) return;
  const double s = scaleFor(smallStyle_);
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setClipRect(rowRect);
  const QRectF card = cardRect(rowRect);

  if (selectMode_) {
    // Drawn before the clip narrows to the card, since the box lies outside it.
    painter->drawPixmap(selectBoxRect(rowRect).toRect(), checkBox(selected_));
  }

  static const QColor cardColor = StyleUtil::colorWithHex(kCardColor);
  boardcellpaint::fillRoundedPanel(painter, card, kCardRadius, cardColor);
  // Only a cover reaches the rounded corners; a path clip makes every later glyph and fill go
  // through a mask, so the rest keeps to the card's rectangle.
  if (coverH_ > 0) {
    QPainterPath cardPath;
    cardPath.addRoundedRect(card, kCardRadius, kCardRadius);
    painter->setClipPath(cardPath, Qt::IntersectClip);
  } else {
    painter->setClipRect(card, Qt::IntersectClip);
  }
  paintCover(painter, card);

  // Title: the cached layout, its fourth line elided when the text goes on.
  const QPointF titleOrigin(card.left() + 14 * s, card.top() + coverH_ + 14 * s);
  static const QColor titleColor = StyleUtil::colorWithHex(kTitleColor);
  painter->setPen(titleColor);
  for (int i = 0; i < titleLines_; ++i) {
    const QTextLine line = titleLayout_.lineAt(i);
    if (titleElided_ && i == titleLines_ - 1) {
      painter->setFont(titleFont(smallStyle_));
      // drawText() at a point expects the baseline, while line.draw() works from the layout's
      // origin, so the baseline of the elided line is worked out from the line's own metrics.
      const QPointF base = titleOrigin + QPointF(0, line.y() + line.ascent() + line.leading());
      painter->drawText(base, lastLineElided_);
    } else {
      line.draw(painter, titleOrigin);
    }
  }

  // Must follow the same sums as memberStripRect(), as the date and counter rows are placed from y
  // and the strips from those functions.
  double y = titleOrigin.y() + titleH_ + 14 * s;
  if (dateH_ > 0) paintDate(painter, QRectF(card.left() + 14 * s, y, card.width() - 28 * s, dateH_));
  y += dateH_;
  if (fileH_ > 0) paintCounters(painter, QRectF(card.left() + 14 * s, y, card.width() - 28 * s, fileH_));
  if (!members_.empty()) paintMembers(painter, memberStripRect(rowRect));
  if (!tags_.empty()) paintTags(painter, tagStripRect(rowRect));
  painter->restore();
}

void CardCell::paintCover(QPainter* painter, const QRectF& card) const {
  if (coverH_ <= 0) return;
  // Rounded on the top corners only: the card's clip rounds them, the band's bottom is square.
  const QRectF band(card.left(), card.top(), card.width(), coverH_);
  if (coverColor_.isValid()) painter->fillRect(band, coverColor_);
  if (coverImage_.isNull()) return;
  // Only the picture's proportions count here, so its pixel density does not matter. A square
  // picture in a band 272 by 170 is shown 272 by 272 and centred, and the clip cuts 51 off the top
  // and bottom.
  const QSizeF shown = QSizeF(coverImage_.size()).scaled(band.size(), Qt::KeepAspectRatioByExpanding);
  const QRectF target(band.center() - QPointF(shown.width() / 2, shown.height() / 2), shown);
  painter->save();
  painter->setClipRect(band, Qt::IntersectClip);
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  painter->drawImage(target, coverImage_);
  painter->restore();
}

void CardCell::paintDate(QPainter* painter, const QRectF& row) const {
  const double s = scaleFor(smallStyle_);
  const QFont font = dateFont(smallStyle_);
  const QFontMetricsF metrics(font);
  // Only an overdue date has a filled pill and so needs room inside it; otherwise the icon starts
  // flush with the title's left edge.
  const double inside = overdue_ ? kPillInset : 0;
  const double icon = 16 * s;
  // The icon alone asks for 16 + 6 and the row allows 26 - 4, all scaled, so the pill is 22 ×
  // scale high and a taller font cannot stretch it.
  const double pillH = std::min(row.height() - 4 * s, std::max(icon, metrics.height()) + 6 * s);
  const double textW = dateText_.isEmpty() ? 0 : std::ceil(metrics.horizontalAdvance(dateText_));
  // For an overdue text 120 wide at normal size this is 5 + 16 + 4 + 120 + 5 = 150, cut to the
  // row's width in the next step.
  const double pillW = inside + icon + (textW > 0 ? kIconTextGap * s + textW : 0) + inside;
  const QRectF pill(row.left(), row.center().y() - pillH / 2, std::min(pillW, row.width()), pillH);
  if (overdue_) {
    painter->setPen(Qt::NoPen);
    painter->setBrush(kOverdueColor);
    painter->drawRoundedRect(pill, kDateRadius, kDateRadius);
  }
  painter->drawImage(QRectF(pill.left() + inside, pill.center().y() - icon / 2, icon, icon), clockImage_);
  if (textW <= 0) return;
  const QRectF text(pill.left() + inside + icon + kIconTextGap * s, pill.top(), textW + 1, pill.height());
  painter->setFont(font);
  painter->setPen(overdue_ ? QColor(Qt::white) : StyleUtil::colorWithHex(kGreyColor));
  // Cut to the row, so that a long date in a narrow card ends at the inner margin and does not run
  // to the card's edge.
  painter->drawText(text.intersected(row), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, dateText_);
}

void CardCell::paintCounters(QPainter* painter, const QRectF& row) const {
  const double s = scaleFor(smallStyle_);
  const double icon = 22 * s;
  const QFont& font = counterFont();
  const QFontMetricsF metrics(font);
  painter->setFont(font);
  painter->setPen(StyleUtil::colorWithHex(kGreyColor));
  double x = row.left();
  // Each icon is paired with its counter, and a hidden slot takes no room. At normal size a
  // counter with text 10 wide moves the next one by 22 + 4 + 10 + 12 = 48.
  const std::pair<const Counter*, const QPixmap*> counterSlots[] = {{&file1_, &file1Icon_}, {&file2_, &file2Icon_}};
  for (const auto& [counter, pixmap] : counterSlots) {
    if (!counter->visible) continue;
    const QRect iconRect = QRectF(x, row.center().y() - icon / 2, icon, icon).toRect();
    painter->drawPixmap(iconRect, *pixmap);
    x += icon + kIconTextGap * s;
    const double w = std::ceil(metrics.horizontalAdvance(counter->text));
    painter->drawText(QRectF(x, row.top(), w + 1, row.height()), Qt::AlignLeft | Qt::AlignVCenter, counter->text);
    x += w + kCounterGap * s;
  }
}

void CardCell::paintMembers(QPainter* painter, const QRectF& strip) const {
  painter->save();
  painter->setClipRect(strip, Qt::IntersectClip);
  // The scroll offset shifts the whole row of avatars left, and the clip hides what leaves the
  // strip. scrollWheel() and setupWithCard() keep the offset in range, so it is not checked here.
  double x = strip.left() - memberOffset_;
  for (const auto& member : members_) {
    member.paint(painter, QPointF(x, strip.top()));
    x += member.size() + kMemberSpacing;
  }
  painter->restore();
}

void CardCell::paintTags(QPainter* painter, const QRectF& strip) const {
  const double s = scaleFor(smallStyle_);
  for (size_t i = 0; i < tags_.size(); ++i) {
    const QRectF place = tagRects_[i].translated(strip.topLeft());
    painter->save();
    // Small rows draw the chips at their scale, as the strip was measured.
    painter->translate(place.topLeft());
    painter->scale(s, s);
    // The width is divided by the scale because the painter now multiplies by it: a chip 50 wide
    // has a place of 30 in the small style and is painted as 50 again, so its text and padding
    // shrink together.
    tags_[i].paint(painter, QRectF(0, 0, place.width() / s, BoardTagCollectionViewItem::kHeight));
    painter->restore();
  }
}
