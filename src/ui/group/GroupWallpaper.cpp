/*
 * Finds the picture behind a group chat. The shared photo is looked up in the image cache, then in
 * the profile file, then in the file store, each step tried only when the one before gave no
 * picture. Reads and downloads finish on other threads and come back to the GUI thread, which
 * fills the cache and shows the image if the view still exists. The GroupSource methods choose
 * between the group's own wallpaper and that photo, and refresh both names when the record
 * changes.
 */
#include "ui/group/GroupWallpaper.h"

#include <QPointer>

#include "core/filetransfer/DataTransferHandler.h"
#include "core/foundation/Log.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/DispatchQueue.h"
#include "platform/Format.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/group/GroupSource.h"

using platform::DispatchQueue;

namespace groupwallpaper {

namespace {

// Empty until a test sets it, and an empty function tests false, so download() then goes to the
// file store.
Download& testDownload() {
  static Download d;
  return d;
}

// With no transfer handler `done` is never called; the caller must not wait for it.
void download(const QString& key, std::function<void(const std::optional<QByteArray>&, qint64)> done) {
  if (testDownload()) return testDownload()(key, std::move(done));
  const auto handler = filetransfer::DataTransferHandler::hubHandler();
  if (!handler) {
    DLogWarn("group wallpaper: no file store to download the group photo from");
    return;
  }
  handler->storage().downloadChatroomPhotoFromS3WithKey(
      key, [done](const std::optional<QByteArray>& data, qint64 code, const QString&) { done(data, code); });
}

// The cached photo at once; else the profile file, else the store's copy, shown on the GUI thread
// while the view lives.
void showGroupPhoto(QPointer<GroupIMViewController> weakView, const QString& key, qint64 groupId,
                    std::function<void(const QImage&)> show) {
  DNMRMediaFileManager& files = DNMRMediaFileManager::instance();
  const QString cacheKey = groupBackgroundCacheKey(groupId);
  const QImage cached = files.imageFromCacheForKey(cacheKey);
  // On a cache hit `show` runs at once, before the caller gets control back; on the other paths it
  // runs later.
  if (!cached.isNull()) return show(cached);
  const QString path = DNMRMediaFileManager::getProfilePathByFileName(key);
  if (path.isNull()) {
    DLogWarn("group wallpaper: the group photo key names no file");
    return;
  }
  // Shared end of both slow paths. A null `downloaded` means the image came from the profile file,
  // so only the cache is filled; otherwise the file is rewritten too.
  const auto apply = [weakView, cacheKey, show](const QImage& image, const QByteArray& downloaded,
                                                const QString& photoKey) {
    // The view is tested inside the main-queue block, because it could be destroyed between the
    // read and this block.
    DispatchQueue::main()->async([weakView, cacheKey, show, image, downloaded, photoKey] {
      if (!weakView) return;
      if (!downloaded.isNull()) {
        // Kept whichever wallpaper shows by now.
        updateGroupBackgroundPhoto(weakView->roomInfo_, downloaded, photoKey);
      } else {
        DNMRMediaFileManager::instance().storeImage(image, cacheKey);
      }
      show(image);
    });
  };
  files.getDatabyPath(
      path, false,
      [apply, key](const std::optional<QByteArray>& data, const std::optional<platform::Error>&) {
        // A missing file and bytes that do not decode both give a null image, and both lead to the
        // download.
        const QImage stored = data ? chatwallpaper::readWallpaperImage(*data) : QImage();
        if (!stored.isNull()) return apply(stored, QByteArray(), key);
        // Not here (or not a picture): the file store has it.
        download(key, [apply, key](const std::optional<QByteArray>& fetched, qint64 status) {
          if (status != 1 || !fetched || fetched->isEmpty()) {
            DLogWarn("group wallpaper: the group photo could not be downloaded (%d)", static_cast<int>(status));
            return;
          }
          const QImage image = chatwallpaper::readWallpaperImage(*fetched);
          // Undecodable bytes stop here, so this path leaves the cached image and the file as they
          // were.
          if (image.isNull()) return;
          apply(image, *fetched, key);
        });
      },
      DispatchQueue::global());
}

}  // namespace

// Group 42 gives "groupbackground#42". The photo key is not part of it, so a group has one cache
// entry whatever its photo is called.
QString groupBackgroundCacheKey(qint64 groupId) {
  return platform::stringWithFormat("groupbackground#%lu", static_cast<quint64>(groupId));
}

bool isSetName(const QString& name) {
  return !name.isEmpty() && name != QLatin1String("0");
}

void setDownloadForTesting(Download d) {
  testDownload() = std::move(d);
}

// The two copies are written independently: the cache needs a group with an id and a decodable
// picture, the file only a usable path. The file gets the bytes as downloaded, not a re-encoded
// image.
void updateGroupBackgroundPhoto(const GroupInfoPtr& group, const QByteArray& data, const QString& photoKey) {
  const QImage image = chatwallpaper::readWallpaperImage(data);
  DNMRMediaFileManager& files = DNMRMediaFileManager::instance();
  if (group && group->groupId && !image.isNull()) {
    const QString cacheKey = groupBackgroundCacheKey(*group->groupId);
    files.removeImageForKey(cacheKey);
    files.storeImage(image, cacheKey);
  }
  const QString path = DNMRMediaFileManager::getProfilePathByFileName(photoKey);
  if (!path.isNull()) files.saveData(data, path, false, {}, DispatchQueue::global());
}

}  // namespace groupwallpaper

