#include "core/groupmanage/GroupManagementModel.h"

#include <QBuffer>
#include <QFileInfo>
#include <QJsonObject>
#include <QVariantMap>

#include "core/api/calls/FileServerCalls.h"
#include "core/api/calls/GroupCalls.h"
#include "core/api/calls/ProfileCalls.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/ReceivingSeams.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/groupmanage/GroupManagementNames.h"
#include "core/groups/GroupInfo.h"
#include "core/retained/DNMRIMRetainMessageServicer.h"
#include "core/session/LoginManager.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/Numbers.h"

using namespace groupmanage;

struct GroupManagementModel::Identity {
  QString account;
  qint64 userId = 0;
  QString token;
  qint64 groupId = 0;
};

namespace {

const QString kStatus = QStringLiteral("status");

// The reply object when it carries a number "status" (and every other key named); none else.
std::optional<QJsonObject> usableReply(const api::ReplyData& data, std::initializer_list<const char*> keys = {}) {
  if (!data.isObject()) return std::nullopt;
  const QJsonObject reply = data.object();
  if (!reply.value(kStatus).isDouble()) return std::nullopt;
  for (const char* key : keys)
    if (!reply.contains(QLatin1String(key))) return std::nullopt;
  return reply;
}

bool succeeded(const QJsonObject& reply) {
  return reply.value(kStatus).toDouble() == 1;
}

// Runs the block on the account's write queue, off the GUI thread; then `after` on the GUI thread.
void writeGroup(const QString& account, std::function<void(database::Connection&)> block,
                std::function<void()> off = {}, std::function<void()> after = {}) {
  platform::DispatchQueue::global()->async(
      [account, block = std::move(block), off = std::move(off), after = std::move(after)] {
        if (const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account)) {
          if (!queue->inDatabase(block)) DLogWarn("group management: write of a group setting failed");
        }
        if (off) off();
        if (after) platform::DispatchQueue::main()->async(after);
      });
}

std::shared_ptr<DNMRIMRetainMessageServicer> retainServicer(const QString& account) {
  return std::dynamic_pointer_cast<DNMRIMRetainMessageServicer>(
      DNMRIMSystem::defaultIMSystem().getRetainMessageServicerWithAccountName(account));
}

// A wallpaper file name the service gave: used only when it names a plain file of the media
// folder, never a path elsewhere.
bool isPlainFileName(const QString& name) {
  return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
         !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && QFileInfo(name).fileName() == name;
}

}  // namespace

GroupManagementModel::GroupManagementModel(QObject* parent) : AnonymousChatroomSettingModel(parent) {}
GroupManagementModel::~GroupManagementModel() = default;

QString GroupManagementModel::wallpaperCacheKey(qint64 groupId) {
  return QStringLiteral("groupbackground#%1").arg(static_cast<quint64>(groupId));
}

std::optional<GroupManagementModel::Identity> GroupManagementModel::identity() const {
  const GroupInfoPtr group = room.group();
  if (!group || !group->groupId || !group->type) return std::nullopt;
  LoginManager& login = LoginManager::instance();
  Identity who{login.loginAccountName(), login.user_id(), login.token(), *group->groupId};
  if (who.account.isEmpty() || who.userId <= 0 || who.token.isEmpty()) return std::nullopt;
  return who;
}

bool GroupManagementModel::isAnonymous() const {
  return room.group() && room.group()->type.value_or(0) == 1;
}

void GroupManagementModel::showRefusal(const std::optional<platform::Error>& error, const QJsonValue& status,
                                       bool noPermission) {
  QString text = error ? getErrorMsgWithObj(*error) : QString();
  if (text.isEmpty() && status.isDouble()) text = getErrorMsgWithObj(QVariant(status.toDouble()));
  if (text.isEmpty() && noPermission) text = foundation::localized(kNoPermissionKey);
  if (!text.isEmpty()) showError(text);
}

void GroupManagementModel::reloadGroupFromService() {
  const QString account = LoginManager::instance().loginAccountName();
  if (const auto requests = std::dynamic_pointer_cast<engine::RetainedMessageRequests>(
          DNMRIMSystem::defaultIMSystem().getRetainMessageServicerWithAccountName(account)))
    requests->getChatRoomInfoAndUpdateByObject(room.group());
}

// ---- Wallpaper ----

void GroupManagementModel::loadWallpaper() {
  const GroupInfoPtr group = room.group();
  if (!group || !group->groupId) return;
  const QString key = wallpaperCacheKey(*group->groupId);
  const QImage cached = DNMRMediaFileManager::instance().imageFromCacheForKey(key);
  if (!cached.isNull()) {
    if (didLoadWallpaper) didLoadWallpaper(cached);
    return;
  }
  if (!isPlainFileName(group->backgroundKey)) return;
  const QString path = DNMRMediaFileManager::getFilePathByFileName(group->backgroundKey);
  QPointer<GroupManagementModel> self(this);
  DNMRMediaFileManager::instance().getDatabyPath(
      path, false,
      [self, key](const std::optional<QByteArray>& data, const std::optional<platform::Error>&) {
        if (!self || !data) return;
        const QImage image = QImage::fromData(*data);
        if (image.isNull()) return;
        DNMRMediaFileManager::instance().storeImage(image, key);
        if (self->didLoadWallpaper) self->didLoadWallpaper(image);
      },
      platform::DispatchQueue::main());
}

