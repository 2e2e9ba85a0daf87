/*
 * Lays out and paints one row and tells what a point in it falls on. setData picks the kind of
 * content and drops the old picture, so setImage has to come after it; paint and hitTest then work
 * from that state. Both get their places from the same chain of rectangles, from row to card to
 * content to picture, so what is drawn is also what is clicked. rowHeight adds up the margins that
 * this chain takes off again, and the two have to be changed together.
 */
#include "ui/schedule/ScheduleMessageCellView.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "core/foundation/MessageKinds.h"
#include "ui/cells/DrawnText.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

namespace {

constexpr int kTextFont = 15;
constexpr int kLineFont = 12;
constexpr int kPadTop = 12;
constexpr int kPadSide = 24;
constexpr int kLineHeight = 14;
constexpr int kGap = 4;
constexpr int kMoreSide = 24;
constexpr int kIcon = 14;

QColor hex(const char* text) {
  return StyleUtil::colorWithHex(QString::fromLatin1(text));
}
QFont textFont() {
  return DefaultStyle::systemFont(kTextFont);
}
QFont lineFont() {
  return DefaultStyle::systemFont(kLineFont);
}
// A sticker's or GIF's label line: as tall as the script it is written in needs.
int labelHeight() {
  return static_cast<int>(std::ceil(QFontMetricsF(textFont()).height()));
}

// The pixmap is asked for by width alone, so rect is expected to be square. A name without a
// picture draws nothing.
void drawIcon(QPainter* painter, const QRect& rect, const char* name, const QColor& tint = QColor()) {
  const QPixmap pixmap = StyleUtil::getPixmapByName(QString::fromLatin1(name), rect.width(), tint);
  if (!pixmap.isNull()) painter->drawPixmap(rect, pixmap);
}

}  // namespace

// The huge box height leaves the width as the only limit on wrapping. The result is rounded up,
// since a lost fraction of a pixel could cut the last line.
int ScheduleMessageCellView::getNeedHeightForContentTextView(const QString& text, int maxWidth) {
  if (text.isEmpty() || maxWidth <= 0) return 0;
  const QFontMetricsF metrics(textFont());
  return static_cast<int>(
      std::ceil(metrics.boundingRect(QRectF(0, 0, maxWidth, 1e6), Qt::TextWordWrap, text).height()));
}

int ScheduleMessageCellView::getNeedHeightByText(const QString& text, int maxWidth) {
  // The same sums contentRect takes off the card: 64 is twice the side padding of 24 plus 16, and
  // 42 is 12 above the text and 4 + 14 + 12 below it.
  return getNeedHeightForContentTextView(text, maxWidth - 64) + 42;
}

ScheduleMessageCellView::Kind ScheduleMessageCellView::kindOf(const BVMeDetailMessageUIModel& r) {
  switch (r.msgType) {
    case foundation::kWireScheduledText:
      return Kind::Text;
    case foundation::kTypeSticker:
    case foundation::kTypeGif:
      return Kind::StickerGif;
    case foundation::kWireScheduledImage:
      return r.topImageKey.isNull() ? Kind::Other : Kind::Photo;
    case foundation::kWireScheduledVideo:
      return r.topImageKey.isNull() ? Kind::Other : Kind::Video;
    case foundation::kWireScheduledFile:
      // A file without a name, or a voice note of zero seconds, has nothing of its own to show and
      // is painted from topString.
      return r.fileName.isEmpty() ? Kind::Other : Kind::File;
    case foundation::kWireScheduledVoice:
      return r.voiceDuration == 0 ? Kind::Other : Kind::Voice;
    default:
      return Kind::Other;
  }
}

// For a text 18 pixels high in a list 600 wide, the text is measured at 600 - 32 - 64 = 504 and
// the row gets 18 + 42 + 28 = 88. cardRect leaves 60 of that and contentRect 18, just what the
// text needs. A repeating record adds 40, which contentRect takes off as well.
int ScheduleMessageCellView::rowHeight(const BVMeDetailMessageUIModel& r, int viewWidth) {
  int height = 0;
  // Only a null key drops to the text height. An empty key, set after a failed fetch, keeps the
  // media height, so the row doesn't jump.
  if ((r.msgType == foundation::kWireScheduledImage || r.msgType == foundation::kWireScheduledVideo) &&
      !r.topImageKey.isNull())
    height = kMediaRowHeight;
  else if (r.msgType == foundation::kWireScheduledFile)
    height = kFileRowHeight;
  else if (r.msgType == foundation::kWireScheduledVoice)
    height = kVoiceRowHeight;
  else if (r.msgType == foundation::kTypeSticker || r.msgType == foundation::kTypeGif)
    height = kMediaRowHeight;
  else
    height = getNeedHeightByText(r.topString, viewWidth - 32) + 28;
  return height + (r.isRepeat ? kRepeatExtra : 0);
}

QString ScheduleMessageCellView::durationText(qint32 seconds) {
  // Minutes don't roll over into hours: 125 gives "02:05" and 3725 gives "62:05".
  return QString::asprintf("%02i:%02i", seconds / 60, seconds % 60);
}

