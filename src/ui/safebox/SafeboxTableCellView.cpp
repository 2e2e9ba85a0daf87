/*
 * Measures, paints and hit-tests one row of the list. Painting and hit-testing take their places
 * from the same rectangle methods, so what is drawn and what is clicked agree. The static
 * measuring functions need just an item or text and a width, so a row's height is known before a
 * cell is bound to it. Texts go through layoutText, whose cached documents serve the height, the
 * drawing and the link lookup alike; that cache is one static shared by all cells and has no lock.
 */
#include "ui/safebox/SafeboxTableCellView.h"

#include <QAbstractTextDocumentLayout>
#include <QCache>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "core/foundation/BundleEx.h"
#include "core/foundation/MiscUtil.h"
#include "core/safebox/SafeBoxTexts.h"
#include "ui/cells/LinkRule.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/ShownFormat.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/safebox/SafeboxWindowTexts.h"

namespace t = safeboxwindowtexts;

namespace {

// Vertical layout of a card inside its row (the row heights are fixed by kind).
constexpr int kRowMargin = 3;
// A media row is 252 high, its card 246 after the two margins; 8 above and the 28 of the footer
// leave exactly kPhotoHeight, 210. A change to one of these numbers has to be balanced in the
// others.
constexpr int kMediaTopPadding = 8;
constexpr int kTextTopPadding = 20;
constexpr int kFooterHeight = 28;
// Between a text and the footer: what a text row adds to its text, less the margins, the top
// padding and the footer.
constexpr int kTextBottomGap = SafeboxTableCellView::kTextRowExtra - 2 * kRowMargin - kTextTopPadding - kFooterHeight;
// Two paddings plus kLeading and kTrailing make the 64 of kTextWidthInset. If they drift apart,
// rows are measured at another width than they are painted at.
constexpr int kPadding = 16;
constexpr int kButtonSide = 24;
constexpr int kCheckSide = 20;
constexpr int kPlaySide = 36;
constexpr int kPhotoRadius = 4;
constexpr int kFileTextGap = 8;

QColor hex(const QString& text) {
  return StyleUtil::colorWithHex(text);
}

QFont pixelFont(int size, bool italic = false) {
  QFont font;
  font.setPixelSize(size);
  font.setItalic(italic);
  return font;
}

// The mail addresses of a text, bare or behind "mailto:".
const QRegularExpression& mailPattern() {
  static const QRegularExpression pattern(
      QStringLiteral(
          R"((?<![\w.%+-])(?:mailto:)?[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(?:\.[A-Za-z0-9-]+)*\.[A-Za-z]{2,}(?![\w-]))"),
      QRegularExpression::CaseInsensitiveOption);
  return pattern;
}

// Every laid-out text, by width, text and whether it is the undecryptable notice.
QCache<QString, QTextDocument>& documents() {
  // Holds up to 400 documents, each at the default cost of 1, and owns them. A later insert can
  // delete the least recently used one, so a pointer from here must not be kept past the next
  // layoutText call.
  static QCache<QString, QTextDocument> cache(400);
  return cache;
}

QTextDocument* layoutText(const QString& text, int width, bool notice) {
  // The letter ends the digits of the width, so a text that itself begins with digits cannot be
  // mistaken for part of it: width 300 and text "5 a" give "300t5 a". The notice has its own
  // letter because its font and colour differ.
  const QString key = QString::number(width) + QLatin1Char(notice ? 'n' : 't') + text;
  if (QTextDocument* cached = documents().object(key)) return cached;
  auto* document = new QTextDocument;
  // Qt's default margin would add to the measured height and shift the drawn text away from the
  // content rectangle.
  document->setDocumentMargin(0);
  document->setDefaultFont(pixelFont(SafeboxTableCellView::kTextFontSize, notice));
  QTextOption option;
  // A long run without spaces, such as a web address, is broken inside rather than running out of
  // the card.
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  document->setDefaultTextOption(option);
  // Set as plain text, so HTML in a message shows as it was typed.
  document->setPlainText(text);
  // Qt takes a text width of -1 as "do not wrap", so a list narrower than the insets must not pass
  // a negative number on.
  document->setTextWidth(std::max(1, width));
  const QList<SafeboxTableCellView::Link> found =
      notice ? QList<SafeboxTableCellView::Link>() : SafeboxTableCellView::findLinks(text);
  QTextCursor cursor(document);
  QTextCharFormat base;
  // A text without links is black; one with links keeps the body colour; the notice is grey.
  base.setForeground(notice ? hex(t::kDetailTextHex)
                            : (found.isEmpty() && !text.isEmpty() ? QColor(Qt::black) : hex(t::kBodyTextHex)));
  // The base colour goes over the whole document first; the link formats are merged after it, or
  // it would paint over their blue.
  cursor.select(QTextCursor::Document);
  cursor.mergeCharFormat(base);
  for (const SafeboxTableCellView::Link& link : found) {
    QTextCharFormat format;
    format.setAnchor(true);
    // The address travels inside the document: hitTest reads it back from the anchor and parses it
    // in strict mode, hence the fully encoded form.
    format.setAnchorHref(link.url.toString(QUrl::FullyEncoded));
    format.setForeground(QColor(Qt::blue));
    format.setFontUnderline(true);
    cursor.setPosition(link.start);
    cursor.setPosition(link.start + link.length, QTextCursor::KeepAnchor);
    cursor.mergeCharFormat(format);
  }
  // The cache takes ownership here; callers must not delete the document.
  documents().insert(key, document);
  return document;
}

// Centres a named image in the rectangle without scaling it to fit, and draws nothing when there
// is no such image. QRect::center() rounds down because right() is the last pixel inside: for left
// 0 and width 24 it gives 11, and the + 1 makes it the true middle, 12. The same + 1 recurs in the
// painting code below.
void drawNamed(QPainter* painter, const QRect& rect, const QString& name, const QColor& tint = QColor()) {
  const QPixmap pixmap = StyleUtil::getPixmapByName(name, std::min(rect.width(), rect.height()), tint);
  if (pixmap.isNull()) return;
  const QSizeF size = pixmap.deviceIndependentSize();
  painter->drawPixmap(
      QRectF(QPointF(rect.center().x() + 1 - size.width() / 2, rect.center().y() + 1 - size.height() / 2), size),
      pixmap, QRectF(pixmap.rect()));
}

}  // namespace

