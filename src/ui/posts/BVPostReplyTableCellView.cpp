/*
 * Lays out, paints and hit-tests one reply: avatar, name and age, text bubble and reply link.
 * setupName fills it and builds a text document with the links marked; updateBubbleHeight then
 * measures the text for a width, and the rectangle methods derive from that result.
 * heightForWidth, paint and hitTest measure again when their width differs from the last one.
 * Avatars arrive later on the main queue. The cell must be owned by a shared_ptr, since the avatar
 * and menu callbacks hold it through weak_from_this.
 */
#include "ui/posts/BVPostReplyTableCellView.h"
#include "ui/posts/PostPaintTools.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cmath>

#include "core/filetransfer/AvatarLoader.h"
#include "core/foundation/AvatarInitials.h"
#include "core/foundation/BundleEx.h"
#include "platform/DispatchQueue.h"
#include "ui/cells/LinkRule.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/PixelFont.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/posts/BVSinglePostTexts.h"

namespace t = singlepost::texts;

namespace {

QColor hex(const char* value) {
  return StyleUtil::colorWithHex(QLatin1String(value));
}

std::unique_ptr<QTextDocument> plainDocument(const QString& text, int fontSize, int width) {
  auto document = std::make_unique<QTextDocument>();
  // QTextDocument has a margin by default; without it the measured size is the text's own and
  // document coordinates start at the text's corner.
  document->setDocumentMargin(0);
  document->setDefaultFont(pixelFont(fontSize, false));
  document->setPlainText(text);
  if (width > 0) document->setTextWidth(width);
  return document;
}

}  // namespace

BVPostReplyTableCellView::~BVPostReplyTableCellView() = default;

QSize BVPostReplyTableCellView::sizeOfString(const QString& text, int fontPixelSize, int maxWidth) {
  // Null text is not measured. Empty text that is not null goes through the document, but gets at
  // least the same minimum height.
  if (text.isNull()) return QSize(0, kMinTextHeight);
  // At least 1, because plainDocument leaves the text unwrapped for a width of 0.
  const auto document = plainDocument(text, fontPixelSize, std::max(1, maxWidth));
  // Rounded up so that no fraction of a glyph is cut: an ideal width of 57.3 gives 58. Long text
  // is capped at maxWidth.
  const int width = static_cast<int>(std::ceil(std::min<qreal>(document->idealWidth(), maxWidth)));
  const int height = static_cast<int>(std::ceil(document->size().height()));
  return QSize(width, std::max(kMinTextHeight, height));
}

void BVPostReplyTableCellView::setupName(const QString& name, const QString& content, const QDateTime& time,
                                         const QString& photoKey, const QString& creatorName, int currentWidth,
                                         bool canReplyComment) {
  name_ = name;
  canReply_ = canReplyComment;
  age_ = StyleUtil::getPostTimeStringByDate(time.isValid() ? std::optional<double>(time.toSecsSinceEpoch())
                                                           : std::nullopt);
  text_ = content;
  // The offsets belong to the previous text and could point past the end of the new one.
  selectionStart_ = selectionEnd_ = 0;
  labelStyle();
  // An empty name leaves the disc without a letter.
  initials_ = foundation::avatarInitials(name, 1, QString());
  initialsColor_ = StyleUtil::getAvatarBGColorByAccountName(creatorName);
  // Evaluated before reuseKey is overwritten. Filling the cell again for the same author keeps the
  // loaded picture, which avoids a flash of initials; if none has arrived yet, it is requested
  // again.
  const bool sameAuthor = reuseKey == creatorName && !avatar_.isNull();
  reuseKey = creatorName;
  if (!sameAuthor) {
    avatar_ = QImage();
    loadAvatar(photoKey);
  }
  // Comes last because it measures text_ and wraps the document that labelStyle has just built
  // with the earlier width.
  updateBubbleHeight(currentWidth);
}

