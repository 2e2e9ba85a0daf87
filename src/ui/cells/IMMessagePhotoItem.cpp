/*
 * Loads an image message's still picture and GIF, lays out the bubble around them and gives their
 * memory back on request. mediaView() is the entry: it starts loads that are still idle, builds
 * the view if there is none and touches the picture budget. Results pass through setImage() or
 * setGifImage(), which update a built view in place; a thumbnail that arrived then goes to
 * finishImageLoad(), which reports it and drops the view if the size differs. Each setter clears
 * its from-file flag, so loaders set that flag afterwards. tempImageView_ points into
 * cachedMediaView_, so both are reset together.
 */
#include "ui/cells/IMMessagePhotoItem.h"

#include <QPointer>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "core/database/records/MessageProtocol.h"
#include "core/foundation/Log.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "ui/cells/IMMessagePhotoItemLoads.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

namespace {

constexpr double kBubbleInset = 2;
constexpr double kCaptionGap = 6;
// Together with kBubbleInset this leaves 2 + 8 = 10 points on each side of the caption, which is
// the 20 that captionWidthFor() subtracts; the values have to change together.
constexpr double kCaptionSide = 8;
// A one-line label's own box around its text (two points each side).
constexpr double kLabelBox = 4;

// Payload keys. The two path keys are also written back after a download, so that a later load
// finds the stored file.
const char kThumbPath[] = "thumb_path";
const char kGifPath[] = "gif_path";
const char kGifKey[] = "gif_key";
const char kExpiredArt[] = "image_expired_alert_message";

// False both for a message that was not forwarded and for a forward line without text. buildView()
// tests only for presence, so an empty line still gets its band but never selects the
// forward-expired mask.
bool hasCharacters(const std::optional<RichText>& text) {
  return text && !text->plainText().isEmpty();
}

}  // namespace

IMMessagePhotoItem::IMMessagePhotoItem() = default;

IMMessagePhotoItem::~IMMessagePhotoItem() = default;

QFont IMMessagePhotoItem::captionFont() {
  return DefaultStyle::withEmojiFallback(DefaultStyle::bodyFont14(QFont::Normal, true));
}

// A missing payload, a missing key and a value that is not a string all give an empty string,
// which the loaders take as "no file name".
QString IMMessagePhotoItem::payloadText(const char* key) const {
  if (!mediaInfo) return {};
  return mediaInfo->value(QLatin1String(key)).toString();
}

// ---- pictures ----

void IMMessagePhotoItem::setImage(const QImage& image) {
  image_ = image;
  imageFromFile_ = false;
  if (!image_.isNull()) released_ = false;
  // A GIF takes precedence over the still in a built view. The still is kept in image_ all the
  // same, because the bubble's size is computed from it.
  if (!image_.isNull() && !gifImage_ && tempImageView_) {
    tempImageView_->image = image_;
    Q_EMIT needsDisplay();
  }
  cells::PictureBudget::shared().touch(this);
}

void IMMessagePhotoItem::setGifImage(const foundation::AnimatedPicturePtr& gif) {
  gifImage_ = gif;
  gifFromFile_ = false;
  if (tempImageView_) {
    tempImageView_->gif = gifImage_;
    Q_EMIT needsDisplay();
  }
  cells::PictureBudget::shared().touch(this);
}

void IMMessagePhotoItem::setCachedThumbnail(const QImage& image) {
  setImage(image);
  if (image.isNull()) return;
  imageFromFile_ = true;
  // Done, together with the from-file flag, is what releasePictures() requires before it lets the
  // thumbnail go.
  thumbLoad_ = LoadState::Done;
}

// Counts decoded pixels, not file size: a 300 by 200 picture at 32 bits per pixel holds 240,000
// bytes. Pictures that releasePictures() would keep are counted too.
qint64 IMMessagePhotoItem::heldPictureBytes() const {
  return image_.sizeInBytes() + (gifImage_ ? gifImage_->heldBytes() : 0);
}

