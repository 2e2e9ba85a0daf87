/*
 * Builds an album's grid on first request and keeps it until it is reset or cleared. What each
 * photo's load reached lives in loads_, apart from the tiles, and a load callback looks up the
 * photo's present tile, so a result also reaches a grid rebuilt while the load ran. medias and
 * cacheMediaViews_ run in parallel by index, so a changed media list calls for resetView() before
 * tiles and records match again. reloadMediaView() then sets the changing marks on tiles that
 * exist and builds none itself. Clicks come back from a tile, are turned into an index and go on
 * to the delegate.
 */
#include "ui/cells/IMMessageAlbumItem.h"

#include <QJsonValue>
#include <cmath>

#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/rooms/AlbumMedia.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "ui/cells/IMMessagePhotoItemLoads.h"
#include "ui/cells/IMTableCellFeedbackView.h"
#include "ui/foundation/StyleUtil.h"

namespace {
constexpr double kStripHeight = 50;
const char kThumbPath[] = "thumb_path";
const char kGifPath[] = "gif_path";
const char kGifKey[] = "gif_key";

// A null record and text that gives no object both end as nullopt, so callers need a single check.
std::optional<QJsonObject> payloadOf(const std::shared_ptr<AlbumMedia>& media) {
  if (!media) return std::nullopt;
  return photoloads::parseObject(media->text());
}

bool removedByAdmin(const AlbumMedia& media) {
  return media.messageType && *media.messageType == foundation::kTypeHidden;
}

// A positive, finite number of the payload.
std::optional<double> positiveNumber(const QJsonObject& payload, const char* key) {
  const QJsonValue value = payload.value(QLatin1String(key));
  // A number sent as text, such as "640", is refused rather than converted; a missing key is
  // refused the same way.
  if (!value.isDouble()) return std::nullopt;
  const double number = value.toDouble();
  if (!std::isfinite(number) || number <= 0) return std::nullopt;
  return number;
}

// The reaction counts of "feedback_value": a text of counts of kinds 1, 2 and 3 separated by
// commas, or a dictionary of kind to count handed over as it is.
QVariantMap feedbackCounts(const QJsonValue& value) {
  // A value that is neither text nor an object gives an empty map, because toObject() then answers
  // an empty object.
  if (!value.isString()) return value.toObject().toVariantMap();
  const QStringList parts = value.toString().split(QLatin1Char(','));
  // Missing or unreadable parts count as 0: "3,x" gives kind 1 three, kind 2 zero and kind 3 zero,
  // while "7" gives kind 1 seven and no other entry.
  auto count = [&](qsizetype i) { return i < parts.size() ? parts[i].trimmed().toLongLong() : 0; };
  QVariantMap counts;
  counts.insert(QStringLiteral("1"), count(0));
  // A lone count is kind 1's.
  if (parts.size() >= 2) {
    counts.insert(QStringLiteral("2"), count(1));
    counts.insert(QStringLiteral("3"), count(2));
  }
  return counts;
}

}  // namespace

IMMessageAlbumItem::IMMessageAlbumItem() = default;

IMMessageAlbumItem::~IMMessageAlbumItem() = default;

void IMMessageAlbumItem::setDelegate(IMMessageAlbumItemDelegate* delegate, QObject* owner) {
  delegate_ = delegate;
  delegateOwner_ = owner;
}

IMMessageAlbumItemDelegate* IMMessageAlbumItem::delegate() const {
  // The raw pointer is handed out only while the owner lives, since the QPointer turns null when
  // the owner is destroyed. A delegate set with a null owner is therefore never answered.
  return delegateOwner_ ? delegate_ : nullptr;
}

// ---- size and grid ----

QSizeF IMMessageAlbumItem::mediaViewDisplaySize() {
  const qsizetype count = medias.size();
  if (count == 0) return {0, 0};
  if (count == 1) {
    if (const auto payload = payloadOf(medias.first())) {
      const auto width = positiveNumber(*payload, "image_width");
      const auto height = positiveNumber(*payload, "image_height");
      // Both sides are needed; with only one of them usable the single photo falls back to the 200
      // x 200 square.
      if (width && height) return StyleUtil::caculateDisplayNeedSize(QSizeF(*width, *height));
    }
    return {200, 200};
  }
  // Rounds up, so an odd last photo gets its own row: 5 photos take 3 rows, giving 300 wide and 3
  // * 150 + 2 * 1 = 452 high. The inset and the column spacing are taken out of this size later,
  // not added to it.
  const qsizetype rows = (count + 1) / 2;
  return {2 * imageH(), static_cast<double>(rows) * imageH() + static_cast<double>(rows - 1) * imagePanding()};
}

