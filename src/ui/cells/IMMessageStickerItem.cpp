/*
 * Builds the container of a sticker row and feeds it with pictures. mediaView() lays the container
 * out once, requests the still picture for every sticker type, adds a moving one for types 2 and
 * 3, and hooks in the quote block when there is a quote. Loads hold both the item and the
 * container weakly: a result whose container is gone still fills the cache, one whose item is gone
 * is discarded. The sticker and quoteGlobalId have to be set before the first mediaView() call,
 * because a built container is handed back as it stands until clearCachedMediaViews().
 */
#include "ui/cells/IMMessageStickerItem.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonObject>
#include <cmath>

#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/DispatchQueue.h"
#include "platform/Format.h"
#include "ui/cells/IMTableCellViewShared.h"
#include "ui/cells/RowPictures.h"

namespace {

constexpr double kSide = IMMessageStickerItemView::kSide;
using cells::rowpictures::sameHost;

QString textOf(const char* key) {
  return foundation::localized(QString::fromUtf8(key));
}

}  // namespace

// self_ owns a small cell holding this address, not the item itself. The cell goes when the item
// is destroyed, so weak copies taken by the loads then stop locking.
IMMessageStickerItem::IMMessageStickerItem() : self_(std::make_shared<IMMessageStickerItem*>(this)) {}

// The container keeps a raw pointer into quoteView_. Members are destroyed in reverse order of
// declaration, which would take the block first, so the container is released here beforehand.
IMMessageStickerItem::~IMMessageStickerItem() {
  cachedMediaView_.reset();
}

// Replaces the location only; a container that is already built keeps its pictures until it is
// cleared and built again.
void IMMessageStickerItem::setSticker(qint64 stickerSetID, const QString& stickerID) {
  sticker = cells::StickerLocation::make(stickerSetID, stickerID);
  if (!sticker) DLogWarn("sticker row: ids that fail the check show no sticker");
}

// Depends on the quoted id, not on quoteChat, so the row keeps its height whether or not the
// quoted message was found. The extra 229 - 180 = 49 points are the quote block's 9-point top gap
// and its 40-point height.
QSizeF IMMessageStickerItem::mediaViewDisplaySize() {
  return QSizeF(kSide, quoteGlobalId ? kQuotedHeight : kSide);
}

void IMMessageStickerItem::clearCachedMediaViews() {
  IMMessageItem::clearCachedMediaViews();
  cachedMediaView_.reset();
}

// Looks without building, so asking starts no load.
const MessageItemView* IMMessageStickerItem::builtMediaView() const {
  return cachedMediaView_.get();
}

MessageItemView* IMMessageStickerItem::mediaView() {
  // 1.
  if (!sticker) return nullptr;
  if (cachedMediaView_) return cachedMediaView_.get();
  // 2.
  const QSizeF size = mediaViewDisplaySize();
  auto view = std::make_shared<IMMessageStickerItemView>(size);
  // 3.
  view->bubbleView.frame = QRectF(QPointF(0, 0), size);
  // The bubble is prepared for every sticker but stays hidden unless step 7 finds a quote.
  view->bubbleView.cornerRadius = 8;
  view->bubbleView.colorArray = getBubbleColorArray();
  view->bubbleHidden = true;
  // 4. Flush with the bottom edge.
  const QRectF square(0, size.height() - kSide, kSide, kSide);
  // All three picture views share one square: its top is at 229 - 180 = 49 with a quote and at 0
  // without.
  view->stickImageView.frame = square;
  view->gifStickImageView.frame = square;
  view->gifStickImageView.cornerRadius = 4;
  view->lottieImageView.frame = square;
  // This member is the lasting owner. The loads below keep weak pointers and the caller gets a raw
  // one, so the container lives until the member is reset.
  cachedMediaView_ = view;
  // 5.
  loadStillImage(view);
  // 6.
  switch (sticker->stickerType) {
    case 2:
      // Added before its picture has arrived: an added view without an image paints nothing, and
      // one that is not added is skipped by paint().
      view->lottieImageView.added = true;
      loadMovingPicture(view, true);
      break;
    case 3:
      view->gifStickImageView.added = true;
      loadMovingPicture(view, false);
      break;
    default:
      view->stickImageView.added = true;
      break;
  }
  // 7.
  if (StickerQuoteBlock* quote = quoteView()) {
    view->bubbleHidden = false;
    quote->frame = QRectF(0, 9, size.width(), 40);
    quote->quotePathView.frame = QRectF(quote->frame.left() + 9, quote->frame.top(), 4, 40);
    // For the 180-point width the bar spans x 9 to 13, so the labels run from 21 to 188, a width
    // of 167. The title takes y 9 to 29 and the subtitle 29 to 49, ending where the square begins.
    const double labelLeft = quote->quotePathView.frame.right() + 8;
    const double labelRight = quote->frame.right() + 8;
    quote->quoteTitleLabel.frame = QRectF(labelLeft, quote->frame.top(), labelRight - labelLeft, 20);
    quote->quoteSubTitleLabel.frame = QRectF(labelLeft, quote->frame.bottom() - 20, labelRight - labelLeft, 20);
    // Borrowed by address, so later changes to the block's texts and colours show without building
    // a new container.
    view->quoteView = quote;
    setupQutoeView();
  }
  // 8.
  return view.get();
}