// Lets go only what the item can read again. The built view stays, with its picture emptied, and
// the load state returns to Idle so that the next mediaView() starts a new read. Expired artwork
// and pictures set from outside stay, since their from-file flag is not set. Returns whether
// anything was let go.
bool IMMessagePhotoItem::releasePictures() {
  bool released = false;
  if (imageFromFile_ && !image_.isNull() && maskType == kMaskNormal && thumbLoad_ == LoadState::Done) {
    // Shown again at the size it had, so its row keeps its height.
    releasedSize_ = image_.deviceIndependentSize();
    image_ = QImage();
    imageFromFile_ = false;
    thumbLoad_ = LoadState::Idle;
    released_ = true;
    if (tempImageView_) tempImageView_->image = QImage();
    released = true;
  }
  // No size is remembered for the GIF: defaultImageSize() looks only at the still picture, so
  // dropping the GIF cannot change the row's height.
  if (gifFromFile_ && gifImage_ && gifLoad_ == LoadState::Done) {
    gifImage_ = nullptr;
    gifFromFile_ = false;
    gifLoad_ = LoadState::Idle;
    if (tempImageView_) tempImageView_->gif = nullptr;
    released = true;
  }
  return released;
}

void IMMessagePhotoItem::setAppliesMediaViewMaskAsOutgoing(bool outgoing) {
  appliesMediaViewMaskAsOutgoing = outgoing;
  cachedMediaView_.reset();
  tempImageView_ = nullptr;
}

// Passing the artwork through setImage() clears imageFromFile_, which keeps the budget from
// releasing it as if it were a thumbnail.
void IMMessagePhotoItem::showExpired() {
  setImage(StyleUtil::getImageByName(QLatin1String(kExpiredArt)));
  maskType = kMaskExpired;
}

// ---- sizes ----

QSizeF IMMessagePhotoItem::defaultImageSize() const {
  // The order matters: the picture in hand, then the size of a released one, then the size the
  // payload states, and the square placeholder only when both stated sides are zero. Checking the
  // released size before the stated one keeps a row steady while its picture is read again.
  if (!image_.isNull()) return fittedToMaxWidth(StyleUtil::caculateThumbImageNeedSize(image_));
  if (released_) return fittedToMaxWidth(StyleUtil::caculateDisplayNeedSize(releasedSize_));
  if (imageSize_.width() == 0 && imageSize_.height() == 0) return {kPlaceholderSide, kPlaceholderSide};
  return fittedToMaxWidth(StyleUtil::caculateDisplayNeedSize(imageSize_));
}

double IMMessagePhotoItem::getCaptionNeedHeight(double width) const {
  if (caption.isEmpty()) return 0;
  QTextLayout layout;
  return photoview::layoutCaption(layout, caption, captionFont(), width);
}

double IMMessagePhotoItem::getCaptionNeedHeight() const {
  return getCaptionNeedHeight(defaultImageSize().width() - 16);
}

double IMMessagePhotoItem::captionLineWidth() const {
  QTextLayout layout;
  // The huge width leaves no reason to wrap, so lines come from breaks in the caption itself and
  // the widest of them decides.
  photoview::layoutCaption(layout, caption, captionFont(), 1e6);
  double natural = 0;
  for (int i = 0; i < layout.lineCount(); ++i) natural = std::max(natural, layout.lineAt(i).naturalTextWidth());
  return std::ceil(natural) + kLabelBox;
}

QSizeF IMMessagePhotoItem::mediaViewDisplaySize() {
  // These two masks ignore picture and caption and take a fixed square. A forward-expired bubble
  // is not among them and is sized like a normal one.
  if (maskType == kMaskExpired || maskType == kMaskExpiredMessage) return {kPlaceholderSide, kPlaceholderSide};
  const QSizeF picture = defaultImageSize();
  if (caption.isEmpty()) return picture;
  // The bubble widens for a long caption up to getMaxWidth(), but is never narrower than the
  // picture. For a natural line width of 230 it asks for 230 + 4 + 16 = 250, and
  // captionWidthFor(250) gives back 230, so the line just fits.
  const double width = std::max(std::min(captionLineWidth() + 16, getMaxWidth()), picture.width());
  // Measured at the width the caption is drawn at, so no line of it is cut off.
  return {width, picture.height() + 8 + 8 + getCaptionNeedHeight(captionWidthFor(width))};
}

// ---- the bubble ----

