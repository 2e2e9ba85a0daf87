// The painting of a row: the row background (flat colour, hover, selection), check box, round
// avatar with its identity badge, official mark, name, time, preview line, unread badge and the
// mute or block icon. The layout is the row's own; sizes are points.
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include "core/foundation/TextCut.h"
#include "ui/cells/ElidedLine.h"
#include "ui/chatlist/ChatTableCellView.h"
#include "ui/chatlist/ChatTableCellViewSupport.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/GradientPainter.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

using namespace chatlistrow;

namespace {

constexpr char kRowColor[] = DNMR_HEX_WINDOW_BACKGROUND;
constexpr char kHoverColor[] = DNMR_HEX_SOFT_FILL;
constexpr char kSelectionColor[] = DNMR_HEX_SELECTED_BACKGROUND;

constexpr int kMargin = 12;
constexpr int kAvatarTop = 10;
constexpr int kCheckBoxSize = 20;
constexpr int kCheckBoxLeading = 24;
constexpr int kIdentityBadgeSize = 17;
constexpr int kOfficialIconSize = 16;
constexpr int kOfficialIconLeading = 12;
constexpr int kPreviewLeading = 12;
constexpr int kFirstLineTop = 12;
constexpr int kSecondLineTop = 34;
constexpr int kLineHeight = 20;
constexpr int kBadgeHeight = 20;
constexpr int kBadgePadding = 6;
constexpr int kIconSize = 16;
constexpr int kGap = 6;

void drawNamedImage(QPainter& painter, const QString& name, const QRectF& target) {
  const QImage image = namedImage(name);
  if (!image.isNull()) painter.drawImage(target, image);
}

// One line, line breaks drawn as spaces (same length, so coloured ranges keep their places),
// cut with an ellipsis at the width; kept laid out, as rows paint the same texts again and again.
void drawLine(QPainter& painter, const QString& text, const QFont& font, const QColor& color,
              const QList<ChatTableCellView::ColoredRange>& ranges, const QRectF& box) {
  if (text.isEmpty() || box.width() <= 0) return;
  QString line = foundation::previewText(text);  // a received text of any length: its start only
  line.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
  QList<ElidedLine::ColouredRange> coloured;
  for (const ChatTableCellView::ColoredRange& range : ranges) coloured.append({range.start, range.length, range.color});
  painter.setPen(color);
  ElidedLine::cached(line, font, box.width(), coloured).paint(painter, box);
}

// The round avatar: the centred square of the picture, with the initials disc over it while shown.
void drawAvatar(QPainter& painter, const QRectF& avatar, const QImage& picture, bool initialsShown,
                const QColor& initialsColor, const QString& initials) {
  painter.save();
  QPainterPath circle;
  circle.addEllipse(avatar);
  painter.setClipPath(circle, Qt::IntersectClip);
  if (!picture.isNull()) {
    // The centred square of the picture, scaled by the painter into the circle.
    const qreal side = std::min(picture.width(), picture.height());
    const QRectF source((picture.width() - side) / 2, (picture.height() - side) / 2, side, side);
    painter.drawImage(avatar, picture, source);
  }
  if (initialsShown) {
    painter.fillPath(circle, initialsColor);
    painter.setPen(Qt::white);
    painter.setFont(DefaultStyle::systemFont(20));
    painter.drawText(avatar, Qt::AlignCenter, initials);
  }
  painter.restore();
}

// The unread badge, a gradient pill ending at `right`; answers its left edge.
qreal drawUnreadBadge(QPainter& painter, const QString& text, qreal right, qreal top) {
  const QFont badgeFont = DefaultStyle::systemFont(12, true);
  const qreal width =
      std::max<qreal>(kBadgeHeight, QFontMetricsF(badgeFont).horizontalAdvance(text) + 2 * kBadgePadding);
  const QRectF badge(right - width, top, width, kBadgeHeight);
  painter.save();
  QPainterPath pill;
  pill.addRoundedRect(badge, kBadgeHeight / 2.0, kBadgeHeight / 2.0);
  painter.setClipPath(pill, Qt::IntersectClip);
  foundation::drawLinearGradient(painter, StyleUtil::getGradientColorArray(), badge.topLeft(), badge.topRight());
  painter.restore();
  painter.setPen(Qt::white);
  painter.setFont(badgeFont);
  painter.drawText(badge, Qt::AlignCenter, text);
  return badge.left();
}

// A call record's picture before the preview: it stands at the font's size, keeps its proportions
// and sits on the line. Answers the width it took (0 without a picture).
qreal drawPreviewPicture(QPainter& painter, const QString& name, const QFont& font, qreal left, qreal lineTop) {
  const QImage picture = namedImage(name);
  if (picture.isNull() || picture.height() <= 0) return 0;
  const qreal pointSize = font.pixelSize();
  const qreal width = pointSize * picture.width() / picture.height();
  painter.drawImage(QRectF(left, lineTop + (kLineHeight - pointSize) / 2.0, width, pointSize), picture);
  return width;
}

}  // namespace