// ---- Measuring ----

int SafeboxTableCellView::textViewActualNeedHeight(const QString& text, int width) {
  // Rounded up, since a row height is a whole number and rounding down could cut the last line.
  return static_cast<int>(std::ceil(layoutText(text, width, false)->size().height()));
}

int SafeboxTableCellView::cellRequiredHeightWithTextView(const QString& text, int width) {
  // A text 18 high gives a row of 102; one 500 high is capped and gives 284.
  return std::min(textViewActualNeedHeight(text, width), kTextHeightCap) + kTextRowExtra;
}

QString SafeboxTableCellView::shownText(const SafeBoxMessage& item) {
  return item.isUndecryptable() ? foundation::localized(t::kUndecryptableKey) : item.getMessageString();
}

int SafeboxTableCellView::rowHeight(const SafeBoxMessage& item, int listWidth, bool selectingMode) {
  const int kind = item.messageType.value_or(-1);
  if (item.isUndecryptable() || kind == SafeBoxMessage::kKindText) {
    // Has to stay the same sum as textWidth(). In a list 600 wide the text gets 536, in selection
    // mode 496, so a text can wrap into more lines and the row's height can change with the mode.
    const int width = listWidth - kTextWidthInset - (selectingMode ? kSelectingLeading - kLeading : 0);
    // The notice is measured as a notice: its italic font can wrap differently from the upright
    // one that cellRequiredHeightWithTextView uses.
    if (item.isUndecryptable())
      return std::min(static_cast<int>(std::ceil(layoutText(shownText(item), width, true)->size().height())),
                      kTextHeightCap) +
             kTextRowExtra;
    return cellRequiredHeightWithTextView(item.getMessageString(), width);
  }
  if (kind == SafeBoxMessage::kKindImage || kind == SafeBoxMessage::kKindVideo) return kMediaRowHeight;
  return kOtherRowHeight;
}