void IMMessageStickerItem::setTextColor(const QColor& color) {
  // Not kept: a block built later starts without it until the next call.
  if (!quoteView_) return;
  quoteView_->quotePathView.background = color;
  quoteView_->quoteTitleLabel.textColor = color;
  quoteView_->quoteSubTitleLabel.textColor = color;
  Q_EMIT needsDisplay();
}

// The id is tested before the kept block, so once quoteGlobalId is cleared this returns null even
// if a block was built earlier.
StickerQuoteBlock* IMMessageStickerItem::quoteView() {
  if (!quoteGlobalId) return nullptr;
  if (!quoteView_) {
    StickerQuoteBlock block;
    block.quotePathView.background = textColor();
    block.quotePathView.cornerRadius = 2;
    for (cells::CellLabel* label : {&block.quoteTitleLabel, &block.quoteSubTitleLabel}) {
      label->font = cells::systemFont(12);
      label->textColor = textColor();
      label->setText(QStringLiteral(""));
    }
    quoteView_ = block;
  }
  return &*quoteView_;
}

// Can be called again when quoteChat or the display name changes; it rewrites the same block.
void IMMessageStickerItem::setupQutoeView() {
  StickerQuoteBlock* block = quoteView();
  if (!block) return;
  if (!quoteChat) {
    // The subtitle keeps what it had.
    block->quoteTitleLabel.setText(textOf("Message Unavailable"));
    return;
  }
  block->quoteTitleLabel.setText(quoteDisplayName.isNull() ? QStringLiteral("") : quoteDisplayName);
  block->quoteSubTitleLabel.setText(quoteSubtitle(*quoteChat));
}

QString IMMessageStickerItem::quoteSubtitle(const MessageProtocol& quoted) {
  // A missing type counts as kind 0 and a missing payload as an empty object, so the lookups below
  // fall back to defaults.
  const int kind = quoted.messageType.value_or(0);
  const QJsonObject payload = quoted.txtDict().value_or(QJsonObject());
  switch (kind) {
    case MessageProtocol::kTypeText:
      return quoted.getMessageString();
    case MessageProtocol::kTypeImage:
      return textOf("Photo");
    case MessageProtocol::kTypeVoice: {
      const double duration = payload.value(QStringLiteral("voice_duration")).toDouble();
      // Checked before the cast, since converting a NaN or infinite double to an integer is
      // undefined. A duration of 75.9 becomes 75 and reads 1:15; a negative or missing one reads
      // 0:00.
      const qint64 whole = std::isfinite(duration) && duration > 0 ? static_cast<qint64>(duration) : 0;
      return platform::stringWithFormat("%@ %01i:%02i", textOf("voice_message"), static_cast<int>(whole / 60),
                                        static_cast<int>(whole % 60));
    }
    case MessageProtocol::kTypeVideo:
      return textOf("video_message");
    case MessageProtocol::kTypeGif:
      return textOf("GIF");
    case MessageProtocol::kTypeFile: {
      const QJsonValue name = payload.value(QStringLiteral("file_name"));
      return name.isString() ? name.toString() : QStringLiteral("");
    }
    case MessageProtocol::kTypeSticker:
      return textOf("Sticker");
    default:
      break;
  }
  // Both ranges include their ends, so a kind numbered between the two constants gets the same
  // summary.
  if (kind >= foundation::kTypePostAdded && kind <= foundation::kTypePostCommented) return textOf("Post");
  if (kind >= foundation::kTypeKanbanCardAdded && kind <= foundation::kTypeKanbanAllCardsMoved) return textOf("Card");
  return QStringLiteral("");
}

// --- Pictures ---

