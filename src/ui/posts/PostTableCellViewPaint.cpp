// The card's painting, hit-testing and actions.
#include <QAbstractTextDocumentLayout>
#include <QCache>
#include <QPainter>
#include <QPainterPath>
#include <QTextCursor>
#include <QTextDocument>

#include "core/foundation/AvatarInitials.h"
#include "core/foundation/BundleEx.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/PixelFont.h"
#include "ui/foundation/ShownFormat.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/posts/PostFeedLayout.h"
#include "ui/posts/PostFeedTexts.h"
#include "ui/posts/PostPaintTools.h"
#include "ui/posts/PostTableCellView.h"

namespace t = postfeed::texts;

using postpaint::drawNamed;

namespace {

// Painting and hit-testing share this box, so the corners outside the round picture also count as
// the avatar.
QRect avatarRect(const QRect& card) {
  return QRect(card.left() + 16, card.top() + 16, 40, 40);
}

// The file chips that fit the row; the last slot shows how many more when not all fit.
int chipSlots(int width) {
  // The added 8 makes up for the last chip having no gap after it: at 352 wide, 360 / 168 gives 2
  // chips. A row narrower than one chip still gets a slot.
  return std::max(1, (width + 8) / (SocialPostTableCellView::kFileChipWidth + 8));
}
// In a file row 116 high, the 12 above and below leave a chip of 92.
QRect chipRect(const QRect& row, int slot) {
  return QRect(row.left() + slot * (SocialPostTableCellView::kFileChipWidth + 8), row.top() + 12,
               SocialPostTableCellView::kFileChipWidth, row.height() - 24);
}

// The bar's halves: like on the left, comment on the right.
QRect barHalf(const QRect& bar, bool right) {
  // For a bar of 368 by 44 each button is 168 by 36; the strips around and between the buttons
  // belong to neither.
  const int half = bar.width() / 2;
  return QRect(bar.left() + (right ? half : 0), bar.top(), half, bar.height()).adjusted(8, 4, -8, -4);
}

}  // namespace

// layoutFor measures its candidates with this same function, so the text it found to fit is laid
// out identically when painted. The kept part is inserted as plain text without anchors, which is
// why a cut text has no clickable links.
std::unique_ptr<QTextDocument> postCardCutDocument(const QString& kept, int width) {
  auto document = std::make_unique<QTextDocument>();
  document->setDocumentMargin(0);
  document->setDefaultFont(pixelFont(15, false));
  document->setTextWidth(width);
  QTextCursor cursor(document.get());
  QTextCharFormat plain;
  plain.setFont(pixelFont(15, false));
  plain.setForeground(palette::mainText());
  cursor.insertText(kept, plain);
  QTextCharFormat more;
  more.setFont(pixelFont(14, true));
  more.setForeground(palette::accent());
  cursor.insertText(foundation::shownFormat("...%@", foundation::localized(QLatin1String(t::kMoreKey))), more);
  return document;
}

// Needs a measured layout: before that the generation is 0 for every card, and they would share
// one entry. The cache owns the result and a later insert may delete it, so callers use the
// pointer at once and do not keep it.
QTextDocument* SocialPostTableCellView::shownDocument() {
  // A few screens of cards; texts scrolled further away are laid out again when they come back.
  static QCache<quint64, QTextDocument> documents(64);
  if (QTextDocument* held = documents.object(layout_.generation)) return held;
  QTextDocument* made = (layout_.cut ? postCardCutDocument(layout_.cutText, layout_.textWidth)
                                     : postCardTextDocument(text_, layout_.textWidth))
                            .release();
  // Each document costs 1 of the 64, so the new one fits and the cache drops the least recently
  // used instead.
  documents.insert(layout_.generation, made);
  return made;
}

