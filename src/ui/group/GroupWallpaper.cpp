#include "ui/group/GroupWallpaper.h"

#include <QEvent>
#include <QPointer>

#include "core/filetransfer/DataTransferHandler.h"
#include "core/foundation/Log.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/DispatchQueue.h"
#include "platform/Format.h"
#include "ui/chat/ChatWallpaper.h"
#include "ui/chat/IMBackgroundView.h"
#include "ui/chat/IMTableView.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/group/GroupIMViewController.h"

using platform::DispatchQueue;

namespace groupwallpaper {

namespace {

Download& testDownload() {
  static Download d;
  return d;
}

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

}  // namespace

QString groupBackgroundCacheKey(qint64 groupId) {
  return platform::stringWithFormat("groupbackground#%lu", static_cast<quint64>(groupId));
}

bool isSetName(const QString& name) {
  return !name.isEmpty() && name != QLatin1String("0");
}

void setDownloadForTesting(Download d) {
  testDownload() = std::move(d);
}

}  // namespace groupwallpaper

using namespace groupwallpaper;

GroupWallpaper& GroupIMViewController::wallpaper() {
  if (!wallpaper_) wallpaper_ = std::make_shared<GroupWallpaper>(*this);
  return *wallpaper_;
}

void GroupIMViewController::updateBGImageView() {
  wallpaper().updateBGImageView();
}

void GroupIMViewController::closeExportChatHistoryVC() {
  if (exportChatHistoryWindowViewController)
    runModalForWindow(exportChatHistoryWindowViewController, exportChatHistoryViewController, true);
  exportChatHistoryViewController = nullptr;
}

GroupWallpaper::GroupWallpaper(GroupIMViewController& view) : vc_(view) {
  backgroundView_ = new IMBackgroundView(&vc_);
  backgroundView_->hide();
  backgroundView_->setGeometry(vc_.tableView()->geometry());
  backgroundView_->lower();
  // The picture follows the table wherever the layout puts it.
  vc_.tableView()->installEventFilter(this);
}

GroupWallpaper::~GroupWallpaper() = default;

bool GroupWallpaper::eventFilter(QObject* watched, QEvent* event) {
  if (watched == vc_.tableView() && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
    backgroundView_->setGeometry(vc_.tableView()->geometry());
    backgroundView_->lower();
  }
  return QObject::eventFilter(watched, event);
}

void GroupWallpaper::show(const QImage& image) {
  chatwallpaper::applyWallpaper(vc_.tableView(), backgroundView_, image);
}

void GroupWallpaper::updateBGImageView() {
  const quint64 generation = ++generation_;
  const GroupInfoPtr group = vc_.roomInfo_;
  if (!vc_.canUseBG() || !group) {
    show(QImage());
    return;
  }
  const QString groupFileName = group->bgFileName;
  if (isSetName(groupFileName)) return showNamed(groupFileName, groupFileName, generation);
  if (isSetName(group->backgroundKey) && group->groupId)
    return showGroupPhoto(group->backgroundKey, *group->groupId, generation);
  const QString account = LoginManager::instance().loginAccountName();
  QPointer<GroupIMViewController> weakView(&vc_);
  // The preference is read off the GUI thread.
  DispatchQueue::global()->async([weakView, account, groupFileName, generation] {
    const QString global = AccountPreferenceManager::instance().getGlobalChatroomBackgroundFileName(account);
    DispatchQueue::main()->async([weakView, global, groupFileName, generation] {
      if (weakView && weakView->wallpaper().current(generation))
        weakView->wallpaper().showNamed(global, groupFileName, generation);
    });
  });
}

