// Member roles and group settings calls.
#include "core/api/AccountSysAPI.h"
#include "core/api/ApiUrl.h"
#include "core/api/calls/CallSupport.h"
#include "core/api/calls/GroupCalls.h"

namespace api {

namespace {

using calls::makeCall;
using calls::markAnonymous;
using calls::onMainQueue;

// "/brisvane/chatroom/<own user id>/<group id>/<rest>".
QString ownGroupPath(qint64 userId, qint64 groupId, const QString& rest) {
  return QStringLiteral("/brisvane/chatroom/%1/%2/%3")
      .arg(url::pathSegment(QString::number(userId)), url::pathSegment(QString::number(groupId)), rest);
}

}  // namespace

void GroupCalls::changeUser(const QVariant& userId, const QVariant& position, qint64 groupId, qint64 ownUserId,
                            const QString& token, bool isAnonymous, DataCompletion completion) {
  HeaderMap headers = AccountSysAPI::tokenHeaders(token);
  markAnonymous(headers, isAnonymous, groupId);
  const QVariantMap params{{QStringLiteral("userId"), userId}, {QStringLiteral("position"), position}};
  AccountSysAPI::send(makeCall(kHttpPut, ownGroupPath(ownUserId, groupId, QStringLiteral("position")), headers, params),
                      std::move(completion));
}

void GroupCalls::getMemberAdminLevelWithUserId(qint64 userId, qint64 roomId, const QString& token, bool isAnonymous,
                                               DataCompletion completion) {
  HeaderMap headers = AccountSysAPI::tokenHeaders(token);
  markAnonymous(headers, isAnonymous, roomId);
  AccountSysAPI::send(makeCall(kHttpGet, ownGroupPath(userId, roomId, QStringLiteral("adminlevel")), headers),
                      onMainQueue(std::move(completion)));
}

void GroupCalls::setMemberAdminLevelWithUserId(qint64 userId, qint64 roomId, qint64 adminLevel, const QString& token,
                                               bool isAnonymous, DataCompletion completion) {
  HeaderMap headers = AccountSysAPI::tokenHeaders(token);
  markAnonymous(headers, isAnonymous, roomId);
  AccountSysAPI::send(makeCall(kHttpPut, ownGroupPath(userId, roomId, QStringLiteral("adminlevel")), headers,
                               QVariantMap{{QStringLiteral("adminLevel"), adminLevel}}),
                      onMainQueue(std::move(completion)));
}

void GroupCalls::setMessageSurvivalTimeWithUserId(qint64 userId, qint64 roomId, qint64 limit, const QString& token,
                                                  bool isAnonymous, DataCompletion completion) {
  HeaderMap headers = AccountSysAPI::tokenHeaders(token);
  markAnonymous(headers, isAnonymous, roomId);
  const QString rest = QStringLiteral("messageSurvivalLimit/") + url::pathSegment(QString::number(limit));
  AccountSysAPI::send(makeCall(kHttpPut, ownGroupPath(userId, roomId, rest), headers),
                      onMainQueue(std::move(completion)));
}

void GroupCalls::setMemberSpeakWithUserName(const QString& userName, const QString& token, qint64 roomId,
                                            const QStringList& targetMembers, bool forbidden, bool isAnonymous,
                                            DataCompletion completion) {
  HeaderMap headers = calls::userNameHeaders(userName, token);
  markAnonymous(headers, isAnonymous, roomId);
  const QString path = QStringLiteral("/brisvane/chatroom/member/speak/") +
                       (forbidden ? QStringLiteral("ban") : QStringLiteral("approve"));
  const QVariantMap params{{QStringLiteral("roomId"), roomId}, {QStringLiteral("members"), targetMembers}};
  AccountSysAPI::send(makeCall(kHttpPost, path, headers, params), onMainQueue(std::move(completion)));
}

void GroupCalls::setGroupSpeakFrequencyWithUserName(const QString& userName, const QString& token, qint64 roomId,
                                                    float frequency, bool isAnonymous, DataCompletion completion) {
  HeaderMap headers = calls::userNameHeaders(userName, token);
  markAnonymous(headers, isAnonymous, roomId);
  // Whole milliseconds, truncated toward zero.
  const auto milliseconds = static_cast<qint64>(frequency * 1000.0);
  const QVariantMap params{{QStringLiteral("roomId"), roomId}, {QStringLiteral("frequency"), milliseconds}};
  AccountSysAPI::send(makeCall(kHttpPost, QStringLiteral("/brisvane/chatroom/speaking-frequency"), headers, params),
                      onMainQueue(std::move(completion)));
}

void GroupCalls::chatroom_setGroupBanAllMembersWithUserName(const QString& userName, const QString& token,
                                                            qint64 roomId, bool banAllMembers, bool isAnonymous,
                                                            DataCompletion completion) {
  HeaderMap headers = calls::xUserNameHeaders(userName, token);
  markAnonymous(headers, isAnonymous, roomId);
  const QString path = isAnonymous ? QStringLiteral("/api/v4/anonymous-chatroom/permission/chat")
                                   : QStringLiteral("/api/v4/chatroom/permission/chat");
  const QVariantMap params{{QStringLiteral("chatroomId"), roomId}, {QStringLiteral("switchChat"), !banAllMembers}};
  AccountSysAPI::send(makeCall(kHttpPut, path, headers, params), std::move(completion));
}

void GroupCalls::chatroom_setGroupRootWithUserName(const QString& userName, const QString& token, qint64 roomId,
                                                   qint64 targetId, bool isAnonymous, DataCompletion completion) {
  HeaderMap headers = calls::xUserNameHeaders(userName, token);
  markAnonymous(headers, isAnonymous, roomId);
  const QVariantMap params{{QStringLiteral("chatroomId"), roomId}, {QStringLiteral("targetId"), targetId}};
  AccountSysAPI::send(makeCall(kHttpPut, QStringLiteral("/api/v4/chatroom/root/assign"), headers, params),
                      std::move(completion));
}

void GroupCalls::chatroom_setGroupRootAndLeaveWithUserName(const QString& userName, const QString& token, qint64 roomId,
                                                           qint64 targetId, bool isAnonymous,
                                                           DataCompletion completion) {
  HeaderMap headers = calls::xUserNameHeaders(userName, token);
  markAnonymous(headers, isAnonymous, roomId);
  const QVariantMap params{{QStringLiteral("chatroomId"), roomId}, {QStringLiteral("targetId"), targetId}};
  AccountSysAPI::send(makeCall(kHttpPost, QStringLiteral("/api/v4/chatroom/leave"), headers, params),
                      std::move(completion));
}

}  // namespace api
