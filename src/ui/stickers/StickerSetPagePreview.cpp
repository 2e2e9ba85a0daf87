// The picker page's preview: shown over the grid beside the sticker under the pointer, kept inside
// the grid's visible frame, playing animations while shown; a click on it sends the sticker.
#include <QMouseEvent>
#include <QPainter>

#include "core/stickers/StickerKeys.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/FrameClock.h"
#include "ui/stickers/StickerPictures.h"
#include "ui/stickers/StickerSetPageViewController.h"

namespace {

// The preview's picture, painted inside its rounded frame.
class PreviewCanvas : public QWidget {
 public:
  PreviewCanvas(QWidget* parent, std::function<void(QPainter&, const QRect&)> paint)
      : QWidget(parent), paint_(std::move(paint)) {
    // Lets clicks and moves reach the button under the canvas, which sends the sticker and
    // forwards the pointer.
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    paint_(painter, rect());
  }

 private:
  std::function<void(QPainter&, const QRect&)> paint_;
};

// The picture keeps a margin inside the 160-point frame.
constexpr int kPreviewInset = 8;

}  // namespace

QStringList StickerSetPageViewController::keywordsOf(const StickerPtr& sticker) const {
  if (!stickerServicer_ || !sticker) return {};
  return stickerServicer_->findKeywordsByProductId(sticker->stickerSetID(), sticker->stickerID());
}

// Can be called while setupUi is still building, through the grid's boundsDidChange, hence the
// test for the button. A clock token of 0 means no subscription, so a second call changes nothing.
// tempPreviewSticker_ is kept.
void StickerSetPageViewController::hidePreview() {
  if (previewStickerButton_) previewStickerButton_->hide();
  if (previewClock_) {
    foundation::FrameClock::instance().unsubscribe(previewClock_);
    previewClock_ = 0;
  }
}

void StickerSetPageViewController::hidePreviewViewByDelegate() {
  hidePreview();
}

void StickerSetPageViewController::showPreviewViewByDelegate(StickerContentItem* item, const QPoint& pos) {
  if (!item || !item->sticker) return;
  const StickerPtr sticker = item->sticker;
  // 1. The sticker's keywords as its tool tip.
  item->setToolTip(keywordsOf(sticker).join(QLatin1Char(' ')));
  // 2. The still the cell shows (its local file was read when the cell was filled).
  tempPreviewSticker_ = sticker;
  // Null when a vector animation has already replaced the cell's still; the preview then has no
  // picture until the load below answers.
  previewImage_ = item->imageView.image;
  // 3.
  animation_.reset();
  if (!previewStickerButton_->findChild<PreviewCanvas*>()) {
    // The closure reads animation_ and previewImage_ at each paint, so later previews just change
    // these members and ask for a repaint. The inset leaves a box of 144 x 144.
    auto* canvas = new PreviewCanvas(previewStickerButton_, [this](QPainter& painter, const QRect& rect) {
      const QRect box = rect.adjusted(kPreviewInset, kPreviewInset, -kPreviewInset, -kPreviewInset);
      if (animation_)
        paintFitted(painter, currentFrame(*animation_, box, foundation::FrameClock::instance().nowMs()), box);
      else
        paintFitted(painter, previewImage_, box);
    });
    // The button already has its 160 x 160 size from styleViews, although placePreview has not run
    // yet for this sticker.
    canvas->setGeometry(previewStickerButton_->rect());
  }
  // 4. Animations play in the preview too; a custom sticker shows the GIF its cell shows.
  if (sticker->stickerType() == stickers::kStickerTypeLottie) {
    QPointer<StickerSetPageViewController> weak(this);
    stickerpictures::loadMoving(stickerpictures::movingURL(*sticker), true, this, {},
                                [weak, sticker](const foundation::AnimatedPicturePtr& picture) {
                                  // A load may finish after the pointer has moved on to another
                                  // sticker; its picture must not replace that one's.
                                  if (!weak || weak->tempPreviewSticker_ != sticker) return;
                                  weak->animation_ = picture;
                                  weak->previewImage_ = QImage();
                                  weak->previewStickerButton_->update();
                                });
  } else if (sticker->stickerType() == stickers::kStickerTypeCustomGif) {
    animation_ = item->imageView.animation;
  }
  // 5. 6.
  placePreview(contentCollectionView_->itemRect(item->index()), pos);
  previewStickerButton_->show();
  previewStickerButton_->raise();
  // Moving from sticker to sticker keeps the one subscription. A tick merely asks for a repaint;
  // the frame is chosen from the clock's time during painting.
  if (!previewClock_) {
    previewClock_ = foundation::FrameClock::instance().subscribe(previewStickerButton_, [this](qint64) {
      if (animation_) previewStickerButton_->update();
    });
  }
  previewStickerButton_->update();
}

bool StickerSetPageViewController::eventFilter(QObject* watched, QEvent* event) {
  if (watched == previewStickerButton_ &&
      (event->type() == QEvent::MouseMove || event->type() == QEvent::Leave || event->type() == QEvent::HoverMove)) {
    QPoint global = QCursor::pos();
    if (event->type() == QEvent::MouseMove) global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
    contentCollectionView_->pointerMoved(contentCollectionView_->viewport()->mapFromGlobal(global));
  }
  // The event is not consumed here, so the button still gets it and its own handling goes on.
  return QWidget::eventFilter(watched, event);
}

// In a viewport of 441 x 347, an item at x 330 would end at 330 + 160 = 490, past the edge, so x
// becomes 281. A pointer at y 300 gives 220, whose lower end 380 is too low, so y becomes 187; a
// pointer at y 30 gives -50, which becomes 0.
void StickerSetPageViewController::placePreview(const QRect& itemRect, const QPoint& pointer) {
  const QRect grid = contentCollectionView_->viewport()->rect();
  int x = itemRect.left();
  int y = pointer.y() - kPreviewSide / 2;
  if (x < 0)
    x = 0;
  else if (x + kPreviewSide > grid.width())
    x = grid.width() - kPreviewSide;
  if (y < 0)
    y = 0;
  else if (y + kPreviewSide > grid.height())
    y = grid.height() - kPreviewSide;
  // The preview is a child of the page, not of the viewport, so the point is converted to the
  // page's coordinates.
  const QPoint origin = contentCollectionView_->viewport()->mapTo(this, QPoint(x, y));
  previewStickerButton_->setGeometry(origin.x(), origin.y(), kPreviewSide, kPreviewSide);
}

void StickerSetPageViewController::onPreviewStickerButton() {
  if (!tempPreviewSticker_) return;
  // The copy keeps both calls below on the same sticker even if the owner's callback leads to
  // another preview.
  const StickerPtr sticker = tempPreviewSticker_;
  if (onSelectSticker) onSelectSticker(this, sticker);
  if (stickerServicer_) stickerServicer_->checkAndUpdateHistoryWithSticker(sticker);
  contentCollectionView_->reloadData();
}
