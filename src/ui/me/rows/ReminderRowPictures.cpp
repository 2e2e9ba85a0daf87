/*
 * Answers a painted row at once with the picture at hand, or with an empty one, and starts a fetch
 * when one is needed. pictureFor looks in the cache, then in the set of running loads, and only
 * then picks a loader by the kind of row. Loader callbacks hand their results to the GUI thread
 * through onMain, so cache_ and loading_ need no lock. A result that arrives is stored and
 * `changed` is called, and the repaint that follows finds the picture in the cache. The thumbnail
 * lookup is shared by all instances and has its own mutex.
 */
#include "ui/me/rows/ReminderRowPictures.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <mutex>

#include "core/filetransfer/ArchiveCaps.h"
#include "core/filetransfer/StorageDownload.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/session/LoginManager.h"
#include "core/stickers/Sticker.h"
#include "platform/DispatchQueue.h"
#include "platform/Numbers.h"
#include "ui/foundation/AnimatedPicture.h"
#include "ui/foundation/PaintedMovies.h"
#include "ui/schedule/ScheduleFileFetch.h"
#include "ui/schedule/ScheduleGifPicture.h"

namespace {

// Built on first use, so a lookup may be registered even while other static objects are being set
// up.
std::mutex& lookupMutex() {
  static std::mutex mutex;
  return mutex;
}
// Touch the slot only with lookupMutex held.
ReminderRowPictures::ThumbnailLookup& lookupSlot() {
  static ReminderRowPictures::ThumbnailLookup lookup;
  return lookup;
}
// Returns a copy, so the lookup runs without the lock: one that registers another lookup cannot
// deadlock, and one replaced during a call lives on in the copy.
ReminderRowPictures::ThumbnailLookup currentLookup() {
  std::lock_guard<std::mutex> lock(lookupMutex());
  return lookupSlot();
}

// The weak pointer is tested on the main queue, the thread the object belongs to, so it cannot be
// destroyed between the test and the call. A result for a page already closed is dropped.
template <typename F>
void onMain(QPointer<ReminderRowPictures> weak, F f) {
  platform::DispatchQueue::main()->async([weak, f]() mutable {
    if (weak) f(weak.data());
  });
}

}  // namespace

// Replaces the lookup used before; an empty function turns thumbnails off again.
void ReminderRowPictures::setMessageThumbnailLookup(ThumbnailLookup lookup) {
  std::lock_guard<std::mutex> lock(lookupMutex());
  lookupSlot() = std::move(lookup);
}

bool ReminderRowPictures::hasMessageThumbnailLookup() {
  return static_cast<bool>(currentLookup());
}

QString ReminderRowPictures::cacheKey(const QVariantMap& record) {
  return record.value(QStringLiteral("ImageKey")).toString() + QLatin1Char('-') +
         record.value(QStringLiteral("MessageID")).toString();
}

// Sticker and GIF loads read msgInfo rather than topImageKey, so the uuid alone names their
// picture. For other rows the image key is part of the cache key, so a record that gets a new
// image key is looked up afresh.
QString ReminderRowPictures::cacheKey(const BVMeDetailMessageUIModel& model) {
  if (model.msgType == foundation::kTypeSticker || model.msgType == foundation::kTypeGif)
    return QStringLiteral("sticker-") + model.uuid;
  return model.topImageKey + QLatin1Char('-') + model.uuid;
}

// Entries are inserted at QCache's default cost of 1, so the limit counts pictures, not bytes.
ReminderRowPictures::ReminderRowPictures(QObject* parent) : QObject(parent), cache_(kCacheSize) {}

// Defined here because the header only forward-declares StorageDownload, and the unique_ptr needs
// the full type to delete it.
ReminderRowPictures::~ReminderRowPictures() = default;

filetransfer::StorageDownload& ReminderRowPictures::storage() {
  if (!storage_) storage_ = std::make_unique<filetransfer::StorageDownload>();
  return *storage_;
}

