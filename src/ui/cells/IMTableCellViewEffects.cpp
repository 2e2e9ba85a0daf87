// The highlight flash, the picture-fetch spinner, the transfer views and transfer progress.
#include <QCoreApplication>
#include <QTimer>
#include <algorithm>

#include "ui/cells/IMMessageItem.h"
#include "ui/cells/IMTableCellView.h"
#include "ui/cells/IMTableCellViewShared.h"

namespace {
// The fade-out delay counts from the start of the fade-in, not from its end. The flash rises for
// 1300 ms, holds for 2600 - 1300 = 1300 ms and falls for 1300 ms, so it is over about 300 + 2600 +
// 1300 = 4200 ms after the request.
constexpr int kFadeInDelayMs = 300;
constexpr int kFadeOutDelayMs = 2600;
constexpr double kFlashOpacity = 0.3;
constexpr double kFadeDurationMs = 1300;
}  // namespace

// --- Highlight flash ---

void IMTableCellView::showHilgihtAnimatedWithCompletion(std::function<void(bool)> completion) {
  // A second request during a flash starts over: the timer is set again, and a completion still
  // waiting is replaced without being called.
  doAnimated_ = true;
  highlightCompletion_ = std::move(completion);
  if (!highlightTimer_) {
    highlightTimer_ = new QTimer(this);
    highlightTimer_->setSingleShot(true);
  }
  // One timer serves both phases, so the old connection has to go first. Otherwise a timeout would
  // run the fade-in and the fade-out together.
  highlightTimer_->disconnect();
  connect(highlightTimer_, &QTimer::timeout, this, &IMTableCellView::highlightFadeIn);
  highlightTimer_->start(kFadeInDelayMs);
}

void IMTableCellView::highlightFadeIn() {
  if (!doAnimated_) return;
  animatedView.opacity = 0;
  // The start of -1 means not yet started; advanceFrame fills in the time of the first frame, so a
  // slow first frame does not shorten the fade.
  overlayAnimation_ = OpacityAnimation{0, kFlashOpacity, kFadeDurationMs, -1};
  overlayPresentationOpacity_ = 0;
  // This holds the value the fade is heading for, while overlayPresentationOpacity_ holds the
  // value reached so far.
  animatedView.opacity = kFlashOpacity;
  if (host_) host_->cellNeedsFrames(this);
  highlightTimer_->disconnect();
  connect(highlightTimer_, &QTimer::timeout, this, &IMTableCellView::highlightFadeOut);
  highlightTimer_->start(kFadeOutDelayMs);
}

void IMTableCellView::highlightFadeOut() {
  // An opacity of 0 means that no flash is standing, so there is nothing to fade and the
  // completion is not called.
  if (!doAnimated_ || animatedView.opacity == 0) return;
  // Starts from the opacity actually reached, so a fade-in cut short does not jump. If no frame
  // has moved it yet, the full flash value is used.
  overlayAnimation_ = OpacityAnimation{overlayPresentationOpacity_ > 0 ? overlayPresentationOpacity_ : kFlashOpacity, 0,
                                       kFadeDurationMs, -1};
  animatedView.opacity = 0;
  if (host_) host_->cellNeedsFrames(this);
  // Called once, as the fade-out starts.
  auto completion = std::move(highlightCompletion_);
  // Cleared before the call, so a completion that starts another flash does not have its new
  // callback wiped afterwards.
  highlightCompletion_ = nullptr;
  if (completion) completion(true);
}

// Drops the completion without calling it. Can be called at any time, even before a flash was ever
// requested.
void IMTableCellView::cancelHilgihtAnimated() {
  if (highlightTimer_) highlightTimer_->stop();
  overlayAnimation_.reset();
  animatedView.opacity = 0;
  overlayPresentationOpacity_ = 0;
  doAnimated_ = false;
  highlightCompletion_ = nullptr;
}

// One moving part is enough. A hidden spinner does not count, even if it is still marked as
// spinning.
bool IMTableCellView::needsFrames() const {
  if (overlayAnimation_) return true;
  if (imageHolderProgress && !imageHolderProgress->hidden && imageHolderProgress->spinning) return true;
  if (inprogressImageView && !statusLine_.inprogressHidden) return true;
  if (thumbImageView && thumbImageView->isAnimating()) return true;
  if (auto item = hostedItem_.lock()) {
    // Only what is built: building here would load pictures whose arrival asks for frames again.
    if (const MessageItemView* view = item->builtMediaView(); view && view->isAnimating()) return true;
  }
  return false;
}