const MessageItemView* IMMessageAlbumItem::builtMediaView() const {
  return cacheView_.get();
}

MessageItemView* IMMessageAlbumItem::mediaView() {
  if (medias.isEmpty()) return nullptr;
  // A grid already built is returned as it is, even if medias, the forwarded line or the payloads
  // have changed since.
  if (!cacheView_) buildView();
  return cacheView_.get();
}

void IMMessageAlbumItem::clearCachedMediaViews() {
  IMMessageItem::clearCachedMediaViews();
  // Tiles are shared between this list and the grid, so both are dropped together. loads_ is left
  // alone, which lets the next build show pictures already loaded.
  cacheMediaViews_.clear();
  cacheView_.reset();
}

void IMMessageAlbumItem::resetView() {
  cacheMediaViews_.clear();
  cacheView_.reset();
  // Unlike clearCachedMediaViews(), this follows a new media list, so the load records of photos
  // no longer in it go too.
  pruneLoads();
}

void IMMessageAlbumItem::buildView() {
  // medias is a public member and can change without resetView(), so stale load records are also
  // dropped here.
  pruneLoads();
  auto view = std::make_unique<albumview::AlbumGridView>();
  const QSizeF size = mediaViewDisplaySize();
  view->size = size;
  // The clamp keeps the grid from a negative size when the bubble is narrower or lower than both
  // insets together. Two photos give a 300 x 150 bubble and a 296 x 146 grid.
  view->gridFrame = QRectF(kGridInset, kGridInset, std::max(0.0, size.width() - 2 * kGridInset),
                           std::max(0.0, size.height() - 2 * kGridInset));
  const QList<QRectF> frames = tileFrames(medias.size(), view->gridFrame.size());
  cacheMediaViews_.clear();
  for (qsizetype i = 0; i < medias.size(); ++i) {
    const std::shared_ptr<AlbumMedia>& media = medias[i];
    auto tile = std::make_shared<AlbumMediaView>();
    // tileFrames() answers no frames for a grid without area; the tile then gets an empty frame
    // but still exists, which keeps the index match with medias.
    tile->setFrame(i < frames.size() ? frames[i] : QRectF());
    connect(tile.get(), &AlbumMediaView::needsDisplay, this, &IMMessageItem::needsDisplay);
    view->tiles.append(tile);
    // Listed before loading starts, so tileOf() can already find this tile when a result arrives.
    cacheMediaViews_.append(tile);
    const bool shown = doLoadImage(media, *tile);
    // Removal by an administrator wins over a loaded picture and keeps the cover's own text.
    // Otherwise the cover shows only when doLoadImage() answered false, with the expired text.
    if (media && removedByAdmin(*media)) {
      tile->beAdminDeleteView.hidden = false;
    } else if (shown) {
      tile->beAdminDeleteView.hidden = true;
    } else {
      tile->beAdminDeleteView.hidden = false;
      tile->beAdminDeleteView.adminDeleteLabel.setText(foundation::localized(QStringLiteral("msg_image_mask_expire")));
    }
    tile->setDelegate(this);
  }
  if (forwardDisplayString)
    view->maskView =
        photoview::makeForwardBand(QRectF(0, 0, view->gridFrame.width(), kStripHeight), *forwardDisplayString);
  cacheView_ = std::move(view);
}

// ---- loading ----

IMMessageAlbumItem::MediaLoad& IMMessageAlbumItem::loadOf(const std::shared_ptr<AlbumMedia>& media) {
  // operator[] adds an idle record for a photo seen for the first time. The returned reference
  // must not be kept across a later insertion into or removal from loads_.
  MediaLoad& load = loads_[media.get()];
  load.media = media;
  return load;
}

