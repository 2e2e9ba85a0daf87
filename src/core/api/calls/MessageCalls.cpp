#include "core/api/calls/MessageCalls.h"

#include <cmath>

#include "core/api/AccountSysAPI.h"
#include "core/api/ApiUrl.h"
#include "core/api/calls/CallSupport.h"
#include "platform/Format.h"

namespace api {

namespace {

using calls::tokenCall;
using calls::tunnelCall;

// "<prefix>/<account>": the account name is one encoded path segment.
QString accountPath(const char* prefix, const QString& accountName) {
  return platform::stringWithFormat("%@/%@", prefix, url::pathSegment(accountName));
}

QVariantMap scheduleBody(const QString& payload, const QString& topic, int type, const QVariant& taskTime) {
  return QVariantMap{{QStringLiteral("topic"), topic},
                     {QStringLiteral("payload"), payload},
                     {QStringLiteral("taskTime"), taskTime},
                     {QStringLiteral("type"), type}};
}

}  // namespace

void MessageCalls::message_sendMessage(const QString& accountName, const QString& token, const QVariant&,
                                       const QVariantList& messages, DataCompletion completion) {
  CallRequest request = tunnelCall(kHttpPost, accountPath("/message/send_message", accountName), accountName, token);
  request.params = QVariantMap{{QStringLiteral("messages"), messages}};
  AccountSysAPI::send(request, std::move(completion));
}

void MessageCalls::message_haveNewMessage(const QString& accountName, const QString& token, const QVariant&,
                                          qint64 sequence_id, std::optional<double> customTimeout,
                                          DataCompletion completion) {
  CallRequest request = tunnelCall(kHttpGet,
                                   platform::stringWithFormat("/message/have_new_message/%@/sequence_id/%ld",
                                                              url::pathSegment(accountName), sequence_id),
                                   accountName, token);
  request.logCondition = kLogWithData;
  request.timeout = customTimeout;
  AccountSysAPI::send(request, std::move(completion));
}

void MessageCalls::message_getMessage(const QString& accountName, const QString& token, const QVariant&,
                                      const QString& topic, qint64 sequence_id, const QString& serverTime,
                                      DataCompletion completion) {
  constexpr int kFetchCount = 1000;
  CallRequest request = tunnelCall(
      kHttpGet,
      platform::stringWithFormat("/message/get_message/%@/sequence_id/%ld?count=%d&server_time=%@",
                                 url::pathSegment(accountName), sequence_id, kFetchCount, url::queryValue(serverTime)),
      accountName, token);
  request.headers.insert(QStringLiteral("topic"), topic);
  request.logCondition = kLogWithData;
  AccountSysAPI::send(request, std::move(completion));
}

std::shared_ptr<DataTask> MessageCalls::message_saveDraft(const QString&, const QString& userName, const QString& token,
                                                          const QVariant&, const QString& uuid, const QString& topic,
                                                          const QString& payload, DataCompletion completion) {
  CallRequest request = tokenCall(kHttpPost, QStringLiteral("/message/draft"), token);
  request.headers.insert(calls::kUserNameHeader, userName);
  const QVariantMap draft{
      {QStringLiteral("uuid"), uuid}, {QStringLiteral("topic"), topic}, {QStringLiteral("payload"), payload}};
  request.params = QVariantMap{{QStringLiteral("messages"), QVariantList{draft}}};
  return AccountSysAPI::send(request, std::move(completion));
}

void MessageCalls::message_getDraftList(const QString& accountName, const QString& token, const QVariant&,
                                        DataCompletion completion) {
  CallRequest request = tokenCall(kHttpGet, QStringLiteral("/message/draft"), token);
  request.headers.insert(calls::kUserNameHeader, accountName);
  request.logCondition = kLogWithData;
  AccountSysAPI::send(request, std::move(completion));
}

void MessageCalls::message_setMessageTTLWithUserName(const QString& userName, const QString& token,
                                                     const QString& topic, const QVariantList& ttlList,
                                                     DataCompletion completion) {
  CallRequest request = tokenCall(kHttpPut, QStringLiteral("/message/ttl"), token);
  request.headers.insert(calls::kUserNameHeader, userName);
  request.params = QVariantMap{{QStringLiteral("topic"), topic}, {QStringLiteral("ttlList"), ttlList}};
  AccountSysAPI::send(request, std::move(completion));
}

void MessageCalls::read_setRead(const QString& accountName, const QString& token, const QVariant&,
                                const QVariantList& topics, std::optional<int> disable, DataCompletion completion) {
  CallRequest request = tunnelCall(kHttpPut, accountPath("/message/set_read", accountName), accountName, token);
  QVariantMap params{{QStringLiteral("topics"), topics}};
  if (disable) params.insert(QStringLiteral("disable"), *disable);
  request.params = params;
  AccountSysAPI::send(request, std::move(completion));
}

void MessageCalls::read_syncOtherDeviceRead(const QString& accountName, const QString& token, const QVariant&,
                                            qint64 mileseconds, DataCompletion completion) {
  CallRequest request = tunnelCall(kHttpGet,
                                   platform::stringWithFormat("%@/%@/server_time/%lld", "/message/sync_read",
                                                              url::pathSegment(accountName), mileseconds),
                                   accountName, token);
  AccountSysAPI::send(request, std::move(completion));
}

void MessageCalls::read_getPersonalRead(const QString& accountName, const QString& token, const QVariant&,
                                        const QString& checkUserName, const QString& topic, DataCompletion completion) {
  CallRequest request =
      tunnelCall(kHttpGet,
                 platform::stringWithFormat("%@/%@/reader/%@", "/message/get_personal_read",
                                            url::pathSegment(accountName), url::pathSegment(checkUserName)),
                 accountName, token);
  request.headers.insert(QStringLiteral("topic"), topic);
  request.logCondition = kLogNever;
  AccountSysAPI::send(request, std::move(completion));
}

void MessageCalls::read_getChatroomRead(const QString& accountName, const QString& token, const QVariant&,
                                        const QString& topic, DataCompletion completion) {
  CallRequest request =
      tunnelCall(kHttpGet, accountPath("/message/get_chatroom_read", accountName), accountName, token);
  request.headers.insert(QStringLiteral("topic"), topic);
  request.logCondition = kLogNever;
  AccountSysAPI::send(request, std::move(completion));
}

void MessageCalls::createSchedulerMessage(const QString& payload, const QString& topic, int type, double triggerTime,
                                          quint64 UserID, const QString& token, DataCompletion completion) {
  CallRequest request = tokenCall(kHttpPost, platform::stringWithFormat("/message/v2/schedule/%lu", UserID), token);
  // Rounded up: a task is never scheduled before the moment asked for.
  const auto taskTime = static_cast<qint64>(std::ceil(triggerTime * 1000.0));
  request.params = scheduleBody(payload, topic, type, taskTime);
  AccountSysAPI::send(request, std::move(completion));
}

void MessageCalls::updateSchedulerMessage(const QString& payload, const QString& topic, int type, double triggerTime,
                                          const QString& taskId, quint64 UserID, const QString& token,
                                          DataCompletion completion) {
  CallRequest request = tokenCall(
      kHttpPut, platform::stringWithFormat("/message/v2/schedule/%lu/task/%@", UserID, url::pathSegment(taskId)),
      token);
  request.params = scheduleBody(payload, topic, type, triggerTime * 1000.0);
  AccountSysAPI::send(request, std::move(completion));
}

void MessageCalls::deleteSchedulerMessage(const QString& taskId, quint64 UserID, const QString& token,
                                          DataCompletion completion) {
  CallRequest request = tokenCall(
      kHttpDelete, platform::stringWithFormat("/message/v2/schedule/%lu/task/%@", UserID, url::pathSegment(taskId)),
      token);
  AccountSysAPI::send(request, std::move(completion));
}

}  // namespace api