MessageItemView* IMMessagePhotoItem::mediaView() {
  // The loads come before the build because a cache hit is delivered at once: the view is then
  // built with the picture and its final size. Both calls return early while a load runs or after
  // one has ended.
  if (image_.isNull()) doLoadImage();
  if (!gifImage_) doLoadGif();
  if (!cachedMediaView_) buildView();
  cells::PictureBudget::shared().touch(this);
  return cachedMediaView_.get();
}

void IMMessagePhotoItem::clearCachedMediaViews() {
  IMMessageItem::clearCachedMediaViews();
  cachedMediaView_.reset();
  tempImageView_ = nullptr;
}

void IMMessagePhotoItem::buildView() {
  auto view = std::make_unique<photoview::IMMessagePhotoItemView>();
  const QSizeF size = mediaViewDisplaySize();
  view->size = size;
  const QRectF inside(kBubbleInset, kBubbleInset, size.width() - 2 * kBubbleInset, size.height() - 2 * kBubbleInset);
  view->picture.image = image_;
  view->picture.gif = gifImage_;
  if (maskType == kMaskExpired || maskType == kMaskExpiredMessage || maskType == kMaskForwardExpired) {
    view->layout = maskType == kMaskForwardExpired ? photoview::IMMessagePhotoItemView::Layout::ForwardExpired
                                                   : photoview::IMMessagePhotoItemView::Layout::Expired;
    view->picture.frame = inside;
    view->picture.cornerRadius = 16;
    view->expiredOverlay = true;
    if (maskType == kMaskForwardExpired && forwardDisplayString)
      view->forward = photoview::makeForwardBand(inside, *forwardDisplayString);
  } else {
    const QSizeF picture = defaultImageSize();
    // Scales the height to the width left inside the two-point inset. A 100 by 200 picture gives
    // 200 * 96 / 100 = 192; without a caption the inner area is 196 high, so the next step raises
    // it to 196.
    double ph = picture.width() > 0 ? picture.height() * (picture.width() - 4) / picture.width() : 0;
    // Without a caption the backdrop reaches the inner area's foot, so a tall picture leaves no
    // sliver of the bubble colour under it.
    if (caption.isEmpty()) ph = std::max(ph, inside.height());
    view->layout = photoview::IMMessagePhotoItemView::Layout::Normal;
    view->innerFrame = inside;
    // The view keeps a pointer to this shared background instead of a copy, which is why
    // setHightLight() can recolour a built bubble without rebuilding it.
    BubbleBackground& bubble = bubbleGradientView();
    bubble.frame = QRectF(QPointF(0, 0), inside.size());
    bubble.colorArray = hightLight_ ? QList<QColor>{getHightLightBubbleColor()} : getBubbleColorArray();
    view->gradient = &bubble;
    // Pinned to the inner area's top, left and right: as wide as the bubble, so a caption wider
    // than the picture leaves the picture centred on it.
    view->backdropFrame = QRectF(inside.left(), inside.top(), inside.width(), ph);
    view->picture.frame = view->backdropFrame;
    if (forwardDisplayString) view->forward = photoview::makeForwardBand(view->backdropFrame, *forwardDisplayString);
    if (!caption.isEmpty()) {
      photoview::CaptionLabel label;
      label.text = caption;
      label.font = captionFont();
      label.textColor = textColor_.isValid() ? textColor_ : palette::mainText();
      const double top = view->backdropFrame.bottom() + kCaptionGap;
      // The height is what remains under the picture. For a 200 by 100 picture and a caption 17
      // high, the bubble is 133 high, the backdrop ends at 100, the caption starts at 106 and gets
      // 131 - 6 - 106 = 19, enough for its 17.
      label.frame = QRectF(inside.left() + kCaptionSide, top, captionWidthFor(size.width()),
                           std::max(0.0, inside.bottom() - kCaptionGap - top));
      label.laidOut = std::make_shared<QTextLayout>();
      photoview::layoutCaption(*label.laidOut, label.text, label.font, label.frame.width());
      view->caption = label;
    }
  }
  cachedMediaView_ = std::move(view);
  tempImageView_ = &cachedMediaView_->picture;
}

void IMMessagePhotoItem::setHightLight(bool value) {
  IMMessageItem::setHightLight(value);
  bubbleGradientView().colorArray = value ? QList<QColor>{getHightLightBubbleColor()} : getBubbleColorArray();
  Q_EMIT needsDisplay();
}

