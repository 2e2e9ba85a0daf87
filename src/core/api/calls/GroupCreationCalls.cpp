#include "core/api/calls/GroupCreationCalls.h"

#include <QVariantList>
#include <QVariantMap>

#include "core/api/AccountSysAPI.h"
#include "core/api/calls/CallSupport.h"

namespace api {

namespace {

using calls::idList;
using calls::sendCall;
using calls::storedJwtHeaders;

const QString kTempChatroomPath = QStringLiteral("/api/v5/temp-chatroom");

// The sub-group calls name the device after the authorization.
HeaderMap subGroupHeaders(const QString& accountName, const QString& jwt) {
  HeaderMap headers = AccountSysAPI::signedJwtHeaders(accountName, jwt);
  calls::addDeviceUUID(headers, accountName);
  return headers;
}

// The fields every kind of group is created with.
QVariantMap creationFields(const GroupCreationCalls::GroupCreationFields& group) {
  QVariantMap params{{QStringLiteral("title"), group.title},
                     {QStringLiteral("messageSurvivalLimit"), group.messageSurvivalLimit},
                     {QStringLiteral("invitees"), group.invitees},
                     {QStringLiteral("adminLevel"), group.adminLevel},
                     {QStringLiteral("switchChat"), group.switchChat}};
  calls::putIfGiven(params, QStringLiteral("photo"), group.avatarObjId);
  calls::putIfGiven(params, QStringLiteral("backgroundImg"), group.backgroundObjId);
  if (group.speakingFrequency)
    params.insert(QStringLiteral("speakingFrequency"),
                  static_cast<qint64>(static_cast<double>(*group.speakingFrequency) * 1000.0));
  return params;
}

}  // namespace

void GroupCreationCalls::createChatroomWithUserName(const ChatroomCreateFields& fields, DataCompletion completion) {
  const QString& userName = fields.group.userName;
  QVariantMap params = creationFields(fields.group);
  calls::putIfGiven(params, QStringLiteral("keyVer"), fields.keyVer);
  calls::putIfGiven(params, QStringLiteral("encryptedChatKey"), fields.encryptedChatKey);
  calls::putIfGiven(params, QStringLiteral("requestId"), fields.requestId);

  const bool subGroup = fields.mainGroupId && *fields.mainGroupId != 0;
  QString path;
  HeaderMap headers;
  if (subGroup) {
    path = QStringLiteral("/api/v5/sub-chatroom");
    headers = storedJwtHeaders(userName);
    if (*fields.mainGroupId > 0) {
      params.insert(QStringLiteral("mainChatroomId"), *fields.mainGroupId);
      params.insert(QStringLiteral("isPrivate"), fields.isPrivateSubGroup);
    }
  } else {
    path = QStringLiteral("/api/v4/chatroom");
    headers = AccountSysAPI::tokenHeaders(fields.group.token);
  }
  headers.insert(calls::kXUserNameHeader, userName);
  sendCall(kHttpPost, path, headers, params, std::move(completion));
}

void GroupCreationCalls::createChatroomWithUserName(const QString& userName, const QString& token, const QString& title,
                                                    const QStringList& invitees, qint64 messageSurvivalLimit,
                                                    qint64 adminLevel, const QString& avatarObjId,
                                                    const QString& backgroundObjId,
                                                    std::optional<float> speakingFrequency, bool switchChat,
                                                    std::optional<qint64> keyVer, const QString& encryptedChatKey,
                                                    const QString& requestId, std::optional<qint64> mainGroupId,
                                                    bool isPrivateSubGroup, DataCompletion completion) {
  createChatroomWithUserName({{userName, token, title, invitees, messageSurvivalLimit, adminLevel, avatarObjId,
                               backgroundObjId, speakingFrequency, switchChat},
                              keyVer,
                              encryptedChatKey,
                              requestId,
                              mainGroupId,
                              isPrivateSubGroup},
                             std::move(completion));
}

void GroupCreationCalls::createTempChatroomWithUserName(const TempChatroomCreateFields& fields,
                                                        DataCompletion completion) {
  QVariantMap params = creationFields(fields.group);
  calls::putIfGiven(params, QStringLiteral("disbandTimestamp"), fields.disbandTimestamp);
  sendCall(kHttpPost, kTempChatroomPath, storedJwtHeaders(fields.group.userName), params, std::move(completion));
}

void GroupCreationCalls::createTempChatroomWithUserName(const QString& userName, const QString& token,
                                                        const QString& title, const QStringList& invitees,
                                                        qint64 messageSurvivalLimit, qint64 adminLevel,
                                                        const QString& avatarObjId, const QString& backgroundObjId,
                                                        std::optional<float> speakingFrequency, bool switchChat,
                                                        std::optional<qint64> disbandTimestamp,
                                                        DataCompletion completion) {
  createTempChatroomWithUserName({{userName, token, title, invitees, messageSurvivalLimit, adminLevel, avatarObjId,
                                   backgroundObjId, speakingFrequency, switchChat},
                                  disbandTimestamp},
                                 std::move(completion));
}

void GroupCreationCalls::setTempChatroomDisbandTimeWithUserName(const QString& userName, const QString&, qint64 roomId,
                                                                qint64 disbandTimestamp, DataCompletion completion) {
  const QVariantMap params{{QStringLiteral("chatroomId"), roomId},
                           {QStringLiteral("disbandTimestamp"), disbandTimestamp}};
  sendCall(kHttpPut, kTempChatroomPath, storedJwtHeaders(userName), params, std::move(completion));
}

void GroupCreationCalls::getSubGroupListWithAccountName(const QString& accountName, const QString& token,
                                                        qint64 chatroomId, DataCompletion completion) {
  // A GET: the core's query builder writes the parameter.
  sendCall(kHttpGet, QStringLiteral("/api/v5/sub-chatroom"), subGroupHeaders(accountName, token),
           QVariantMap{{QStringLiteral("chatroomId"), chatroomId}}, std::move(completion));
}

void GroupCreationCalls::disbandSubGroupsWithAccountName(const QString& accountName, const QString& token,
                                                         qint64 mainChatroomId, const QList<qint64>& subChatroomIds,
                                                         DataCompletion completion) {
  const QVariantMap params{{QStringLiteral("mainChatroomId"), mainChatroomId},
                           {QStringLiteral("subChatroomIds"), idList(subChatroomIds)}};
  sendCall(kHttpPost, QStringLiteral("/api/v5/sub-chatroom/disband"), subGroupHeaders(accountName, token), params,
           std::move(completion));
}

void GroupCreationCalls::kickSubGroupMemberWithAccountName(const QString& accountName, const QString&,
                                                           const QStringList& targetUsernames, qint64 subChatroomId,
                                                           DataCompletion completion) {
  const QVariantMap params{{QStringLiteral("subChatroomId"), subChatroomId},
                           {QStringLiteral("targetUsernames"), targetUsernames}};
  sendCall(kHttpPost, QStringLiteral("/api/v5/sub-chatroom/kick"),
           subGroupHeaders(accountName, calls::storedJwt(accountName)), params, std::move(completion));
}

void GroupCreationCalls::leaveSubGroupWithAccountName(const QString& accountName, const QString& token,
                                                      qint64 subChatroomId, DataCompletion completion) {
  sendCall(kHttpPost, QStringLiteral("/api/v5/sub-chatroom/leave"), subGroupHeaders(accountName, token),
           QVariantMap{{QStringLiteral("chatroomId"), subChatroomId}}, std::move(completion));
}

void GroupCreationCalls::joinSubGroupWithAccountName(const QString& accountName, const QString& token,
                                                     qint64 subChatroomId, DataCompletion completion) {
  sendCall(kHttpPost, QStringLiteral("/api/v5/sub-chatroom/join"), subGroupHeaders(accountName, token),
           QVariantMap{{QStringLiteral("chatroomId"), subChatroomId}}, std::move(completion));
}

void GroupCreationCalls::inviteSubGroupListWithAccountName(const QString&, const QString&, const QList<qint64>&,
                                                           DataCompletion) {}

}  // namespace api
