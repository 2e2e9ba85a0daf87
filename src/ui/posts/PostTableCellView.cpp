/*
 * Turns a post's row data into a measured layout and into the rectangles that painting and
 * hit-testing share. New data drops the layout; the first question about a height, a cut or the
 * shown text at some width measures it again and keeps it until the width changes. The rectangle
 * methods read the kept layout without measuring, so layoutFor has to run for the row's width
 * before them. The avatar comes later from the loader and asks for a repaint of its own.
 */
#include "ui/posts/PostTableCellView.h"
#include "ui/posts/PostPaintTools.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetrics>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <cmath>

#include "core/filetransfer/AvatarLoader.h"
#include "core/foundation/BundleEx.h"
#include "platform/DispatchQueue.h"
#include "ui/cells/LinkRule.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/PixelFont.h"
#include "ui/foundation/ShownFormat.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/posts/PostFeedLayout.h"
#include "ui/posts/PostFeedPictures.h"
#include "ui/posts/PostFeedTexts.h"

namespace t = postfeed::texts;

namespace {

QString moreSuffix() {
  // Has to stay the same string that postCardCutDocument appends, or shownText would differ from
  // what is painted.
  return foundation::shownFormat("...%@", foundation::localized(QLatin1String(t::kMoreKey)));
}

QString language() {
  return BundleEx::languageInEffect();
}

// Links as the card marks them: an address whose absolute form is written out in the text (with
// its scheme); opening is left to the link rule, which lets only http, https and mailto through.
struct TextLink {
  int start = 0;
  int length = 0;
  QString url;
};
QList<TextLink> textLinks(const QString& text) {
  QList<TextLink> found;
  for (const links::LinkMatch& match : links::findLinks(text)) {
    if (text.mid(match.start, match.length) == match.url) found.append({match.start, match.length, match.url});
  }
  // The match runs up to a space, an angle bracket or a double quote, so punctuation stays in it:
  // "mailto:x, y" gives "mailto:x,".
  static const QRegularExpression mail(QStringLiteral("mailto:[^\\s<>\"]+"), QRegularExpression::CaseInsensitiveOption);
  auto it = mail.globalMatch(text);
  while (it.hasNext()) {
    const auto m = it.next();
    found.append({static_cast<int>(m.capturedStart()), static_cast<int>(m.capturedLength()), m.captured()});
  }
  return found;
}

}  // namespace

std::unique_ptr<QTextDocument> postCardTextDocument(const QString& text, int width) {
  auto document = std::make_unique<QTextDocument>();
  // The default margin would wrap the text narrower than the asked width and add to the measured
  // height.
  document->setDocumentMargin(0);
  document->setDefaultFont(pixelFont(15, false));
  document->setPlainText(text);
  document->setTextWidth(width);
  QTextCursor cursor(document.get());
  QTextCharFormat base;
  base.setForeground(palette::mainText());
  cursor.select(QTextCursor::Document);
  // Merged over the whole text before the links. The link format sets no colour, so links keep
  // this one and differ by font and underline.
  cursor.mergeCharFormat(base);
  for (const TextLink& link : textLinks(text)) {
    QTextCharFormat format;
    format.setAnchor(true);
    format.setAnchorHref(link.url);
    format.setFont(pixelFont(14, false));
    format.setFontUnderline(true);
    cursor.setPosition(link.start);
    cursor.setPosition(link.start + link.length, QTextCursor::KeepAnchor);
    cursor.mergeCharFormat(format);
  }
  return document;
}

namespace {}  // namespace

// May be called again on a card in use. bShowAllPostContent is left alone, so an opened text stays
// open when its post is refreshed.
void SocialPostTableCellView::setData(const QVariantMap& data) {
  using M = SocialPostModel;
  text_ = data.value(QLatin1String(M::kPostMessage)).toString();
  displayName_ = data.value(QLatin1String(M::kPostCreatorDisplayName)).toString();
  const QString creator = data.value(QLatin1String(M::kPostCreatorName)).toString();
  photoKey_ = data.value(QLatin1String(M::kPostCreatorAvatarPhotoKey)).toString();
  roomID_ = data.value(QLatin1String(M::kPostRoomID)).toString();
  const QVariant time = data.value(QLatin1String(M::kPostCreateTime));
  // A missing time stays empty instead of becoming 0, which would read as a real moment in 1970.
  createTime_ = time.isValid() ? std::optional<qint64>(time.toLongLong()) : std::nullopt;
  likeCount_ = data.value(QLatin1String(M::kPostLikeCount)).toLongLong();
  replyCount_ = data.value(QLatin1String(M::kPostReplyCount)).toLongLong();
  bIsLiked = data.value(QLatin1String(M::kPostIsLiked)).toBool();
  strNoteID = data.value(QLatin1String(M::kPostNoteID)).toLongLong();
  userID = data.value(QLatin1String(M::kPostUserID)).toLongLong();
  const QList<posts::PostFilePtr> files =
      data.value(QLatin1String(M::kPostFileData)).value<QList<posts::PostFilePtr>>();
  QList<posts::PostFilePtr> photos, others;
  for (const posts::PostFilePtr& file : files) {
    // Both lists are later dereferenced without a null check, so empty pointers must not get into
    // them.
    if (!file) continue;
    (file->isImageFile() || file->isVideoFile() ? photos : others).append(file);
  }
  grid_.photoFilesArray = photos;
  grid_.fileCount = static_cast<int>(files.size());
  grid_.photoCollectionDelegate = this;
  otherFiles_ = others;
  // Width -1 matches no row, so the next layoutFor measures the new text and files.
  layout_ = Layout();
  // The same author's picture is kept, so a refresh does not flash back to the initials. While
  // there is no picture, each refresh tries to load it again.
  if (creator != creatorName_ || avatar_.isNull()) {
    creatorName_ = creator;
    avatarReuseKey = creator;
    avatar_ = QImage();
    loadAvatar();
  }
}