void IMMessagePhotoItem::setTextColor(const QColor& color) {
  if (!cachedMediaView_ || !cachedMediaView_->caption) return;
  cachedMediaView_->caption->textColor = color;
  Q_EMIT needsDisplay();
}

// ---- loading ----

void IMMessagePhotoItem::finishImageLoad() {
  if (released_) {
    // A picture let go to the budget and read again: same picture, same size, nobody to tell.
    released_ = false;
    Q_EMIT needsDisplay();
    return;
  }
  // Compares pixels with the size the payload stated. A null picture counts as 0 by 0, so it is
  // "unchanged" when the payload gave no size.
  const bool sizeChanged = QSizeF(image_.size()) != imageSize_;
  if (imageLoadDone) {
    // Set before the callback, so a listener that lays the row out again already sees the final
    // mask.
    if (image_.isNull() && hasCharacters(forwardDisplayString)) maskType = kMaskForwardExpired;
    // The callback may rebuild the row and destroy this item; without the guard the lines after it
    // would touch freed members.
    QPointer<IMMessagePhotoItem> self(this);
    imageLoadDone(image_, sizeChanged);
    if (!self) return;
  }
  if (sizeChanged)
    clearCachedMediaViews();
  else
    Q_EMIT needsDisplay();
}

void IMMessagePhotoItem::doLoadImage() {
  if (!mediaInfo || !messageData) return;
  // One load at a time, and an ended one is not repeated: the view is asked for at every paint.
  if (thumbLoad_ != LoadState::Idle) return;
  const QString thumbPath = payloadText(kThumbPath);
  if (const QImage hit =
          thumbPath.isEmpty() ? QImage() : DNMRMediaFileManager::instance().imageFromCacheForKey(thumbPath);
      !hit.isNull()) {
    // setImage() clears released_, so the value is saved and put back. finishImageLoad() needs it
    // to recognise a picture that is only being read again and to skip the report and the new
    // layout.
    const bool reload = released_;
    thumbLoad_ = LoadState::Done;
    setImage(hit);
    released_ = reload;
    imageFromFile_ = true;
    finishImageLoad();
    return;
  }
  QPointer<IMMessagePhotoItem> self(this);
  if (const QString path = photoloads::existingMediaFile(thumbPath); !path.isEmpty()) {
    thumbLoad_ = LoadState::Running;
    const bool reload = released_;
    photoloads::readPicture(path, [self, thumbPath, reload](const QImage& picture, const QString& error) {
      if (!self) return;
      if (!error.isEmpty()) {
        DLogDebug("IMMessagePhotoItem read thumbnail error:%@", error);
        // A picture that can no longer be read is not merely let go: clearing the flag stops
        // hasPicture() and defaultImageSize() from relying on it.
        self->released_ = false;
        self->thumbLoad_ = LoadState::Failed;
        self->showExpired();
        Q_EMIT self->needsDisplay();
        return;
      }
      if (picture.isNull()) {
        self->thumbLoad_ = LoadState::Failed;
        return;
      }
      self->thumbLoad_ = LoadState::Done;
      self->setImage(picture);
      self->released_ = reload;
      self->imageFromFile_ = true;
      // An expired message whose file is still on disk keeps its picture but is drawn as expired.
      // This has to come before finishImageLoad(), since the mask changes the size a new layout
      // will ask for.
      if (self->mediaInfo && photoloads::markedExpired(*self->mediaInfo)) self->maskType = kMaskExpiredMessage;
      DNMRMediaFileManager::instance().storeImage(picture, thumbPath);
      self->finishImageLoad();
    });
    return;
  }
  if (photoloads::mayFetch(*mediaInfo, messageDate)) {
    thumbLoad_ = LoadState::Running;
    photoloads::downloadThumb(
        messageData, [self](const std::optional<QByteArray>& data, int state, const QString& text) {
          if (!self) return;
          if (state == photoloads::kStateExpired) {
            self->thumbLoad_ = LoadState::Failed;
            self->showExpired();
            Q_EMIT self->needsDisplay();
            return;
          }
          if (state == photoloads::kStateSuccess) {
            const QImage picture = data ? QImage::fromData(*data) : QImage();
            self->thumbLoad_ = picture.isNull() ? LoadState::Failed : LoadState::Done;
            // Runs even when the bytes did not decode: the null picture reaches finishImageLoad(),
            // which can then turn a forwarded message into its expired form.
            self->setImage(picture);
            if (const auto payload = photoloads::parseObject(text); payload && !picture.isNull()) {
              const QString stored = payload->value(QLatin1String(kThumbPath)).toString();
              DNMRMediaFileManager::instance().storeImage(picture, stored);
              // Stored under that name now: a picture let go later is read from there.
              if (!stored.isEmpty() && self->mediaInfo) {
                self->mediaInfo->insert(QLatin1String(kThumbPath), stored);
                self->imageFromFile_ = true;
              }
            }
            self->finishImageLoad();
            return;
          }
          // Any other answer ends the load without the expired artwork. Only a forwarded message
          // is reported, with sizeChanged false.
          self->thumbLoad_ = LoadState::Failed;
          if (self->forwardDisplayString && self->imageLoadDone) {
            if (self->image_.isNull() && hasCharacters(self->forwardDisplayString))
              self->maskType = kMaskForwardExpired;
            self->imageLoadDone(self->image_, false);
          }
        });
    return;
  }
  thumbLoad_ = LoadState::Failed;
  showExpired();
}

