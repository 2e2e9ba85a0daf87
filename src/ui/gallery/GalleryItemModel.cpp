/*
 * Builds a gallery item from a message's payload and loads its thumbnail and full picture. Both
 * loads pass through resolvePaths first, because the resolved path serves as cache key and as disk
 * path; they then try the image cache, the file on disk and a download, in that order. Background
 * work gets copies of what it needs and a weak pointer, and the item's fields change only after
 * control is back on the GUI thread. When nothing local is found and the files are past their
 * days, markExpired flags the payload, and later thumbnail loads stop at that flag.
 */
#include "ui/gallery/GalleryItemModel.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <array>

#include "core/database/records/Chat.h"
#include "core/foundation/Log.h"
#include "core/groups/GroupChat.h"
#include "core/session/LoginManager.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/DispatchQueue.h"
#include "ui/foundation/OffGuiThread.h"
#include "ui/gallery/GalleryKeys.h"
#include "ui/gallery/GalleryServices.h"

namespace {

const QString kGifPath = QStringLiteral("gif_path");
const QString kImagePath = QStringLiteral("image_path");
const QString kThumbPath = QStringLiteral("thumb_path");
const QString kThumbKey = QStringLiteral("thumb_key");
const QString kMsg = QStringLiteral("msg");
const QString kExpired = QStringLiteral("expired");

// A null message or one without a readable dictionary gives an empty object, so lookups yield
// empty strings and 0 and the callers need no checks of their own.
QJsonObject payloadOf(const MessageProtocol* chat) {
  return chat ? chat->txtDict().value_or(QJsonObject()) : QJsonObject();
}

}  // namespace

GalleryItemModel::Ptr GalleryItemModel::initWithChat(const RowPtr& chat) {
  // The item has to be owned by a shared_ptr: without one, weak_from_this() in the loads would
  // give an empty pointer and their results would be dropped.
  auto item = std::make_shared<GalleryItemModel>();
  item->chat = chat;
  const QJsonObject payload = payloadOf(chat.get());
  const QString gif = payload.value(kGifPath).toString();
  const QString still = payload.value(kImagePath).toString();
  item->isGif = !gif.isEmpty();
  item->fileName_ = item->isGif ? gif : still;
  // Chosen by the key's presence, not its content. With "gif_path": "" and "image_path": "a.jpg",
  // fileName_ is "a.jpg" but largeName_ is empty, so fileURL can point to the still while the full
  // picture's load has no key and passes over cache and disk.
  item->largeName_ = payload.contains(kGifPath) ? gif : still;
  item->thumbName_ = payload.value(kThumbPath).toString();
  // Taken when the item is made, so the paths resolve under this account even if the login changes
  // before the first load.
  item->account_ = LoginManager::instance().loginAccountName();
  item->reuseKey = payload.value(kThumbKey).toString();
  const QString caption = payload.value(kMsg).toString();
  if (!caption.isEmpty()) item->caption = caption;
  // Only these two record types fill the reaction and chat fields; for other messages they keep
  // their defaults.
  const bool oneToOne = std::dynamic_pointer_cast<Chat>(chat) != nullptr;
  const bool group = std::dynamic_pointer_cast<GroupChat>(chat) != nullptr;
  if (oneToOne || group) {
    item->feedback_record = chat->feedback_record().isNull() ? QStringLiteral("") : chat->feedback_record();
    item->isGroup = group;
    item->globalID = chat->global_id;
    item->chatroomID = chat->chatroomId ? std::optional<qint64>(*chat->chatroomId) : std::nullopt;
    item->feedbackMsgOwner = chat->sender;
  }
  return item;
}

