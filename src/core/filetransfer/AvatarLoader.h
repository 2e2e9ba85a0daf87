#pragma once
// Avatars of accounts and groups: the picture of a photo key, found in the media file manager's
// image cache, then in the key's profile-photo file, then on file storage; a user or group with
// no photo gets an image of initials.
//
// User avatars are cached under their photo key and written to the profile-photo file once
// downloaded; group avatars are cached under "chatroom#<id>" and never written to disk. File
// reads and image decoding run on a background queue; answers that are not known at once come
// on the main queue. One load per avatar runs at a time: a request made while the same avatar
// is loading waits for that load, and every request is answered exactly once.
#include <QByteArray>
#include <QCache>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>

#include "core/filetransfer/StorageDownload.h"

namespace filetransfer {

class AvatarLoader {
 public:
  using ImageCallback = std::function<void(const QImage& image)>;

  static constexpr int kUserInitialsFontSize = 20;
  static constexpr int kGroupInitialsFontSize = 16;
  static constexpr const char* kNeedCheckPhoto = "NEED_CHECK_PHOTO";
  static constexpr const char* kUserAlivePhotoKey = "user_alive_photo_key";

  // The loader the application uses.
  static AvatarLoader& instance();
  // Registers the record seams this loader fills (image-cache removal of profile checks). Call
  // once at start.
  static void install();

  AvatarLoader();
  ~AvatarLoader();
  AvatarLoader(const AvatarLoader&) = delete;
  AvatarLoader& operator=(const AvatarLoader&) = delete;

  // A key that stands for no photo: null, empty, "0", or one containing "NEED_CHECK_PHOTO" or
  // "user_alive_photo_key".
  static bool isNoPhotoKey(const QString& photoKey);
  // The image-cache key of a group's avatar: "chatroom#<id>".
  static QString groupCacheKey(qint64 groupId);

  // Initials on the avatar colour: the first letter of the display name ("U" when empty) on the
  // colour of the account name; the first two letters of the group name ("G" when empty) on the
  // colour of the group id. A null image for an empty size.
  static QImage initialsImage(const QSize& size, const QString& accountName, const QString& displayName,
                              const QFont& font);
  static QImage groupInitialsImage(const QSize& size, const QString& groupName, qint64 groupId, const QFont& font);

  // The user avatar of a photo key, or a null image when there is none. No photo and cache hits
  // answer on a background queue; everything else on the main queue.
  void getLocalAvatarImageByPhotoKey(const QString& photoKey, ImageCallback callback);
  // The same for the signed-in account's photo key, and for an account signed in on this computer.
  void getLoginAvatarImage(ImageCallback callback);
  void getInappAccountAvatarImageByName(const QString& accountName, ImageCallback callback);

  // The avatar for a view of `viewSize`: the initials image (font size 20) for no photo, or the
  // cached picture, passed to the completion at once and returned. Otherwise answers a null image
  // and later passes the picture (null when none could be had) on the main queue. The completion
  // may be empty.
  QImage getUserAvatarImage(const QString& accountName, const QString& photoKey, const QSize& viewSize,
                            const QString& displayName, ImageCallback completion);
  // The same for a group (initials at font size 16), except that a late answer is given only when
  // a picture was had: a failed load leaves the view's image as it is.
  QImage getGroupImage(qint64 groupId, const QString& photoKey, const QSize& viewSize, const QString& groupName,
                       ImageCallback completion);

  // Writes an own avatar's profile-photo file (off the caller's thread); once written, the cached
  // picture of the key is dropped so that the next request reads the new file.
  void saveUserPhotoImageData(const QByteArray& data, const QString& photoKey);
  // Deletes the key's profile-photo file when there is one and clears the signed-in account's
  // photo key; the second form does it for the signed-in account's key.
  void deleteUserPhotoImageByPhotoKey(const QString& photoKey);
  void deleteUserPhotoImage();

  // For list rows that repaint often: the picture of a photo key when it is in memory (null
  // otherwise, after starting a load whose picture, or a null image, is passed to `arrived` once
  // on the main queue). Pictures handed out here stay answerable at once, scaled down to
  // kRowPictureSide; a key whose load failed is not tried again for kRowRetrySeconds.
  static constexpr int kRowPictureSide = 160;
  static constexpr int kRowRetrySeconds = 300;
  QImage rowAvatarImage(const QString& photoKey, ImageCallback arrived);

  // The profile-photo file of a key; null for a key that is no bare file name.
  static QString profilePhotoPath(const QString& photoKey);

 private:
  enum class Kind { User, Group };
  struct Load;
  void load(Kind kind, const QString& photoKey, const QString& cacheKey, ImageCallback waiter);
  void readFileOrDownload(const std::shared_ptr<Load>& load);
  void download(const std::shared_ptr<Load>& load);
  void finish(const std::shared_ptr<Load>& load, const QImage& image);

  StorageDownload storage_;
  std::mutex mutex_;
  QHash<QString, std::shared_ptr<Load>> loading_;
  QCache<QString, QImage> rowPictures_;
  QHash<QString, qint64> rowFailures_;  // photo key -> monotonic milliseconds of the failure
};

}  // namespace filetransfer
