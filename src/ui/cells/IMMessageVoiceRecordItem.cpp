/*
 * Lays out and paints the bubble of a voice message and turns the player's reports into icon and
 * countdown changes. The first mediaView() builds the parts and the view that paints them; later
 * calls edit those parts in place and emit needsDisplay(). The existence of animatedTimer_ is the
 * only playing state, and setProgess() chooses its text by it. The two static functions therefore
 * start or end the animation before they set the progress.
 */
#include "ui/cells/IMMessageVoiceRecordItem.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTimer>
#include <cmath>
#include <limits>

#include "core/database/records/MessageProtocol.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

namespace {

constexpr double kIconSide = 28;
constexpr double kIconLeft = 8;
constexpr double kLabelGap = 4;
constexpr double kLabelRight = 8;
constexpr double kLabelHeight = 17;
constexpr double kForwardInset = 8;
constexpr double kForwardIconSide = 16;
constexpr double kForwardLabelHeight = 14;

// Seconds truncated towards zero to a 32-bit integer; what does not fit (or is no number) is 0.
int wholeSeconds(double seconds) {
  if (!std::isfinite(seconds)) return 0;
  const double t = std::trunc(seconds);
  // Tested while still a double, because converting a value outside the range of int is undefined
  // behaviour.
  if (t > std::numeric_limits<int>::max() || t < std::numeric_limits<int>::min()) return 0;
  return static_cast<int>(t);
}

// The size is fixed when the view is made, while the parts are read from the item at each paint.
// The item must outlive the view.
class VoiceBubbleView : public MessageItemView {
 public:
  VoiceBubbleView(IMMessageVoiceRecordItem& item, QSizeF size) : item_(item), size_(size) {}

  void paint(QPainter& painter, const QRectF& rect) const override {
    const IMMessageVoiceRecordItem::Parts* parts = item_.parts();
    if (!parts) return;
    painter.save();
    // The bubble is given its origin as an argument, so it is painted before the painter is
    // translated; after that the origin would count twice.
    item_.bubbleGradientView().paint(painter, rect.topLeft());
    painter.translate(rect.topLeft());
    painter.setClipRect(QRectF(QPointF(), size_), Qt::IntersectClip);
    cells::paintImage(painter, parts->soundImageView);
    cells::paintLabel(painter, parts->durationLabel);
    if (parts->forwardIcon) cells::paintImage(painter, *parts->forwardIcon);
    if (parts->forwardLabel) cells::paintLabel(painter, *parts->forwardLabel);
    painter.restore();
  }

 private:
  IMMessageVoiceRecordItem& item_;
  QSizeF size_;
};

}  // namespace

IMMessageVoiceRecordItem::IMMessageVoiceRecordItem(const QUrl& url, double duration)
    : duration(duration), fileUrl_(url) {}

IMMessageVoiceRecordItem::~IMMessageVoiceRecordItem() {
  // The timer is a child of the item, so QObject's destructor deletes it; here it is just stopped.
  if (animatedTimer_) animatedTimer_->stop();
}

QSizeF IMMessageVoiceRecordItem::mediaViewDisplaySize() {
  // A length of 100 minutes or more does not fit the time label: the bubble grows by what is
  // missing rather than cutting the text (the countdown is never longer than the length).
  const double labelWidth = kWidth - (kIconLeft + kIconSide + kLabelGap) - kLabelRight;
  const QFontMetricsF metrics(DefaultStyle::withEmojiFallback(DefaultStyle::systemFont(14)));
  const double needed = std::ceil(metrics.horizontalAdvance(timeText(duration)));
  // The label normally has 88 - 40 - 8 = 40 points. A text that needs 46 makes the bubble 94 wide.
  return {kWidth + std::max(0.0, needed - labelWidth), forwardDisplayString ? kForwardedHeight : kHeight};
}

QColor IMMessageVoiceRecordItem::tintColor() const {
  return textColor().isValid() ? textColor() : palette::mainText();
}

QString IMMessageVoiceRecordItem::timeText(double seconds) {
  // Fractions are dropped and minutes are not folded into hours: 59.9 gives 00:59 and 3725 gives
  // 62:05.
  const int n = std::max(0, wholeSeconds(seconds));
  return QString::asprintf("%02i:%02i", n / 60, n % 60);
}

// Set forwardDisplayString before the first call: the forwarded line and the size are fixed when
// the bubble is built.
MessageItemView* IMMessageVoiceRecordItem::mediaView() {
  if (fileUrl_.isEmpty()) return nullptr;
  if (!cachedView_) {
    buildParts();
    cachedView_ = std::make_unique<VoiceBubbleView>(*this, mediaViewDisplaySize());
  }
  return cachedView_.get();
}