QList<SafeboxTableCellView::Link> SafeboxTableCellView::findLinks(const QString& text) {
  QList<Link> result;
  for (const links::LinkMatch& match : links::findLinks(text)) {
    // Strict parsing drops matches that are not well-formed addresses, and the scheme test drops
    // everything but web links.
    const QUrl url(match.url, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
      result.append({match.start, match.length, url});
  }
  auto mails = mailPattern().globalMatch(text);
  while (mails.hasNext()) {
    const QRegularExpressionMatch match = mails.next();
    const int start = static_cast<int>(match.capturedStart());
    const int length = static_cast<int>(match.capturedLength());
    // A mail address inside a web address (user info) stays part of that link.
    const bool inside = std::any_of(result.cbegin(), result.cend(), [&](const Link& link) {
      // Two ranges overlap when each starts before the other ends. A link at 0 with length 20 and
      // a mail at 8 overlap, so the mail is dropped; a mail at 20 merely touches the link and
      // stays.
      return start < link.start + link.length && link.start < start + length;
    });
    if (inside) continue;
    QString address = match.captured();
    // The prefix leaves the address because the scheme is set separately below; start and length
    // still cover it, so the prefix is underlined and clickable too.
    if (address.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive)) address = address.mid(7);
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    // setPath takes the text as decoded, so a percent sign in an address is kept as a character
    // and not read as an escape.
    url.setPath(address);
    result.append({start, length, url});
  }
  // The web links were collected before the mails; sorting brings both into the order of the text.
  std::sort(result.begin(), result.end(), [](const Link& a, const Link& b) { return a.start < b.start; });
  return result;
}

// ---- Binding and actions ----

void SafeboxTableCellView::setMessage(const SafeBoxMessagePtr& message) {
  // One cell is bound to row after row, so the previous item's picture is dropped here; the
  // thumbnail has to be set after the message. The selection state is not reset and needs its own
  // call for the row.
  message_ = message;
  thumbnail_ = QImage();
  hovered_ = false;
}

void SafeboxTableCellView::setSelectingMode(bool selectingMode, bool isSelected) {
  selectingMode_ = selectingMode;
  // Outside selection mode a row never counts as selected, whatever the caller passes.
  isSelected_ = selectingMode && isSelected;
}

void SafeboxTableCellView::onMoreButton() {
  if (moreButtonCallback) moreButtonCallback();
}

void SafeboxTableCellView::onMessageButton() {
  if (messageButtonCallback) messageButtonCallback(QVariant());
}

void SafeboxTableCellView::onSelectButton() {
  // The delegate is told before the cell flips, while isSelected_ still holds the old state that
  // decides between the two calls.
  if (delegate && message_) {
    if (isSelected_)
      delegate->onSafeboxItemUnSelected(message_);
    else
      delegate->onSafeboxItemSelected(message_);
  }
  // The flip happens without a delegate as well, and it leaves the cell in selection mode.
  setSelectingMode(true, !isSelected_);
}

void SafeboxTableCellView::onExpandButton() {
  if (delegate && message_) delegate->onSafeboxItemExpand(message_);
}

// ---- What the row shows ----

bool SafeboxTableCellView::isTextRow() const {
  // An undecryptable item is a text row whatever its type, since the notice is laid out and
  // painted as text. rowHeight makes the same choice and must keep in step.
  return message_ && (message_->isUndecryptable() || message_->messageType.value_or(-1) == SafeBoxMessage::kKindText);
}

int SafeboxTableCellView::textWidth(int listWidth) const {
  return listWidth - kTextWidthInset - (selectingMode_ ? kSelectingLeading - kLeading : 0);
}

// Null for rows that show no text. The document belongs to the cache and is valid until a later
// layout pushes it out.
const QTextDocument* SafeboxTableCellView::textDocument(int width) const {
  if (!isTextRow()) return nullptr;
  return layoutText(shownText(*message_), width, message_->isUndecryptable());
}

bool SafeboxTableCellView::expandShown(int listWidth) const {
  if (!isTextRow() || message_->isUndecryptable()) return false;
  // A text exactly 200 high fits and gets no button; at 201 it does. The notice never gets one.
  return textViewActualNeedHeight(message_->getMessageString(), textWidth(listWidth)) > kTextHeightCap;
}

QColor SafeboxTableCellView::textColor() const {
  // The colours do not depend on where the text wraps, so the width here is free to choose.
  const QTextDocument* document = textDocument(1000);
  if (!document || document->isEmpty()) return hex(t::kBodyTextHex);
  return document->begin().begin().fragment().charFormat().foreground().color();
}

QString SafeboxTableCellView::savedAtLine() const {
  if (!message_) return {};
  // Stays empty when the item has neither time.
  std::optional<double> date;
  // An item made here has no create time until the server holds it: the time it was kept meanwhile.
  const std::optional<qint64> saved = message_->create_time_ms ? message_->create_time_ms : message_->time_ms;
  if (saved) date = MiscUtil::dateFromMsObj(QVariant(*saved));
  return foundation::shownFormat("%@ %@", foundation::localized(t::kSavedAtKey), StyleUtil::pinDateString(date));
}