void IMMessageAlbumItem::pruneLoads() {
  for (auto it = loads_.begin(); it != loads_.end();) {
    // Photos are compared by pointer, so an equal copy of a record counts as a new photo. Dropping
    // a record also disowns its running load: the callback no longer finds its key and returns.
    if (!medias.contains(it->media))
      it = loads_.erase(it);
    else
      ++it;
  }
}

AlbumMediaView* IMMessageAlbumItem::tileOf(const AlbumMedia* media) const {
  for (qsizetype i = 0; i < medias.size() && i < cacheMediaViews_.size(); ++i)
    if (medias[i].get() == media) return cacheMediaViews_[i].get();
  return nullptr;
}

void IMMessageAlbumItem::applyImage(const AlbumMedia* media, const QImage& image) {
  auto it = loads_.find(media);
  if (it == loads_.end()) return;
  // Stored in the record first, so a picture that arrives while no grid exists is picked up by the
  // next build.
  it->image = image;
  if (AlbumMediaView* tile = tileOf(media)) tile->setImage(image);
}

void IMMessageAlbumItem::applyGif(const AlbumMedia* media, const foundation::AnimatedPicturePtr& gif) {
  auto it = loads_.find(media);
  if (it == loads_.end()) return;
  it->gifImage = gif;
  if (AlbumMediaView* tile = tileOf(media)) tile->setGifImage(gif);
}

bool IMMessageAlbumItem::doLoadImage(const std::shared_ptr<AlbumMedia>& media, AlbumMediaView& tile) {
  const auto payload = payloadOf(media);
  if (!payload) return false;
  // The presence of either key decides, whatever its value, and the thumbnail is then not tried.
  if (payload->contains(QLatin1String(kGifPath)) || payload->contains(QLatin1String(kGifKey))) {
    doLoadGIFImage(media, tile, *payload);
    // True even when no GIF can be had, so buildView() puts no expired cover on the tile.
    return true;
  }
  MediaLoad& load = loadOf(media);
  // A picture loaded before, a load under way or one that ended: nothing starts again.
  if (!load.image.isNull()) {
    tile.setImage(load.image);
    return true;
  }
  // The tile stays empty for now; applyImage() fills whichever tile stands for the photo when the
  // load ends.
  if (load.thumb == LoadState::Running) return true;
  // Repeats the earlier answer, so a rebuilt tile gets the same cover, or none, without a new
  // attempt.
  if (load.thumb != LoadState::Idle) return load.shown;

  const QString thumbPath = payload->value(QLatin1String(kThumbPath)).toString();
  if (const QImage hit =
          thumbPath.isEmpty() ? QImage() : DNMRMediaFileManager::instance().imageFromCacheForKey(thumbPath);
      !hit.isNull()) {
    load.thumb = LoadState::Done;
    load.shown = true;
    load.image = hit;
    tile.setImage(hit);
    return true;
  }
  QPointer<IMMessageAlbumItem> self(this);
  // The callbacks only compare this address with keys and never dereference it; the QPointer
  // beside it covers an item destroyed before the load ends.
  const AlbumMedia* key = media.get();
  if (const QString path = photoloads::existingMediaFile(thumbPath); !path.isEmpty()) {
    // Set before the read starts, so that a callback could not have its Done or Failed overwritten
    // by Running.
    load.thumb = LoadState::Running;
    load.shown = true;
    photoloads::readPicture(path, [self, key, thumbPath](const QImage& picture, const QString& error) {
      if (!self || !self->loads_.contains(key)) return;
      if (!error.isEmpty()) DLogDebug("IMMessageAlbumItem read thumbnail error:%@", error);
      self->loads_[key].thumb = picture.isNull() ? LoadState::Failed : LoadState::Done;
      if (picture.isNull()) return;
      self->applyImage(key, picture);
      // Cached under the path, where the lookup above finds it when another item shows the same
      // file.
      DNMRMediaFileManager::instance().storeImage(picture, thumbPath);
    });
    return true;
  }
  if (photoloads::mayFetch(*payload, media->time)) {
    load.thumb = LoadState::Running;
    load.shown = true;
    photoloads::downloadThumb(
        media, [self, key](const std::optional<QByteArray>& data, int state, const QString& text) {
          if (!self || !self->loads_.contains(key)) return;
          // Bytes that do not decode give a null image and so count as a failure, just like an
          // unsuccessful state.
          const QImage picture = state == photoloads::kStateSuccess && data ? QImage::fromData(*data) : QImage();
          self->loads_[key].thumb = picture.isNull() ? LoadState::Failed : LoadState::Done;
          if (picture.isNull()) return;
          self->applyImage(key, picture);
          // The cache key comes from the text handed back with the download, not from the payload
          // read at the start. If that text does not parse, the picture is shown but not cached.
          if (const auto updated = photoloads::parseObject(text))
            DNMRMediaFileManager::instance().storeImage(picture, updated->value(QLatin1String(kThumbPath)).toString());
        });
    return true;
  }
  // With no cached picture, file or permitted download, false brings up the expired cover, and
  // Failed stops later builds from trying again.
  load.thumb = LoadState::Failed;
  load.shown = false;
  return false;
}