void BVPostReplyTableCellView::loadAvatar(const QString& photoKey) {
  if (filetransfer::AvatarLoader::isNoPhotoKey(photoKey)) return;
  std::weak_ptr<BVPostReplyTableCellView> weak = weak_from_this();
  // The author at the time of the request, compared on arrival because the cell may show someone
  // else by then.
  const QString key = reuseKey;
  filetransfer::AvatarLoader::instance().getLocalAvatarImageByPhotoKey(photoKey, [weak, key](const QImage& image) {
    // Cell state is touched on the main queue, whichever thread the loader calls back on.
    platform::DispatchQueue::main()->async([weak, key, image] {
      const auto cell = weak.lock();
      // A destroyed cell, a failed load and a cell since filled for another author all drop the
      // picture, leaving the initials or the current avatar in place.
      if (!cell || image.isNull() || cell->reuseKey != key) return;
      cell->avatar_ = image;
      if (cell->repaint) cell->repaint();
    });
  });
}

void BVPostReplyTableCellView::setReplying(bool replying) {
  // Affects just the bubble's fill at the next paint; the caller has to ask for that paint.
  replying_ = replying;
}

void BVPostReplyTableCellView::setIsSubReply(bool isSubReply) {
  if (subReply_ == isSubReply) return;
  subReply_ = isSubReply;
  // The indent changes the wrap width, so the old measurements are void. No real row is -1 wide,
  // which makes the next heightForWidth, paint or hitTest measure again.
  width_ = -1;
}

void BVPostReplyTableCellView::updateBubbleHeight(int width) {
  width_ = width;
  // A sub-reply sits further in; it wraps that much earlier so its bubble stays inside the row.
  textWidth_ = std::max(1, width - kTextInset - (avatarLeading() - kCommentLeading));
  const QSize size = sizeOfString(text_, kFontSize, textWidth_);
  // Null text measures 0 wide; 1 keeps the bubble and its text area from collapsing.
  bubbleTextWidth_ = std::max(size.width(), 1);
  contentViewH_ = size.height() + 2 * kBubblePadding;
  // An existing document keeps its formats and is just wrapped anew; a missing one takes
  // textWidth_ when it is rebuilt.
  if (document_) document_->setTextWidth(textWidth_);
}

int BVPostReplyTableCellView::heightForWidth(int width) {
  if (width != width_) updateBubbleHeight(width);
  // These parts must add up in step with bubbleRect and replyRect, which place the bubble and the
  // reply line by the same constants; a change in one place alone makes rows overlap or leaves
  // gaps.
  return kTop + kNameHeight + kNameGap + contentViewH_ + (canReply_ ? kReplyHeight : 0) + kBottom;
}

void BVPostReplyTableCellView::labelStyle() {
  clearLink();
  links_.clear();
  if (!text_.isEmpty()) {
    // Match positions are offsets into text_, so the links have to be found again whenever the
    // text changes.
    for (const links::LinkMatch& match : links::findLinks(text_))
      links_.append({match.start, match.length, QUrl(match.url)});
  }
  rebuildDocument();
}

void BVPostReplyTableCellView::clearLink() {
  links_.clear();
  // paint, hitTest and textPositionAt rebuild a missing document on demand. Since the links are
  // dropped as well, such a document has no anchors until labelStyle runs again.
  document_.reset();
}

void BVPostReplyTableCellView::rebuildDocument() {
  document_ = plainDocument(text_, kFontSize, textWidth_);
  QTextCursor cursor(document_.get());
  QTextCharFormat base;
  base.setForeground(hex(DNMR_HEX_MAIN_TEXT));
  cursor.select(QTextCursor::Document);
  cursor.mergeCharFormat(base);
  for (const Link& link : links_) {
    QTextCharFormat format;
    // The anchor is what hitTest later finds under the pointer; underline and colour are merely
    // its look.
    format.setAnchor(true);
    format.setAnchorHref(link.url.toString());
    format.setFontUnderline(true);
    format.setForeground(hex(DNMR_HEX_MAIN_TEXT));
    // The first call moves both ends of the cursor, the second just the position: start 4 and
    // length 10 select 4 to 14.
    cursor.setPosition(link.start);
    cursor.setPosition(link.start + link.length, QTextCursor::KeepAnchor);
    cursor.mergeCharFormat(format);
  }
}

// Avatar and reuseKey stay, so that setupName can keep the picture when the next reply is by the
// same author.
void BVPostReplyTableCellView::prepareForReuse() {
  clearLink();
  selectionStart_ = selectionEnd_ = 0;
}

// ---- Layout ----

QRect BVPostReplyTableCellView::avatarRect(const QRect& row) const {
  return QRect(row.left() + avatarLeading(), row.top() + kTop, kAvatarSize, kAvatarSize);
}

