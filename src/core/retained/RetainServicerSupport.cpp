#include "core/retained/RetainServicerSupport.h"

#include <QJsonDocument>

#include "core/api/calls/GroupCalls.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabasePool.h"
#include "core/database/DatabaseQueue.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/foundation/DictionaryUtil.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/groups/GroupInfo.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"

namespace retained {

qint64 resultOf(const api::ReplyData& data, const std::optional<platform::Error>& error) {
  if (error) return error->code != 0 ? error->code : DNMRIMRetainMessageServicer::kLocalFailure;
  return api::replyStatus(data.json);
}

QString wrapForService(const QString& groupKey, const QString& publicKey) {
  QString failure;
  const QString wrapped = api::GroupCalls::wrapGroupKey(groupKey, publicKey, &failure);
  if (wrapped.isNull()) {
    DLogError("genGroupEncrypt fail RSA Encrypt fail reason %@", failure);
    return {};
  }
  if (wrapped.isEmpty()) {
    DLogError("genGroupEncrypt fail base64EncodedString fail");
    return {};
  }
  return wrapped;
}

QString errorText(const platform::Error& error) {
  return error.description();
}

std::shared_ptr<DNMRIMRetainMessageServicer> runningServicer(const std::weak_ptr<DNMRIMRetainMessageServicer>& weak) {
  auto self = weak.lock();
  if (!self || self->state() != DNMRIMRetainMessageServicer::kStateTerminated) return self;
  DLogDebug("retained-message servicer of %@ terminated, reply dropped", self->userName());
  return nullptr;
}

std::shared_ptr<DNMRIMRetainMessageServicer> servicerAfterReply(const std::weak_ptr<DNMRIMRetainMessageServicer>& weak,
                                                                const api::ReplyData& data,
                                                                const std::optional<platform::Error>& error,
                                                                const Done& done) {
  const qint64 status = resultOf(data, error);
  if (error || status != DNMRIMRetainMessageServicer::kSuccess) {
    finish(done, status);
    return nullptr;
  }
  auto self = runningServicer(weak);
  if (!self) finish(done, DNMRIMRetainMessageServicer::kServicerGone);
  return self;
}

std::optional<qint64> survivalSeconds(const QJsonObject& record) {
  if (foundation::objectExistForKey(record, key::kMessageSurvivalLimit).isUndefined()) return std::nullopt;
  const auto limit = foundation::integerExistForKey(record, key::kMessageSurvivalLimit);
  if (!limit || *limit == -1) return std::nullopt;
  return *limit < kShortestSurvivalMs ? kNeverSurvivalSeconds : *limit / 1000;
}

std::optional<double> joinDate(const QJsonObject& record) {
  const auto joinTime = foundation::integerExistForKey(record, key::kJoinTime);
  if (!joinTime) return std::nullopt;
  return static_cast<double>(*joinTime / 1000);
}

qint64 speakingFrequencySeconds(const QJsonObject& record) {
  const auto value = foundation::integerExistForKey(record, key::kSpeakingFrequency);
  return value ? static_cast<qint32>(*value) / 1000 : 0;
}

QString arrayText(const QJsonArray& array) {
  return MiscUtil::dictionaryToString(array);
}

std::shared_ptr<DNMRIMMessageReceiveServicer> receiveServicer(const QString& accountName) {
  return DNMRIMMessageReceiveServicer::forAccount(accountName);
}

bool inDatabase(const QString& accountName, const std::function<void(database::Connection&)>& block) {
  const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(accountName);
  if (!queue) return false;
  return queue->inDatabase(block);
}

std::shared_ptr<GroupInfo> readGroup(const QString& accountName, qint64 groupId) {
  const auto pool = DataBaseManager::instance().getReadOnlyDBPoolWithAccountName(accountName);
  if (!pool) return nullptr;
  std::shared_ptr<GroupInfo> group;
  pool->inDatabase([&](database::Connection& db) { group = GroupInfo::readByGroupID(groupId, db); });
  return group;
}

}  // namespace retained
