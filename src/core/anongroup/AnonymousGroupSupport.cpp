#include "core/anongroup/AnonymousGroupSupport.h"

#include <QVariantMap>

#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/ReceivingSeams.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "core/groups/GroupInfo.h"
#include "core/retained/DNMRIMRetainMessageServicer.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/Numbers.h"

namespace anongroup {

Session currentSession() {
  LoginManager& login = LoginManager::instance();
  return Session{login.loginAccountName(), login.user_id(), login.token()};
}

std::optional<qint64> statusOf(const api::ReplyData& data) {
  if (!data.isObject()) return std::nullopt;
  const QJsonValue status = data.object().value(QStringLiteral("status"));
  if (!status.isDouble()) return std::nullopt;
  return platform::checkedInt64(status.toDouble());
}

void writeInDatabaseNow(const QString& accountName, const std::function<void(database::Connection& db)>& block) {
  const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(accountName);
  if (!queue) {
    DLogWarn("anonymous group: no database for the account");
    return;
  }
  if (!queue->inDatabase(block)) DLogWarn("anonymous group: a write of the group failed");
}

void writeInDatabase(const QString& accountName, std::function<void(database::Connection& db)> block,
                     std::function<void()> after) {
  platform::DispatchQueue::global()->async([accountName, block = std::move(block), after = std::move(after)] {
    writeInDatabaseNow(accountName, block);
    if (after) platform::DispatchQueue::main()->async(after);
  });
}

namespace {

DNMRIMServicerPtr retained(const QString& accountName) {
  return DNMRIMSystem::defaultIMSystem().getRetainMessageServicerWithAccountName(accountName);
}

}  // namespace

void reloadGroup(const QString& accountName, const std::shared_ptr<GroupInfo>& group) {
  if (const auto requests = std::dynamic_pointer_cast<engine::RetainedMessageRequests>(retained(accountName)))
    requests->getChatRoomInfoAndUpdateByObject(group);
  else
    DLogDebug("anonymous group: no retained-message servicer to reload group %@",
              group && group->groupId ? *group->groupId : -1);
}

void reloadMembers(const QString& accountName, const std::shared_ptr<GroupInfo>& group) {
  if (const auto requests = std::dynamic_pointer_cast<engine::RetainedMessageRequests>(retained(accountName)))
    requests->getChatRoomMemberListAndUpdateByObject(group);
  else
    DLogDebug("anonymous group: no retained-message servicer to reload the members of %@",
              group && group->groupId ? *group->groupId : -1);
}

void redateGroupMessages(const QString& accountName, qint64 groupId, qint64 seconds) {
  if (const auto servicer = std::dynamic_pointer_cast<DNMRIMRetainMessageServicer>(retained(accountName)))
    servicer->groupTopic_updateGroupDBMessage(groupId, seconds);
  else
    DLogDebug("anonymous group: no retained-message servicer to re-date group %lld", groupId);
}

void postOpenGroup(qint64 groupId) {
  platform::NotificationCenter::defaultCenter().post(foundation::kLocalNotificationProcessNotification, {},
                                                     QVariantMap{{QStringLiteral("group"), groupId}});
}

}  // namespace anongroup