void IMMessageStickerItem::loadStillImage(const std::weak_ptr<IMMessageStickerItemView>& weakView) {
  // Needs a sticker, which mediaView() has checked. Paths and keys are copied out here so that the
  // background steps never read the item's fields.
  const QString filePath = sticker->fileURL.toLocalFile();
  const QString fileKey = sticker->fileURL.toString();
  const QUrl remote = sticker->URL;
  const QString remoteKey = remote.toString();
  DNMRMediaFileManager& media = DNMRMediaFileManager::instance();
  // The picture may be cached under its file address or its remote one, depending on where it was
  // read from. The local key is tried first and the first hit ends the load.
  for (const QString& key : {fileKey, remoteKey}) {
    if (key.isEmpty()) continue;
    const QImage hit = media.imageFromCacheForKey(key);
    if (hit.isNull()) continue;
    // No needsDisplay here: a hit is set while mediaView() is still building the container.
    if (auto view = weakView.lock()) view->stickImageView.image = hit;
    return;
  }
  std::weak_ptr<IMMessageStickerItem*> weakItem = self_;
  // Shown and kept in the cache on the GUI thread, only while the item exists.
  auto show = [weakItem, weakView](const QImage& image, const QString& key) {
    auto item = weakItem.lock();
    if (!item || image.isNull()) return;
    // Cached before the container is looked at, so a picture that arrives after a clear still
    // serves the next container.
    DNMRMediaFileManager::instance().storeImage(image, key);
    if (auto view = weakView.lock()) {
      view->stickImageView.image = image;
      Q_EMIT(*item)->needsDisplay();
    }
  };
  platform::DispatchQueue::global()->async([weakItem, filePath, fileKey, remote, remoteKey, show] {
    // The disk comes first, and only for an existing file inside the sticker folder; otherwise the
    // remote address is tried.
    if (!filePath.isEmpty() && cells::StickerLocation::isInsideStickerFolder(filePath) &&
        QFileInfo(filePath).isFile()) {
      const QImage image(filePath);
      platform::DispatchQueue::main()->async([show, image, fileKey] { show(image, fileKey); });
      return;
    }
    if (remote.isEmpty()) return;
    // Fetches start on the GUI thread, and only for an item that is still there.
    platform::DispatchQueue::main()->async([weakItem, filePath, remote, remoteKey, show] {
      if (!weakItem.lock()) return;
      cells::rowpictures::fetchBytes(
          remote, sameHost(remote), [weakItem, filePath, remoteKey, show](const QByteArray& bytes) {
            if (bytes.isEmpty()) return;
            platform::DispatchQueue::global()->async([weakItem, filePath, remoteKey, show, bytes] {
              const QImage image = QImage::fromData(bytes);
              if (image.isNull()) return;
              // The one write of the message list: the downloaded still's local copy.
              if (weakItem.lock() && !cells::StickerLocation::writeStill(filePath, image))
                DLogWarn("write sticker image to file fail");
              // Queued whether or not the local copy could be written: a failed write is logged
              // and the picture is still shown.
              platform::DispatchQueue::main()->async([show, image, remoteKey] { show(image, remoteKey); });
            });
          });
    });
  });
}

void IMMessageStickerItem::loadMovingPicture(const std::weak_ptr<IMMessageStickerItemView>& weakView, bool lottie) {
  const QUrl url = lottie ? sticker->lottieURL : sticker->customGifURL;
  if (url.isEmpty()) return;
  const QString key = url.toString();
  // Used for cached and freshly loaded pictures alike, so both end in the same state.
  auto apply = [lottie](IMMessageStickerItemView& view, const foundation::AnimatedPicturePtr& picture) {
    IMMessageStickerItemView::PictureView& target = lottie ? view.lottieImageView : view.gifStickImageView;
    // Endless, whatever the file says.
    picture->setLoopsForever(true);
    target.animation = picture;
    // The first frame is what paint() falls back on when the animation returns no frame for the
    // current time.
    target.image = picture->firstFrame(QSize(static_cast<int>(kSide), static_cast<int>(kSide)));
    target.animates = true;
  };
  if (const foundation::AnimatedPicturePtr hit = cells::AnimatedPictureCache::shared().objectForKey(key)) {
    if (auto view = weakView.lock()) apply(*view, hit);
    return;
  }
  std::weak_ptr<IMMessageStickerItem*> weakItem = self_;
  cells::rowpictures::loadAnimatedPicture(
      url, lottie ? cells::rowpictures::PictureFormat::Lottie : cells::rowpictures::PictureFormat::Image, sameHost(url),
      [weakItem, weakView, key, apply](const foundation::AnimatedPicturePtr& picture, const QByteArray& bytes) {
        auto item = weakItem.lock();
        // A failed load leaves no cache entry, so the next container built for this sticker tries
        // again.
        if (!item || !picture) return;
        cells::AnimatedPictureCache::shared().setObject(picture, key, bytes.size());
        if (auto view = weakView.lock()) {
          apply(*view, picture);
          Q_EMIT(*item)->needsDisplay();
        }
      });
}