void IMMessageVoiceRecordItem::buildParts() {
  const QSizeF size = mediaViewDisplaySize();
  bubbleGradientView().frame = QRectF(QPointF(), size);
  auto parts = std::make_unique<Parts>();
  const QColor tint = tintColor();

  // The content band: the whole bubble, or the 36 points under the forwarded-from line.
  double contentTop = 0;
  if (forwardDisplayString) {
    cells::CellImage icon;
    icon.setNamedImage(kForwardImageName, cells::cellImageNamed(kForwardImageName, tint));
    icon.frame = QRectF(kForwardInset, kForwardInset, kForwardIconSide, kForwardIconSide);
    cells::CellLabel label;
    label.font = DefaultStyle::systemFont(12);
    label.textColor = tint;
    label.setText(forwardDisplayString->plainText());
    const double left = icon.frame.right() + kLabelGap;
    label.frame = QRectF(left, kForwardInset, size.width() - kLabelRight - left, kForwardLabelHeight);
    // The line ends at 8 + 16 = 24, which leaves 60 - 24 = 36 for the content, the height of a
    // bubble without it.
    contentTop = icon.frame.bottom();
    parts->forwardIcon = icon;
    parts->forwardLabel = label;
  }
  parts->contentView = QRectF(0, contentTop, size.width(), size.height() - contentTop);
  const QRectF& content = parts->contentView;

  parts->soundImageView.setNamedImage(kPlayImageName, cells::cellImageNamed(kPlayImageName, tint));
  // In a plain 88 x 36 bubble the icon spans 8 to 36 across and 4 to 32 down, and the label starts
  // at 40. With a forwarded line both sit 24 lower.
  parts->soundImageView.frame =
      QRectF(content.left() + kIconLeft, content.center().y() - kIconSide / 2, kIconSide, kIconSide);

  cells::CellLabel& label = parts->durationLabel;
  label.font = DefaultStyle::systemFont(14);
  label.textColor = tint;
  label.alignment = Qt::AlignLeft | Qt::AlignVCenter;
  const double left = parts->soundImageView.frame.right() + kLabelGap;
  label.frame =
      QRectF(left, content.center().y() - kLabelHeight / 2, content.right() - kLabelRight - left, kLabelHeight);
  label.setText(timeText(duration));
  // setProgess() does nothing without parts_, so they are stored first. When idle it finds the
  // same text already set and emits nothing.
  parts_ = std::move(parts);
  // A bubble built while playing starts at 00:00, as the player's next tick corrects it.
  setProgess(0, 0);
}

// Works before the bubble exists too: the timer still starts, so isPlaying() is already true when
// the bubble is built.
void IMMessageVoiceRecordItem::startAnimated() {
  if (parts_)
    parts_->soundImageView.setNamedImage(kPauseImageName, cells::cellImageNamed(kPauseImageName, tintColor()));
  if (!animatedTimer_) {
    auto* timer = new QTimer(this);
    timer->setInterval(kAnimatedTimerIntervalMs);
    connect(timer, &QTimer::timeout, this, [this] { updateSoundImageView(); });
    timer->start();
    animatedTimer_ = timer;
  }
  Q_EMIT needsDisplay();
}

void IMMessageVoiceRecordItem::endAnimated() {
  if (QTimer* timer = animatedTimer_) {
    // Cleared first, so isPlaying() is false from here on. deleteLater() leaves the deletion to
    // the event loop, which also allows a call from within the timer's own timeout.
    animatedTimer_ = nullptr;
    timer->stop();
    timer->deleteLater();
  }
  if (parts_) parts_->soundImageView.setNamedImage(kPlayImageName, cells::cellImageNamed(kPlayImageName, tintColor()));
  Q_EMIT needsDisplay();
}

void IMMessageVoiceRecordItem::setProgess(double progress, double total) {
  if (!parts_) return;
  // With a total of 65 and a progress of 5.4 the remaining 59.6 seconds show as 00:59.
  const QString text = isPlaying() ? timeText(total - progress) : timeText(duration);
  // Several ticks fall within one second; an unchanged text asks for no repaint.
  if (text == parts_->durationLabel.text) return;
  parts_->durationLabel.setText(text);
  Q_EMIT needsDisplay();
}

void IMMessageVoiceRecordItem::showPlayerProgress(const QList<IMMessageUIModelPtr>& rows, qint64 messageID,
                                                  double currentTime, double duration) {
  for (const IMMessageUIModelPtr& row : rows) {
    // Rows without a record cannot be matched and are passed over. The search does not stop at a
    // match, so every voice row with this id is updated.
    if (!row || !row->tag || row->tag->chatId() != messageID) continue;
    auto* voice = dynamic_cast<IMMessageVoiceRecordItem*>(row->item.get());
    if (!voice) continue;
    voice->startAnimated();
    // Before the file is loaded the player knows no length: count down from the message's.
    voice->setProgess(currentTime, duration > 0 ? duration : voice->duration);
  }
}

void IMMessageVoiceRecordItem::showPlayerStopped(const QList<IMMessageUIModelPtr>& rows) {
  for (const IMMessageUIModelPtr& row : rows) {
    auto* voice = row ? dynamic_cast<IMMessageVoiceRecordItem*>(row->item.get()) : nullptr;
    if (!voice) continue;
    // The order matters: once the timer is gone, setProgess() ignores its zeros and puts the full
    // duration back.
    voice->endAnimated();
    voice->setProgess(0, 0);
  }
}