// A movie is asked for its current frame at each paint, so this must not be replaced by a kept
// image. Its still is not used for painting.
merows::RowPicture ReminderRowPictures::shown(const Picture& picture) {
  merows::RowPicture out;
  out.placeholder = picture.placeholder;
  if (!picture.movie) {
    out.image = picture.still;
    return out;
  }
  out.image = movies_.frame(*picture.movie);
  return out;
}

// The cache owns the new Picture and may delete older ones to make room, so no pointer from
// cache_.object may be held across this call. The insert comes before `changed`, so that a repaint
// finds the picture; one pushed out is fetched again when its row is next painted.
void ReminderRowPictures::store(const QString& key, const Picture& picture) {
  loading_.remove(key);
  cache_.insert(key, new Picture(picture));
  if (changed) changed();
}

merows::RowPicture ReminderRowPictures::pictureFor(const merows::RowObject& object) {
  if (const QVariantMap* record = merows::reminderOf(object)) {
    const QString key = cacheKey(*record);
    if (const Picture* cached = cache_.object(key)) return shown(*cached);
    if (!loading_.contains(key)) loadReminderThumbnail(*record, key);
    return {};
  }
  const auto model = merows::messageOf(object);
  if (!model) return {};
  const QString key = cacheKey(*model);
  if (const Picture* cached = cache_.object(key)) return shown(*cached);
  if (loading_.contains(key)) return {};
  // The order decides: a sticker or GIF goes by its type even when it has a global id, and a sent
  // message uses the thumbnail lookup even when its key starts with "schedule/".
  if (model->msgType == foundation::kTypeSticker || model->msgType == foundation::kTypeGif) {
    loadSticker(*model, key);
  } else if (model->globalId) {
    loadSentThumbnail(*model, key);
  } else if (model->topImageKey.startsWith(QLatin1String("schedule/"))) {
    loadUnsent(model, key);
  } else {
    // No sent message and no stored picture: the lost-picture mark.
    store(key, Picture{QImage(), nullptr, true});
  }
  // What a load settled at once (the lost mark) shows now.
  if (const Picture* settled = cache_.object(key)) return shown(*settled);
  return {};
}

void ReminderRowPictures::loadReminderThumbnail(const QVariantMap& record, const QString& key) {
  const auto lookup = currentLookup();
  loading_.insert(key);
  if (!lookup) return;  // stays empty until the thumbnails are there
  QPointer<ReminderRowPictures> weak(this);
  const QString imageKey = record.value(QStringLiteral("ImageKey")).toString();
  const qint64 messageId = record.value(QStringLiteral("MessageID")).toLongLong();
  lookup(imageKey, messageId, LoginManager::instance().loginAccountName(), [weak, key](const QImage& image) {
    onMain(weak, [key, image](ReminderRowPictures* self) {
      // A missing picture leaves the row empty and is asked again on a later showing.
      if (image.isNull()) {
        // `changed` is not called here: the repaint would ask for the missing picture again at
        // once, and so on without end.
        self->loading_.remove(key);
        return;
      }
      self->store(key, Picture{image, nullptr, false});
    });
  });
}

// The caller must have checked that globalId is set, as it is dereferenced here. Unlike a
// reminder, a null result is stored as the lost-picture mark, so it is not asked for again while
// it stays cached.
void ReminderRowPictures::loadSentThumbnail(const BVMeDetailMessageUIModel& model, const QString& key) {
  const auto lookup = currentLookup();
  if (!lookup) {
    // Stored within the call, so pictureFor finds the mark in its second cache lookup and paints
    // it right away.
    store(key, Picture{QImage(), nullptr, true});
    return;
  }
  loading_.insert(key);
  QPointer<ReminderRowPictures> weak(this);
  lookup(model.topImageKey, *model.globalId, LoginManager::instance().loginAccountName(),
         [weak, key](const QImage& image) {
           onMain(weak, [key, image](ReminderRowPictures* self) {
             self->store(key, Picture{image, nullptr, image.isNull()});
           });
         });
}