void IMMessagePhotoItem::doLoadGif() {
  if (gifImage_ || !mediaInfo || !messageData) return;
  // Most of the loader is skipped for a plain photo: either key marks the message as animated, and
  // gif_key alone is enough to try a download.
  if (!mediaInfo->contains(QLatin1String(kGifPath)) && !mediaInfo->contains(QLatin1String(kGifKey))) return;
  if (gifLoad_ != LoadState::Idle) return;
  const QString gifPath = payloadText(kGifPath);
  if (auto hit = photoloads::gifFromCache(gifPath)) {
    gifLoad_ = LoadState::Done;
    setGifImage(hit);
    gifFromFile_ = true;
    return;
  }
  QPointer<IMMessagePhotoItem> self(this);
  if (const QString path = photoloads::existingMediaFile(gifPath); !path.isEmpty()) {
    gifLoad_ = LoadState::Running;
    photoloads::readFile(path, [self, gifPath](const std::optional<QByteArray>& data, const QString& error) {
      if (!self) return;
      if (!data) {
        DLogDebug("IMMessagePhotoItem read GIF error:%@", error);
        self->gifLoad_ = LoadState::Failed;
        return;
      }
      auto gif = photoloads::gifFromData(*data, gifPath);
      self->gifLoad_ = gif ? LoadState::Done : LoadState::Failed;
      if (gif) self->setGifImage(gif);
      // Set after setGifImage(), which clears it; the bytes came from a file, so the GIF may be
      // released and read again.
      self->gifFromFile_ = gif != nullptr;
    });
    return;
  }
  if (photoloads::mayFetch(*mediaInfo, messageDate)) {
    gifLoad_ = LoadState::Running;
    photoloads::downloadGif(messageData, [self](const std::optional<QByteArray>& data, int state, const QString& text) {
      if (!self) return;
      if (state != photoloads::kStateSuccess || !data) {
        self->gifLoad_ = LoadState::Failed;
        return;
      }
      const auto payload = photoloads::parseObject(text);
      const QString stored = payload ? payload->value(QLatin1String(kGifPath)).toString() : QString();
      auto gif = photoloads::gifFromData(*data, stored);
      self->gifLoad_ = gif ? LoadState::Done : LoadState::Failed;
      if (gif) self->setGifImage(gif);
      // Without a stored name there is nothing to read the GIF from later, so it stays marked as
      // not releasable.
      if (gif && !stored.isEmpty() && self->mediaInfo) {
        self->mediaInfo->insert(QLatin1String(kGifPath), stored);
        self->gifFromFile_ = true;
      }
    });
    return;
  }
  // Reached when the GIF is neither cached nor on disk and may not be fetched; the artwork then
  // replaces the still thumbnail too. A failed download, by contrast, leaves the thumbnail
  // showing.
  gifLoad_ = LoadState::Failed;
  showExpired();
}