// Three cases: already resolved runs `done` before this call returns; a running job only queues
// it; otherwise the job is started. Callers must therefore cope with `done` running both inside
// the call and later.
void GalleryItemModel::resolvePaths(std::function<void(GalleryItemModel&)> done) {
  if (resolved_) {
    if (done) done(*this);
    return;
  }
  // Queued before the test for a running job, so callers that arrive meanwhile are served by that
  // job's result.
  if (done) waiting_.push_back(std::move(done));
  if (resolving_) return;
  resolving_ = true;
  std::weak_ptr<GalleryItemModel> weak = weak_from_this();
  foundation::runOffGuiThread(
      [account = account_, file = fileName_, large = largeName_, thumb = thumbName_] {
        // An empty name stays an empty path, which the loads read as "no file"; they test for it
        // before touching the cache or the disk.
        const auto path = [&account](const QString& name) {
          return name.isEmpty() ? QString() : DNMRMediaFileManager::getFilePathByFileName(name, account);
        };
        const QString filePath = path(file);
        // Equal names share one lookup; only a payload with an empty "gif_path" resolves a
        // different large path.
        return std::array<QString, 3>{filePath, large == file ? filePath : path(large), path(thumb)};
      },
      [weak](const std::array<QString, 3>& paths) {
        const Ptr self = weak.lock();
        if (!self) return;
        // The flags and paths are set before the waiting callbacks run, so a callback that calls
        // resolvePaths again is answered at once and starts no second job.
        self->resolved_ = true;
        self->resolving_ = false;
        // A download may have named the file already.
        if (self->fileURL.isEmpty() && !paths[0].isEmpty()) self->fileURL = QUrl::fromLocalFile(paths[0]);
        self->largePath_ = paths[1];
        self->thumbPath_ = paths[2];
        std::vector<std::function<void(GalleryItemModel&)>> waiting;
        // Moved to a local list first: the item keeps no finished callbacks, and nothing they do
        // to it can disturb the loop.
        waiting.swap(self->waiting_);
        for (const auto& then : waiting) then(*self);
      });
}

// Callers pass the result of a decode unchecked; refusing null here keeps a failed decode from
// being stored as a picture.
void GalleryItemModel::setThumbImageToCache(const QImage& image, const QString& key) {
  if (image.isNull() || key.isEmpty()) return;
  DNMRMediaFileManager::instance().storeImage(image, key);
}

QImage GalleryItemModel::getImageFromThumbCache(const QString& key) {
  if (key.isEmpty()) return QImage();
  return DNMRMediaFileManager::instance().imageFromCacheForKey(key);
}

// Holds only for the JSON number 1: a missing key, or the string "1", gives 0 from toInt().
bool GalleryItemModel::payloadExpired() const {
  return payloadOf(chat.get()).value(kExpired).toInt() == 1;
}

bool GalleryItemModel::filesAlive() const {
  return chat && chat->checkFileAliveByDays(gallery::kFileAliveDays);
}

// The worker holds just the path, not the item, so a closed gallery is not kept alive by a slow
// read. A null picture means either an unreadable file or data that does not decode; only the
// first is logged.
void GalleryItemModel::readImageFile(const QString& path, std::function<void(GalleryItemModel&, const QImage&)> done) {
  std::weak_ptr<GalleryItemModel> weak = weak_from_this();
  foundation::runOffGuiThread(
      [path] {
        QImage picture;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
          picture = QImage::fromData(file.readAll());
        } else {
          DLogWarn("gallery: picture file not readable: %s", qUtf8Printable(file.errorString()));
        }
        return picture;
      },
      [weak, done](const QImage& picture) {
        if (const Ptr self = weak.lock()) done(*self, picture);
      });
}

// The expired flag is tested before any path is resolved, so a marked message completes at once
// with a null image, even if a thumbnail is still on disk.
void GalleryItemModel::loadThumbImageCompletion(ImageCompletion completion) {
  if (payloadExpired()) {
    completion(QImage());
    return;
  }
  resolvePaths([completion](GalleryItemModel& self) { self.loadThumbResolved(completion); });
}