QRect BVPostReplyTableCellView::bubbleRect(const QRect& row) const {
  const int left = row.left() + avatarLeading() + kAvatarSize + kAvatarGap;
  return QRect(left, row.top() + kTop + kNameHeight + kNameGap, bubbleTextWidth_ + 2 * kBubblePadding, contentViewH_);
}

QRect BVPostReplyTableCellView::textRect(const QRect& row) const {
  const QRect bubble = bubbleRect(row);
  // As wide as the wrap width, not the bubble, because the document is laid out at that width. For
  // short text it reaches past the bubble, so hitTest narrows it again.
  return QRect(bubble.left() + kBubblePadding, bubble.top() + kBubblePadding, textWidth_,
               contentViewH_ - 2 * kBubblePadding);
}

QRect BVPostReplyTableCellView::replyRect(const QRect& row) const {
  if (!canReply_) return QRect();
  const QRect bubble = bubbleRect(row);
  const int width =
      QFontMetrics(pixelFont(13, false)).horizontalAdvance(foundation::localized(QLatin1String(t::kReplyKey)));
  // bottom() is the last pixel row inside the bubble: with top 30 and height 40 it is 69, and the
  // link starts at 70.
  return QRect(bubble.left(), bubble.bottom() + 1, width + 4, kReplyHeight);
}

// ---- Painting ----

void BVPostReplyTableCellView::paint(QPainter* painter, const QRect& row) {
  // Measuring comes before the rebuild, which wraps at the textWidth_ set here.
  if (row.width() != width_) updateBubbleHeight(row.width());
  if (!document_) rebuildDocument();
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setPen(Qt::NoPen);

  const QRect avatarBox = avatarRect(row);
  postpaint::drawRoundAvatar(painter, avatarBox, avatar_, initialsColor_, initials_, pixelFont(12, true));

  const QRect bubble = bubbleRect(row);
  const int nameTop = row.top() + kTop;
  const int right = row.right() - kTrailing;
  painter->setFont(pixelFont(15, false));
  const QFontMetrics nameMetrics(painter->font());
  const QFontMetrics ageMetrics(pixelFont(13, false));
  const int ageWidth = ageMetrics.horizontalAdvance(age_);
  // The age keeps its full width and the name gives way: with 200 available and an age 50 wide,
  // the name is elided at 142. The age then follows the name as shown, 8 after it, rather than
  // sitting at the right edge.
  const int nameRoom = std::max(0, right - bubble.left() - ageWidth - 8);
  const QString shownName = nameMetrics.elidedText(name_, Qt::ElideRight, nameRoom);
  painter->setPen(hex(DNMR_HEX_MAIN_TEXT));
  painter->drawText(QRect(bubble.left(), nameTop, nameRoom, kNameHeight), Qt::AlignLeft | Qt::AlignVCenter, shownName);
  painter->setFont(pixelFont(13, false));
  painter->setPen(hex(DNMR_HEX_SECONDARY_TEXT));
  const int ageLeft = bubble.left() + nameMetrics.horizontalAdvance(shownName) + 8;
  painter->drawText(QRect(ageLeft, nameTop, std::max(0, right - ageLeft), kNameHeight),
                    Qt::AlignLeft | Qt::AlignVCenter, age_);

  // Drawing the name and age set a pen, which would outline the bubble.
  painter->setPen(Qt::NoPen);
  painter->setBrush(replying_ ? hex(DNMR_HEX_SECONDARY_TEXT) : hex(DNMR_HEX_SELECTED_BACKGROUND));
  painter->drawRoundedRect(bubble, 8, 8);
  const QRect area = textRect(row);
  painter->save();
  // The document draws from its own origin, so the painter moves to the text's corner; the restore
  // after drawing returns to row coordinates for the reply link.
  painter->translate(area.topLeft());
  QAbstractTextDocumentLayout::PaintContext context;
  context.palette.setColor(QPalette::Text, hex(DNMR_HEX_MAIN_TEXT));
  if (selectionEnd_ != selectionStart_) {
    QAbstractTextDocumentLayout::Selection selection;
    selection.cursor = QTextCursor(document_.get());
    // A selection dragged backwards has its start after its end, so both are put in order here.
    selection.cursor.setPosition(std::min(selectionStart_, selectionEnd_));
    selection.cursor.setPosition(std::max(selectionStart_, selectionEnd_), QTextCursor::KeepAnchor);
    selection.format.setBackground(hex(DNMR_HEX_BUTTON_BORDER));
    context.selections.append(selection);
  }
  document_->documentLayout()->draw(painter, context);
  painter->restore();

  if (canReply_) {
    QFont font = pixelFont(13, false);
    font.setUnderline(true);
    painter->setFont(font);
    painter->setPen(hex(DNMR_HEX_MUTED_TEXT));
    painter->drawText(replyRect(row), Qt::AlignLeft | Qt::AlignVCenter,
                      foundation::localized(QLatin1String(t::kReplyKey)));
  }
  painter->restore();
}

