#include "ui/stickers/GifCollectionViewItem.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/cells/GifAddress.h"
#include "ui/cells/RowPictures.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

namespace {

constexpr int kSpinnerSide = 24;
constexpr int kSpinnerSpokes = 12;
constexpr int kSpinnerTurnMs = 1000;

void paintSpinner(QPainter& painter, const QRect& rect, qint64 clockMs) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(QRectF(rect).center());
  const int lead = static_cast<int>((clockMs % kSpinnerTurnMs) * kSpinnerSpokes / kSpinnerTurnMs);
  const QColor base = palette::secondaryText();
  for (int i = 0; i < kSpinnerSpokes; ++i) {
    QColor color = base;
    color.setAlphaF(0.2 + 0.8 * ((i + kSpinnerSpokes - lead) % kSpinnerSpokes) / (kSpinnerSpokes - 1.0));
    painter.setPen(QPen(color, 2.0, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(0, -kSpinnerSide / 4.0), QPointF(0, -kSpinnerSide / 2.0));
    painter.rotate(360.0 / kSpinnerSpokes);
  }
  painter.restore();
}

}  // namespace

// ---- The queue ----

void GifDownloadQueue::addOperation(const GifDownloadOperationPtr& operation) {
  if (!operation) return;
  pending_.append(operation);
  startNext();
}

void GifDownloadQueue::startNext() {
  while (running_ < kMaxConcurrent && !pending_.isEmpty()) {
    const GifDownloadOperationPtr next = pending_.takeFirst();
    if (next->isCancelled() || !next->run_) continue;
    ++running_;
    peak_ = qMax(peak_, running_);
    QPointer<GifDownloadQueue> weak(this);
    next->run_(next, [weak] {
      if (!weak) return;
      --weak->running_;
      weak->startNext();
    });
  }
}

// ---- The cell ----

GifCollectionViewItem::GifCollectionViewItem(QObject* parent) : StickerCollectionItem(parent) {}

GifCollectionViewItem::~GifCollectionViewItem() {
  cancelLoad();
}

void GifCollectionViewItem::setDelegate(GifCollectionViewItemDelegate* delegate) {
  delegate_ = delegate;
  delegateObject_ = delegate ? delegate->gifItemDelegateObject() : nullptr;
}

void GifCollectionViewItem::setUrl(const QUrl& url) {
  cancelLoad();
  url_ = url;
  animation_.reset();
  if (url.isEmpty()) return;
  const QString key = url.toString(QUrl::FullyEncoded);
  if (const foundation::AnimatedPicturePtr hit = cells::AnimatedPictureCache::shared().objectForKey(key)) {
    show(hit, key);
    return;
  }
  auto operation = std::make_shared<GifDownloadOperation>(url);
  QPointer<GifCollectionViewItem> weak(this);
  operation->run_ = [weak, key](const GifDownloadOperationPtr& self, std::function<void()> finished) {
    // Only the GIF hosts are fetched, and a redirect only to one of them.
    if (!cells::isAllowedGifAddress(self->url())) return finished();
    // A cell that showed the same GIF meanwhile filled the cache.
    if (const foundation::AnimatedPicturePtr hit = cells::AnimatedPictureCache::shared().objectForKey(key)) {
      if (weak && !self->isCancelled()) weak->show(hit, key);
      return finished();
    }
    cells::rowpictures::loadAnimatedPicture(
        self->url(), cells::rowpictures::PictureFormat::Image, cells::isAllowedGifAddress,
        [weak, self, key, finished](const foundation::AnimatedPicturePtr& picture, const QByteArray& bytes) {
          if (picture) {
            picture->setLoopsForever(true);
            cells::AnimatedPictureCache::shared().setObject(picture, key, bytes.size());
            if (weak && !self->isCancelled()) weak->show(picture, key);
          }
          // A failed load leaves the spinner until the cell is filled again.
          finished();
        });
  };
  downloadOperation_ = operation;
}

void GifCollectionViewItem::show(const foundation::AnimatedPicturePtr& picture, const QString& key) {
  // A reused cell keeps only its own GIF.
  if (url_.toString(QUrl::FullyEncoded) != key) return;
  animation_ = picture;
  downloadOperation_.reset();
  setNeedsDisplay();
}

void GifCollectionViewItem::cancelLoad() {
  if (downloadOperation_) downloadOperation_->cancel();
  downloadOperation_.reset();
}

void GifCollectionViewItem::prepareForReuse() {
  StickerCollectionItem::prepareForReuse();
  url_.clear();
  animation_.reset();
  cancelLoad();
}

void GifCollectionViewItem::viewDidDisappear() {
  StickerCollectionItem::viewDidDisappear();
  cancelLoad();
}

void GifCollectionViewItem::paint(QPainter& painter, const QRect& rect, qint64 clockMs) {
  painter.fillRect(rect, palette::windowBackground());
  if (!animation_) {
    paintSpinner(painter,
                 QRect(rect.center() - QPoint(kSpinnerSide / 2, kSpinnerSide / 2), QSize(kSpinnerSide, kSpinnerSide)),
                 clockMs);
    return;
  }
  // The GIF fills the square, each axis scaled on its own.
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(QRectF(rect), animation_->frameAt(clockMs));
}

std::optional<QCursor> GifCollectionViewItem::cursor() const {
  return QCursor(Qt::PointingHandCursor);
}

void GifCollectionViewItem::mouseUp(const QPoint&) {
  if (delegate_ && delegateObject_) delegate_->selectGifUsingDelegate(this);
}
