/*
 * Lays out the reactions to a message as badges, paints them and answers clicks, hover and
 * tooltips. setupEmojiInfo() fills the list that layoutEmojiInfo() then turns into a container in
 * the small or the normal style. Small badges are complete at once; normal ones need the emoji
 * catalogue and are added one by one from the main queue. layoutGeneration_ ties this delayed work
 * to its layout, so that what was queued for an earlier one is dropped. Painting and hit tests
 * share the same stored frames and inTree flags.
 */
#include "ui/cells/IMTableCellFeedbackView.h"

#include <QFontMetricsF>
#include <QMetaMethod>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <algorithm>
#include <cmath>

#include "platform/DispatchQueue.h"
#include "platform/Numbers.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

namespace {

const QString kType = QStringLiteral("Type");
const QString kCount = QStringLiteral("Count");
constexpr double kSlot = 44;
constexpr double kNormalHeight = 24;
constexpr double kSmallHeight = 20;
constexpr double kSmallImage = 16;
constexpr double kGap = 4;

// A count as the bars read it: a number or a decimal text, as a signed 32-bit integer.
qint32 countOf(const QVariant& value) {
  bool ok = false;
  const qint64 count = value.toString().trimmed().toLongLong(&ok);
  // Text that is not a whole number is tried as a floating-point number; what cannot be read at
  // all counts as 0.
  if (!ok) return static_cast<qint32>(platform::checkedInt64(value.toDouble()).value_or(0));
  return static_cast<qint32>(count);
}

// A normal badge: the 24-point emoji, then its count.
double slotWidth(const QVariant& count) {
  // A count of 7 needs 24 + 15 = 39 and gets the minimum of 44; a count of 120 gets 24 + 25 = 49,
  // unless its digits measure wider.
  return std::max(kSlot, 24 + IMTableCellFeedbackView::shownCountLabelWidth(countOf(count)));
}

QRectF centredVertically(double x, double width, double height, const QRectF& in) {
  // A 24-high item in a 30-high rectangle starts 3 points below its top.
  return {x, in.top() + (in.height() - height) / 2, width, height};
}

}  // namespace

IMTableCellFeedbackView::IMTableCellFeedbackView(QObject* parent) : QObject(parent) {}
IMTableCellFeedbackView::~IMTableCellFeedbackView() = default;

// Call this before each layout: it restores the ascending order that an outgoing normal layout
// reverses in place.
void IMTableCellFeedbackView::setupEmojiInfo(const QVariantMap& counts) {
  emojiInfoList_.clear();
  for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
    // Reactions with a count below 1, and those under the key "4", get no badge and do not count
    // towards the "single" or "more" tests.
    if (countOf(it.value()) < 1 || it.key() == QLatin1String("4")) continue;
    emojiInfoList_.append(QVariantMap{{kType, it.key()}, {kCount, it.value()}});
  }
  std::stable_sort(emojiInfoList_.begin(), emojiInfoList_.end(), [](const QVariantMap& a, const QVariantMap& b) {
    // Keys compare as text, not as numbers, so "10" comes before "2".
    return a.value(kType).toString() < b.value(kType).toString();
  });
}

double IMTableCellFeedbackView::countLabelWidth(qint64 count) {
  if (count >= 1 && count <= 9) return 15;
  if (count >= 10 && count <= 99) return 20;
  if (count >= 100 && count <= 999) return 25;
  if (count >= 1000 && count <= 9999) return 30;
  // Counts outside 1 to 9999 get this width from the table; shownCountLabelWidth() widens it when
  // the digits need more.
  return 20;
}

double IMTableCellFeedbackView::shownCountLabelWidth(qint64 count) {
  QFont font = DefaultStyle::withEmojiFallback(QFont());
  // Must stay equal to the size set in configLabel(), or the measured width no longer fits the
  // painted text.
  font.setPixelSize(10);
  // A little air on each side, as the table's widths leave.
  const double needed = std::ceil(QFontMetricsF(font).horizontalAdvance(QString::number(count))) + 4;
  return std::max(countLabelWidth(count), needed);
}

