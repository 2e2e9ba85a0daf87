// The GIF row (kind 7) drawn in the picture of the image cells, and the GIF's life-cycle hooks.
// The picture comes from the shared animated-picture cache under its address string, or is
// fetched and decoded off the GUI thread; a late result is shown only while the cell still
// shows that address. Only addresses on the GIF provider's media hosts are fetched.
#include "core/foundation/Log.h"
#include "ui/cells/GifAddress.h"
#include "ui/cells/IMTableCellView.h"
#include "ui/cells/RowPictures.h"

namespace {

void showGif(IMTableCellView& cell, const foundation::AnimatedPicturePtr& picture) {
  if (!cell.thumbImageView) return;
  cell.thumbImageView->animation = picture;
  cell.thumbImageView->image = picture->firstFrame();
  cell.thumbImageView->animates = true;
  if (cell.host() && cell.needsFrames()) cell.host()->cellNeedsFrames(&cell);
  cell.setNeedsDisplay();
}

}  // namespace

void IMTableCellView::awakeFromNib_GIF() {
  gifReloadKey = QStringLiteral("");
}

void IMTableCellView::prepareForReuse_GIF() {
  gifReloadKey = QStringLiteral("");
  if (thumbImageView) thumbImageView->animation.reset();
}

void IMTableCellView::dealloc_GIF() {}

void IMTableCellView::setupGIFImageViewUI(const IMMessageUIModel& model) {
  // 1.
  if (thumbImageView) {
    thumbImageView->image = QImage();
    thumbImageView->animation.reset();
    thumbImageView->animates = false;
  }
  // 2.
  if (!model.gifUrl.isEmpty()) {
    const QString urlKey = model.gifUrl.toString(QUrl::FullyEncoded);
    gifReloadKey = urlKey;
    cells::AnimatedPictureCache& cache = cells::AnimatedPictureCache::shared();
    if (const foundation::AnimatedPicturePtr cached = cache.objectForKey(urlKey)) {
      showGif(*this, cached);
    } else if (!cells::isAllowedGifAddress(model.gifUrl)) {
      DLogWarn("GIF row: an address outside the GIF provider's hosts is not loaded");
    } else {
      std::weak_ptr<IMTableCellView*> weak = self_;
      cells::rowpictures::loadAnimatedPicture(
          model.gifUrl, cells::rowpictures::PictureFormat::Image, cells::isAllowedGifAddress,
          [weak, urlKey](const foundation::AnimatedPicturePtr& picture, const QByteArray& bytes) {
            if (!picture) return;
            auto alive = weak.lock();
            // Rebound to another GIF (or reused) meanwhile: neither shown nor kept.
            if (!alive || (*alive)->gifReloadKey != urlKey) return;
            showGif(**alive, picture);
            cells::AnimatedPictureCache::shared().setObject(picture, urlKey, bytes.size());
          });
    }
  }
  // 3.
  if (thumbImageView) thumbImageView->hidden = false;
  if (imageHolderProgress) imageHolderProgress->hidden = true;
  if (thumbMaskView) thumbMaskView->hidden = true;
  const QSizeF size = model.getGIFDisplaySize();
  if (thumbImageViewWidthConstraint) *thumbImageViewWidthConstraint = size.width();
  if (thumbImageViewHeightConstraint) *thumbImageViewHeightConstraint = size.height();
  setNeedsLayout();
}