void SocialPostTableCellView::paint(QPainter* painter, const QRect& rowRect) {
  // Called for its effect: every rectangle below reads the layout this leaves in layout_.
  layoutFor(rowRect.width());
  const QRect card = cardRect(rowRect);
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  // Shadow, then the card.
  painter->setPen(Qt::NoPen);
  // The widest and faintest layer goes first: i = 4 reaches 2 out at the sides and 3 below at
  // strength 0.05, i = 1 half a pixel at 0.125. The layers add up towards the card, and their
  // downward shift makes the shadow fall below it.
  for (int i = 4; i >= 1; --i) {
    painter->setBrush(palette::panelShadow(0.25 / (i + 1)));
    painter->drawRoundedRect(QRectF(card).adjusted(-i * 0.5, 1 - i * 0.5 + 1, i * 0.5, i * 0.5 + 1), 12, 12);
  }
  painter->setBrush(palette::windowBackground());
  painter->drawRoundedRect(card, 12, 12);

  // Header.
  const QRect avatarBox = avatarRect(card);
  // While avatar_ is null this paints the initials, so the header needs no waiting state.
  postpaint::drawRoundAvatar(painter, avatarBox, avatar_, StyleUtil::getAvatarBGColorByAccountName(creatorName_),
                             foundation::avatarInitials(displayName_, 1, QString()), pixelFont(18, true));
  // The avatar's inset of 16, its width of 40 and a gap of 12.
  const int textLeft = card.left() + 68;
  painter->setPen(palette::mainText());
  painter->setFont(pixelFont(15, true));
  const QRect nameRect(textLeft, card.top() + 14, card.right() - textLeft - 16, 22);
  painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(painter->font()).elidedText(displayName_, Qt::ElideRight, nameRect.width()));
  const QString icon = audienceIcon();
  if (!icon.isEmpty()) drawNamed(painter, QRect(textLeft, card.top() + 40, 16, 16), icon);
  painter->setPen(palette::secondaryText());
  painter->setFont(pixelFont(15, false));
  // The date's offset counts from the card's edge, not from textLeft, because it depends on the
  // audience mark.
  const QRect dateRect(card.left() + dateLeading(), card.top() + 37, card.right() - card.left() - dateLeading() - 16,
                       22);
  painter->drawText(dateRect, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(painter->font()).elidedText(dateText(), Qt::ElideRight, dateRect.width()));

  // Text.
  if (!text_.isEmpty()) {
    const QRect area = textRect(card);
    QTextDocument* document = shownDocument();
    painter->save();
    // Translated before clipping, since the clip is given in the document's own coordinates. The
    // inner save and restore takes both back before the tiles are painted.
    painter->translate(area.topLeft());
    painter->setClipRect(QRect(QPoint(0, 0), area.size()));
    QAbstractTextDocumentLayout::PaintContext context;
    // Text without a colour of its own takes this one; otherwise it would follow the application's
    // default palette.
    context.palette.setColor(QPalette::Text, palette::mainText());
    document->documentLayout()->draw(painter, context);
    painter->restore();
  }

  // Photos and videos.
  grid_.paint(painter, gridRect(card).topLeft(), photoFor, [this](int index) {
    return index >= 0 && index < grid_.photoFilesArray.size() && grid_.photoFilesArray.at(index)->isVideoFile();
  });

  // Files.
  if (!otherFiles_.isEmpty()) {
    const QRect row = fileRowRect(card);
    const int slots = chipSlots(row.width());
    // When not all files fit, the last slot is given up for the count: 5 files in 2 slots show one
    // chip and "+4", while 2 files show both. With a single slot and 2 files there is only "+2".
    const int shown = otherFiles_.size() > slots ? slots - 1 : static_cast<int>(otherFiles_.size());
    painter->setFont(pixelFont(13, false));
    for (int i = 0; i < shown; ++i) {
      const QRect chip = chipRect(row, i);
      painter->setPen(Qt::NoPen);
      painter->setBrush(palette::chipBackground());
      painter->drawRoundedRect(chip, 8, 8);
      drawNamed(painter, QRect(chip.left() + 12, chip.center().y() - 16, 32, 32), QStringLiteral("icon_chat_file"));
      painter->setPen(palette::mainText());
      const QRect nameBox(chip.left() + 52, chip.top() + 8, chip.width() - 60, chip.height() - 16);
      // Shortened in the middle so that the file's extension stays readable.
      painter->drawText(
          nameBox, Qt::AlignLeft | Qt::AlignVCenter,
          QFontMetrics(painter->font()).elidedText(otherFiles_.at(i)->fileName, Qt::ElideMiddle, nameBox.width()));
    }
    if (shown < otherFiles_.size()) {
      const QRect chip = chipRect(row, shown);
      painter->setPen(Qt::NoPen);
      painter->setBrush(palette::chipBackground());
      painter->drawRoundedRect(chip, 8, 8);
      painter->setPen(palette::mainText());
      painter->setFont(pixelFont(14, true));
      painter->drawText(chip, Qt::AlignCenter,
                        foundation::shownFormat("+%lu", static_cast<unsigned long>(otherFiles_.size() - shown)));
    }
  }

  // Counts and the bar.
  const QRect counts = countsRect(card);
  // hitTest measures the two labels with this font, so a change here has to be made there too.
  painter->setFont(pixelFont(14, false));
  painter->setPen(palette::secondaryText());
  painter->drawText(counts, Qt::AlignLeft | Qt::AlignVCenter, likeCountText());
  painter->drawText(counts, Qt::AlignRight | Qt::AlignVCenter, commentCountText());
  const QRect bar = barRect(card);
  painter->setPen(palette::selectedBackground());
  // On the pixel row's middle: an antialiased line on its edge blurs over two rows.
  painter->drawLine(QLineF(bar.left() + 16, bar.top() + 0.5, bar.right() - 16, bar.top() + 0.5));
  // Filled before the icons and labels are drawn, which would otherwise be covered.
  for (const auto& [hit, right] : {std::pair{Hit::Like, false}, std::pair{Hit::Comment, true}}) {
    if (hovered != hit) continue;
    painter->setPen(Qt::NoPen);
    painter->setBrush(palette::softFill());
    painter->drawRoundedRect(barHalf(bar, right), 12, 12);
  }
  // Icon, gap and label are centred as one group: a label 40 wide makes 70, so the icon starts 35
  // left of the middle and the label 30 after the icon.
  const auto barButton = [&](const QRect& half, const QString& iconName, const QString& label) {
    painter->setFont(pixelFont(14, true));
    const int labelWidth = QFontMetrics(painter->font()).horizontalAdvance(label);
    const int total = 24 + 6 + labelWidth;
    const int left = half.center().x() - total / 2;
    drawNamed(painter, QRect(left, half.center().y() - 12, 24, 24), iconName);
    painter->setPen(palette::mainText());
    painter->drawText(QRect(left + 30, half.top(), labelWidth + 1, half.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      label);
  };
  barButton(barHalf(bar, false), QLatin1String(bIsLiked ? t::kLikeOnIcon : t::kLikeIcon),
            foundation::localized(QLatin1String(t::kLikeKey)));
  barButton(barHalf(bar, true), QLatin1String(t::kCommentIcon), foundation::localized(QLatin1String(t::kCommentKey)));
  painter->restore();
}