// Adds up the slots before the index. Passing the list's size gives the width of the whole row,
// which is how the container is sized.
double IMTableCellFeedbackView::slotOffset(qsizetype index) const {
  double x = 0;
  for (qsizetype i = 0; i < index && i < emojiInfoList_.size(); ++i) x += slotWidth(emojiInfoList_.at(i).value(kCount));
  return x;
}

void IMTableCellFeedbackView::configLabel(CountLabel& label, const QString& text) {
  label.fontSize = 10;
  label.textColor = palette::mainText();
  label.text = text;
}

IMTableCellFeedbackView::Button& IMTableCellFeedbackView::feedbackButton() {
  if (!feedbackButton_) {
    feedbackButton_ = Button{};
    feedbackButton_->image = StyleUtil::getImageByName(QStringLiteral("desktop_icon_chat_menu_emoji_menu_20"));
    feedbackButton_->hidden = true;
  }
  return *feedbackButton_;
}

// Never painted: it is just the click area that layoutSmallEmojiInfo() lays over the pill.
IMTableCellFeedbackView::Button& IMTableCellFeedbackView::resultButton() {
  if (!resultButton_) {
    resultButton_ = Button{};
    resultButton_->hidden = false;
  }
  return *resultButton_;
}

void IMTableCellFeedbackView::layoutEmojiInfo() {
  if (emojiInfoList_.isEmpty()) {
    // With no reactions the small style still offers the button for adding one; the normal style
    // lays out nothing.
    if (isSmallStyle) layoutFeedbackButton();
    return;
  }
  if (isSmallStyle) {
    layoutSmallEmojiInfo();
  } else {
    layoutNormalEmojiInfo();
  }
}

void IMTableCellFeedbackView::layoutNormalEmojiInfo() {
  // One reaction given once shows the emoji without a number, in a container 30 wide instead of a
  // full slot.
  const bool single = emojiInfoList_.size() == 1 && countOf(emojiInfoList_.first().value(kCount)) == 1;
  // From here on, badges and pictures still under way for the previous layout no longer match and
  // are dropped.
  const quint64 generation = ++layoutGeneration_;
  ContentView content;
  content.backgroundColor = Qt::transparent;
  content.cornerRadius = 10;
  // Slots of 44 points, wider for a count whose digits need more.
  const double width = single ? 30 : slotOffset(emojiInfoList_.size());
  const QRectF bounds = contentRect();
  const double x = asOutgoing ? bounds.right() - width : bounds.left();
  // The cell makes the bar 30 high; the 24-high container sits in its middle.
  content.frame = centredVertically(x, width, kNormalHeight, bounds);
  // Outgoing slots are counted from the right edge, so the list is turned round to read in
  // ascending order from the left: "1", "2" becomes "2", "1", and slot 0 at the far right takes
  // "2".
  if (asOutgoing) std::reverse(emojiInfoList_.begin(), emojiInfoList_.end());
  cacheContentView_ = content;
  const bool wasWaiting = waitingForCatalogue_;
  waitingForCatalogue_ = !addNormalBadges(generation, single);
  // A bar that was already waiting still has its single-shot connection, so a second one is not
  // made.
  if (waitingForCatalogue_ && !wasWaiting) listenForCatalogue();
}

void IMTableCellFeedbackView::listenForCatalogue() {
  // Only a bar still waiting hears of the catalogue (bars are made with every row bound).
  connect(
      &cells::emojiCatalogueNotifier(), &cells::EmojiCatalogueNotifier::changed, this,
      [this] {
        if (!waitingForCatalogue_) return;
        if (!cacheContentView_ || isSmallStyle) {
          waitingForCatalogue_ = false;  // laid out otherwise since; the next layout listens again
          return;
        }
        const bool single = emojiInfoList_.size() == 1 && countOf(emojiInfoList_.first().value(kCount)) == 1;
        // The current generation is used, so the badges go to the latest layout. The connection is
        // used up by this call, so a catalogue that is still absent needs a new one.
        if (!addNormalBadges(layoutGeneration_, single)) listenForCatalogue();
      },
      Qt::SingleShotConnection);
}