void ScheduleMessageCellView::setData(const BVMeDetailMessageUIModel::Ptr& record) {
  record_ = record;
  kind_ = record ? kindOf(*record) : Kind::Other;
  // One cell serves many rows. Without this reset a row bound without setImage would show the
  // picture of the row before it.
  image_ = QImage();
  placeholder_ = false;
}

void ScheduleMessageCellView::setImage(const QImage& image, bool placeholder) {
  image_ = image;
  placeholder_ = placeholder;
}

QRect ScheduleMessageCellView::cardRect(const QRect& row) const {
  // The 14 pixels above and below are the 28 that rowHeight adds for a text row, and the shadow is
  // painted into them.
  return row.adjusted(kCardInset, 14, -kCardInset, -14);
}

QRect ScheduleMessageCellView::moreButtonRect(const QRect& row) const {
  const QRect card = cardRect(row);
  // Placed clear of the content: on a card 568 wide the content covers x 24 to 527 and the button
  // begins at 531.
  return QRect(card.right() - 12 - kMoreSide, card.top() + 8, kMoreSide, kMoreSide);
}

QRect ScheduleMessageCellView::contentRect(const QRect& row) const {
  const QRect card = cardRect(row);
  // The room kept below the content for the time line and the repeat line. A media row of 220 has
  // a card of 192 and content of 150; with a repeat it is 260, 232 and again 150.
  const int lines = kGap + kLineHeight + kPadTop + (record_ && record_->isRepeat ? kRepeatExtra : 0);
  return QRect(card.left() + kPadSide, card.top() + kPadTop, card.width() - 2 * kPadSide - 16,
               std::max(0, card.height() - kPadTop - lines));
}

QRect ScheduleMessageCellView::pictureRect(const QRect& content) const {
  QRect box = content;
  if (kind_ == Kind::StickerGif) box.setTop(content.top() + labelHeight() + 6);
  if (box.height() <= 0) return {};
  // Before the picture arrives a 4:3 box holds its place, so the fill and the click area have a
  // size: 200 x 150 for content 150 high.
  QSize size = image_.isNull() ? QSize(box.height() * 4 / 3, box.height()) : image_.size();
  // Scales up as well as down. In a box 150 high, a 1600 x 900 picture becomes 260 x 146 and a 100
  // x 50 one becomes 260 x 130.
  size.scale(std::min(box.width(), 260), box.height(), Qt::KeepAspectRatio);
  return QRect(box.topLeft(), size);
}

void ScheduleMessageCellView::paint(QPainter* painter, const QRect& row) const {
  if (!record_) return;
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  const QRect card = cardRect(row);
  // The card's shadow: a soft blue rim, one pixel higher than the card.
  QColor shadow = hex(DNMR_HEX_PANEL_SHADOW);
  // Goes from the outermost ring inwards. Each ring is a whole filled shape, so their opacity adds
  // up towards the card, and the white card has to be painted after them to cover the middle.
  for (int i = 4; i >= 1; --i) {
    shadow.setAlphaF(0.25 * 0.25 * (5 - i) / 4.0);
    painter->setPen(Qt::NoPen);
    painter->setBrush(shadow);
    painter->drawRoundedRect(QRectF(card).adjusted(-i, -i - 1, i, i - 1), kCardRadius + i, kCardRadius + i);
  }
  painter->setBrush(hex(DNMR_HEX_WHITE));
  painter->drawRoundedRect(card, kCardRadius, kCardRadius);
  paintContent(painter, contentRect(row));
  paintLines(painter, card);
  if (moreShown_) drawIcon(painter, moreButtonRect(row), "icon_chat_more", hex(DNMR_HEX_SECONDARY_TEXT));
  painter->restore();
}

