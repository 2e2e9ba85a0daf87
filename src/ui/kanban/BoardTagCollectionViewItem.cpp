/*
 * Measures and paints one chip, either a label or a member, and answers clicks on its close
 * button. A host binds it with setData or setContact, sets the flags, then paints it in a
 * rectangle of its choice; the same rectangle must go to clickAt so that the hit area matches the
 * picture. The getCellWidth functions add fixed paddings that mirror the offsets used in paint, so
 * a change to one side needs the same change on the other. Both binding methods write the chip's
 * colour, and setIsSelectedStyle moves it, so the selected look is applied after binding.
 */
#include "ui/kanban/BoardTagCollectionViewItem.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <cmath>

#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

namespace {
const QString kTitleColor = QStringLiteral(DNMR_HEX_MAIN_TEXT);
const QString kMemberColor = QStringLiteral(DNMR_HEX_SOFT_FILL);
const QString kCloseIcon = QStringLiteral("icon_sign_close");
constexpr int kMemberInitialsFontSize = 12;
constexpr double kCloseIconSize = 16;

double textWidth(const QString& text, const QFont& font, const QSizeF& maxSize) {
  // Wrapped at the width as a text box would (words, else anywhere); the widest line counts.
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  double widest = 0;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(maxSize.width());
    widest = std::max(widest, line.naturalTextWidth());
  }
  layout.endLayout();
  // Rounded up so that no fraction is lost and the title is not elided in its own chip: 57.2
  // becomes 58.
  return std::ceil(widest);
}
}  // namespace

QFont BoardTagCollectionViewItem::titleFont() {
  return DefaultStyle::systemFont(kFontSize);
}

double BoardTagCollectionViewItem::getCellWidth(const BoardTag& tag, bool isHideIcon) {
  if (tag.title.isEmpty()) return 0;
  const double w = textWidth(tag.title, titleFont(), QSizeF(kMaxTitleWidth, kHeight));
  // A title 50 wide gives 67 with the icon hidden and 85 with it shown.
  return isHideIcon ? w + 1 + 8 + 8 : w + 1 + 22 + 8 + 4;
}

double BoardTagCollectionViewItem::getCellWidth(const QString& text, bool showAvatarBtn, bool showCloseBtn,
                                                const QSizeF& maxSize, const QFont& font) {
  if (text.isEmpty()) return 0;
  // The parts match paint: 16 is kLeading plus kEndAreaWidth, 24 for the avatar is its 20 plus the
  // label's leading 4, and 24 for the close button is its area of 32 less the end area of 8 it
  // replaces. Text 50 wide with both gives 114.
  double width = textWidth(text, font, maxSize) + 16;
  if (showAvatarBtn) width += 24;
  if (showCloseBtn) width += 24;
  return width;
}

QColor BoardTagCollectionViewItem::paletteColor(std::optional<int> number) {
  static const QList<QColor> palette = DefaultStyle::getKanbanCardColorArray();
  // Numbers count from 1, so 1 reads index 0. Anything else gives an invalid colour, for which
  // paint draws no background.
  if (!number || *number < 1 || *number > palette.size()) return {};
  return palette.at(*number - 1);
}

BoardTagCollectionViewItem::BoardTagCollectionViewItem() = default;

void BoardTagCollectionViewItem::setData(const BoardTag& tag) {
  fullBg_ = paletteColor(tag.color());
  text_ = tag.title;
  // With the key empty, an avatar still on its way for an earlier member is refused by
  // avatarArrived.
  reuseKey_.clear();
}

void BoardTagCollectionViewItem::setContact(const ContactPtr& contact) {
  fullBg_ = StyleUtil::colorWithHex(kMemberColor);
  setShowAvatarImgView(true);
  text_ = contact ? contact->searchKey() : QString();
  reuseKey_ = contact ? contact->accountName : QString();
  avatar_ = contact ? StyleUtil::imageWithSize(QSizeF(kAvatarSize, kAvatarSize), contact->accountName,
                                               contact->searchKey(), DefaultStyle::systemFont(kMemberInitialsFontSize))
                    : QImage();
}

bool BoardTagCollectionViewItem::avatarArrived(const QString& accountName, const QImage& image) {
  // The empty key is tested on its own, as an empty account name would otherwise match a chip that
  // shows no member.
  if (image.isNull() || reuseKey_.isEmpty() || accountName != reuseKey_) return false;
  avatar_ = image;
  return true;
}