// Returns false when the catalogue cannot be had yet, and the caller then waits. True means that
// the badges are queued, not that they are in the container.
bool IMTableCellFeedbackView::addNormalBadges(quint64 generation, bool single) {
  const auto& getCatalogue = cells::emojiCatalogue().getEmojiJsonInfo;
  if (!getCatalogue) return false;
  std::optional<cells::CatalogueEmojiList> catalogue;
  // The callback writes to a local variable that is read on the next line, so this relies on it
  // being called before getCatalogue() returns.
  getCatalogue([&catalogue](const std::optional<cells::CatalogueEmojiList>& list) { catalogue = list; });
  if (!catalogue) return false;
  waitingForCatalogue_ = false;
  for (const QVariantMap& entry : std::as_const(emojiInfoList_)) {
    const QString type = entry.value(kType).toString();
    // The bar may be destroyed before the queue gets to the block; the guarded pointer is null by
    // then.
    QPointer<IMTableCellFeedbackView> self(this);
    const cells::CatalogueEmojiList list = *catalogue;
    platform::DispatchQueue::main()->async([self, type, generation, single, list] {
      if (self) self->addNormalBadge(type, generation, single, list);
    });
  }
  return true;
}

void IMTableCellFeedbackView::addNormalBadge(const QString& type, quint64 generation, bool single,
                                             const cells::CatalogueEmojiList& catalogue) {
  if (generation != layoutGeneration_ || !cacheContentView_) return;
  qsizetype index = -1;
  // The position is looked up now rather than queued with the block, because the list may have
  // been refilled since. A type that is gone gets no badge.
  for (qsizetype i = 0; i < emojiInfoList_.size(); ++i) {
    if (emojiInfoList_.at(i).value(kType).toString() == type) index = i;
  }
  if (index < 0) return;
  const QVariant count = emojiInfoList_.at(index).value(kCount);
  const double x = slotOffset(index);
  const QRectF box(QPointF(0, 0), cacheContentView_->frame.size());
  const double labelWidth = shownCountLabelWidth(countOf(count));

  Badge badge;
  badge.type = type;
  // Incoming counts 5 and 120 take slots of 44 and 49: the second image spans 44 to 68 and its
  // label 68 to 93. Outgoing badges are placed from the right edge, label first. A single one in a
  // 30-wide box has its label area at 22 to 30 and its image at 2 to 26, overlapping by 4.
  if (!asOutgoing) {
    const double imageLeft = single ? 4 : x;
    badge.imageFrame = centredVertically(imageLeft, 24, kNormalHeight, box);
    badge.label.frame = centredVertically(badge.imageFrame.right(), single ? 0 : labelWidth, kNormalHeight, box);
  } else {
    const double width = single ? 8 : labelWidth;
    badge.label.frame = centredVertically(box.right() - x - width, width, kNormalHeight, box);
    const double imageRight = badge.label.frame.left() + (single ? 4 : 0);
    badge.imageFrame = centredVertically(imageRight - 24, 24, kNormalHeight, box);
  }
  const auto& find = cells::emojiCatalogue().findGIFNameWithValue;
  // Without a lookup function the name is empty and the badge has no picture, but it still takes
  // its slot and shows its count.
  badge.imageName = find ? find(type, catalogue) : QStringLiteral("");
  if (!badge.imageName.isEmpty()) {
    QPointer<IMTableCellFeedbackView> self(this);
    badge.image = cells::reactionPictureNamed(badge.imageName, [self, generation, type](const QImage& image) {
      // The picture may arrive after the bar is gone or laid out anew. The badge is found again by
      // its type, because the container holds badges by value.
      if (!self || self->layoutGeneration_ != generation || !self->cacheContentView_) return;
      for (Badge& b : self->cacheContentView_->badges) {
        if (b.type == type) b.image = image;
      }
      Q_EMIT self->needsDisplay();
    });
  }
  configLabel(badge.label, QString::asprintf("%d", countOf(count)));
  badge.label.hidden = single;
  cacheContentView_->badges.append(badge);
  Q_EMIT needsDisplay();
}