QString SafeboxTableCellView::durationText() const {
  if (!message_) return {};
  return MiscUtil::secondToDurationString(message_->mediaInfo().value(safeboxtexts::kVideoDuration).toDouble());
}

QString SafeboxTableCellView::fileSizeLine() const {
  if (!message_) return {};
  return foundation::shownFormat(
      "%@:%@", foundation::localized(t::kSizeKey),
      MiscUtil::fileLenghtToSizeString(message_->mediaInfo().value(safeboxtexts::kFileSize).toDouble()));
}

// ---- Places ----

QRect SafeboxTableCellView::cardRect(const QRect& row) const {
  // A row 600 wide and 252 high at the origin gives a card at (16, 3) of 568 by 246; in selection
  // mode it starts at 56 and is 528 wide, which frees the strip for the check box.
  const int leading = selectingMode_ ? kSelectingLeading : kLeading;
  return QRect(row.left() + leading, row.top() + kRowMargin, row.width() - leading - kTrailing,
               row.height() - 2 * kRowMargin);
}

QRect SafeboxTableCellView::contentRect(const QRect& row) const {
  const QRect card = cardRect(row);
  const int top = isTextRow() ? kTextTopPadding : kMediaTopPadding;
  // For a text 100 high the row is 184 and the card 178; 20 above and 28 + 30 below leave 100
  // again, the text's own height.
  const int bottom = kFooterHeight + (isTextRow() ? kTextBottomGap : 0);
  return QRect(card.left() + kPadding, card.top() + top, card.width() - 2 * kPadding, card.height() - top - bottom);
}

QRect SafeboxTableCellView::photoRect(const QRect& row) const {
  const QRect content = contentRect(row);
  return QRect(content.left(), content.top(), content.width(), kPhotoHeight);
}

QRect SafeboxTableCellView::moreButtonRect(const QRect& row) const {
  const QRect card = cardRect(row);
  // right() is the last pixel inside the card, hence the + 1: a card from 16 to 583 puts the
  // button at 544 to 567, with 16 pixels of padding after it.
  return QRect(card.right() - kPadding - kButtonSide + 1,
               card.bottom() - kFooterHeight + (kFooterHeight - kButtonSide) / 2, kButtonSide, kButtonSide);
}

QRect SafeboxTableCellView::expandButtonRect(const QRect& row) const {
  // A button's width and a gap of 8 to the left: with the more button at 544 this one starts at
  // 512.
  return moreButtonRect(row).translated(-(kButtonSide + 8), 0);
}

QRect SafeboxTableCellView::selectButtonRect(const QRect& row) const {
  const QRect card = cardRect(row);
  // Centred in the strip left of the card: (56 - 20) / 2 puts the box 18 pixels in.
  return QRect(row.left() + (kSelectingLeading - kCheckSide) / 2, card.center().y() - kCheckSide / 2, kCheckSide,
               kCheckSide);
}

// ---- Painting ----

