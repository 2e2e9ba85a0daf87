#include "core/api/calls/SyncCalls.h"

#include <QVariantMap>

#include "core/api/AccountSysAPI.h"
#include "core/api/calls/CallParams.h"
#include "core/api/ApiUrl.h"
#include "platform/Format.h"

namespace api {

namespace {

using url::pathSegment;

using params::putIfGiven;

std::shared_ptr<DataTask> sendCall(int method, const QString& path, const QString& token, const QVariantMap& params,
                                   const QString& tunnelAccount, DataCompletion completion) {
  CallRequest request;
  request.method = method;
  request.path = path;
  request.params = params;
  request.headers = AccountSysAPI::tokenHeaders(token);
  request.tunnelAccount = tunnelAccount;
  return AccountSysAPI::send(request, std::move(completion));
}

// GET "<base>/<user>[/overview]" with "time" and "offset" of a schedule or reminder listing.
QVariantMap timeParams(std::optional<qint64> time, std::optional<qint64> utcOffset) {
  QVariantMap params;
  putIfGiven(params, QStringLiteral("time"), time);
  putIfGiven(params, QStringLiteral("offset"), utcOffset);
  return params;
}

}  // namespace

std::shared_ptr<DataTask> SyncCalls::setDeleteForMeWithUserID(const QString& userId, const QString& userName,
                                                              const QString& token, const QString& chatroomName,
                                                              const std::optional<QVariantList>& globalIds,
                                                              DataCompletion completion) {
  const QString path = platform::stringWithFormat("/message/v2/remove/%@/%@/message", pathSegment(userId),
                                                  pathSegment(chatroomName));
  QVariantMap params;
  putIfGiven(params, QStringLiteral("globalId"), globalIds);
  return sendCall(kHttpPost, path, token, params, userName, std::move(completion));
}

std::shared_ptr<DataTask> SyncCalls::setDeleteChatroomWithUserID(const QString& userId, const QString& userName,
                                                                 const QString& token, qint64 periodMs,
                                                                 const std::optional<QStringList>& chatroomNames,
                                                                 DataCompletion completion) {
  const QString path = platform::stringWithFormat("/message/v2/remove/%@/chatroom/%@", pathSegment(userId),
                                                  QString::number(periodMs));
  QVariantMap params;
  putIfGiven(params, QStringLiteral("chatroomName"), chatroomNames);
  return sendCall(kHttpPost, path, token, params, userName, std::move(completion));
}

std::shared_ptr<DataTask> SyncCalls::getAllDeleteForMeWithUserID(const QString& userId, const QString& userName,
                                                                 const QString& token, const QString& queryRemoveId,
                                                                 std::optional<qint64> limit,
                                                                 DataCompletion completion) {
  const QString path = platform::stringWithFormat("/message/v2/remove/%@/removelist/%@", pathSegment(userId),
                                                  pathSegment(queryRemoveId));
  QVariantMap params;
  putIfGiven(params, QStringLiteral("limit"), limit);
  return sendCall(kHttpGet, path, token, params, userName, std::move(completion));
}

std::shared_ptr<DataTask> SyncCalls::getAllDeleteChatroomWithUserID(const QString& userId, const QString& userName,
                                                                    const QString& token, const QString& queryRemoveId,
                                                                    std::optional<qint64> limit,
                                                                    DataCompletion completion) {
  const QString path = platform::stringWithFormat("/message/v2/remove/%@/chatroomlist/%@", pathSegment(userId),
                                                  pathSegment(queryRemoveId));
  QVariantMap params;
  putIfGiven(params, QStringLiteral("limit"), limit);
  return sendCall(kHttpGet, path, token, params, userName, std::move(completion));
}

std::shared_ptr<DataTask> SyncCalls::broadcastWithUserID(const QString& userId, const QString& userName,
                                                         const QString& token, const QString& payload,
                                                         const std::optional<QVariantList>& messages,
                                                         DataCompletion completion) {
  const QString path = platform::stringWithFormat("/message/v2/information/%@/broadcast", pathSegment(userId));
  QVariantMap params;
  putIfGiven(params, QStringLiteral("userId"), userId);
  putIfGiven(params, QStringLiteral("userName"), userName);
  putIfGiven(params, QStringLiteral("payload"), payload);
  putIfGiven(params, QStringLiteral("messages"), messages);
  return sendCall(kHttpPost, path, token, params, QString(), std::move(completion));
}

std::shared_ptr<DataTask> SyncCalls::getMonthScheduleOverview(const QString& userName, const QString& token,
                                                              std::optional<qint64> time,
                                                              std::optional<qint64> utcOffset,
                                                              DataCompletion completion) {
  const QString path = platform::stringWithFormat("/message/schedule/%@/overview", pathSegment(userName));
  return sendCall(kHttpGet, path, token, timeParams(time, utcOffset), QString(), std::move(completion));
}

std::shared_ptr<DataTask> SyncCalls::getSchedule(const QString& userName, const QString& token,
                                                 std::optional<qint64> time, std::optional<qint64> utcOffset,
                                                 const QString& topic, const QString& after,
                                                 std::optional<qint64> /*limit*/, DataCompletion completion) {
  const QString path = platform::stringWithFormat("/message/schedule/%@", pathSegment(userName));
  QVariantMap params = timeParams(time, utcOffset);
  putIfGiven(params, QStringLiteral("topic"), topic);
  putIfGiven(params, QStringLiteral("after"), after);
  return sendCall(kHttpGet, path, token, params, QString(), std::move(completion));
}

void SyncCalls::deleteScheduleMessage(const QString& scheduleId, const QString& userName, const QString& token,
                                      DataCompletion completion) {
  const QString path = platform::stringWithFormat("/message/schedule/%@", pathSegment(userName));
  QVariantMap params;
  putIfGiven(params, QStringLiteral("id"), scheduleId);
  sendCall(kHttpDelete, path, token, params, QString(), std::move(completion));
}

std::shared_ptr<DataTask> SyncCalls::createReminder(const QString& userName, const QString& token,
                                                    const QString& topic, const QString& messageId,
                                                    std::optional<qint64> duration, std::optional<qint64> frequency,
                                                    bool forSelf, DataCompletion completion) {
  const QString path = platform::stringWithFormat("/message/reminder/%@", pathSegment(userName));
  QVariantMap params;
  putIfGiven(params, QStringLiteral("topic"), topic);
  putIfGiven(params, QStringLiteral("messageId"), messageId);
  putIfGiven(params, QStringLiteral("every"), duration);
  putIfGiven(params, QStringLiteral("limit"), frequency);
  params.insert(QStringLiteral("self"), forSelf ? 1 : 0);
  params.insert(QStringLiteral("version"), 2);
  return sendCall(kHttpPost, path, token, params, QString(), std::move(completion));
}

std::shared_ptr<DataTask> SyncCalls::getMonthReminderOverview(const QString& userName, const QString& token,
                                                              std::optional<qint64> time,
                                                              std::optional<qint64> utcOffset,
                                                              DataCompletion completion) {
  const QString path = platform::stringWithFormat("/message/reminder/%@/overview", pathSegment(userName));
  return sendCall(kHttpGet, path, token, timeParams(time, utcOffset), QString(), std::move(completion));
}

std::shared_ptr<DataTask> SyncCalls::getReminder(const QString& userName, const QString& token,
                                                 std::optional<qint64> time, std::optional<qint64> utcOffset,
                                                 DataCompletion completion) {
  const QString path = platform::stringWithFormat("/message/reminder/%@", pathSegment(userName));
  return sendCall(kHttpGet, path, token, timeParams(time, utcOffset), QString(), std::move(completion));
}

std::shared_ptr<DataTask> SyncCalls::deleteReminder(const QString& userName, const QString& token,
                                                    const QString& uuid, DataCompletion completion) {
  const QString path = platform::stringWithFormat("/message/reminder/%@", pathSegment(userName));
  QVariantMap params;
  putIfGiven(params, QStringLiteral("id"), uuid);
  return sendCall(kHttpDelete, path, token, params, QString(), std::move(completion));
}

}  // namespace api
