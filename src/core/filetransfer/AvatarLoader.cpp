/*
 * Answers avatar requests in steps: keys that mean no photo are settled first, then the image
 * cache is asked, and a miss goes to load(), which joins a running load or queues
 * readFileOrDownload(). That falls back to download() when the file yields no image, and finish()
 * hands the result to the waiters. mutex_ guards the load table, the row pictures and the row
 * failures, and is not held while files are read, images decoded or waiters called.
 */
#include "core/filetransfer/AvatarLoader.h"

#include <QColor>
#include <QPainter>
#include <chrono>
#include <vector>

#include "core/foundation/AvatarColors.h"
#include "core/foundation/AvatarInitials.h"
#include "core/foundation/Log.h"
#include "core/services/ContactServerSync.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/DispatchQueue.h"

namespace filetransfer {

namespace {

// Row pictures kept in memory, in bytes.
constexpr int kRowPictureBudget = 32 * 1024 * 1024;

QColor avatarColor(qint64 n) {
  // The '#' is needed because QColor would read a bare string as a colour name.
  return QColor(QLatin1Char('#') + foundation::avatarColorHex(n));
}

QImage drawInitials(const QSize& size, const QString& text, const QFont& font, const QColor& color) {
  // A painter cannot draw on an image without pixels, so an empty size ends here with a null
  // image.
  if (size.width() <= 0 || size.height() <= 0) return QImage();
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.fillRect(image.rect(), color);
  painter.setPen(Qt::white);
  painter.setFont(font);
  painter.drawText(QRectF(QPointF(0, 0), QSizeF(size)), Qt::AlignCenter | Qt::TextSingleLine, text);
  return image;
}

QFont systemFont(int size) {
  QFont font;
  font.setPointSize(size);
  return font;
}

// Taken from the steady clock, so a change of the system time neither shortens nor prolongs the
// retry pause of rowAvatarImage(). The values mean nothing outside this run and must not be
// stored.
qint64 nowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

QImage decode(const QByteArray& data) {
  if (data.isEmpty()) return QImage();
  return QImage::fromData(data);
}

// Limits the shorter side to kRowPictureSide and keeps the proportions: 400x300 becomes about
// 213x160. Pictures whose shorter side is 160 or less come back unchanged, so small ones are not
// blown up.
QImage rowPicture(const QImage& image) {
  const int side = std::min(image.width(), image.height());
  if (side <= AvatarLoader::kRowPictureSide) return image;
  // Scaled so that the shorter side fits: rows draw the centre square.
  return image.width() <= image.height()
             ? image.scaledToWidth(AvatarLoader::kRowPictureSide, Qt::SmoothTransformation)
             : image.scaledToHeight(AvatarLoader::kRowPictureSide, Qt::SmoothTransformation);
}

}  // namespace

// One load in progress, shared by the requests that wait for it. The keys are set before the load
// is published in loading_ and do not change afterwards, so they can be read without the lock;
// waiters may be touched only under mutex_ while the load is in the table.
struct AvatarLoader::Load {
  Kind kind = Kind::User;
  QString photoKey;
  QString cacheKey;
  QString tableKey;
  std::vector<ImageCallback> waiters;
};

AvatarLoader& AvatarLoader::instance() {
  static AvatarLoader loader;
  return loader;
}

void AvatarLoader::install() {
  ContactServerSync::setImageCacheRemover(
      [](const QString& key) { DNMRMediaFileManager::instance().removeImageForKey(key); });
}

AvatarLoader::AvatarLoader() : rowPictures_(kRowPictureBudget) {}

AvatarLoader::~AvatarLoader() = default;

bool AvatarLoader::isNoPhotoKey(const QString& photoKey) {
  // "0" must match as a whole, while the two markers count anywhere in the key: "10" is a real
  // photo key, "x_NEED_CHECK_PHOTO" is not.
  return photoKey.isEmpty() || photoKey == QLatin1String("0") || photoKey.contains(QLatin1String(kNeedCheckPhoto)) ||
         photoKey.contains(QLatin1String(kUserAlivePhotoKey));
}

QString AvatarLoader::groupCacheKey(qint64 groupId) {
  // The id is written as unsigned, so a negative one gives a large number: -1 becomes
  // "chatroom#18446744073709551615". Code that builds this key elsewhere has to do the same to hit
  // the same cache entry.
  return QStringLiteral("chatroom#%1").arg(static_cast<quint64>(groupId));
}

QString AvatarLoader::profilePhotoPath(const QString& photoKey) {
  return DNMRMediaFileManager::getProfilePathByFileName(photoKey);
}

QImage AvatarLoader::initialsImage(const QSize& size, const QString& accountName, const QString& displayName,
                                   const QFont& font) {
  return drawInitials(size, foundation::personInitials(displayName), font,
                      QColor(QLatin1Char('#') + foundation::personAvatarColorHex(accountName)));
}

QImage AvatarLoader::groupInitialsImage(const QSize& size, const QString& groupName, qint64 groupId,
                                        const QFont& font) {
  return drawInitials(size, foundation::groupInitials(groupName), font, avatarColor(groupId));
}

// --- By photo key ---

void AvatarLoader::getLocalAvatarImageByPhotoKey(const QString& photoKey, ImageCallback callback) {
  if (isNoPhotoKey(photoKey)) {
    DLogInfo("getLocalAvatarImageByPhotoKey no photo");
    // Even an answer known at once is queued, so the callback does not run inside the caller's own
    // call.
    platform::DispatchQueue::global()->async([callback] {
      if (callback) callback(QImage());
    });
    return;
  }
  const QImage cached = DNMRMediaFileManager::instance().imageFromCacheForKey(photoKey);
  if (!cached.isNull()) {
    DLogInfo("getLocalAvatarImageByPhotoKey from cache");
    platform::DispatchQueue::global()->async([callback, cached] {
      if (callback) callback(cached);
    });
    return;
  }
  load(Kind::User, photoKey, photoKey, std::move(callback));
}

void AvatarLoader::getLoginAvatarImage(ImageCallback callback) {
  getLocalAvatarImageByPhotoKey(LoginManager::instance().loginPhotoKey(), std::move(callback));
}

void AvatarLoader::getInappAccountAvatarImageByName(const QString& accountName, ImageCallback callback) {
  getLocalAvatarImageByPhotoKey(AccountPreferenceManager::instance().getPhotoKeyByAccountName(accountName),
                                std::move(callback));
}

// --- For views ---

QImage AvatarLoader::getUserAvatarImage(const QString& accountName, const QString& photoKey, const QSize& viewSize,
                                        const QString& displayName, ImageCallback completion) {
  if (isNoPhotoKey(photoKey)) {
    const QImage initials = initialsImage(viewSize, accountName, displayName, systemFont(kUserInitialsFontSize));
    // Here the completion runs before the function returns, on the caller's thread, unlike in
    // getLocalAvatarImageByPhotoKey(). A caller that uses both the completion and the return value
    // gets the same image twice. Initials are drawn anew on each call and not put in the cache.
    if (completion) completion(initials);
    return initials;
  }
  const QImage cached = DNMRMediaFileManager::instance().imageFromCacheForKey(photoKey);
  if (!cached.isNull()) {
    if (completion) completion(cached);
    return cached;
  }
  load(Kind::User, photoKey, photoKey, std::move(completion));
  return QImage();
}

QImage AvatarLoader::getGroupImage(qint64 groupId, const QString& photoKey, const QSize& viewSize,
                                   const QString& groupName, ImageCallback completion) {
  if (isNoPhotoKey(photoKey)) {
    const QImage initials = groupInitialsImage(viewSize, groupName, groupId, systemFont(kGroupInitialsFontSize));
    if (completion) completion(initials);
    return initials;
  }
  // The cache is asked by group, not by photo key, so a hit is whatever picture was last stored
  // for this group; the photo key matters only for loading.
  const QString cacheKey = groupCacheKey(groupId);
  const QImage cached = DNMRMediaFileManager::instance().imageFromCacheForKey(cacheKey);
  if (!cached.isNull()) {
    if (completion) completion(cached);
    return cached;
  }
  // A failed load leaves the view's picture as it is.
  load(Kind::Group, photoKey, cacheKey, [completion](const QImage& image) {
    if (completion && !image.isNull()) completion(image);
  });
  return QImage();
}

// Looks in the row pictures first, then at recent failures, then in the shared image cache, and
// only then loads. The arrived callback is used only when a load is started or joined; a picture
// in memory, no photo or a recent failure is answered by the return value alone.
QImage AvatarLoader::rowAvatarImage(const QString& photoKey, ImageCallback arrived) {
  if (isNoPhotoKey(photoKey)) return QImage();
  {
    std::lock_guard lock(mutex_);
    // Copied while the lock is held, since another thread's insert may evict the cached object and
    // leave the pointer dangling.
    if (const QImage* kept = rowPictures_.object(photoKey)) return *kept;
    const auto failed = rowFailures_.constFind(photoKey);
    if (failed != rowFailures_.constEnd()) {
      // With kRowRetrySeconds at 300 the pause is 300000 ms: a failure noted at 1000000 gives null
      // up to 1299999, and the call at 1300000 clears the note and tries again. Without the pause
      // each repaint would start a new load for a missing picture.
      if (nowMs() - failed.value() < qint64(kRowRetrySeconds) * 1000) return QImage();
      rowFailures_.erase(failed);
    }
  }
  // The lock has been released by now. That matters because load() takes the same non-recursive
  // mutex and would otherwise deadlock.
  const QImage cached = DNMRMediaFileManager::instance().imageFromCacheForKey(photoKey);
  if (!cached.isNull()) {
    const QImage picture = rowPicture(cached);
    std::lock_guard lock(mutex_);
    // The cost is the picture's size in bytes, matching the budget. A 160x160 picture at four
    // bytes a pixel costs 102400, so about 327 of them fit. QCache owns the object and may delete
    // it at once if it exceeds the budget, so the local copy is returned instead.
    rowPictures_.insert(photoKey, new QImage(picture), static_cast<int>(picture.sizeInBytes()));
    return picture;
  }
  // This waiter runs from finish() on the main queue. It records the outcome before telling the
  // row, so a repaint triggered by arrived finds the picture or the failure already noted.
  load(Kind::User, photoKey, photoKey, [this, photoKey, arrived](const QImage& image) {
    const QImage picture = image.isNull() ? QImage() : rowPicture(image);
    {
      std::lock_guard lock(mutex_);
      if (picture.isNull()) {
        rowFailures_.insert(photoKey, nowMs());
      } else {
        rowPictures_.insert(photoKey, new QImage(picture), static_cast<int>(picture.sizeInBytes()));
      }
    }
    if (arrived) arrived(picture);
  });
  return QImage();
}

// --- Own avatar files ---

void AvatarLoader::saveUserPhotoImageData(const QByteArray& data, const QString& photoKey) {
  const QString path = profilePhotoPath(photoKey);
  DNMRMediaFileManager& files = DNMRMediaFileManager::instance();
  files.saveData(
      data, path, false,
      [this, photoKey](const std::optional<platform::Error>& error) {
        if (error) {
          DLogInfo("save photo error %@", error->message);
          return;
        }
        // Both memory copies go only after the write has succeeded; dropping them earlier would
        // let a request in between load the old file again. After a failed write they stay as they
        // are.
        DNMRMediaFileManager::instance().removeImageForKey(photoKey);
        std::lock_guard lock(mutex_);
        rowPictures_.remove(photoKey);
      },
      platform::DispatchQueue::global());
}

void AvatarLoader::deleteUserPhotoImageByPhotoKey(const QString& photoKey) {
  const QString path = profilePhotoPath(photoKey);
  if (!path.isNull() && DNMRMediaFileManager::checkFileExistByPath(path))
    DNMRMediaFileManager::instance().deleteFileByPath(path, nullptr, platform::DispatchQueue::global());
  LoginManager& session = LoginManager::instance();
  const QString account = session.loginAccountName();
  // As the session's own key setter does: no avatar any more, so the cached own image goes too.
  AccountPreferenceManager::instance().setPhotoKey(QStringLiteral(""), account);
  DNMRMediaFileManager::instance().removeImageForKey(DNMRMediaFileManager::getProfilePhotoFileName());
}

void AvatarLoader::deleteUserPhotoImage() {
  deleteUserPhotoImageByPhotoKey(LoginManager::instance().loginPhotoKey());
}

// --- Loading ---

void AvatarLoader::load(Kind kind, const QString& photoKey, const QString& cacheKey, ImageCallback waiter) {
  // The group's cache key is part of a group's table key, since two groups may share a photo key
  // but store the picture under different names. Photo key "abc" gives "u|abc" for a user and
  // "g|chatroom#42|abc" for group 42.
  const QString tableKey =
      (kind == Kind::User ? QStringLiteral("u|") : QStringLiteral("g|") + cacheKey + u'|') + photoKey;
  std::shared_ptr<Load> started;
  {
    std::lock_guard lock(mutex_);
    // Lookup and insertion happen under one lock, so two simultaneous requests cannot both start a
    // load. The later one adds its waiter and leaves.
    if (const auto found = loading_.constFind(tableKey); found != loading_.constEnd()) {
      found.value()->waiters.push_back(std::move(waiter));
      return;
    }
    started = std::make_shared<Load>();
    started->kind = kind;
    started->photoKey = photoKey;
    started->cacheKey = cacheKey;
    started->tableKey = tableKey;
    started->waiters.push_back(std::move(waiter));
    loading_.insert(tableKey, started);
  }
  platform::DispatchQueue::global()->async([this, started] { readFileOrDownload(started); });
}

void AvatarLoader::readFileOrDownload(const std::shared_ptr<Load>& load) {
  const QString path = profilePhotoPath(load->photoKey);
  if (!path.isNull() && DNMRMediaFileManager::checkFileExistByPath(path)) {
    // A file that cannot be read, is empty or does not decode leaves the image null and falls
    // through to the download, so a damaged file does not block the avatar.
    const QImage image = decode(DNMRMediaFileManager::instance().getDatabyPath(path).value_or(QByteArray()));
    if (!image.isNull()) {
      DNMRMediaFileManager::instance().storeImage(image, load->cacheKey);
      finish(load, image);
      return;
    }
  }
  download(load);
}

void AvatarLoader::download(const std::shared_ptr<Load>& load) {
  auto done = [this, load](const std::optional<QByteArray>& data, qint64 code, const QString&) {
    // Success needs code 1, data, and bytes that decode as an image. Anything else ends the load
    // with a null image, and nothing is cached or written.
    const QImage image = code == 1 && data ? decode(*data) : QImage();
    if (image.isNull()) {
      finish(load, QImage());
      return;
    }
    DNMRMediaFileManager& files = DNMRMediaFileManager::instance();
    files.storeImage(image, load->cacheKey);
    // Group pictures are fetched again next time; only user avatars are kept on disk.
    if (load->kind == Kind::User) {
      const QString path = profilePhotoPath(load->photoKey);
      // The bytes are written as received, not encoded again from the image.
      if (!path.isNull()) files.saveData(*data, path);
    }
    // Comes after storing the image: until finish() removes the table entry, new requests join
    // this load instead of starting another.
    finish(load, image);
  };
  if (load->kind == Kind::User) {
    DLogInfo("getLocalAvatarImageByPhotoKey downloadWithKey: %@", load->photoKey);
    storage_.downloadUserPhotoFromS3WithKey(load->photoKey, done);
  } else {
    storage_.downloadChatroomPhotoFromS3WithKey(load->photoKey, done);
  }
}

// Each path of a load must end here exactly once; otherwise its entry stays in loading_ and later
// requests for the avatar wait without an answer.
void AvatarLoader::finish(const std::shared_ptr<Load>& load, const QImage& image) {
  std::vector<ImageCallback> waiters;
  {
    std::lock_guard lock(mutex_);
    loading_.remove(load->tableKey);
    // Removing the entry and taking the waiters under one lock means a request either gets into
    // this list or starts a new load; none can be added to a list already handed out.
    waiters.swap(load->waiters);
  }
  // The waiters run without the lock, since they may call back into the loader, as the one from
  // rowAvatarImage() does when it takes mutex_.
  platform::DispatchQueue::main()->async([waiters = std::move(waiters), image] {
    for (const ImageCallback& waiter : waiters)
      if (waiter) waiter(image);
  });
}

}  // namespace filetransfer