void IMTableCellFeedbackView::layoutSmallEmojiInfo() {
  ++layoutGeneration_;
  // Turns a pending catalogue listener into a no-op, as small badges get their pictures without
  // the catalogue.
  waitingForCatalogue_ = false;
  ContentView content;
  content.backgroundColor = palette::windowBackground();
  content.cornerRadius = 10;
  const int shown = static_cast<int>(std::min<qsizetype>(emojiInfoList_.size(), 2));
  const bool more = emojiInfoList_.size() >= 3;
  const bool single = emojiInfoList_.size() == 1 && countOf(emojiInfoList_.first().value(kCount)) == 1;

  const QRectF inner(0, 0, 0, kSmallHeight);
  // x runs from left to right and ends as the pill's width. Counts 3 and 12 give images at 4 and
  // 39 and a width of 79; with a third type the "more" icon sits at 79 and the pill is 99 wide.
  double x = kGap;
  for (int i = 0; i < shown; ++i) {
    if (i > 0) x += kGap;
    const QVariantMap& entry = emojiInfoList_.at(i);
    Badge badge;
    badge.type = entry.value(kType).toString();
    badge.imageFrame = centredVertically(x, kSmallImage, kSmallImage, inner);
    x += kSmallImage;
    badge.imageName = cells::smallBarImageNameForType(badge.type.toInt());
    // No callback is passed, so a badge here shows just the picture this call returns.
    if (!badge.imageName.isEmpty()) badge.image = cells::reactionPictureNamed(badge.imageName, {});
    configLabel(badge.label, QString::asprintf("%d", countOf(entry.value(kCount))));
    if (single) {
      badge.label.hidden = true;
      badge.label.frame = centredVertically(x, 0, kSmallHeight, inner);
    } else {
      const double width = shownCountLabelWidth(countOf(entry.value(kCount)));
      badge.label.frame = centredVertically(x, width, kSmallHeight, inner);
      x += width;
    }
    content.badges.append(badge);
  }
  if (more) {
    x += kGap;
    content.moreIconFrame = centredVertically(x, kSmallImage, kSmallImage, inner);
    x += kSmallImage;
  }
  x += kGap;
  const QRectF bounds = contentRect();
  // The pill is aligned to the right whatever asOutgoing says.
  content.frame = centredVertically(bounds.right() - x, x, kSmallHeight, bounds);
  cacheContentView_ = content;

  Button& result = resultButton();
  result.frame = content.frame;
  result.inTree = true;
  Button& button = feedbackButton();
  // The button sits 4 points to the left of the pill and stays hidden until the mouse enters.
  button.frame = centredVertically(content.frame.left() - kGap - 20, 20, 20, content.frame);
  button.inTree = true;
  button.hidden = true;
}

void IMTableCellFeedbackView::layoutFeedbackButton() {
  Button& button = feedbackButton();
  const QRectF bounds = contentRect();
  button.frame = centredVertically(bounds.right() - kGap - 20, 20, 20, bounds);
  button.inTree = true;
}

// The text belongs to the container, and each layout with reactions makes a new one, so set it
// after the layout.
void IMTableCellFeedbackView::setupTooltop(const QString& toolTip) {
  if (cacheContentView_) cacheContentView_->toolTip = toolTip;
}

// Nothing is destroyed: painting, clicks, tooltips and the cursor test all check inTree and skip
// what is out.
void IMTableCellFeedbackView::clearSubView() {
  if (cacheContentView_) cacheContentView_->inTree = false;
  if (feedbackButton_) feedbackButton_->inTree = false;
  // The pill's click target lives in the container and leaves with it.
  if (resultButton_) resultButton_->inTree = false;
}

bool IMTableCellFeedbackView::answers(void (IMTableCellFeedbackView::*signal)()) const {
  return isSignalConnected(QMetaMethod::fromSignal(signal));
}

void IMTableCellFeedbackView::mouseEntered() {
  if (!enableFeedback) return;
  if (answers(&IMTableCellFeedbackView::feedBackViewMoveinFeedbackView)) Q_EMIT feedBackViewMoveinFeedbackView();
  // Creates the button if needed. It appears only when a layout has put it in the tree, which the
  // small style does.
  feedbackButton().hidden = false;
  Q_EMIT needsDisplay();
}