// Tests the parts from top to bottom with the rectangles used for painting. index is written for a
// photo or a file and link for a link; for other results they keep the caller's values.
SocialPostTableCellView::Hit SocialPostTableCellView::hitTest(const QRect& rowRect, const QPoint& point, int* index,
                                                              QUrl* link) {
  // The pointer may come before the row was painted at this width, so the layout is brought up to
  // date here as well.
  layoutFor(rowRect.width());
  const QRect card = cardRect(rowRect);
  if (!card.contains(point)) return Hit::None;
  if (avatarRect(card).contains(point)) return Hit::Avatar;
  const QRect text = textRect(card);
  if (!text_.isEmpty() && text.contains(point)) {
    if (!layout_.cut) {
      // anchorAt expects document coordinates, hence the text's corner is taken off the point.
      const QString anchor = shownDocument()->documentLayout()->anchorAt(point - text.topLeft());
      if (!anchor.isEmpty()) {
        if (link) *link = QUrl(anchor);
        return Hit::Link;
      }
      // An uncut text reacts only if it was opened and is long enough to be folded again; clicks
      // on a short one do nothing.
      return bShowAllPostContent && layout_.fullTextHeight >= postfeed::kTextCutHeight ? Hit::Text : Hit::None;
    }
    return Hit::Text;
  }
  if (const QRect grid = gridRect(card); grid.contains(point)) {
    // A point in the grid that is on no tile is not answered here but goes on to the parts below.
    if (const int photo = grid_.photoIndexAt(point - grid.topLeft()); photo >= 0) {
      if (index) *index = photo;
      return Hit::Photo;
    }
  }
  if (!otherFiles_.isEmpty()) {
    const QRect row = fileRowRect(card);
    const int slots = chipSlots(row.width());
    const int shown = otherFiles_.size() > slots ? slots - 1 : static_cast<int>(otherFiles_.size());
    // Runs one slot past the shown files to reach the "+n" chip. With 5 files in 2 slots, slot 1
    // is FileMore; with 1 file in 2 slots, slot 1 is empty and gives None.
    for (int i = 0; i <= shown && i < slots; ++i) {
      if (!chipRect(row, i).contains(point)) continue;
      if (i == shown) return shown < otherFiles_.size() ? Hit::FileMore : Hit::None;
      if (index) *index = i;
      return Hit::File;
    }
  }
  const QRect counts = countsRect(card);
  if (counts.contains(point)) {
    const QFontMetrics metrics(pixelFont(14, false));
    // Only the painted words react, not the space between them. If the two labels overlap in a
    // narrow card, the like count wins.
    if (point.x() < counts.left() + metrics.horizontalAdvance(likeCountText())) return Hit::LikeCount;
    if (point.x() > counts.right() - metrics.horizontalAdvance(commentCountText())) return Hit::CommentCount;
    return Hit::None;
  }
  const QRect bar = barRect(card);
  if (barHalf(bar, false).contains(point)) return Hit::Like;
  if (barHalf(bar, true).contains(point)) return Hit::Comment;
  return Hit::None;
}