// The pending load holds the card only weakly, so it neither keeps a dropped card alive nor
// touches it. The card must be owned by a shared_ptr; otherwise the weak pointer is empty and the
// picture is thrown away.
void SocialPostTableCellView::loadAvatar() {
  if (filetransfer::AvatarLoader::isNoPhotoKey(photoKey_)) return;
  std::weak_ptr<SocialPostTableCellView> weak = weak_from_this();
  const QString key = avatarReuseKey;
  filetransfer::AvatarLoader::instance().getLocalAvatarImageByPhotoKey(photoKey_, [weak, key](const QImage& image) {
    // Card fields belong to the GUI thread, so the result is applied on the main queue whatever
    // thread the loader answers on.
    platform::DispatchQueue::main()->async([weak, key, image] {
      const auto cell = weak.lock();
      // The key is the creator at the time of the request: an answer that arrives after the card
      // was filled for someone else is dropped. A null image leaves the initials in place.
      if (!cell || cell->avatarReuseKey != key || image.isNull()) return;
      cell->avatar_ = image;
      if (cell->repaint) cell->repaint();
    });
  });
}

// The width is the only thing compared. Whoever changes bShowAllPostContent or removeBgViewPadding
// must also reset layout_, as moreTextAction does, or the old measure is returned. The reference
// is to the member, so a call with another width overwrites what it shows.
const SocialPostTableCellView::Layout& SocialPostTableCellView::layoutFor(int width) {
  if (layout_.width == width) return layout_;
  Layout l;
  l.width = width;
  // A row 400 wide gives a card of 368 and a text of 352. A row of 20 gives a card of 0, and the
  // text width is held at 1.
  const int cardWidth = std::max(0, width - (removeBgViewPadding ? 0 : 2 * kSideInset));
  l.textWidth = std::max(1, cardWidth - 16);
  grid_.collectionViewWidth = cardWidth - 16;
  grid_.layout(QSize(l.textWidth, gridHeight()));
  if (!text_.isEmpty()) {
    const QFont font = pixelFont(15, false);
    const QFontMetrics metrics(font);
    const QRect bounds(0, 0, l.textWidth, 1 << 20);
    const auto heightOf = [&](const QString& s) { return metrics.boundingRect(bounds, Qt::TextWordWrap, s).height(); };
    // The painted document's height: the metrics wrap a long link onto a line of its own where the
    // document keeps it, which left a blank line under the text.
    l.fullTextHeight = static_cast<int>(std::ceil(postCardTextDocument(text_, l.textWidth)->size().height()));
    // A text exactly as high as the limit is cut too.
    if (l.fullTextHeight >= postfeed::kTextCutHeight && !bShowAllPostContent) {
      l.cut = true;
      const QString suffix = moreSuffix();
      // Font metrics pick the first candidate, without knowing the suffix's own font; the loop
      // below settles it with the document that is really painted.
      const int kept = postfeed::keptLengthBeforeMore(
          text_, static_cast<int>(suffix.size()),
          [&](int length) { return heightOf(text_.left(length)) < postfeed::kTextCutHeight; },
          postfeed::cutGuess(text_, font, l.textWidth, postfeed::kTextCutHeight));
      // The suffix is wider than the units it stands for in some scripts: step back until the
      // kept part and "...More" fit the text area together, so the suffix is never clipped.
      int shown = kept;
      // Stepping by graphemes never leaves half a surrogate pair or a letter without its combining
      // marks before the suffix.
      QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text_);
      while (shown > 0 && std::ceil(postCardCutDocument(text_.left(shown), l.textWidth)->size().height()) >
                              postfeed::kTextCutHeight) {
        finder.setPosition(shown);
        // At the start of the text the finder returns -1; taking 0 instead ends the loop with only
        // the suffix left.
        shown = static_cast<int>(std::max<qsizetype>(0, finder.toPreviousBoundary()));
      }
      l.cutText = text_.left(shown);
    }
    l.textArea = bShowAllPostContent ? l.fullTextHeight : std::min(postfeed::kTextCutHeight, l.fullTextHeight);
  }
  static quint64 generations = 0;
  // Counted over all cards and not reused, so a document cached for an earlier layout is never
  // taken for this one.
  l.generation = ++generations;
  // With no photos or files and a text area of 40 this is 16 + 72 + 40 + 8 + 32 + 44 = 212. A part
  // added here needs its place in the rectangles below and in estimatedHeight.
  l.height = kRowGap * 2 + kHeaderHeight + l.textArea + 8 + gridHeight() + fileRowHeight() + kCountsHeight + kBarHeight;
  layout_ = l;
  return layout_;
}

