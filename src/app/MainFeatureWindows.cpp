#include "app/MainFeatureWindows.h"

#include <QPointer>

#include "app/BoardMeWindowWiring.h"
#include "app/ContactsWiring.h"
#include "app/FeatureWindowsWiring.h"
#include "app/GalleryWiring.h"
#include "app/GroupWindowsWiring.h"
#include "app/MeWiring.h"
#include "app/MomentWindowWiring.h"
#include "app/PostEditWindowWiring.h"
#include "app/SafeBoxServicerWiring.h"
#include "app/SafeBoxWindowWiring.h"
#include "app/SafeBoxWiring.h"
#include "app/SettingsWiring.h"
#include "app/TagsSearchWiring.h"
#include "core/foundation/Log.h"
#include "core/posts/Post.h"
#include "ui/main/MainPostWindows.h"
#include "ui/main/MainViewController.h"
#include "ui/notifications/NotificationListServices.h"
#include "ui/notifications/NotificationListViewController.h"
#include "ui/notifications/NotificationListWindow.h"

namespace app {

namespace {

// The main window that opened the notification list last: its picks go there.
QPointer<MainViewController>& notificationListOwner() {
  static QPointer<MainViewController> owner;
  return owner;
}

// A reply id of the list's texts; none when empty or not a number.
std::optional<qint64> replyId(const QString& text) {
  bool ok = false;
  const qint64 id = text.toLongLong(&ok);
  return ok ? std::optional<qint64>(id) : std::nullopt;
}

}  // namespace

// The bell opens the notification list; its picks open the chat at the message, or the post. The
// add-contact request opens the add-contact window.
void registerFeatureWindows() {
  MainViewController::FeatureWindows features;
  features.showNotificationList = [](MainViewController* main) {
    notificationListOwner() = main;
    notificationlist::showNotificationList([](NotificationListViewController* list) {
      QObject::connect(list, &NotificationListViewController::notificationListVCDidSelect, list,
                       [](const chatlist::ChatListRow& room, const std::shared_ptr<MessageProtocol>& target) {
                         if (MainViewController* owner = notificationListOwner()) {
                           owner->searchChatroomOrGroupDidSelect(room, target);
                         }
                       });
      QObject::connect(list, &NotificationListViewController::notificationListVCDidSelectPost, list,
                       [](const QJsonObject& post, const QString& mainReplyId, const QString& subReplyId) {
                         const auto show = notificationlist::services().showPostDetail;
                         if (show) {
                           show(post, mainReplyId, subReplyId);
                         } else {
                           DLogInfo("post detail not available");
                         }
                       });
    });
  };
  features.closeFeatureWindows = [](MainViewController*) { notificationlist::closeNotificationList(); };
  // A post picked in the list opens in the post window of the main window that opened the list,
  // at the comment and sub-comment the notification names.
  notificationlist::Services list = notificationlist::services();
  list.showPostDetail = [](const QJsonObject& post, const QString& mainReplyId, const QString& subReplyId) {
    MainViewController* owner = notificationListOwner();
    const posts::PostPtr record = posts::Post::initWithJSONDic(post);
    if (!owner || !owner->postWindows() || !record) {
      DLogInfo("post detail not available");
      return;
    }
    owner->postWindows()->showPostDetail(record, replyId(mainReplyId), replyId(subReplyId));
  };
  notificationlist::setServices(std::move(list));
  addContactWindows(features);
  groupWindows(features);
  tagWindows(features);
  settingsWindows(features);
  featureWindowContents(features);
  meWindowContent(features);
  boardMeWindowContent(features);
  momentWindowContent(features);
  galleryWindows(features);
  installPostEditWindow();
  installPostPictureEditor();
  safeBoxWindows(features);
  safeBoxWindowContent(features);
  safeBoxServicerWindows(features);
  MainViewController::setFeatureWindows(features);
}

}  // namespace app