void SafeboxTableCellView::paint(QPainter* painter, const QRect& row) const {
  if (!message_) return;
  // The painter belongs to the caller and goes on to other rows, so its state is put back at the
  // end.
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  const QRect card = cardRect(row);
  painter->setPen(QPen(hex(t::kCardBorderHex), 1));
  painter->setBrush(hex(t::kWhiteHex));
  // The half-pixel inset puts the middle of the one-pixel border on pixel centres, which keeps its
  // straight edges sharp.
  painter->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), kCardRadius, kCardRadius);

  const QRect content = contentRect(row);
  const int kind = message_->messageType.value_or(-1);
  // Tested before the kinds, so that an undecryptable photo or file shows the notice and not its
  // media.
  if (isTextRow())
    paintText(painter, content);
  else if (kind == SafeBoxMessage::kKindImage || kind == SafeBoxMessage::kKindVideo)
    paintPhoto(painter, photoRect(row), kind == SafeBoxMessage::kKindVideo);
  else if (kind == SafeBoxMessage::kKindFile)
    paintFile(painter, content);
  // A voice item's media area stays empty.

  // The footer: the "Saved at" line, the expand and more buttons.
  const QRect footer(card.left() + kPadding, card.bottom() - kFooterHeight + 1, card.width() - 2 * kPadding,
                     kFooterHeight);
  const bool expand = expandShown(row.width());
  // Room kept free for the buttons. With a footer 536 wide, both buttons leave 472 for the line;
  // in selection mode the more button is gone and the expand button alone takes 32.
  const int buttons = selectingMode_ ? 0 : kButtonSide + 8;
  QRect timeRect = footer.adjusted(0, 0, -(buttons + (expand ? kButtonSide + 8 : 0)), 0);
  painter->setFont(pixelFont(11));
  painter->setPen(hex(t::kDetailTextHex));
  painter->drawText(timeRect, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(painter->font()).elidedText(savedAtLine(), Qt::ElideRight, timeRect.width()));
  if (expand) {
    // In selection mode the expand button moves into the more button's place. hitTest repeats this
    // choice, and the two must change together.
    const QRect rect = selectingMode_ ? moreButtonRect(row) : expandButtonRect(row);
    drawNamed(painter, rect.adjusted(3, 3, -3, -3), t::kExpandImage, hex(t::kDetailTextHex));
  }
  if (!selectingMode_) drawNamed(painter, moreButtonRect(row), t::kMoreImage);
  if (selectingMode_) drawNamed(painter, selectButtonRect(row), isSelected_ ? t::kCheckOnImage : t::kCheckOffImage);
  painter->restore();
}

void SafeboxTableCellView::paintText(QPainter* painter, const QRect& content) const {
  const QTextDocument* document = textDocument(content.width());
  if (!document) return;
  painter->save();
  painter->translate(content.topLeft());
  // A cut text ends with its last whole line inside the cap, never half a line.
  double shown = 0;
  for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
    const QTextLayout* layout = block.layout();
    // Line rectangles are relative to their block, so the block's place in the document is added
    // to compare them with the cap.
    const QPointF origin = document->documentLayout()->blockBoundingRect(block).topLeft();
    for (int i = 0; i < layout->lineCount(); ++i) {
      const double bottom = origin.y() + layout->lineAt(i).rect().bottom();
      if (bottom > kTextHeightCap + 0.5) break;
      shown = std::max(shown, bottom);
    }
  }
  const QRectF clip(0, 0, content.width(), std::ceil(shown));
  painter->setClipRect(clip);
  QAbstractTextDocumentLayout::PaintContext context;
  context.clip = clip;
  document->documentLayout()->draw(painter, context);
  painter->restore();
}

void SafeboxTableCellView::paintPhoto(QPainter* painter, const QRect& photo, bool video) const {
  painter->save();
  QPainterPath path;
  path.addRoundedRect(QRectF(photo), kPhotoRadius, kPhotoRadius);
  // Set before anything is drawn, so the backdrop, the picture and the video cover are all cut to
  // the rounded corners.
  painter->setClipPath(path);
  painter->fillRect(photo, hex(QStringLiteral(DNMR_HEX_MEDIA_BACKDROP)));
  if (thumbnail_.isNull()) {
    // The placeholder at its own size.
    const QImage placeholder = StyleUtil::getImageByName(t::kPlaceholderImage);
    if (!placeholder.isNull()) {
      const QSizeF size = placeholder.deviceIndependentSize();
      painter->drawImage(QPointF(photo.center().x() + 1 - size.width() / 2, photo.center().y() + 1 - size.height() / 2),
                         placeholder);
    }
  } else {
    // Aspect fill.
    const QSizeF image = thumbnail_.deviceIndependentSize();
    // The larger factor fills both directions and the clip cuts the rest: 400 by 300 in a photo of
    // 536 by 210 scales by 1.34 to 536 by 402, losing 96 above and below. A non-null image has no
    // zero side, so the divisions hold.
    const double scale = std::max(photo.width() / image.width(), photo.height() / image.height());
    const QSizeF drawn = image * scale;
    const QRectF target(photo.center().x() + 1 - drawn.width() / 2, photo.center().y() + 1 - drawn.height() / 2,
                        drawn.width(), drawn.height());
    painter->drawImage(target, thumbnail_);
  }
  // The cover lies over the thumbnail or placeholder and under the play mark and the duration, so
  // this block has to come last.
  if (video) {
    painter->fillRect(photo, StyleUtil::colorWithHex(t::kVideoCoverHex));
    const QRect play(photo.center().x() + 1 - kPlaySide / 2, photo.center().y() + 1 - kPlaySide / 2, kPlaySide,
                     kPlaySide);
    drawNamed(painter, play, t::kPlayImage);
    painter->setFont(pixelFont(14));
    painter->setPen(hex(t::kWhiteHex));
    const QRect duration(photo.left(), play.bottom() + 4, photo.width(), QFontMetrics(painter->font()).height());
    painter->drawText(duration, Qt::AlignHCenter | Qt::AlignTop, durationText());
  }
  painter->restore();
}