int SocialPostTableCellView::estimatedHeight(int width) const {
  int textArea = layout_.textArea;
  if (layout_.width > 0 && !text_.isEmpty()) {
    // Text keeps its area: a wider card wraps it onto fewer lines, a narrower onto more.
    const int textWidth = std::max(1, width - (removeBgViewPadding ? 0 : 2 * kSideInset) - 16);
    // A text 100 high at width 352 is guessed as 200 at width 176. The product is taken in 64 bits
    // so that a very long text can't overflow it.
    const qint64 scaled = static_cast<qint64>(layout_.fullTextHeight) * layout_.textWidth / textWidth;
    textArea = static_cast<int>(bShowAllPostContent ? scaled : std::min<qint64>(postfeed::kTextCutHeight, scaled));
  } else if (!text_.isEmpty()) {
    // With no layout to scale from, as after new data, the text is assumed to reach the cut
    // height.
    textArea = postfeed::kTextCutHeight;
  }
  return kRowGap * 2 + kHeaderHeight + std::max(1, textArea) + 8 + gridHeight() + fileRowHeight() + kCountsHeight +
         kBarHeight;
}

int SocialPostTableCellView::heightForWidth(int width) {
  return layoutFor(width).height;
}
int SocialPostTableCellView::textAreaHeight(int width) {
  return layoutFor(width).textArea;
}
bool SocialPostTableCellView::isCut(int width) {
  return layoutFor(width).cut;
}
QString SocialPostTableCellView::shownText(int width) {
  const Layout& l = layoutFor(width);
  return l.cut ? l.cutText + moreSuffix() : text_;
}

QString SocialPostTableCellView::likeCountText() const {
  return postfeed::likeCountText(likeCount_, language());
}
QString SocialPostTableCellView::commentCountText() const {
  return postfeed::commentCountText(replyCount_, language());
}
QString SocialPostTableCellView::dateText() const {
  return postfeed::dateLine(createTime_, language());
}
QString SocialPostTableCellView::audienceIcon() const {
  return postfeed::audienceOf(roomID_).iconName;
}
// Taken from the same lookup as the icon, so the date's start follows the mark before it.
int SocialPostTableCellView::dateLeading() const {
  return postfeed::audienceOf(roomID_).dateLeading;
}

bool SocialPostTableCellView::hasPhoto(int index) const {
  return index >= 0 && index < grid_.photoFilesArray.size() &&
         postfeed::FeedPictures::shared().holds(*grid_.photoFilesArray.at(index));
}

void SocialPostTableCellView::openPhotosFromArrayIndex(int index) {
  if (cellDelegate && index >= 0 && index < grid_.photoFilesArray.size())
    cellDelegate->tableCell_OpenPhotosFromArray(grid_.photoFilesArray, index, *this);
}

void SocialPostTableCellView::photoCollectionViewSizeChanged() {
  if (repaint) repaint();
}

// A row of 400 by 212 at the origin gives a card at (16, 8) of 368 by 196.
QRect SocialPostTableCellView::cardRect(const QRect& rowRect) const {
  const int inset = removeBgViewPadding ? 0 : kSideInset;
  return rowRect.adjusted(inset, kRowGap, -inset, -kRowGap);
}
QRect SocialPostTableCellView::textRect(const QRect& card) const {
  return QRect(card.left() + 8, card.top() + kHeaderHeight, layout_.textWidth, layout_.textArea);
}
QRect SocialPostTableCellView::gridRect(const QRect& card) const {
  // bottom() of a QRect is its last row inside, so + 1 gives the first row below the text. Each
  // lower rectangle is placed from the one above it, and a change here moves all of them.
  return QRect(card.left() + 8, textRect(card).bottom() + 1 + 8 - postfeed::kTileSpacing, layout_.textWidth,
               gridHeight());
}
QRect SocialPostTableCellView::fileRowRect(const QRect& card) const {
  return QRect(card.left() + 8, gridRect(card).top() + gridHeight(), layout_.textWidth, fileRowHeight());
}
QRect SocialPostTableCellView::countsRect(const QRect& card) const {
  return QRect(card.left() + 16, fileRowRect(card).top() + fileRowHeight() + 8, card.width() - 32, kCountsHeight);
}
QRect SocialPostTableCellView::barRect(const QRect& card) const {
  return QRect(card.left(), countsRect(card).bottom() + 1, card.width(), kBarHeight);
}