void IMTableCellView::advanceFrame(qint64 monotonicMs) {
  if (overlayAnimation_) {
    OpacityAnimation& a = *overlayAnimation_;
    if (a.startMs < 0) a.startMs = monotonicMs;
    // Linear, and held between 0 and 1 however late a frame comes. Half way through the fade-in,
    // at 650 of 1300 ms, the opacity is 0.3 * 0.5 = 0.15.
    const double t = std::clamp((monotonicMs - a.startMs) / a.durationMs, 0.0, 1.0);
    overlayPresentationOpacity_ = a.from + (a.to - a.from) * t;
    if (t >= 1) {
      // Lands exactly on the target. It must come before the reset, because a refers to the
      // animation that the reset destroys.
      overlayPresentationOpacity_ = a.to;
      overlayAnimation_.reset();
    }
  }
  // The sending mark and the fetch spinner turn once a second.
  spinnerAngle_ = static_cast<double>(monotonicMs % 1000) * 0.36;
  setNeedsDisplay();
}

// --- Picture fetch spinner and transfer views ---

void IMTableCellView::showProgressIndicator() {
  if (!imageHolderProgress) return;
  imageHolderProgress->spinning = true;
  imageHolderProgress->hidden = false;
  // Asked for after both flags are set, because needsFrames reads them.
  if (host_) host_->cellNeedsFrames(this);
  setNeedsDisplay();
}

void IMTableCellView::hideProgressIndicator() {
  if (!imageHolderProgress) return;
  imageHolderProgress->hidden = true;
  imageHolderProgress->spinning = false;
  setNeedsDisplay();
}

// Despite its name it serves uploads too: setupFileInfoViewUI calls it for a file being sent. The
// play mark is shown exactly when the other transfer views are hidden.
void IMTableCellView::setIsDownloading(bool value) {
  if (playImageView) playImageView->hidden = value;
  if (cancelImageView) cancelImageView->hidden = !value;
  if (progressView) progressView->hidden = !value;
  if (progressLabel) progressLabel->hidden = !value;
  if (fileProgressContentView) fileProgressContentView->hidden = !value;
  isDownloading_ = value;
  setNeedsDisplay();
}

// --- Transfer progress ---

void IMTableCellView::updateProgressViewProgress(double progress) {
  // Later, on the GUI thread, and only while the cell exists.
  std::weak_ptr<ProgressShared> weak = progressShared_;
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [weak, progress] {
        auto shared = weak.lock();
        if (!shared || !shared->cell) return;
        shared->cell->applyProgress(progress);
      },
      Qt::QueuedConnection);
}

void IMTableCellView::applyProgress(double progress) {
  if (!progressView || !progressLabel) return;
  // Progress only rises, so a report that arrives late cannot move the bar back. Written as a
  // negated comparison, it also refuses a value that is not a number.
  if (!(progressView->progress < progress)) return;
  progressView->progress = progress;
  progressLabel->setText(QString::asprintf("%0.f %%", progress * 100));
  setNeedsDisplay();
}

void IMTableCellView::setDownloadProgressFromNotification(const platform::Notification& notification) {
  cells::forwardProgress(progressShared_, notification, QStringLiteral("download_key"));
}

void IMTableCellView::setUploadProgressFromNotification(const platform::Notification& notification) {
  cells::forwardProgress(progressShared_, notification, QStringLiteral("upload_key"));
}

namespace cells {

// Serves both directions, which differ only in the name of the key looked up in the notification's
// map.
void forwardProgress(const std::weak_ptr<IMTableCellView::ProgressShared>& weak,
                     const platform::Notification& notification, const QString& keyName) {
  auto shared = weak.lock();
  if (!shared) return;
  const QVariantMap object = notification.object.toMap();
  const QVariant keyValue = object.value(keyName);
  const double progress = object.value(QStringLiteral("progress")).toDouble();
  // The map is read before this, so the lock is held only for the comparison and the hand-over.
  // updateProgressViewProgress merely queues the change, so no view is touched while the lock is
  // held.
  std::lock_guard<std::mutex> lock(shared->mutex);
  // A cell without a transfer key never matches.
  if (!shared->alive || shared->fileKey.isNull() || !keyValue.isValid()) return;
  if (keyValue.toString() != shared->fileKey) return;
  // Alive under the lock: the cell's destructor clears `alive` under it first.
  shared->owner->updateProgressViewProgress(progress);
}

}  // namespace cells