void BoardTagCollectionViewItem::setShowAvatarImgView(bool show) {
  showAvatar_ = show;
}

void BoardTagCollectionViewItem::setShowCloseBtn(bool show) {
  showClose_ = show;
}

void BoardTagCollectionViewItem::setIsSelectedStyle(bool selected) {
  selectedStyle_ = selected;
  if (!selected) return;
  // The colour moves to the inner shape and the outer one becomes invalid, so that paint can draw
  // the ring there. Passing false only clears the flag; the next setData or setContact sets the
  // colour again.
  smallBg_ = fullBg_;
  fullBg_ = QColor();
}

void BoardTagCollectionViewItem::prepareForReuse() {
  setShowAvatarImgView(false);
  setShowCloseBtn(false);
}

QRectF BoardTagCollectionViewItem::closeButtonRect(const QRectF& rect) const {
  if (!showClose_) return {};
  // In a chip 100 wide and 26 high at the origin, the area spans 68 to 100 and the icon lies at 76
  // to 92 across and 5 to 21 down.
  const QRectF area(rect.right() - kCloseAreaWidth, rect.top(), kCloseAreaWidth, rect.height());
  return QRectF(area.center() - QPointF(kCloseIconSize / 2, kCloseIconSize / 2),
                QSizeF(kCloseIconSize, kCloseIconSize));
}

bool BoardTagCollectionViewItem::clickAt(const QRectF& rect, const QPointF& point) {
  // While the button is hidden its rectangle is empty and contains no point, so the click is left
  // to the host.
  if (!closeButtonRect(rect).contains(point)) return false;
  if (onCancelSelection) onCancelSelection(text_);
  return true;
}

void BoardTagCollectionViewItem::paint(QPainter* painter, const QRectF& rect) const {
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setPen(Qt::NoPen);
  if (fullBg_.isValid()) {
    painter->setBrush(fullBg_);
    painter->drawRoundedRect(rect, kRadius, kRadius);
  }
  if (selectedStyle_) {
    // The gradient ring with the chip's colour inside it.
    const QList<QColor> colors = StyleUtil::getGradientColorArray();
    QLinearGradient gradient(rect.topLeft(), rect.topRight());
    // Spreads the stops evenly from 0 to 1: three colours land at 0, 0.5 and 1. A single colour is
    // handled apart, since the division would be by zero.
    for (int i = 0; i < colors.size(); ++i)
      gradient.setColorAt(colors.size() == 1 ? 0 : double(i) / (colors.size() - 1), colors.at(i));
    painter->setBrush(gradient);
    painter->drawRoundedRect(rect, kRadius, kRadius);
    if (smallBg_.isValid()) {
      painter->setBrush(smallBg_);
      // An inset of 2 leaves a ring of that width, and the inner radius is 2 smaller so that both
      // corners stay parallel.
      painter->drawRoundedRect(rect.adjusted(2, 2, -2, -2), kInnerRadius, kInnerRadius);
    }
  }
  double x = rect.left() + kLeading;
  if (showAvatar_ && !avatar_.isNull()) {
    const QRectF avatar(x, rect.center().y() - kAvatarSize / 2, kAvatarSize, kAvatarSize);
    QPainterPath circle;
    circle.addEllipse(avatar);
    // The inner save and restore confine the circular clip to the avatar; without them the title
    // would be clipped too.
    painter->save();
    painter->setClipPath(circle);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(avatar, avatar_);
    painter->restore();
  }
  // Depends on the flag and not on the image, so the title keeps its place when there is no
  // picture to draw.
  x += avatarWidth() + labelLeading();
  const QRectF textRect(x, rect.top(), std::max(0.0, rect.right() - endAreaWidth() - x + 1), rect.height());
  painter->setFont(titleFont());
  painter->setPen(StyleUtil::colorWithHex(kTitleColor));
  const QString shown = QFontMetricsF(titleFont()).elidedText(text_, Qt::ElideRight, textRect.width());
  painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
  if (showClose_) {
    const QRectF close = closeButtonRect(rect);
    // Loaded at the first paint that needs it and then shared by all chips.
    static const QPixmap icon = StyleUtil::getPixmapByName(kCloseIcon, int(kCloseIconSize));
    painter->drawPixmap(close.toRect(), icon);
  }
  painter->restore();
}