// Takes the shared pointer, not a reference, because the callback outlives this call and writes to
// the record.
void ReminderRowPictures::loadUnsent(const BVMeDetailMessageUIModel::Ptr& model, const QString& key) {
  loading_.insert(key);
  // The "schedule/" test was made on topImageKey, but when the record has a GIF key, that file is
  // fetched instead and unpacked under the GIF cap.
  const bool gif = !model->gifKey.isEmpty();
  const QString fetchKey = gif ? model->gifKey : model->topImageKey;
  const QString password = model->zipPassword;
  const qint64 cap = gif ? filetransfer::archivecaps::kGif : filetransfer::archivecaps::kThumbnail;
  QPointer<ReminderRowPictures> weak(this);
  schedulefetch::fetchPendingFile(
      storage(), fetchKey,
      [weak, model, key, password, cap, gif](const std::optional<QByteArray>& data, qint64 status) {
        std::optional<QByteArray> file;
        // A failed fetch or unzip leaves `file` unset and the picture empty, so both end in the
        // same null-still branch as an undecodable image.
        if (status == 1 && data) file = schedulefetch::unzipData(*data, password, cap);
        Picture picture;
        if (file) {
          const schedulegif::Thumbnail thumbnail = schedulegif::decodeThumbnail(*file, gif);
          picture.still = thumbnail.still;
          picture.movie = thumbnail.movie;
        }
        // Unpacking and decoding are done before this hop; the record is changed only after it, on
        // the thread where rows read it.
        onMain(weak, [model, key, picture](ReminderRowPictures* self) {
          if (picture.still.isNull()) {
            DLogError("error %@", QStringLiteral("schedule picture not fetched"));
            // The next reload of the rows treats the message as a text row.
            model->topImageKey = QStringLiteral("");
            self->loading_.remove(key);
            if (self->changed) self->changed();
            return;
          }
          self->store(key, picture);
        });
      });
}

// The early returns come before the key enters loading_, so a record without usable ids starts
// nothing and is parsed again at its next paint. Text that is no JSON object gives an empty object
// and ends in the same way.
void ReminderRowPictures::loadSticker(const BVMeDetailMessageUIModel& model, const QString& key) {
  if (model.msgInfo.isEmpty()) return;
  const QJsonObject info = QJsonDocument::fromJson(model.msgInfo.toUtf8()).object();
  if (model.msgType == foundation::kTypeGif) {
    loadGif(info.value(QStringLiteral("gif_key")).toString(), key);
    return;
  }
  const QJsonValue product = info.value(QStringLiteral("productId"));
  const QString stickerId = info.value(QStringLiteral("stickerId")).toString();
  if (product.isUndefined() || product.isNull() || stickerId.isEmpty()) return;
  // Without a sticker service of the row's own, a temporary sticker of the two ids.
  auto sticker =
      std::make_shared<Sticker>(QStringLiteral("temp"), platform::checkedInt64(product).value_or(0), stickerId);
  if (!sticker->hasPlainIds()) return;
  loading_.insert(key);
  QPointer<ReminderRowPictures> weak(this);
  // The block holds the sticker by shared pointer, which keeps it alive until its image has been
  // read.
  platform::DispatchQueue::global()->async([weak, sticker, key] {
    const QImage image = sticker->image();
    onMain(weak, [key, image](ReminderRowPictures* self) {
      if (image.isNull()) {
        self->loading_.remove(key);
        return;
      }
      self->store(key, Picture{image, nullptr, false});
    });
  });
}

void ReminderRowPictures::loadGif(const QString& gifKey, const QString& key) {
  if (gifKey.isEmpty()) return;
  loading_.insert(key);
  QPointer<ReminderRowPictures> weak(this);
  const auto show = [weak, key](const foundation::AnimatedPicturePtr& movie) {
    onMain(weak, [key, movie](ReminderRowPictures* self) {
      const QImage still = movie ? movie->firstFrame() : QImage();
      if (still.isNull()) {
        self->loading_.remove(key);
        return;
      }
      // A still image in a GIF's place is stored without a movie, so shown() paints the still and
      // no playback is started. A non-null still implies a non-null movie, which makes the call to
      // isAnimated valid.
      self->store(key, Picture{still, movie->isAnimated() ? movie : nullptr, false});
    });
  };
  schedulegif::loadRendition(gifKey, show);
}