void GroupManagementModel::uploadWallpaper(const QImage& image) {
  const auto who = identity();
  if (!who) return;
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (image.isNull() || !image.save(&buffer, "PNG") || png.isEmpty()) return;
  QPointer<GroupManagementModel> self(this);
  const GroupInfoPtr group = room.group();
  api::FileServerCalls::instance().uploadChatroomBackgroundPhoto(
      png, who->account, who->token, who->groupId,
      [self, group, image, who = *who](qint64 code, const std::optional<QJsonObject>&,
                                       const std::optional<platform::Error>& error) {
        if (code != 1) {
          platform::DispatchQueue::main()->async([self, error] {
            if (self && error) self->showErrorWithErrorObject(*error);
          });
          return;
        }
        writeGroup(
            who.account,
            [group](database::Connection& db) {
              group->backgroundKey = kGroupWallpaperMarker;
              group->updateBackgroundKeyWithDB(db);
            },
            [group, image, who] {
              DNMRMediaFileManager::instance().storeImage(image, wallpaperCacheKey(who.groupId));
              if (const auto requests = std::dynamic_pointer_cast<engine::RetainedMessageRequests>(
                      DNMRIMSystem::defaultIMSystem().getRetainMessageServicerWithAccountName(who.account)))
                requests->getChatRoomInfoAndUpdateByObject(group);
            },
            [self, image] {
              if (self && self->didLoadWallpaper) self->didLoadWallpaper(image);
              platform::NotificationCenter::defaultCenter().post(kReloadChatAppearanceNotification);
            });
      });
}

void GroupManagementModel::deleteWallpaper() {
  const auto who = identity();
  if (!who) return;
  QPointer<GroupManagementModel> self(this);
  const GroupInfoPtr group = room.group();
  api::FileServerCalls::instance().deleteChatroomBackgroundPhotoByUserName(
      who->account, who->token, who->groupId,
      [self, group, who = *who](const api::ReplyData& data, const api::HttpResponse&,
                                const std::optional<platform::Error>& error) {
        const auto reply = usableReply(data);
        if (!reply || !succeeded(*reply)) {
          platform::DispatchQueue::main()->async([self, error] {
            if (self && error) self->showErrorWithErrorObject(*error);
          });
          return;
        }
        writeGroup(
            who.account,
            [group](database::Connection& db) {
              group->backgroundKey = QStringLiteral("");
              group->updateBackgroundKeyWithDB(db);
            },
            [group, who] {
              DNMRMediaFileManager::instance().removeImageForKey(wallpaperCacheKey(who.groupId));
              if (const auto requests = std::dynamic_pointer_cast<engine::RetainedMessageRequests>(
                      DNMRIMSystem::defaultIMSystem().getRetainMessageServicerWithAccountName(who.account)))
                requests->getChatRoomInfoAndUpdateByObject(group);
            },
            [self] {
              if (self && self->didLoadWallpaper) self->didLoadWallpaper(QImage());
              platform::NotificationCenter::defaultCenter().post(kReloadChatAppearanceNotification);
            });
      });
}

// ---- Delete timer ----

void GroupManagementModel::updateDeleteTimer(qint64 seconds) {
  if (room.isNone()) {
    if (dataChangeDeleteTimer) dataChangeDeleteTimer(seconds);
    return;
  }
  const auto who = identity();
  if (!who) return;
  QPointer<GroupManagementModel> self(this);
  const GroupInfoPtr group = room.group();
  api::GroupCalls::instance().setMessageSurvivalTimeWithUserId(
      who->userId, who->groupId, seconds * 1000, who->token, isAnonymous(),
      [self, group, seconds, who = *who](const api::ReplyData& data, const api::HttpResponse&,
                                         const std::optional<platform::Error>& error) {
        if (!self) return;
        const auto reply = usableReply(data, {"message"});
        if (!reply || !reply->value(QStringLiteral("message")).isString()) return;
        if (!succeeded(*reply)) {
          self->showRefusal(error, reply->value(kStatus), false);
          return;
        }
        writeGroup(
            who.account,
            [group, seconds](database::Connection& db) {
              group->sendToDeleteTime = seconds;
              group->updateSendToDeleteTimeWithDB(db);
            },
            [group, who, seconds] {
              if (const auto servicer = retainServicer(who.account))
                servicer->groupTopic_updateGroupDBMessage(who.groupId, seconds);
              updateGroupDeleteTime(group, seconds);
            },
            [self, seconds, who] {
              platform::NotificationCenter::defaultCenter().post(
                  kUpdateDeleteTimeNotification,
                  QVariantMap{{QStringLiteral("id"), who.groupId}, {QStringLiteral("timer"), seconds}});
              if (self && self->dataChangeDeleteTimer) self->dataChangeDeleteTimer(seconds);
            });
      });
}