void ChatTableCellView::paint(QPainter* painter, const QRect& rect, bool hovered, bool selected, bool favoriteRow) {
  favoriteRow_ = favoriteRow;
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  painter->setClipRect(rect);

  painter->fillRect(rect, color(kRowColor));
  if (hovered) painter->fillRect(rect, color(kHoverColor));
  if (selected) painter->fillRect(rect, color(kSelectionColor));

  const qreal x0 = rect.left();
  const qreal y0 = rect.top();
  const qreal right = rect.right() + 1 - kMargin;

  if (!checkBoxHidden_) {
    drawNamedImage(
        *painter, checkBoxImageName_,
        QRectF(x0 + kCheckBoxLeading, y0 + (kRowHeight - kCheckBoxSize) / 2.0, kCheckBoxSize, kCheckBoxSize));
  }

  // Avatar: the picture, with the initials disc over it while shown.
  const QRectF avatar(x0 + avatarLeading_, y0 + kAvatarTop, kAvatarSize, kAvatarSize);
  drawAvatar(*painter, avatar, avatarImage_, !initialsHidden_, initialsColor_, initialsText_);
  if (!identityBadgeHidden_) {
    drawNamedImage(*painter, identityBadgeImageName_,
                   QRectF(avatar.right() - kIdentityBadgeSize + 2, avatar.bottom() - kIdentityBadgeSize + 2,
                          kIdentityBadgeSize, kIdentityBadgeSize));
  }

  // First line: official mark, name, time.
  const QFont timeFont = DefaultStyle::systemFont(12);
  qreal nameRight = right;
  if (!timeHidden_ && !timeText_.isEmpty()) {
    const qreal width = QFontMetricsF(timeFont).horizontalAdvance(timeText_);
    const QRectF box(right - width, y0 + kFirstLineTop, width, kLineHeight);
    painter->setPen(Qt::black);
    painter->setFont(timeFont);
    painter->drawText(box, Qt::AlignRight | Qt::AlignVCenter, timeText_);
    nameRight = box.left() - kGap;
  }
  if (!officialIconHidden_) {
    drawNamedImage(
        *painter, officialIconImageName_,
        QRectF(avatar.right() + kOfficialIconLeading, y0 + kFirstLineTop + (kLineHeight - kOfficialIconSize) / 2.0,
               kOfficialIconSize, kOfficialIconSize));
  }
  const qreal nameLeft = avatar.right() + nameLeading_;
  drawLine(*painter, nameText_, DefaultStyle::systemFont(15, true), color(kNameColor), {},
           QRectF(nameLeft, y0 + kFirstLineTop, nameRight - nameLeft, kLineHeight));

  // Second line: unread badge and mute or block icon at the right, the preview before them.
  qreal previewRight = right;
  if (!badgeHidden_) previewRight = drawUnreadBadge(*painter, badgeText_, right, y0 + kSecondLineTop) - kGap;
  const bool showIcon = !blockHidden_ || !muteHidden_;
  if (showIcon) {
    const QRectF icon(previewRight - kIconSize, y0 + kSecondLineTop + (kLineHeight - kIconSize) / 2.0, kIconSize,
                      kIconSize);
    drawNamedImage(*painter, QString::fromLatin1(!blockHidden_ ? kBlockImage : kMuteImage), icon);
    previewRight = icon.left() - kGap;
  }

  const QFont previewFont = DefaultStyle::systemFont(15);
  qreal previewLeft = avatar.right() + kPreviewLeading;
  if (!lastMessageImageName_.isEmpty())
    previewLeft += drawPreviewPicture(*painter, lastMessageImageName_, previewFont, previewLeft, y0 + kSecondLineTop);
  drawLine(*painter, lastMessageText_, previewFont, lastMessageColor_, lastMessageRanges_,
           QRectF(previewLeft, y0 + kSecondLineTop, previewRight - previewLeft, kLineHeight));

  painter->restore();
}
