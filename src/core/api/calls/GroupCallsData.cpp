// Group data and membership calls.
#include "core/api/AccountSysAPI.h"
#include "core/api/ApiUrl.h"
#include "core/api/calls/CallSupport.h"
#include "core/api/calls/GroupCalls.h"
#include "core/rooms/Contact.h"

namespace api {

namespace {

using calls::idList;
using calls::makeCall;
using calls::markAnonymous;
using calls::tokenAlwaysHeaders;

const QString kMultiMemberPath = QStringLiteral("/brisvane/chatroom/multi/member");

const QString kChatroomServicePath = QStringLiteral("/AccountSystem/dunmar/chatroom_service/");

// The membership calls: forms that carry the login token in plain as well.
CallRequest membershipForm(const QString& name, const QString& userName, const QString& token,
                           const QVariantMap& fields) {
  return calls::accountFormCall(kChatroomServicePath + name, userName, token, fields);
}

// POST with the account in "x-username": the group information of several rooms.
void sendInformationCall(const QString& path, const QString& userName, const QString& token,
                         const QList<qint64>& roomIds, DataCompletion completion) {
  calls::sendCall(kHttpPost, path, calls::xUserNameHeaders(userName, token),
                  QVariantMap{{QStringLiteral("room"), idList(roomIds)}}, std::move(completion));
}

}  // namespace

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
  AccountSysAPI::send(makeCall(kHttpGet, QStringLiteral("/brisvane/chatroom/speaker"), headers, params, kContentForm),
                      std::move(completion));
}

void GroupCalls::chatroom_getAnonymousChatroomMember(qint64 groupId, const QString& userName, const QString& token,
                                                     DataCompletion completion) {
  HeaderMap headers = tokenAlwaysHeaders(token);
  markAnonymous(headers, true, groupId);
  const QVariantMap params{{QStringLiteral("userName"), userName}, {QStringLiteral("rooms"), QVariantList{groupId}}};
  AccountSysAPI::send(makeCall(kHttpPost, kMultiMemberPath, headers, params, kContentJson, kLogUnlessOk),
                      std::move(completion));
}

void GroupCalls::chatroom_getChatroomDatas(std::optional<qint64> groupId, const QString& userName, const QString& token,
                                           bool isAnonymous, DataCompletion completion) {
  HeaderMap headers = tokenAlwaysHeaders(token);
  QVariantMap params{{QStringLiteral("user"), userName}};
  if (groupId) {
    params.insert(QStringLiteral("room"), *groupId);
    markAnonymous(headers, isAnonymous, *groupId);
  }
  CallRequest request =
      makeCall(kHttpGet, QStringLiteral("/brisvane/chatroom/data"), headers, params, kContentJson, kLogUnlessOk);
  request.tunnelAccount = userName;
  AccountSysAPI::send(request, std::move(completion));
}

void GroupCalls::chatroom_getChatroomMembers(const std::optional<QList<qint64>>& groupIds, const QString& userName,
                                             const QString& token, DataCompletion completion) {
  QVariantMap params{{QStringLiteral("userName"), userName}};
  if (groupIds) params.insert(QStringLiteral("rooms"), idList(*groupIds));
  AccountSysAPI::send(
      makeCall(kHttpPost, kMultiMemberPath, tokenAlwaysHeaders(token), params, kContentJson, kLogUnlessOk),
      std::move(completion));
}

void GroupCalls::getBlockGroupList(const QString& accountName, const QString& token, DataCompletion completion) {
  // The account name is encoded: it must not be able to add to or cut the query.
  const QString path = QStringLiteral("/brisvane/chatroom/blocklist?user=") + url::queryValue(accountName);
  AccountSysAPI::send(makeCall(kHttpGet, path, tokenAlwaysHeaders(token), QVariant(), kContentJson, kLogUnlessOk),
                      std::move(completion));
}

void GroupCalls::chatroom_getGroupInfoWithUserName(const QString& userName, const QString& token,
                                                   const QList<qint64>& roomIds, DataCompletion completion) {
  sendInformationCall(QStringLiteral("/api/v4/chatroom/information"), userName, token, roomIds, std::move(completion));
}

void GroupCalls::chatroom_getAnonymousGroupIofoWithUserName(const QString& userName, const QString& token,
                                                            const QList<qint64>& roomIds, DataCompletion completion) {
  sendInformationCall(QStringLiteral("/api/v4/anonymous-chatroom/information"), userName, token, roomIds,
                      std::move(completion));
}

// --- Membership ---

void GroupCalls::inviteUser(const QList<Invitee>& members, qint64 groupId, const QString& userName,
                            const QString& token, std::optional<qint64> keyVer, const QString& encryptedChatKey,
                            const QVariant& requestId, StatusCompletion completion) {
  QVariantMap params{{QStringLiteral("invitee"), chatroom_getInviteesString(members)},
                     {QStringLiteral("chatroom_id"), groupId}};
  if (!encryptedChatKey.isNull()) {
    params.insert(QStringLiteral("encryptedChatKey"), encryptedChatKey);
    if (keyVer) params.insert(QStringLiteral("keyVer"), *keyVer);
    if (calls::given(requestId)) params.insert(QStringLiteral("requestId"), requestId);
  }
  AccountSysAPI::send(membershipForm(QStringLiteral("invite"), userName, token, params),
                      statusCompletion(std::move(completion)));
}

void GroupCalls::kickUser(const QList<Invitee>& members, qint64 groupId, const QString& userName, const QString& token,
                          StatusCompletion completion) {
  const QVariantMap params{{QStringLiteral("invitee"), chatroom_getInviteesString(members)},
                           {QStringLiteral("chatroom_id"), groupId}};
  AccountSysAPI::send(membershipForm(QStringLiteral("kick"), userName, token, params),
                      statusCompletion(std::move(completion)));
}

void GroupCalls::changeChatRoomTitle(const QString& title, qint64 groupId, const QString& userName,
                                     const QString& token, bool isAnonymous, StatusCompletion completion) {
  const QVariantMap params{{QStringLiteral("chatroom_id"), QString::number(groupId)}, {QStringLiteral("title"), title}};
  CallRequest request = membershipForm(QStringLiteral("change_title"), userName, token, params);
  markAnonymous(request.headers, isAnonymous, groupId);
  AccountSysAPI::send(request, statusCompletion(std::move(completion)));
}

}  // namespace api