// ---- Permission bits ----

void GroupManagementModel::getAdminLevel() {
  const auto who = identity();
  if (!who) return;
  QPointer<GroupManagementModel> self(this);
  api::GroupCalls::instance().getMemberAdminLevelWithUserId(
      who->userId, who->groupId, who->token, isAnonymous(),
      [self](const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
        if (!self) return;
        const auto reply = usableReply(data, {"adminLevel"});
        if (!reply || !reply->value(QStringLiteral("adminLevel")).isDouble()) {
          if (error) self->showErrorWithErrorObject(*error);
          return;
        }
        if (!succeeded(*reply)) {
          if (error) self->showErrorWithErrorObject(*error);
          return;
        }
        self->adminLevel = platform::checkedInt64(reply->value(QStringLiteral("adminLevel")).toDouble()).value_or(0);
        self->adminLevelKnown = true;
        if (self->dataChangeAdminLevel) self->dataChangeAdminLevel(static_cast<qint32>(self->adminLevel));
      });
}

void GroupManagementModel::setAdminLevel(qint64 bits) {
  const auto who = identity();
  if (!who) return;
  QPointer<GroupManagementModel> self(this);
  api::GroupCalls::instance().setMemberAdminLevelWithUserId(
      who->userId, who->groupId, bits, who->token, isAnonymous(),
      [self, bits](const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
        if (!self) return;
        const auto reply = usableReply(data);
        if (reply && succeeded(*reply)) {
          self->adminLevel = bits;
          self->reloadGroupFromService();
          return;
        }
        // The window shows what the service holds again.
        self->getAdminLevel();
        self->showRefusal(error, reply ? reply->value(kStatus) : QJsonValue(), false);
      });
}

// ---- Join token ----

void GroupManagementModel::updateQRCodeToken() {
  const auto who = identity();
  if (!who) return;
  QPointer<GroupManagementModel> self(this);
  const GroupInfoPtr group = room.group();
  api::ProfileCalls::instance().updateJoinGroupQRCodeToken(
      QString::number(who->userId), who->token, who->groupId, isAnonymous(),
      [self, group, who = *who](const api::ReplyData& data, const api::HttpResponse&,
                                const std::optional<platform::Error>& error) {
        const auto reply = usableReply(data);
        if (reply && succeeded(*reply)) {
          const QJsonValue token = reply->value(QStringLiteral("data")).toObject().value(QStringLiteral("token"));
          if (!token.isString()) return;
          const QString text = token.toString();
          writeGroup(who.account, [group, text](database::Connection& db) {
            group->qrCodeToken = text;
            group->updateQRCodeTokenWithDB(db);
          });
          return;
        }
        platform::DispatchQueue::main()->async([self, error] {
          if (self && error) self->showErrorWithErrorObject(*error);
        });
      });
}

// ---- Speaking frequency and ban on all members ----

void GroupManagementModel::setSpeakFrequency(qint64 seconds) {
  const auto who = identity();
  if (!who) return;
  QPointer<GroupManagementModel> self(this);
  const GroupInfoPtr group = room.group();
  api::GroupCalls::instance().setGroupSpeakFrequencyWithUserName(
      who->account, who->token, who->groupId, static_cast<float>(seconds), isAnonymous(),
      [self, group, seconds, who = *who](const api::ReplyData& data, const api::HttpResponse&,
                                         const std::optional<platform::Error>& error) {
        if (!self) return;
        const auto reply = usableReply(data);
        if (!reply || !succeeded(*reply)) {
          if (reply || error) self->showRefusal(error, QJsonValue(), true);
          return;
        }
        group->speaking_frequency = seconds;
        writeGroup(
            who.account, [group](database::Connection& db) { group->updateSpeakFrequencyWithDB(db); }, {},
            [self, seconds] {
              if (self && self->dataChangeSpeakFrequency) self->dataChangeSpeakFrequency(seconds);
            });
      });
}

void GroupManagementModel::setBanAllMembers(bool banAll) {
  const auto who = identity();
  if (!who) return;
  notifyDataLoading(true);
  QPointer<GroupManagementModel> self(this);
  const GroupInfoPtr group = room.group();
  api::GroupCalls::instance().chatroom_setGroupBanAllMembersWithUserName(
      who->account, who->token, who->groupId, banAll, isAnonymous(),
      [self, group, banAll, who = *who](const api::ReplyData& data, const api::HttpResponse&,
                                        const std::optional<platform::Error>& error) {
        const auto reply = usableReply(data);
        const bool ok = reply && succeeded(*reply);
        platform::DispatchQueue::main()->async([self, group, banAll, who, ok, error, replied = reply.has_value()] {
          if (!self) return;
          self->notifyDataLoading(false);
          if (!ok) {
            if (replied || error) self->showRefusal(error, QJsonValue(), true);
            return;
          }
          group->switchChat = !banAll;
          writeGroup(
              who.account, [group](database::Connection& db) { group->updateSwitchChatWithDB(db); }, {},
              [self] {
                if (self && self->reloadTableView) self->reloadTableView();
              });
        });
      });
}