void ScheduleMessageCellView::paintContent(QPainter* painter, const QRect& content) const {
  const BVMeDetailMessageUIModel& r = *record_;
  painter->setPen(hex(DNMR_HEX_MAIN_TEXT));
  switch (kind_) {
    case Kind::Text:
    case Kind::Other: {
      // An Other row gets a text box of at most 36 pixels, even where rowHeight made room for
      // more.
      const int height =
          kind_ == Kind::Text ? getNeedHeightForContentTextView(r.topString, content.width()) : kPlainTextHeight;
      const QRect text(content.left(), content.top(), content.width(), std::min(height, content.height()));
      DrawnText::draw(*painter, text, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, r.topString, textFont());
      break;
    }
    case Kind::StickerGif: {
      DrawnText::draw(*painter, QRect(content.left(), content.top(), content.width(), labelHeight()),
                      Qt::TextSingleLine | Qt::AlignLeft | Qt::AlignTop, r.topString, textFont());
      if (!image_.isNull()) painter->drawImage(pictureRect(content), image_);
      break;
    }
    case Kind::Photo:
    case Kind::Video: {
      const QRect picture = pictureRect(content);
      QPainterPath clip;
      clip.addRoundedRect(picture, 8, 8);
      // This inner save and restore keeps the rounded clip to the picture; the play icon and the
      // lines below are painted without it.
      painter->save();
      painter->setClipPath(clip);
      if (!image_.isNull()) {
        painter->drawImage(picture, image_);
      } else {
        // Without the flag the picture may still be on its way and gets a plain fill; with it the
        // fetch has failed and the lost-picture icon is added.
        painter->fillRect(picture, placeholder_ ? hex(DNMR_HEX_SECONDARY_TEXT) : hex(DNMR_HEX_SELECTED_BACKGROUND));
        if (placeholder_) {
          const int side = std::min(48, std::min(picture.width(), picture.height()));
          drawIcon(painter, QRect(picture.center() - QPoint(side / 2, side / 2), QSize(side, side)),
                   "expire_lostimage_light");
        }
      }
      painter->restore();
      if (kind_ == Kind::Video) {
        const int side = 48;
        drawIcon(painter, QRect(picture.center() - QPoint(side / 2, side / 2), QSize(side, side)),
                 "icon_schedule_video_play");
      }
      break;
    }
    case Kind::File: {
      // A file row of 146 leaves 76 pixels of content, enough for the full 64.
      const QRect box(content.left(), content.top(), std::min(content.width(), 320), std::min(content.height(), 64));
      painter->setPen(Qt::NoPen);
      painter->setBrush(hex(DNMR_HEX_SELECTED_BACKGROUND));
      painter->drawRoundedRect(box, kCardRadius, kCardRadius);
      const QImage icon = StyleUtil::getFileIcon2FromFileName(r.fileName);
      const QRect iconRect(box.left() + 12, box.top() + (box.height() - 40) / 2, 40, 40);
      if (!icon.isNull()) painter->drawImage(iconRect, icon);
      painter->setPen(hex(DNMR_HEX_MAIN_TEXT));
      const QRect name(iconRect.right() + 10, box.top(), box.right() - iconRect.right() - 20, box.height());
      // Elided in the middle, so the file's extension stays readable.
      const QString elided = QFontMetrics(textFont()).elidedText(r.fileName, Qt::ElideMiddle, name.width());
      DrawnText::draw(*painter, name, Qt::TextSingleLine | Qt::AlignLeft | Qt::AlignVCenter, elided, textFont());
      break;
    }
    case Kind::Voice: {
      // A voice row of 106 leaves exactly the 36 pixels this box needs.
      const QRect box(content.left(), content.top(), std::min(content.width(), 120), std::min(content.height(), 36));
      painter->setPen(Qt::NoPen);
      painter->setBrush(hex(DNMR_HEX_SELECTED_BACKGROUND));
      painter->drawRoundedRect(box, kCardRadius, kCardRadius);
      drawIcon(painter, QRect(box.left() + 10, box.top() + (box.height() - 20) / 2, 20, 20), "button_send_voice_play",
               hex(DNMR_HEX_MUTED_TEXT));
      painter->setPen(hex(DNMR_HEX_MAIN_TEXT));
      DrawnText::draw(*painter, box.adjusted(36, 0, -8, 0), Qt::TextSingleLine | Qt::AlignLeft | Qt::AlignVCenter,
                      durationText(r.voiceDuration), textFont());
      break;
    }
  }
}

void ScheduleMessageCellView::paintLines(QPainter* painter, const QRect& card) const {
  const BVMeDetailMessageUIModel& r = *record_;
  const QColor grey = hex(DNMR_HEX_SECONDARY_TEXT);
  // The time line starts 26 pixels above the card's bottom, or 50 with a repeat, where the rule
  // then starts at 24. Both stay below the end of contentRect.
  const int bottom = card.bottom() - (r.isRepeat ? kRepeatExtra : 16) + 4;
  const int left = card.left() + kPadSide;
  const int width = card.width() - 2 * kPadSide - kIcon - 6;
  painter->setPen(grey);
  auto line = [&](int top, const char* icon, const QString& text) {
    drawIcon(painter, QRect(left, top, kIcon, kIcon), icon, grey);
    // Two pixels taller than the icon on each side, so the text is centred on it.
    const QRect textRect(left + kIcon + 6, top - 2, width, kLineHeight + 4);
    const QString elided = QFontMetrics(lineFont()).elidedText(text, Qt::ElideRight, textRect.width());
    DrawnText::draw(*painter, textRect, Qt::TextSingleLine | Qt::AlignLeft | Qt::AlignVCenter, elided, lineFont());
  };
  line(bottom - kLineHeight, "icon_sign_expire_outlined", r.subString);
  if (r.isRepeat) line(bottom + 12, "icon_sign_repeat", r.repeatString);
}

ScheduleMessageCellView::Hit ScheduleMessageCellView::hitTest(const QRect& row, const QPoint& point) const {
  if (!record_) return Hit::None;
  // A hidden button takes no clicks.
  if (moreShown_ && moreButtonRect(row).contains(point)) return Hit::More;
  const QRect content = contentRect(row);
  switch (kind_) {
    case Kind::Photo:
    case Kind::Video:
      return pictureRect(content).contains(point) ? Hit::Open : Hit::None;
    case Kind::File:
    case Kind::Voice:
      // The whole content area opens the file, also to the right of the painted box.
      return content.contains(point) ? Hit::Open : Hit::None;
    default:
      return Hit::None;
  }
}
