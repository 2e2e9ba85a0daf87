// Group data and membership calls.
#include "core/api/AccountSysAPI.h"
#include "core/api/ApiUrl.h"
#include "core/api/calls/GroupCalls.h"
#include "core/rooms/Contact.h"
#include "platform/DispatchQueue.h"

namespace api {

namespace {

const QString kAnonymousHeader = QStringLiteral("anonymous-chatroom");
const QString kXUserNameHeader = QStringLiteral("x-username");
const QString kMultiMemberPath = QStringLiteral("/brisvane/chatroom/multi/member");

QVariantList idList(const QList<qint64>& ids) {
  QVariantList list;
  for (qint64 id : ids) list.append(id);
  return list;
}

CallRequest call(int method, const QString& path, const HeaderMap& headers, const QVariant& params = QVariant(),
                 int contentType = kContentJson, int logCondition = kLogAlways) {
  CallRequest request;
  request.method = method;
  request.path = path;
  request.headers = headers;
  request.params = params;
  request.contentType = contentType;
  request.logCondition = logCondition;
  return request;
}

// The form body shared by the account-system membership calls: the token goes in plain too.
QVariantMap membershipForm(const QString& token, const QString& userName) {
  return QVariantMap{{QStringLiteral("token"), token}, {QStringLiteral("user_name"), userName}};
}

}  // namespace

HeaderMap GroupCalls::tokenAlwaysHeaders(const QString& token) {
  HeaderMap headers = AccountSysAPI::getDefaultHeaders();
  headers.insert(QStringLiteral("Authorization"), HttpHelper::getAuthorizationStringWithToken(token));
  return headers;
}

void GroupCalls::markAnonymous(HeaderMap& headers, bool isAnonymous, qint64 groupId) {
  if (isAnonymous) headers.insert(kAnonymousHeader, QString::number(groupId));
}

DataCompletion GroupCalls::onMainQueue(DataCompletion completion) {
  if (!completion) return {};
  return [completion = std::move(completion)](const ReplyData& data, const HttpResponse& response,
                                              const std::optional<platform::Error>& error) {
    platform::DispatchQueue::main()->async([completion, data, response, error] { completion(data, response, error); });
  };
}

QString GroupCalls::chatroom_getInviteesString(const QList<Invitee>& members) {
  QString text;
  for (qsizetype i = 0; i < members.size(); ++i) {
    const Invitee& member = members.at(i);
    QString name;
    if (const auto* contact = std::get_if<std::shared_ptr<Contact>>(&member))
      name = *contact ? (*contact)->accountName : QString();
    else
      name = std::get<QString>(member);
    if (i > 0) text.append(QLatin1Char(','));
    text.append(name);
  }
  return text;
}

// --- Group data ---

void GroupCalls::chatroom_getSpeakerInfo(const QString& accountName, const QString& token, qint64 groupId,
                                         bool isAnonymous, DataCompletion completion) {
  HeaderMap headers = AccountSysAPI::tokenHeaders(token);
  markAnonymous(headers, isAnonymous, groupId);
  const QVariantMap params{{QStringLiteral("user"), accountName}, {QStringLiteral("room"), groupId}};
  AccountSysAPI::send(call(kHttpGet, QStringLiteral("/brisvane/chatroom/speaker"), headers, params, kContentForm),
                      std::move(completion));
}

void GroupCalls::chatroom_getAnonymousChatroomMember(qint64 groupId, const QString& userName, const QString& token,
                                                     DataCompletion completion) {
  HeaderMap headers = tokenAlwaysHeaders(token);
  headers.insert(kAnonymousHeader, QString::number(groupId));
  const QVariantMap params{{QStringLiteral("userName"), userName}, {QStringLiteral("rooms"), QVariantList{groupId}}};
  AccountSysAPI::send(call(kHttpPost, kMultiMemberPath, headers, params, kContentJson, kLogUnlessOk),
                      std::move(completion));
}

void GroupCalls::chatroom_getChatroomDatas(std::optional<qint64> groupId, const QString& userName,
                                           const QString& token, bool isAnonymous, DataCompletion completion) {
  HeaderMap headers = tokenAlwaysHeaders(token);
  QVariantMap params{{QStringLiteral("user"), userName}};
  if (groupId) {
    params.insert(QStringLiteral("room"), *groupId);
    markAnonymous(headers, isAnonymous, *groupId);
  }
  CallRequest request =
      call(kHttpGet, QStringLiteral("/brisvane/chatroom/data"), headers, params, kContentJson, kLogUnlessOk);
  request.tunnelAccount = userName;
  AccountSysAPI::send(request, std::move(completion));
}

void GroupCalls::chatroom_getChatroomMembers(const std::optional<QList<qint64>>& groupIds, const QString& userName,
                                             const QString& token, DataCompletion completion) {
  QVariantMap params{{QStringLiteral("userName"), userName}};
  if (groupIds) params.insert(QStringLiteral("rooms"), idList(*groupIds));
  AccountSysAPI::send(call(kHttpPost, kMultiMemberPath, tokenAlwaysHeaders(token), params, kContentJson, kLogUnlessOk),
                      std::move(completion));
}

void GroupCalls::getBlockGroupList(const QString& accountName, const QString& token, DataCompletion completion) {
  // The account name is encoded: it must not be able to add to or cut the query.
  const QString path = QStringLiteral("/brisvane/chatroom/blocklist?user=") + url::queryValue(accountName);
  AccountSysAPI::send(call(kHttpGet, path, tokenAlwaysHeaders(token), QVariant(), kContentJson, kLogUnlessOk),
                      std::move(completion));
}

void GroupCalls::chatroom_getGroupInfoWithUserName(const QString& userName, const QString& token,
                                                   const QList<qint64>& roomIds, DataCompletion completion) {
  HeaderMap headers = AccountSysAPI::tokenHeaders(token);
  headers.insert(kXUserNameHeader, userName);
  AccountSysAPI::send(call(kHttpPost, QStringLiteral("/api/v4/chatroom/information"), headers,
                           QVariantMap{{QStringLiteral("room"), idList(roomIds)}}),
                      std::move(completion));
}

void GroupCalls::chatroom_getAnonymousGroupIofoWithUserName(const QString& userName, const QString& token,
                                                            const QList<qint64>& roomIds, DataCompletion completion) {
  HeaderMap headers = AccountSysAPI::tokenHeaders(token);
  headers.insert(kXUserNameHeader, userName);
  AccountSysAPI::send(call(kHttpPost, QStringLiteral("/api/v4/anonymous-chatroom/information"), headers,
                           QVariantMap{{QStringLiteral("room"), idList(roomIds)}}),
                      std::move(completion));
}

// --- Membership ---

void GroupCalls::inviteUser(const QList<Invitee>& members, qint64 groupId, const QString& userName,
                            const QString& token, std::optional<qint64> keyVer, const QString& encryptedChatKey,
                            const QVariant& requestId, StatusCompletion completion) {
  QVariantMap params = membershipForm(token, userName);
  params.insert(QStringLiteral("invitee"), chatroom_getInviteesString(members));
  params.insert(QStringLiteral("chatroom_id"), groupId);
  if (!encryptedChatKey.isNull()) {
    params.insert(QStringLiteral("encryptedChatKey"), encryptedChatKey);
    if (keyVer) params.insert(QStringLiteral("keyVer"), *keyVer);
    if (requestId.isValid() && !requestId.isNull()) params.insert(QStringLiteral("requestId"), requestId);
  }
  AccountSysAPI::send(call(kHttpPost, QStringLiteral("/AccountSystem/dunmar/chatroom_service/invite"),
                           AccountSysAPI::tokenHeaders(token), params, kContentForm),
                      statusCompletion(std::move(completion)));
}

void GroupCalls::kickUser(const QList<Invitee>& members, qint64 groupId, const QString& userName,
                          const QString& token, StatusCompletion completion) {
  QVariantMap params = membershipForm(token, userName);
  params.insert(QStringLiteral("invitee"), chatroom_getInviteesString(members));
  params.insert(QStringLiteral("chatroom_id"), groupId);
  AccountSysAPI::send(call(kHttpPost, QStringLiteral("/AccountSystem/dunmar/chatroom_service/kick"),
                           AccountSysAPI::tokenHeaders(token), params, kContentForm),
                      statusCompletion(std::move(completion)));
}

void GroupCalls::changeChatRoomTitle(const QString& title, qint64 groupId, const QString& userName,
                                     const QString& token, bool isAnonymous, StatusCompletion completion) {
  QVariantMap params = membershipForm(token, userName);
  params.insert(QStringLiteral("chatroom_id"), QString::number(groupId));
  params.insert(QStringLiteral("title"), title);
  HeaderMap headers = AccountSysAPI::tokenHeaders(token);
  markAnonymous(headers, isAnonymous, groupId);
  AccountSysAPI::send(call(kHttpPost, QStringLiteral("/AccountSystem/dunmar/chatroom_service/change_title"), headers,
                           params, kContentForm),
                      statusCompletion(std::move(completion)));
}

}  // namespace api