// ---- Hits, selection and actions ----

BVPostReplyTableCellView::Hit BVPostReplyTableCellView::hitTest(const QRect& row, const QPoint& point, QUrl* link) {
  if (row.width() != width_) updateBubbleHeight(row.width());
  if (!row.contains(point)) return Hit::None;
  if (canReply_ && replyRect(row).contains(point)) return Hit::Reply;
  const QRect area = textRect(row);
  // The second condition excludes the empty strip between the bubble's text and the wrap width.
  if (area.contains(point) && point.x() < area.left() + bubbleTextWidth_) {
    if (!document_) rebuildDocument();
    const QString anchor = document_->documentLayout()->anchorAt(point - area.topLeft());
    if (!anchor.isEmpty()) {
      if (link) *link = QUrl(anchor);
      return Hit::Link;
    }
    return Hit::Text;
  }
  return Hit::Other;
}

// Does not measure again as hitTest does, so the cell must already be measured for this row's
// width.
int BVPostReplyTableCellView::textPositionAt(const QRect& row, const QPoint& point) {
  if (!document_) rebuildDocument();
  const QRect area = textRect(row);
  // Clamping lets a drag continue outside the bubble: in an area 200 wide, a point 250 from its
  // left counts as 199 and gives a position near that line's end.
  const QPoint local(std::clamp(point.x() - area.left(), 0, std::max(0, area.width() - 1)),
                     std::clamp(point.y() - area.top(), 0, std::max(0, area.height() - 1)));
  const int position = document_->documentLayout()->hitTest(local, Qt::FuzzyHit);
  return std::clamp(position, 0, static_cast<int>(text_.size()));
}

// Keeps the order given, so a drag can run backwards. For a text of 5 characters, (7, 2) is stored
// as 5 and 2, and selectedText returns characters 2 to 4.
void BVPostReplyTableCellView::setSelection(int anchor, int position) {
  const int size = static_cast<int>(text_.size());
  selectionStart_ = std::clamp(anchor, 0, size);
  selectionEnd_ = std::clamp(position, 0, size);
  if (repaint) repaint();
}

QString BVPostReplyTableCellView::selectedText() const {
  const int from = std::min(selectionStart_, selectionEnd_);
  return text_.mid(from, std::abs(selectionEnd_ - selectionStart_));
}

void BVPostReplyTableCellView::onReplyButton() {
  if (delegate) delegate->replyCell_tapReply(*this);
}

void BVPostReplyTableCellView::deletePressed() {
  if (delegate) delegate->replyCell_deleteReply(*this);
}

void BVPostReplyTableCellView::copyMessage(const QString& text) {
  // Empty text returns before the clear, so the clipboard keeps what it had.
  if (text.isEmpty()) return;
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  clipboard->setText(text);
}

QList<BVPostReplyTableCellView::MenuItem> BVPostReplyTableCellView::menuItems(bool onText) {
  QList<MenuItem> items;
  std::weak_ptr<BVPostReplyTableCellView> weak = weak_from_this();
  if (canDelete) {
    // The menu may stay open longer than the cell lives; a delete chosen then does nothing.
    items.append({QLatin1String(t::kDeleteKey), [weak] {
                    if (const auto cell = weak.lock()) cell->deletePressed();
                  }});
  }
  if (onText) {
    const QString selected = selectedText();
    // Taken when the menu is built, so the copy gives the text the user saw even if the cell is
    // refilled meanwhile. With no selection the whole reply is copied.
    const QString copied = selected.isEmpty() ? text_ : selected;
    items.append({QLatin1String(t::kCopyKey), [copied] { copyMessage(copied); }});
  }
  return items;
}
