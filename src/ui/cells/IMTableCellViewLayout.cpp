/*
 * Creates and positions the parts the message kinds have in common, in cell coordinates.
 * addMessageParts fills the optional parts and seeds the constraint values; the placing functions
 * read those values back and write frames, skipping or defaulting what a kind lacks. Vertical
 * positions chain: contentTop gives the y below the separator band, placeSenderLine takes a y and
 * answers where the content starts, and placeDateAndStatus needs the finished content rectangle.
 */
#include "ui/cells/IMTableCellViewLayout.h"

#include <QFontMetricsF>

#include "ui/cells/IMTableCellViewShared.h"
#include "ui/foundation/StyleUtil.h"

namespace cells::layout {

void addMessageParts(IMTableCellView& cell, bool incoming) {
  cell.topLabel.emplace();
  cell.topLabelHeightConstraint = 0;
  cell.topLabelBottomToNameLabelTopConstraint = 0;
  cell.messageDateLabel.emplace();
  cell.messageDateLabel->alignment = (incoming ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignBottom;
  cell.readStatusLabel.emplace();
  cell.readStatusLabel->alignment = (incoming ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter;
  cell.inprogressImageView.emplace();
  cell.failImageView.emplace();
  cell.failImageView->setNamedImage(QStringLiteral("icon_chatroom_send_fail"),
                                    cellImageNamed(QStringLiteral("icon_chatroom_send_fail")));
  cell.burnTipImageView.emplace();
  cell.lockImgView.emplace();
  // Outgoing cells keep avatar, alert icon and name empty, which is why the placing functions test
  // each of them before use.
  if (!incoming) return;
  cell.avatarImageView.emplace();
  cell.avatarImageView->frame = QRectF(0, 0, kAvatarSize, kAvatarSize);
  cell.avatarImageViewLeadingConstraint = CellConstraint{kSideMargin, true};
  cell.alertIconImageView.emplace();
  cell.alertIconImageView->hidden = true;
  cell.nameLabel.emplace();
  cell.nameLabelHeightConstraint = kNameLineHeight;
  cell.bubbleToNameLabelTopConstraint = kNameToBubble;
  // placeSenderLine subtracts 5 again, so this value puts the name exactly at the content's left
  // edge.
  cell.nameLabelLeadingConstraint = 5;
}

double bandHeight(const IMTableCellView& cell, double dateBand) {
  // Swaps the 24 of the date line for dateBand: with a dateBand of 20, a height of 24 becomes 20
  // and 46 becomes 42. Other heights pass unchanged, and a missing constraint counts as 0.
  const double h = cell.topLabelHeightConstraint.value_or(0);
  // The pill with a date line is 24 high; a kind's band for that line may be smaller.
  if (h == 24 || h == 46) return h - 24 + dateBand;
  return h;
}

double contentTop(const IMTableCellView& cell, double dateBand) {
  return bandHeight(cell, dateBand) + cell.topLabelBottomToNameLabelTopConstraint.value_or(0);
}

void placeTopLabel(IMTableCellView& cell) {
  if (!cell.topLabel) return;
  const double h = cell.topLabelHeightConstraint.value_or(0);
  const QFontMetricsF metrics(DefaultStyle::withEmojiFallback(systemFont(12)));
  double textWidth = 0;
  for (const QString& line : cell.topLabel->shownText().split(QLatin1Char('\n')))
    textWidth = std::max(textWidth, metrics.horizontalAdvance(line));
  // Rounded up with 8 to spare, and capped so that 20 stays free at each side. A text 100.3 wide
  // gives 109, which starts at 145.5 in a cell 400 wide.
  textWidth = std::min(std::ceil(textWidth) + 8, cell.frameSize().width() - 40);
  cell.topLabel->frame = QRectF((cell.frameSize().width() - textWidth) / 2, 0, textWidth, h);
  cell.topLabelBGView.frame = cell.topLabel->frame.adjusted(-8, 0, 8, 0);
}

// With the default margin this is 20 + 36 + 8 = 64. A changed leading constraint moves the avatar
// and the content together.
double incomingContentLeft(const IMTableCellView& cell) {
  const double leading =
      cell.avatarImageViewLeadingConstraint ? cell.avatarImageViewLeadingConstraint->constant : kSideMargin;
  return leading + kAvatarSize + kAvatarGap;
}

double placeSenderLine(IMTableCellView& cell, double top) {
  if (cell.avatarImageView) {
    const double leading =
        cell.avatarImageViewLeadingConstraint ? cell.avatarImageViewLeadingConstraint->constant : kSideMargin;
    cell.avatarImageView->frame = QRectF(leading, top, kAvatarSize, kAvatarSize);
    cell.avatarImageView->cornerRadius = kAvatarSize / 2;
  }
  const double nameHeight = cell.nameLabelHeightConstraint.value_or(0);
  const double left = incomingContentLeft(cell);
  if (cell.alertIconImageView) cell.alertIconImageView->frame = QRectF(left, top, 16, 16);
  if (cell.nameLabel) {
    // The name starts 5 right of the avatar column, or past the alert icon.
    const double leading = cell.nameLabelLeadingConstraint.value_or(5) - 5;
    const double x = left + leading;
    cell.nameLabel->frame = QRectF(x, top, std::max(0.0, cell.frameSize().width() - x - 80), nameHeight);
  }
  // The avatar's height plays no part here: with the default 16 and 4 the content starts 20 below
  // the top, beside the avatar.
  return top + nameHeight + cell.bubbleToNameLabelTopConstraint.value_or(0);
}

void placeDateAndStatus(IMTableCellView& cell, const QRectF& content, bool outgoing) {
  const double x = outgoing ? content.left() - 8 - kDateWidth : content.right() + 8;
  // Content lower than the time label pushes the label down instead of up: content from 30 to 40
  // gives a bottom of 44, so the label still starts at 30.
  const double bottom = std::max(content.bottom(), content.top() + kDateHeight);
  if (cell.messageDateLabel) cell.messageDateLabel->frame = QRectF(x, bottom - kDateHeight, kDateWidth, kDateHeight);
  const double statusTop = bottom - kDateHeight - 2 - 14;
  const double statusRight = x + kDateWidth;
  if (cell.readStatusLabel)
    cell.readStatusLabel->frame = outgoing ? QRectF(statusRight - 80, statusTop, 80, 14) : QRectF(x, statusTop, 80, 14);
  // Marks hug the side nearest the content. In outgoing rows they end at statusRight, 8 left of
  // the content; in incoming rows they start at x, 8 right of it.
  const double markX = outgoing ? statusRight - 14 : x;
  if (cell.inprogressImageView) cell.inprogressImageView->frame = QRectF(markX, statusTop, 14, 14);
  // Two points larger than the other marks and raised by two, so its lower edge stays level with
  // theirs.
  if (cell.failImageView) cell.failImageView->frame = QRectF(outgoing ? statusRight - 16 : x, statusTop - 2, 16, 16);
  if (cell.burnTipImageView) cell.burnTipImageView->frame = QRectF(markX, statusTop, 12, 12);
  if (cell.lockImgView) cell.lockImgView->frame = QRectF(outgoing ? markX - 16 : x + 16, statusTop, 12, 12);
}

}  // namespace cells::layout
