#include "core/api/calls/GroupCreationCalls.h"

#include <QVariantList>
#include <QVariantMap>

#include "core/api/AccountSysAPI.h"
#include "core/settings/AccountPreferenceManager.h"

namespace api {

namespace {

const QString kXUserName = QStringLiteral("x-username");
const QString kDeviceUUID = QStringLiteral("device_uuid");
const QString kTempChatroomPath = QStringLiteral("/api/v5/temp-chatroom");

QString storedJwt(const QString& accountName) {
  return AccountPreferenceManager::instance().API_getV5BackendJWTTokenByAccountName(accountName);
}

// The sub-group calls name the device after the authorization.
HeaderMap subGroupHeaders(const QString& accountName, const QString& jwt) {
  HeaderMap headers = AccountSysAPI::signedJwtHeaders(accountName, jwt);
  headers.insert(kDeviceUUID, AccountPreferenceManager::instance().getUUIDByAccountName(accountName));
  return headers;
}

void sendJson(int method, const QString& path, const HeaderMap& headers, const QVariantMap& params,
              DataCompletion completion) {
  CallRequest request;
  request.method = method;
  request.path = path;
  request.headers = headers;
  request.params = params;
  AccountSysAPI::send(request, std::move(completion));
}

QVariantList idList(const QList<qint64>& ids) {
  QVariantList list;
  for (qint64 id : ids) list.append(id);
  return list;
}

// The fields every kind of group is created with.
QVariantMap creationFields(const QString& title, const QStringList& invitees, qint64 messageSurvivalLimit,
                           qint64 adminLevel, const QString& avatarObjId, const QString& backgroundObjId,
                           std::optional<float> speakingFrequency, bool switchChat) {
  QVariantMap params{{QStringLiteral("title"), title},
                     {QStringLiteral("messageSurvivalLimit"), messageSurvivalLimit},
                     {QStringLiteral("invitees"), invitees},
                     {QStringLiteral("adminLevel"), adminLevel},
                     {QStringLiteral("switchChat"), switchChat}};
  if (!avatarObjId.isNull()) params.insert(QStringLiteral("photo"), avatarObjId);
  if (!backgroundObjId.isNull()) params.insert(QStringLiteral("backgroundImg"), backgroundObjId);
  if (speakingFrequency)
    params.insert(QStringLiteral("speakingFrequency"), static_cast<qint64>(static_cast<double>(*speakingFrequency) * 1000.0));
  return params;
}

}  // namespace

void GroupCreationCalls::createChatroomWithUserName(
    const QString& userName, const QString& token, const QString& title, const QStringList& invitees,
    qint64 messageSurvivalLimit, qint64 adminLevel, const QString& avatarObjId, const QString& backgroundObjId,
    std::optional<float> speakingFrequency, bool switchChat, std::optional<qint64> keyVer,
    const QString& encryptedChatKey, const QString& requestId, std::optional<qint64> mainGroupId,
    bool isPrivateSubGroup, DataCompletion completion) {
  QVariantMap params = creationFields(title, invitees, messageSurvivalLimit, adminLevel, avatarObjId, backgroundObjId,
                                      speakingFrequency, switchChat);
  if (keyVer) params.insert(QStringLiteral("keyVer"), *keyVer);
  if (!encryptedChatKey.isNull()) params.insert(QStringLiteral("encryptedChatKey"), encryptedChatKey);
  if (!requestId.isNull()) params.insert(QStringLiteral("requestId"), requestId);

  const bool subGroup = mainGroupId && *mainGroupId != 0;
  QString path;
  HeaderMap headers;
  if (subGroup) {
    path = QStringLiteral("/api/v5/sub-chatroom");
    headers = AccountSysAPI::signedJwtHeaders(userName, storedJwt(userName));
    if (*mainGroupId > 0) {
      params.insert(QStringLiteral("mainChatroomId"), *mainGroupId);
      params.insert(QStringLiteral("isPrivate"), isPrivateSubGroup);
    }
  } else {
    path = QStringLiteral("/api/v4/chatroom");
    headers = AccountSysAPI::tokenHeaders(token);
  }
  headers.insert(kXUserName, userName);
  sendJson(kHttpPost, path, headers, params, std::move(completion));
}

void GroupCreationCalls::createTempChatroomWithUserName(const QString& userName, const QString&,
                                                        const QString& title, const QStringList& invitees,
                                                        qint64 messageSurvivalLimit, qint64 adminLevel,
                                                        const QString& avatarObjId, const QString& backgroundObjId,
                                                        std::optional<float> speakingFrequency, bool switchChat,
                                                        std::optional<qint64> disbandTimestamp,
                                                        DataCompletion completion) {
  QVariantMap params = creationFields(title, invitees, messageSurvivalLimit, adminLevel, avatarObjId, backgroundObjId,
                                      speakingFrequency, switchChat);
  if (disbandTimestamp) params.insert(QStringLiteral("disbandTimestamp"), *disbandTimestamp);
  sendJson(kHttpPost, kTempChatroomPath, AccountSysAPI::signedJwtHeaders(userName, storedJwt(userName)), params,
           std::move(completion));
}

void GroupCreationCalls::setTempChatroomDisbandTimeWithUserName(const QString& userName, const QString&,
                                                                qint64 roomId, qint64 disbandTimestamp,
                                                                DataCompletion completion) {
  const QVariantMap params{{QStringLiteral("chatroomId"), roomId},
                           {QStringLiteral("disbandTimestamp"), disbandTimestamp}};
  sendJson(kHttpPut, kTempChatroomPath, AccountSysAPI::signedJwtHeaders(userName, storedJwt(userName)), params,
           std::move(completion));
}

void GroupCreationCalls::getSubGroupListWithAccountName(const QString& accountName, const QString& token,
                                                        qint64 chatroomId, DataCompletion completion) {
  // A GET: the core's query builder writes the parameter.
  sendJson(kHttpGet, QStringLiteral("/api/v5/sub-chatroom"), subGroupHeaders(accountName, token),
           QVariantMap{{QStringLiteral("chatroomId"), chatroomId}}, std::move(completion));
}

void GroupCreationCalls::disbandSubGroupsWithAccountName(const QString& accountName, const QString& token,
                                                         qint64 mainChatroomId, const QList<qint64>& subChatroomIds,
                                                         DataCompletion completion) {
  const QVariantMap params{{QStringLiteral("mainChatroomId"), mainChatroomId},
                           {QStringLiteral("subChatroomIds"), idList(subChatroomIds)}};
  sendJson(kHttpPost, QStringLiteral("/api/v5/sub-chatroom/disband"), subGroupHeaders(accountName, token), params,
           std::move(completion));
}

void GroupCreationCalls::kickSubGroupMemberWithAccountName(const QString& accountName, const QString&,
                                                           const QStringList& targetUsernames, qint64 subChatroomId,
                                                           DataCompletion completion) {
  const QVariantMap params{{QStringLiteral("subChatroomId"), subChatroomId},
                           {QStringLiteral("targetUsernames"), targetUsernames}};
  sendJson(kHttpPost, QStringLiteral("/api/v5/sub-chatroom/kick"), subGroupHeaders(accountName, storedJwt(accountName)),
           params, std::move(completion));
}

void GroupCreationCalls::leaveSubGroupWithAccountName(const QString& accountName, const QString& token,
                                                      qint64 subChatroomId, DataCompletion completion) {
  sendJson(kHttpPost, QStringLiteral("/api/v5/sub-chatroom/leave"), subGroupHeaders(accountName, token),
           QVariantMap{{QStringLiteral("chatroomId"), subChatroomId}}, std::move(completion));
}

void GroupCreationCalls::joinSubGroupWithAccountName(const QString& accountName, const QString& token,
                                                     qint64 subChatroomId, DataCompletion completion) {
  sendJson(kHttpPost, QStringLiteral("/api/v5/sub-chatroom/join"), subGroupHeaders(accountName, token),
           QVariantMap{{QStringLiteral("chatroomId"), subChatroomId}}, std::move(completion));
}

void GroupCreationCalls::inviteSubGroupListWithAccountName(const QString&, const QString&, const QList<qint64>&,
                                                           DataCompletion) {}

}  // namespace api
