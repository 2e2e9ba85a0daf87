/*
 * Paints one pending upload row as a rounded card and works out where its cancel button sits. The
 * drawing takes the button's place from cancelRect, which starts from the same inset card as
 * paint, so a hit test made with cancelRect matches what is on screen. Nothing is kept between
 * calls: the caller fills a Row, for which the two counting functions can supply the numbers, and
 * passes it in with the row's rectangle.
 */
#include "ui/posts/PostListPendingRow.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

namespace postlistpending {

namespace {
constexpr int kInsetX = 10;
constexpr int kInsetY = 5;
constexpr int kAvatarSide = 40;
constexpr int kCancelSide = 24;
constexpr int kMarkSide = 20;

QFont pixelFont(int size, bool bold = false) {
  QFont font;
  font.setPixelSize(size);
  font.setBold(bold);
  return font;
}

// Shrinks the row by the insets on all four sides: a 300 by 100 row at 0,0 gives a card of 280 by
// 90 at 10,5.
QRect cardOf(const QRect& rowRect) {
  return rowRect.adjusted(kInsetX, kInsetY, -kInsetX, -kInsetY);
}
}  // namespace

int allFileCount(const filetransfer::CreatingNote& note) {
  return static_cast<int>(note.noteFiles.size());
}

int doneFileCount(const filetransfer::CreatingNote& note) {
  // A null entry is stepped over and never counts as done.
  int done = 0;
  for (const filetransfer::CreatingNoteFilePtr& file : note.noteFiles)
    if (file && !file->object_id.isEmpty()) ++done;
  return done;
}

QRect cancelRect(const QRect& rowRect) {
  const QRect card = cardOf(rowRect);
  return QRect(card.right() - kCancelSide - 8, card.top() + 8, kCancelSide, kCancelSide);
}

void paint(QPainter* painter, const QRect& rowRect, const Row& row, bool hovered) {
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  const QRect card = cardOf(rowRect);
  painter->setPen(QPen(palette::separator(), 1));
  painter->setBrush(palette::white());
  // The half-pixel inset puts the one-pixel border on pixel centres, so it stays sharp and inside
  // the card.
  painter->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);

  const QRect avatar(card.left() + 16, card.top() + 16, kAvatarSide, kAvatarSide);
  if (!row.avatar.isNull()) {
    QPainterPath circle;
    circle.addEllipse(QRectF(avatar));
    // The inner save and restore confine the circular clip to the photo; without them the name and
    // the bar would be clipped too.
    painter->save();
    painter->setClipPath(circle);
    // The crop is asked for in device pixels, so 40 logical pixels become 80 where the pixel ratio
    // is 2.
    painter->drawImage(
        avatar, StyleUtil::cropItemImage(row.avatar, QSizeF(avatar.size()) * painter->device()->devicePixelRatioF()));
    painter->restore();
  } else {
    painter->setPen(Qt::NoPen);
    painter->setBrush(StyleUtil::getAvatarBGColorByAccountName(row.name));
    painter->drawEllipse(avatar);
    painter->setPen(palette::white());
    painter->setFont(pixelFont(16, true));
    painter->drawText(avatar, Qt::AlignCenter, row.initial.isEmpty() ? QStringLiteral("U") : row.initial);
  }

  const QFont nameFont = pixelFont(14, true);
  painter->setFont(nameFont);
  painter->setPen(palette::mainText());
  const QRect cancel = cancelRect(rowRect);
  const int textLeft = avatar.right() + 10;
  const QRect nameRect(textLeft, avatar.top(), cancel.left() - 8 - textLeft, 20);
  painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(nameFont).elidedText(row.name, Qt::ElideRight, nameRect.width()));
  if (row.album)
    if (const QPixmap mark = StyleUtil::getPixmapByName(QStringLiteral("icon_basis_album_mark"), kMarkSide);
        !mark.isNull())
      painter->drawPixmap(QPoint(textLeft, nameRect.bottom() + 4), mark);

  // Progress: a bar and "done/total" under the avatar.
  const QRect bar(card.left() + 16, card.bottom() - 40, card.width() - 32, 6);
  painter->setPen(Qt::NoPen);
  painter->setBrush(palette::progressTrack());
  painter->drawRoundedRect(QRectF(bar), 3, 3);
  if (row.total > 0 && row.done > 0) {
    QRect filled = bar;
    // With a 248 pixel bar, 2 of 3 files fill 165 pixels. 1 of 100 would give 2, which is raised
    // to 6 so that both round ends of radius 3 fit. The inner minimum stops the fill at the bar's
    // end should done exceed total.
    filled.setWidth(std::max(6, bar.width() * std::min(row.done, row.total) / row.total));
    painter->setBrush(palette::progress());
    painter->drawRoundedRect(QRectF(filled), 3, 3);
  }
  const QFont countFont = pixelFont(12);
  painter->setFont(countFont);
  painter->setPen(palette::secondaryText());
  painter->drawText(QRect(bar.left(), bar.bottom() + 6, bar.width(), 18), Qt::AlignRight | Qt::AlignVCenter,
                    QStringLiteral("%1/%2").arg(row.done).arg(row.total));

  // Cancel: a cross on a disc that darkens under the pointer.
  painter->setPen(Qt::NoPen);
  painter->setBrush(hovered ? palette::selectedBackground() : palette::softFill());
  painter->drawEllipse(cancel);
  painter->setPen(QPen(palette::mutedText(), 1.6));
  const QRectF cross = QRectF(cancel).adjusted(8, 8, -8, -8);
  painter->drawLine(cross.topLeft(), cross.bottomRight());
  painter->drawLine(cross.topRight(), cross.bottomLeft());
  painter->restore();
}

}  // namespace postlistpending
