#pragma once
// The bubble of an image message (kind 2) and the picture of a group photo announcement: the
// picture (an animated GIF when the message carries one, else the still thumbnail), an optional
// forwarded-from band across its top and an optional caption under it. The item finds the
// picture itself: the media file manager's memory cache, then the account's media folder, then
// the account's download servicer; a picture gone from the server, or one of a message older
// than 30 days whose file is missing, shows the expired placeholder. A picture of another size
// than the row was laid out with is reported through imageLoadDone so the chat view lays the row
// out again.
//
// One load of each picture runs at a time: asking for the view while a load is under way starts
// no other, and a load that ended without a picture is not tried again by this item (the chat
// view makes a new item when the row is built again). GUI thread only.
#include <QFont>
#include <QImage>
#include <QJsonObject>
#include <QSizeF>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "ui/cells/IMMessageItem.h"
#include "ui/cells/IMMessagePhotoItemView.h"
#include "ui/cells/PictureBudget.h"
#include "ui/cells/RichText.h"
#include "ui/foundation/AnimatedPicture.h"

class MessageProtocol;

class IMMessagePhotoItem : public IMMessageItem, public cells::PictureBudget::Holder {
  Q_OBJECT

 public:
  // Display states (maskType).
  static constexpr int kMaskNormal = 0;
  static constexpr int kMaskExpired = 1;         // no picture can be had
  static constexpr int kMaskExpiredMessage = 2;  // expired message, no forward line
  static constexpr int kMaskForwardExpired = 3;  // expired or missing picture of a forwarded message
  static constexpr double kPlaceholderSide = 200;
  static constexpr double kCaptionMaxWidth = 500;

  // Called on the GUI thread when a thumbnail load finished: the picture (null: none) and whether
  // its size differs from imageSize.
  using ImageLoadDone = std::function<void(const QImage& image, bool sizeChanged)>;
  enum class LoadState { Idle, Running, Done, Failed };

  IMMessagePhotoItem();
  ~IMMessagePhotoItem() override;

  // The message payload ("thumb_path", "gif_path", "gif_key", "expired"); none for a group photo
  // announcement, whose picture the chat view sets itself.
  std::optional<QJsonObject> mediaInfo;
  // The message record, handed to the download servicer.
  std::shared_ptr<MessageProtocol> messageData;
  int maskType = kMaskNormal;
  std::optional<RichText> forwardDisplayString;  // none: not forwarded
  QString caption;                               // empty: none
  ImageLoadDone imageLoadDone;

  // The still picture shown: the thumbnail, or the expired artwork once the item gave up. Read by
  // the quote and edit bar and by forwarding.
  const QImage& image() const { return image_; }
  // The item has its picture: shown, or let go to the picture budget and read again when shown.
  bool hasPicture() const { return !image_.isNull() || released_; }
  // Keeps the picture; the built bubble shows it at once unless it shows a GIF.
  void setImage(const QImage& image);
  // The thumbnail the media cache holds under the payload's "thumb_path": as one the item read
  // itself, the picture budget may let it go and it is read again when shown.
  void setCachedThumbnail(const QImage& image);
  const foundation::AnimatedPicturePtr& gifImage() const { return gifImage_; }
  // Keeps the GIF; the built bubble shows it at once (none too).
  void setGifImage(const foundation::AnimatedPicturePtr& gif);
  // The full-size picture's size as the payload states it; zero when it gives none.
  QSizeF imageSize() const { return imageSize_; }
  void setImageSize(const QSizeF& size) { imageSize_ = size; }
  // Stores the flag and drops the built bubble.
  void setAppliesMediaViewMaskAsOutgoing(bool outgoing);

  // The picture's size before the caption is added.
  QSizeF defaultImageSize() const;
  // The caption's height at defaultImageSize().width() - 16, or at the width; 0 without one.
  double getCaptionNeedHeight() const;
  double getCaptionNeedHeight(double width) const;
  // Regular body font of 14 points following the in-app size (emoji included).
  static QFont captionFont();

  void doLoadImage();
  void doLoadGif();
  LoadState thumbLoadState() const { return thumbLoad_; }
  LoadState gifLoadState() const { return gifLoad_; }

  MessageItemView* mediaView() override;
  const MessageItemView* builtMediaView() const override { return cachedMediaView_.get(); }
  QSizeF mediaViewDisplaySize() override;
  void clearCachedMediaViews() override;
  void setHightLight(bool value) override;
  // Colours the built caption; the colour is not kept, so a rebuilt caption starts in "03071A"
  // until the chat view colours it again when it binds the row.
  void setTextColor(const QColor& color) override;

  // The picture budget's side: the thumbnail and GIF read from media files are let go and read
  // again from them (without a new layout) when the row shows next.
  qint64 heldPictureBytes() const override;
  bool releasePictures() override;

  // The built bubble, for tests and the cell; null before the first mediaView().
  const photoview::IMMessagePhotoItemView* builtView() const { return cachedMediaView_.get(); }

 private:
  // The caption's width on one line, its box included.
  double captionLineWidth() const;
  // The caption is laid out 20 points narrower than the bubble (8 each side of the inner area).
  static double captionWidthFor(double bubbleWidth) { return bubbleWidth - 20; }
  void buildView();
  void showExpired();
  void finishImageLoad();
  QString payloadText(const char* key) const;

  QImage image_;
  foundation::AnimatedPicturePtr gifImage_;
  QSizeF imageSize_{0, 0};
  LoadState thumbLoad_ = LoadState::Idle;
  LoadState gifLoad_ = LoadState::Idle;
  // Pictures that came from media files (or were stored into them): they may be let go.
  bool imageFromFile_ = false;
  bool gifFromFile_ = false;
  bool released_ = false;
  QSizeF releasedSize_;
  std::unique_ptr<photoview::IMMessagePhotoItemView> cachedMediaView_;
  // The picture part of the built bubble (tempImageView); null without one.
  photoview::PictureView* tempImageView_ = nullptr;
};
