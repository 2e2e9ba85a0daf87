#pragma once
// The view model behind the group management window: every group-wide setting the window changes
// (delete timer, speaking frequency, member permission bits, ban on all members, join token,
// wallpaper) goes to the service, and only a reply with status 1 changes the stored group. Anonymous
// groups take the anonymous form of each call. Without a group (a group being created) the
// operations do nothing, except the delete timer, which is handed straight back. A chat (a Contact
// room) is ignored by every operation.
//
// GUI thread only. Database writes run on a background queue through the account's write queue;
// callbacks hold the model weakly and run on the GUI thread.
#include <QImage>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

#include "core/groupsettings/AnonymousChatroomSettingModel.h"

class GroupInfo;

class GroupManagementModel : public AnonymousChatroomSettingModel {
  Q_OBJECT

 public:
  explicit GroupManagementModel(QObject* parent = nullptr);
  ~GroupManagementModel() override;

  // `room` (inherited) is the group managed, or none while a group is being created;
  // `didLoadWallpaper` (inherited) gets the group's wallpaper, or a null image when it has none.

  std::function<void()> reloadTableView;
  std::function<void(qint32 adminLevel)> dataChangeAdminLevel;
  std::function<void(qint64 seconds)> dataChangeDeleteTimer;
  std::function<void(qint64 seconds)> dataChangeSpeakFrequency;

  // The permission bits last read from the service (all of them, unknown bits included).
  qint64 adminLevel = 0;
  // Whether adminLevel holds an answer of the service yet.
  bool adminLevelKnown = false;

  void loadWallpaper();
  void updateDeleteTimer(qint64 seconds);
  void uploadWallpaper(const QImage& image);
  void deleteWallpaper();
  void getAdminLevel();
  void setAdminLevel(qint64 bits);
  void updateQRCodeToken();
  void setSpeakFrequency(qint64 seconds);
  void setBanAllMembers(bool banAll);

  // "groupbackground#%lu" with the group id.
  static QString wallpaperCacheKey(qint64 groupId);

 private:
  struct Identity;
  std::optional<Identity> identity() const;
  bool isAnonymous() const;
  // Shows the text of the transport error, else of the refused status; with `noPermission` the
  // text of "No permission" when neither has one.
  void showRefusal(const std::optional<platform::Error>& error, const QJsonValue& status, bool noPermission);
  void reloadGroupFromService();
};