// The index matters for a photo or a file only. A click on a link ends here without effect, as
// opening it is the host's work.
void SocialPostTableCellView::click(Hit hit, int index) {
  SocialPostTableCellDelegate* d = cellDelegate;
  switch (hit) {
    case Hit::Avatar:
      if (d) d->reviewPersonalAllPost(*this);
      break;
    case Hit::Text:
      moreTextAction();
      break;
    case Hit::LikeCount:
      if (d) d->reviewLike(*this);
      break;
    case Hit::CommentCount:
      if (d) d->reviewComment(*this);
      break;
    case Hit::Like:
      likeAction();
      break;
    case Hit::Comment:
      if (d) d->commentByCellView(*this);
      break;
    case Hit::Photo:
      // The hit carries a photo index, but the grid opens by section and item, so the matching
      // tile is looked up first. An index without a tile does nothing.
      for (const BVPostPhotoCollectionView::Tile& tile : grid_.tiles())
        if (tile.photoIndex == index) grid_.openPhotosFromCell(tile.section, tile.item);
      break;
    case Hit::File:
      if (d && index >= 0 && index < otherFiles_.size()) d->tableCell_openFilesFromFile(otherFiles_.at(index), *this);
      break;
    case Hit::FileMore:
      if (d) d->tableCell_TapMoreFileListbyCell(*this);
      break;
    case Hit::Link:
    case Hit::None:
      break;
  }
}

void SocialPostTableCellView::moreTextAction() {
  bShowAllPostContent = !bShowAllPostContent;
  // Reset before the delegate is told, so that a height it asks for is measured in the new state.
  layout_ = Layout();
  if (cellDelegate) cellDelegate->updateCellLayoutByCell(*this);
}

// Shows the new state at once, before any answer. Only the flag changes here; likeCount_ stays
// until setData brings a new number. Without a model the delegate receives the wanted state and
// has to send it.
void SocialPostTableCellView::likeAction() {
  bIsLiked = !bIsLiked;
  if (repaint) repaint();
  if (!postModel) {
    if (cellDelegate) cellDelegate->likeByCellView(*this, bIsLiked);
    return;
  }
  // The answer may come after the card is gone, so the request holds it weakly.
  std::weak_ptr<SocialPostTableCellView> weak = weak_from_this();
  const bool liked = bIsLiked;
  postModel->postModel_likeOrUnlikeByNoteID(strNoteID, liked, [weak, liked](bool success) {
    const auto cell = weak.lock();
    if (!cell) return;
    // A failure is undone only if the flag is still what this request set. After like and then a
    // quick unlike, a failed like finds the flag already false and leaves it alone.
    if (!success && cell->bIsLiked == liked) cell->bIsLiked = !liked;
    // Told on success and on failure alike, once the flag is settled.
    if (cell->cellDelegate) cell->cellDelegate->likeByCellView(*cell);
  });
}
