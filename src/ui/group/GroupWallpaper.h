#pragma once
// The wallpaper behind a group chat's messages: the user's own choice for the group, else the
// photo the group's administrators set for everyone, else the account's chat wallpaper. Images
// come from the media manager's memory cache, the local files or, for the group photo, the file
// store. Files are read and decoded off the GUI thread; only the newest choice is applied. Owned
// by the view (GroupIMViewController::wallpaper()).
#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "platform/NotificationCenter.h"

class GroupIMViewController;
class IMBackgroundView;

namespace groupwallpaper {

// The account's wallpaper when it has none of its own.
inline const QString kDefaultWallpaperName = QStringLiteral("wallpaper_00");
// "groupbackground#%lu" with the group id: the group photo's key in the image cache.
QString groupBackgroundCacheKey(qint64 groupId);
// nil, "" and "0" name no wallpaper and no photo.
bool isSetName(const QString& name);

// Downloads a group photo by its key: `done` gets the data and the store's status (1: success),
// on any thread. The file store unless a test says otherwise.
using Download = std::function<void(const QString& key,
                                    std::function<void(const std::optional<QByteArray>& data, qint64 status)> done)>;
void setDownloadForTesting(Download download);

}  // namespace groupwallpaper

class GroupWallpaper : public QObject {
  Q_OBJECT

 public:
  explicit GroupWallpaper(GroupIMViewController& view);
  ~GroupWallpaper() override;

  // Behind the message table, as large as it.
  IMBackgroundView* backgroundView() const { return backgroundView_; }
  void updateBGImageView();
  // A downloaded group photo: it replaces the cached image and the profile-folder file.
  void updateGroupBackgroundPhoto(const QByteArray& data, const QString& photoKey);
  // "D_NOTIFICATION_WALLPAPER_CHANGE" with this group: its stored columns are read again, then
  // the wallpaper is chosen again. Other objects are ignored.
  void wallPaperChangeNotif(const platform::Notification& notification);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void show(const QImage& image);
  void showGroupPhoto(const QString& key, qint64 groupId, quint64 generation);
  void showNamed(const QString& name, const QString& groupFileName, quint64 generation);
  bool current(quint64 generation) const { return generation == generation_; }

  GroupIMViewController& vc_;
  IMBackgroundView* backgroundView_ = nullptr;
  quint64 generation_ = 0;
  quint64 reloadGeneration_ = 0;
};