void IMMessageAlbumItem::doLoadGIFImage(const std::shared_ptr<AlbumMedia>& media, AlbumMediaView& tile,
                                        const QJsonObject& payload) {
  MediaLoad& load = loadOf(media);
  if (load.gifImage) {
    tile.setGifImage(load.gifImage);
    return;
  }
  // A running load will deliver through applyGif(), and a failed one is not repeated.
  if (load.gif != LoadState::Idle) return;
  const QString gifPath = payload.value(QLatin1String(kGifPath)).toString();
  if (auto hit = photoloads::gifFromCache(gifPath)) {
    load.gif = LoadState::Done;
    load.gifImage = hit;
    tile.setGifImage(hit);
    return;
  }
  QPointer<IMMessageAlbumItem> self(this);
  const AlbumMedia* key = media.get();
  if (const QString path = photoloads::existingMediaFile(gifPath); !path.isEmpty()) {
    load.gif = LoadState::Running;
    photoloads::readFile(path, [self, key, gifPath](const std::optional<QByteArray>& data, const QString& error) {
      if (!self || !self->loads_.contains(key)) return;
      if (!data) DLogDebug("IMMessageAlbumItem read GIF error:%@", error);
      auto gif = data ? photoloads::gifFromData(*data, gifPath) : nullptr;
      self->loads_[key].gif = gif ? LoadState::Done : LoadState::Failed;
      if (gif) self->applyGif(key, gif);
    });
    return;
  }
  if (photoloads::mayFetch(payload, media->time)) {
    load.gif = LoadState::Running;
    photoloads::downloadGif(media, [self, key](const std::optional<QByteArray>& data, int state, const QString& text) {
      if (!self || !self->loads_.contains(key)) return;
      foundation::AnimatedPicturePtr gif;
      if (state == photoloads::kStateSuccess && data) {
        const auto updated = photoloads::parseObject(text);
        // Text that does not parse does not lose the GIF: the bytes are still decoded, only
        // without a path.
        gif = photoloads::gifFromData(*data, updated ? updated->value(QLatin1String(kGifPath)).toString() : QString());
      }
      self->loads_[key].gif = gif ? LoadState::Done : LoadState::Failed;
      if (gif) self->applyGif(key, gif);
    });
    return;
  }
  // Nothing to be had: the tile stays empty, without a cover.
  load.gif = LoadState::Failed;
}

// ---- refreshing the tiles ----