void GalleryItemModel::loadThumbResolved(const ImageCompletion& completion) {
  const QString key = thumbPath_;
  if (const QImage cached = getImageFromThumbCache(key); !cached.isNull()) {
    thumbImage = cached;
    completion(thumbImage);
    return;
  }
  if (!key.isEmpty() && QFile::exists(key)) {
    readImageFile(key, [key, completion](GalleryItemModel& self, const QImage& picture) {
      self.thumbImage = picture;
      setThumbImageToCache(picture, key);
      completion(self.thumbImage);
    });
    return;
  }
  if (filesAlive()) {
    std::weak_ptr<GalleryItemModel> weak = weak_from_this();
    // State 1 stores the decoded thumbnail, state 3 clears it, and any other state hands back the
    // one held so far.
    gallery::services().downloadThumb(chat, [weak, key, completion](const std::optional<QByteArray>& data, int state) {
      // Decoded here, off the GUI thread.
      const QImage picture = state == 1 && data ? QImage::fromData(*data) : QImage();
      platform::DispatchQueue::main()->async([weak, key, completion, picture, state] {
        const Ptr self = weak.lock();
        if (!self) return;
        if (state == 3) self->thumbImage = QImage();
        if (state == 1) {
          self->thumbImage = picture;
          setThumbImageToCache(picture, key);
        }
        completion(self->thumbImage);
      });
    });
    return;
  }
  // Reached only for a message not yet marked, since the caller stopped at the flag; the mark is
  // thus not written again on each load.
  markExpired();
  thumbImage = QImage();
  completion(QImage());
}

void GalleryItemModel::loadLargeImageCompletion(ImageCompletion completion) {
  resolvePaths([completion](GalleryItemModel& self) { self.loadLargeResolved(completion); });
}

void GalleryItemModel::loadLargeResolved(const ImageCompletion& completion) {
  // Unlike the thumbnail, the flag is consulted only after cache and disk: an expired message
  // still shows its full picture while a local copy exists, and only the download is barred.
  const bool expired = payloadExpired();
  const QString key = largePath_;
  if (const QImage cached = getImageFromThumbCache(key); !cached.isNull()) {
    image = cached;
    completion(image);
    return;
  }
  if (!key.isEmpty() && QFile::exists(key)) {
    readImageFile(key, [key, completion](GalleryItemModel& self, const QImage& picture) {
      self.image = picture;
      setThumbImageToCache(picture, key);
      completion(self.image);
    });
    return;
  }
  if (!expired && filesAlive()) {
    std::weak_ptr<GalleryItemModel> weak = weak_from_this();
    gallery::services().downloadPhoto(
        chat, [weak, key, completion](const QString& path, qint64 state, const QString& text) {
          // Read and decoded before the hop to the main queue, so the GUI thread receives a
          // finished picture.
          QImage picture;
          if (state == 1 && !path.isEmpty()) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly)) picture = QImage::fromData(file.readAll());
          }
          platform::DispatchQueue::main()->async([weak, key, completion, picture, state, path, text] {
            const Ptr self = weak.lock();
            if (!self) return;
            if (state == 3) {
              self->image = QImage();
            } else if (state == 1) {
              // A download without a picture ends the request: the view keeps what it shows.
              if (path.isEmpty() || picture.isNull()) return;
              self->image = picture;
              setThumbImageToCache(picture, key);
              // Replaces the address found by resolvePaths, so fileURL names the file that was
              // really downloaded.
              self->fileURL = QUrl::fromLocalFile(path);
            } else {
              DLogWarn("downLoadPhotoByMessageModel fail %s", qUtf8Printable(text));
            }
            completion(self->image);
          });
        });
    return;
  }
  if (!expired) markExpired();
  image = QImage();
  completion(QImage());
}

// The text in memory changes at once, so payloadExpired() is true when this returns, while the
// database follows later. The payload's other keys are kept.
void GalleryItemModel::markExpired() {
  if (!chat) return;
  QJsonObject payload = payloadOf(chat.get());
  payload.insert(kExpired, 1);
  chat->setText(QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact)));
  // The job holds its own reference to the message and a copy of the callable, so it can finish
  // after the item is gone.
  const RowPtr row = chat;
  const auto store = gallery::services().storeExpired;
  if (!store) return;
  // The database write waits on the account's write queue: never on the GUI thread.
  platform::DispatchQueue::global()->async([row, store] { store(row); });
}
