#include "core/api/calls/SyncCalls.h"

#include <QVariantMap>

#include "core/api/AccountSysAPI.h"
#include "core/api/ApiUrl.h"
#include "core/api/calls/CallSupport.h"
#include "platform/Format.h"

namespace api {

namespace {

using url::pathSegment;

using calls::putIfGiven;

// The delete-sync calls may travel through the web socket of `userName`; the others never do.
std::shared_ptr<DataTask> sendCall(int method, const QString& path, const QString& token, const QVariantMap& params,
                                   const QString& tunnelAccount, DataCompletion completion) {
  return AccountSysAPI::send(calls::tunnelCall(method, path, tunnelAccount, token, params), std::move(completion));
}

// One entry in a map of its own, or an empty map when the value is absent.
template <typename T>
QVariantMap givenEntry(const QString& key, const T& value) {
  QVariantMap params;
  putIfGiven(params, key, value);
  return params;
}

// GET "/message/v2/remove/<user>/<list>/<after>" ?limit: one page of the removals of one kind.
std::shared_ptr<DataTask> getRemovals(const char* list, const QString& userId, const QString& userName,
                                      const QString& token, const QString& queryRemoveId, std::optional<qint64> limit,
                                      DataCompletion completion) {
  const QString path =
      platform::stringWithFormat("/message/v2/remove/%@/%@/%@", pathSegment(userId), list, pathSegment(queryRemoveId));
  return sendCall(kHttpGet, path, token, givenEntry(QStringLiteral("limit"), limit), userName, std::move(completion));
}

// GET "<base>/<user>[/overview]" with "time" and "offset" of a schedule or reminder listing.
QVariantMap timeParams(std::optional<qint64> time, std::optional<qint64> utcOffset) {
  QVariantMap params;
  putIfGiven(params, QStringLiteral("time"), time);
  putIfGiven(params, QStringLiteral("offset"), utcOffset);
  return params;
}

// A schedule or reminder listing: `format` with "%@" the account name.
std::shared_ptr<DataTask> getListing(const char* format, const QString& userName, const QString& token,
                                     std::optional<qint64> time, std::optional<qint64> utcOffset,
                                     DataCompletion completion) {
  return sendCall(kHttpGet, platform::stringWithFormat(format, pathSegment(userName)), token,
                  timeParams(time, utcOffset), QString(), std::move(completion));
}

}  // namespace

std::shared_ptr<DataTask> SyncCalls::setDeleteForMeWithUserID(const QString& userId, const QString& userName,
                                                              const QString& token, const QString& chatroomName,
                                                              const std::optional<QVariantList>& globalIds,
                                                              DataCompletion completion) {
  const QString path =
      platform::stringWithFormat("/message/v2/remove/%@/%@/message", pathSegment(userId), pathSegment(chatroomName));
  return sendCall(kHttpPost, path, token, givenEntry(QStringLiteral("globalId"), globalIds), userName,
                  std::move(completion));
}

std::shared_ptr<DataTask> SyncCalls::setDeleteChatroomWithUserID(const QString& userId, const QString& userName,
                                                                 const QString& token, qint64 periodMs,
                                                                 const std::optional<QStringList>& chatroomNames,
                                                                 DataCompletion completion) {
  const QString path =
      platform::stringWithFormat("/message/v2/remove/%@/chatroom/%@", pathSegment(userId), QString::number(periodMs));
  return sendCall(kHttpPost, path, token, givenEntry(QStringLiteral("chatroomName"), chatroomNames), userName,
                  std::move(completion));
}

std::shared_ptr<DataTask> SyncCalls::getAllDeleteForMeWithUserID(const QString& userId, const QString& userName,
                                                                 const QString& token, const QString& queryRemoveId,
                                                                 std::optional<qint64> limit,
                                                                 DataCompletion completion) {
  return getRemovals("removelist", userId, userName, token, queryRemoveId, limit, std::move(completion));
}

std::shared_ptr<DataTask> SyncCalls::getAllDeleteChatroomWithUserID(const QString& userId, const QString& userName,
                                                                    const QString& token, const QString& queryRemoveId,
                                                                    std::optional<qint64> limit,
                                                                    DataCompletion completion) {
  return getRemovals("chatroomlist", userId, userName, token, queryRemoveId, limit, std::move(completion));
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
  return getListing("/message/schedule/%@/overview", userName, token, time, utcOffset, std::move(completion));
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
  sendCall(kHttpDelete, path, token, givenEntry(QStringLiteral("id"), scheduleId), QString(), std::move(completion));
}

std::shared_ptr<DataTask> SyncCalls::createReminder(const QString& userName, const QString& token, const QString& topic,
                                                    const QString& messageId, std::optional<qint64> duration,
                                                    std::optional<qint64> frequency, bool forSelf,
                                                    DataCompletion completion) {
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
  return getListing("/message/reminder/%@/overview", userName, token, time, utcOffset, std::move(completion));
}

std::shared_ptr<DataTask> SyncCalls::getReminder(const QString& userName, const QString& token,
                                                 std::optional<qint64> time, std::optional<qint64> utcOffset,
                                                 DataCompletion completion) {
  return getListing("/message/reminder/%@", userName, token, time, utcOffset, std::move(completion));
}

std::shared_ptr<DataTask> SyncCalls::deleteReminder(const QString& userName, const QString& token, const QString& uuid,
                                                    DataCompletion completion) {
  const QString path = platform::stringWithFormat("/message/reminder/%@", pathSegment(userName));
  return sendCall(kHttpDelete, path, token, givenEntry(QStringLiteral("id"), uuid), QString(), std::move(completion));
}

}  // namespace api