void IMMessageAlbumItem::reloadMediaView(const QList<std::shared_ptr<MessageProtocol>>& selectObjects) {
  IMMessageAlbumItemDelegate* chatView = delegate();
  // Without a built grid the loop does nothing and only the redraw request at the end remains.
  for (qsizetype i = 0; i < cacheMediaViews_.size() && i < medias.size(); ++i) {
    const std::shared_ptr<AlbumMedia>& m = medias[i];
    AlbumMediaView& t = *cacheMediaViews_[i];
    if (!m) continue;
    // 1.
    if (removedByAdmin(*m)) t.beAdminDeleteView.hidden = false;
    // 2. The bar is emptied, so counts taken away since the last refresh are not drawn again.
    IMTableCellFeedbackView& bar = t.jsqFeedbackView();
    bar.clearSubView();
    const auto feedback = photoloads::parseObject(m->feedback_record());
    const QJsonValue type = feedback ? feedback->value(QStringLiteral("feedback_type")) : QJsonValue();
    if (feedback && type.isDouble() && type.toDouble() == 1 && feedback->contains(QStringLiteral("feedback_value"))) {
      t.feedbackHidden = false;
      bar.setupEmojiInfo(feedbackCounts(feedback->value(QStringLiteral("feedback_value"))));
    } else {
      bar.setupEmojiInfo({});
    }
    // 3.
    std::optional<QString> tooltip;
    if (chatView) tooltip = chatView->mediaViewGetFeedbackTooltipMedia(m, this);
    bar.layoutEmojiInfo();
    bar.setupTooltop(tooltip.value_or(QString()));
    // Reacting needs a record that has a global id and whose show is 1.
    bar.setEnableFeedback(m->global_id.has_value() && m->show == 1);
    // 4.
    if (m->checkChatIsExpired()) {
      t.redoImageView.hidden = false;
      t.inProgressImageView.hidden = true;
    } else {
      t.redoImageView.hidden = true;
      t.inProgressImageView.hidden = !m->checkIsSending();
      if (!t.inProgressImageView.hidden) t.reloadInprogressView();
    }
    // 5.
    if (selectMode) {
      // A photo with a redo or sending mark shows no selection mark, even if it is among the
      // selected records.
      if (t.redoImageView.hidden && t.inProgressImageView.hidden) {
        t.selectedImageView.hidden = false;
        // -1 means not selected; otherwise this is the position counted from 1, so the record at
        // index 2 of selectObjects gets 3.
        int serial = -1;
        for (qsizetype s = 0; s < selectObjects.size(); ++s) {
          const auto& chosen = selectObjects[s];
          if (chosen && (chosen.get() == m.get() || chosen->isEqual(*m))) {
            serial = static_cast<int>(s) + 1;
            break;
          }
        }
        t.setSelected(serial > 0, isCountingMode, serial);
      } else {
        t.selectedImageView.hidden = true;
        t.selectedLabel.hidden = true;
      }
    } else {
      t.selectedImageView.hidden = true;
      t.selectedLabel.hidden = true;
    }
  }
  // The forwarded strip is hidden while photos are being selected and returns on the first refresh
  // after that.
  if (cacheView_) cacheView_->maskHidden = selectMode;
  Q_EMIT needsDisplay();
}

QImage IMMessageAlbumItem::getImageByAlbumMedia(const std::shared_ptr<AlbumMedia>& media) const {
  const qsizetype index = medias.indexOf(media);
  if (index < 0 || index >= cacheMediaViews_.size()) return {};
  return cacheMediaViews_[index]->cacheImage();
}

// ---- clicks ----

int IMMessageAlbumItem::indexOfTile(const AlbumMediaView* view) const {
  // A tile whose index lies past a shortened media list answers -1, so the click handlers drop the
  // click instead of reading outside medias.
  for (qsizetype i = 0; i < cacheMediaViews_.size(); ++i)
    if (cacheMediaViews_[i].get() == view) return i < medias.size() ? static_cast<int>(i) : -1;
  return -1;
}

void IMMessageAlbumItem::onMediaViewLeftClick(AlbumMediaView* view) {
  const int index = indexOfTile(view);
  if (index < 0) return;
  // The delegate is asked for at the moment of the click, so a chat view already destroyed gets no
  // call. The other click handlers follow the same path.
  if (IMMessageAlbumItemDelegate* chatView = delegate()) chatView->mediaViewLeftClickMedia(medias[index], this);
}

void IMMessageAlbumItem::onMediaViewRightClick(AlbumMediaView* view) {
  const int index = indexOfTile(view);
  if (index < 0) return;
  if (IMMessageAlbumItemDelegate* chatView = delegate()) chatView->mediaViewRightClickMedia(medias[index], this, index);
}

void IMMessageAlbumItem::onMediaViewFeedbackButtonClick(AlbumMediaView* view) {
  const int index = indexOfTile(view);
  if (index < 0) return;
  if (IMMessageAlbumItemDelegate* chatView = delegate())
    chatView->mediaViewFeedbackButtonClickMedia(medias[index], this);
}

void IMMessageAlbumItem::onMediaViewFeedbackResultButtonClick(AlbumMediaView* view) {
  const int index = indexOfTile(view);
  if (index < 0) return;
  if (IMMessageAlbumItemDelegate* chatView = delegate())
    chatView->mediaViewFeedbackResultClickMedia(medias[index], this);
}