using namespace groupwallpaper;

void GroupIMViewController::closeExportChatHistoryVC() {
  if (exportChatHistoryWindowViewController)
    runModalForWindow(exportChatHistoryWindowViewController, exportChatHistoryViewController, true);
  exportChatHistoryViewController = nullptr;
}

// Three answers: nullopt when the view has no group, an empty string when the group has no
// wallpaper of its own, else its name. A stored "0" therefore comes back as "".
std::optional<QString> GroupSource::wallpaperKey() {
  const GroupInfoPtr group = view_.roomInfo_;
  if (!group) return std::nullopt;
  return isSetName(group->bgFileName) ? group->bgFileName : QString();
}

// False means there is nothing to fetch and `show` will not be called. True only means the search
// began; a failed download still ends without a call.
bool GroupSource::wallpaperPhoto(std::function<void(const QImage&)> show) {
  const GroupInfoPtr group = view_.roomInfo_;
  if (!group || !isSetName(group->backgroundKey) || !group->groupId) return false;
  showGroupPhoto(QPointer<GroupIMViewController>(&view_), group->backgroundKey, *group->groupId, std::move(show));
  return true;
}

void GroupSource::wallpaperChanged(const QVariant& object, std::function<void()> then) {
  if (object.metaType() != QMetaType::fromType<GroupInfoPtr>()) return;
  const GroupInfoPtr changed = object.value<GroupInfoPtr>();
  const GroupInfoPtr group = view_.roomInfo_;
  // The id of the changed record is known to be set here, so equality also proves that the shown
  // group has one.
  if (!changed || !group || !changed->groupId || changed->groupId != group->groupId) return;
  // Lets the newest change win: if changes 1 and 2 overlap, the read for 1 finds the counter at 2
  // and is dropped.
  const quint64 generation = ++wallpaperReads_;
  // The worker fills this copy, so the record the GUI thread is using is not written from another
  // thread.
  const auto stored = std::make_shared<GroupInfo>(*group);
  QPointer<GroupIMViewController> weakView(&view_);
  // The stored columns are read off the GUI thread; the shown record takes the wallpaper's.
  DispatchQueue::global()->async([this, weakView, group, stored, generation, then = std::move(then)] {
    stored->updateNewPropertyFromDB();
    DispatchQueue::main()->async([this, weakView, group, stored, generation, then] {
      // The weak pointer has to be tested first, since the next test goes through it. Comparing
      // the record pointers drops the result when the view has moved to another record.
      if (!weakView || weakView->roomInfo_ != group || wallpaperReads_ != generation) return;
      // Only these two fields are taken over; whatever else the read refreshed stays in the copy.
      group->bgFileName = stored->bgFileName;
      group->backgroundKey = stored->backgroundKey;
      then();
    });
  });
}