void SafeboxTableCellView::paintFile(QPainter* painter, const QRect& content) const {
  const QRect box(content.left(), content.center().y() + 1 - kFileViewHeight / 2, content.width(), kFileViewHeight);
  const QImage icon = StyleUtil::getFileIcon2FromFileName(message_->filePath());
  // Without an icon its space of 40 by 40 is still reserved, so the name does not slide to the
  // left edge.
  QSizeF iconSize = icon.isNull() ? QSizeF(40, 40) : icon.deviceIndependentSize();
  // Icons are only shrunk, never enlarged: 100 by 80 becomes 60 by 48.
  if (iconSize.height() > kFileViewHeight) iconSize.scale(kFileViewHeight, kFileViewHeight, Qt::KeepAspectRatio);
  const QRectF iconRect(box.left(), box.center().y() + 1 - iconSize.height() / 2, iconSize.width(), iconSize.height());
  if (!icon.isNull()) painter->drawImage(iconRect, icon);
  const int textLeft = static_cast<int>(iconRect.right()) + kFileTextGap;
  const int textWidth = box.right() - textLeft;
  const QFont nameFont = pixelFont(15);
  const QFont sizeFont = pixelFont(11);
  const int nameHeight = QFontMetrics(nameFont).height();
  const int sizeHeight = QFontMetrics(sizeFont).height();
  // Name and size are centred as one block, the size directly below the name.
  const int top = box.center().y() + 1 - (nameHeight + sizeHeight) / 2;
  painter->setFont(nameFont);
  painter->setPen(hex(t::kBodyTextHex));
  const QString name = message_->mediaInfo().value(safeboxtexts::kFileName).toString();
  // Elided in the middle so that a long name keeps its file ending in view.
  painter->drawText(QRect(textLeft, top, textWidth, nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(nameFont).elidedText(name, Qt::ElideMiddle, textWidth));
  painter->setFont(sizeFont);
  painter->setPen(hex(t::kDetailTextHex));
  painter->drawText(QRect(textLeft, top + nameHeight, textWidth, sizeHeight), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(sizeFont).elidedText(fileSizeLine(), Qt::ElideRight, textWidth));
}

// ---- Hit-testing ----

SafeboxTableCellView::Hit SafeboxTableCellView::hitTest(const QRect& row, const QPoint& point, QUrl* link) const {
  if (!message_ || !row.contains(point)) return Hit::None;
  // In selection mode the whole strip beside the card toggles the check, not just the box drawn in
  // it. A point on the card goes on to the tests below, so links, photos and the expand button
  // still react.
  if (selectingMode_) {
    // The check box's column left of the card.
    if (point.x() < cardRect(row).left()) return Hit::Select;
  } else if (moreButtonRect(row).contains(point)) {
    return Hit::More;
  }
  if (expandShown(row.width()) && (selectingMode_ ? moreButtonRect(row) : expandButtonRect(row)).contains(point))
    return Hit::Expand;
  const QRect content = contentRect(row);
  if (isTextRow()) {
    const QTextDocument* document = textDocument(content.width());
    if (document && content.contains(point) && point.y() - content.top() <= kTextHeightCap) {
      // anchorAt wants document coordinates, so the point is shifted by the same corner that
      // paintText translates to.
      const QString href = document->documentLayout()->anchorAt(QPointF(point - content.topLeft()));
      if (!href.isEmpty()) {
        if (link) *link = QUrl(href, QUrl::StrictMode);
        return Hit::Link;
      }
    }
    // Text rows end here: a click beside the links does nothing.
    return Hit::None;
  }
  const int kind = message_->messageType.value_or(-1);
  // Only the photo itself reacts, not the card around it.
  if ((kind == SafeBoxMessage::kKindImage || kind == SafeBoxMessage::kKindVideo) && photoRect(row).contains(point))
    return Hit::Message;
  if (kind == SafeBoxMessage::kKindFile && content.contains(point)) return Hit::Message;
  return Hit::None;
}