void GroupWallpaper::showGroupPhoto(const QString& key, qint64 groupId, quint64 generation) {
  DNMRMediaFileManager& files = DNMRMediaFileManager::instance();
  const QString cacheKey = groupBackgroundCacheKey(groupId);
  const QImage cached = files.imageFromCacheForKey(cacheKey);
  if (!cached.isNull()) return show(cached);
  const QString path = DNMRMediaFileManager::getProfilePathByFileName(key);
  if (path.isNull()) {
    DLogWarn("group wallpaper: the group photo key names no file");
    return;
  }
  QPointer<GroupIMViewController> weakView(&vc_);
  const auto apply = [weakView, cacheKey, generation](const QImage& image, const QByteArray& downloaded,
                                                      const QString& photoKey) {
    DispatchQueue::main()->async([weakView, cacheKey, generation, image, downloaded, photoKey] {
      if (!weakView) return;
      GroupWallpaper& wallpaper = weakView->wallpaper();
      if (!downloaded.isNull()) {
        // Kept whichever wallpaper shows by now.
        wallpaper.updateGroupBackgroundPhoto(downloaded, photoKey);
      } else {
        DNMRMediaFileManager::instance().storeImage(image, cacheKey);
      }
      if (wallpaper.current(generation)) wallpaper.show(image);
    });
  };
  files.getDatabyPath(
      path, false,
      [apply, key](const std::optional<QByteArray>& data, const std::optional<platform::Error>&) {
        const QImage stored = data ? chatwallpaper::readWallpaperImage(*data) : QImage();
        if (!stored.isNull()) return apply(stored, QByteArray(), key);
        // Not here (or not a picture): the file store has it.
        download(key, [apply, key](const std::optional<QByteArray>& fetched, qint64 status) {
          if (status != 1 || !fetched || fetched->isEmpty()) {
            DLogWarn("group wallpaper: the group photo could not be downloaded (%d)", static_cast<int>(status));
            return;
          }
          const QImage image = chatwallpaper::readWallpaperImage(*fetched);
          if (image.isNull()) return;
          apply(image, *fetched, key);
        });
      },
      DispatchQueue::global());
}

void GroupWallpaper::showNamed(const QString& name, const QString& groupFileName, quint64 generation) {
  if (name.isEmpty()) return show(QImage());
  if (DNMRMediaFileManager::isDefaultBGFileName(name)) return show(StyleUtil::getImageByName(name));
  const QString mediaPath = DNMRMediaFileManager::getFilePathByFileName(name);
  QPointer<GroupIMViewController> weakView(&vc_);
  const auto finish = [weakView, name, generation](const QImage& image, bool cache) {
    DispatchQueue::main()->async([weakView, name, generation, image, cache] {
      if (!weakView || !weakView->wallpaper().current(generation)) return;
      if (cache) DNMRMediaFileManager::instance().storeImage(image, name);
      weakView->wallpaper().show(image);
    });
  };
  const auto fromDocuments = [finish, groupFileName] {
    const std::optional<QString> path = chatwallpaper::customWallpaperPath(groupFileName);
    const QImage image = path ? chatwallpaper::readWallpaperImage(*path) : QImage();
    // Nothing found anywhere: the background stays as it was.
    if (!image.isNull()) finish(image, false);
  };
  if (mediaPath.isNull()) {
    DispatchQueue::global()->async(fromDocuments);
    return;
  }
  DNMRMediaFileManager::instance().getDatabyPath(
      mediaPath, false,
      [finish, fromDocuments](const std::optional<QByteArray>& data, const std::optional<platform::Error>&) {
        const QImage image = data ? chatwallpaper::readWallpaperImage(*data) : QImage();
        if (!image.isNull())
          finish(image, true);
        else
          fromDocuments();
      },
      DispatchQueue::global());
}

void GroupWallpaper::updateGroupBackgroundPhoto(const QByteArray& data, const QString& photoKey) {
  const GroupInfoPtr group = vc_.roomInfo_;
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

void GroupWallpaper::wallPaperChangeNotif(const platform::Notification& notification) {
  if (notification.object.metaType() != QMetaType::fromType<GroupInfoPtr>()) return;
  const GroupInfoPtr changed = notification.object.value<GroupInfoPtr>();
  const GroupInfoPtr group = vc_.roomInfo_;
  if (!changed || !group || !changed->groupId || changed->groupId != group->groupId) return;
  const quint64 generation = ++reloadGeneration_;
  const auto stored = std::make_shared<GroupInfo>(*group);
  QPointer<GroupIMViewController> weakView(&vc_);
  // The stored columns are read off the GUI thread; the shown record takes the wallpaper's.
  DispatchQueue::global()->async([weakView, group, stored, generation] {
    stored->updateNewPropertyFromDB();
    DispatchQueue::main()->async([weakView, group, stored, generation] {
      if (!weakView || weakView->roomInfo_ != group || weakView->wallpaper().reloadGeneration_ != generation) return;
      group->bgFileName = stored->bgFileName;
      group->backgroundKey = stored->backgroundKey;
      weakView->updateBGImageView();
    });
  });
}