void IMTableCellFeedbackView::mouseExited() {
  if (!enableFeedback) return;
  if (answers(&IMTableCellFeedbackView::feedBackViewMoveoutFeedbackView)) Q_EMIT feedBackViewMoveoutFeedbackView();
  feedbackButton().hidden = true;
  Q_EMIT needsDisplay();
}

bool IMTableCellFeedbackView::mouseClick(const QPointF& pos) {
  // pos is relative to the bar's top-left corner, like the stored frames. A hidden button takes no
  // click; false tells the caller that the bar did not use it.
  if (feedbackButton_ && feedbackButton_->inTree && !feedbackButton_->hidden && feedbackButton_->frame.contains(pos)) {
    onFeedbackButton();
    return true;
  }
  if (resultButton_ && resultButton_->inTree && resultButton_->frame.contains(pos)) {
    onFeedbackViewFakeButton();
    return true;
  }
  return false;
}

void IMTableCellFeedbackView::onFeedbackButton() {
  if (answers(&IMTableCellFeedbackView::feedBackViewDidClickFeedbackButton))
    Q_EMIT feedBackViewDidClickFeedbackButton();
}

void IMTableCellFeedbackView::onFeedbackViewFakeButton() {
  if (answers(&IMTableCellFeedbackView::feedBackViewDidClickResultEmoji)) Q_EMIT feedBackViewDidClickResultEmoji();
}

QString IMTableCellFeedbackView::toolTipAt(const QPointF& pos) const {
  if (!cacheContentView_ || !cacheContentView_->inTree || !cacheContentView_->frame.contains(pos)) return {};
  return cacheContentView_->toolTip;
}

bool IMTableCellFeedbackView::hasPointingHandAt(const QPointF& pos) const {
  // Keep these conditions the same as in mouseClick(), so that the hand cursor appears exactly
  // where a click is taken.
  if (feedbackButton_ && feedbackButton_->inTree && !feedbackButton_->hidden && feedbackButton_->frame.contains(pos))
    return true;
  return resultButton_ && resultButton_->inTree && resultButton_->frame.contains(pos);
}

void IMTableCellFeedbackView::paint(QPainter& painter) const {
  painter.save();
  painter.translate(frame.topLeft());
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  if (cacheContentView_ && cacheContentView_->inTree) {
    const ContentView& content = *cacheContentView_;
    // The normal style's container is transparent, so just the small style gets a filled pill.
    if (content.backgroundColor.alpha() > 0) {
      QPainterPath path;
      path.addRoundedRect(content.frame, content.cornerRadius, content.cornerRadius);
      painter.fillPath(path, content.backgroundColor);
    }
    // Badge and "more" icon frames are relative to the container, whereas the container and the
    // buttons are relative to the bar.
    const QPointF origin = content.frame.topLeft();
    for (const Badge& badge : content.badges) {
      if (!badge.image.isNull()) {
        const QRectF target = badge.imageFrame.translated(origin);
        const double side = std::min(target.width(), target.height());
        painter.drawImage(QRectF(target.center().x() - side / 2, target.center().y() - side / 2, side, side),
                          badge.image);
      }
      if (!badge.label.hidden && badge.label.frame.width() > 0) {
        QFont font = DefaultStyle::withEmojiFallback(painter.font());
        font.setPixelSize(badge.label.fontSize);
        painter.setFont(font);
        painter.setPen(badge.label.textColor);
        painter.drawText(badge.label.frame.translated(origin), Qt::AlignCenter, badge.label.text);
      }
    }
    if (content.moreIconFrame) {
      // Loaded and coloured once, at the first paint that needs it, and shared by all bars from
      // then on.
      static const QImage more =
          StyleUtil::getImageByName(QStringLiteral("icon_navigation_more_ios"), DefaultStyle::mainColor());
      painter.drawImage(content.moreIconFrame->translated(origin), more);
    }
  }
  // The button lies beside the container, not in it, so it is painted even when there are no
  // reactions.
  if (feedbackButton_ && feedbackButton_->inTree && !feedbackButton_->hidden && !feedbackButton_->image.isNull()) {
    painter.drawImage(feedbackButton_->frame, feedbackButton_->image);
  }
  painter.restore();
}
