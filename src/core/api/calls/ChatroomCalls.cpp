#include "core/api/calls/ChatroomCalls.h"

#include <QVariantMap>

#include "core/api/AccountSysAPI.h"
#include "core/api/calls/CallParams.h"
#include "core/foundation/Log.h"
#include "platform/DispatchQueue.h"

namespace api {

namespace {

const QString kUserName = QStringLiteral("userName");
const QString kRoomHeader = QStringLiteral("anonymous-chatroom");

// Arguments the service needs to act at all; without them the call is answered here, on a
// background queue like every reply, instead of sending a request the service can only refuse.
bool refuseWithout(bool missing, const char* call, const char* what, DataCompletion& completion) {
  if (!missing) return false;
  DLogWarn("%@ not sent: no %@", QString::fromLatin1(call), QString::fromLatin1(what));
  if (completion)
    platform::DispatchQueue::global()->async([completion = std::move(completion), what] {
      completion({}, {},
                 platform::Error(kApiArgumentErrorDomain, kApiArgumentMissing,
                                 QStringLiteral("no %1").arg(QString::fromLatin1(what))));
    });
  return true;
}

using params::putIfGiven;

void sendRoomCall(const QString& path, const QString& token, std::optional<qint64> chatroomId, const QVariantMap& body,
                  DataCompletion completion) {
  CallRequest request;
  request.method = kHttpPost;
  request.path = path;
  request.params = body;
  request.headers = AccountSysAPI::tokenHeaders(token);
  if (chatroomId) request.headers.insert(kRoomHeader, QString::number(*chatroomId));
  // tunnelAccount stays empty: these calls always go over HTTPS.
  AccountSysAPI::send(request, std::move(completion));
}

}  // namespace

void ChatroomCalls::anonymousChatRoom_createAnonymousChatroom(
    const QString& userName, const QString& token, const QString& nickname, const QString& title,
    const QString& introduction, const QString& userPhoto, const QString& roomPhoto, const QString& backgroundImg,
    qint64 messageSurvivalLimit, qint64 adminLevel, const QVariant& classification, std::optional<qint64> keyVer,
    const QString& encryptedChatKey, const QString& requestId, DataCompletion completion) {
  const char* call = "anonymousChatRoom_createAnonymousChatroom";
  if (refuseWithout(userName.isEmpty(), call, "account name", completion) ||
      refuseWithout(nickname.isEmpty(), call, "nickname", completion) ||
      refuseWithout(title.isEmpty(), call, "title", completion))
    return;
  QVariantMap body{{kUserName, userName},
                   {QStringLiteral("nickname"), nickname},
                   {QStringLiteral("title"), title},
                   {QStringLiteral("introduction"), introduction.isNull() ? QStringLiteral("") : introduction},
                   {QStringLiteral("adminLevel"), adminLevel},
                   {QStringLiteral("messageSurvivalLimit"), messageSurvivalLimit}};
  putIfGiven(body, QStringLiteral("userPhoto"), userPhoto);
  putIfGiven(body, QStringLiteral("roomPhoto"), roomPhoto);
  putIfGiven(body, QStringLiteral("backgroundImg"), backgroundImg);
  if (classification.isValid()) body.insert(QStringLiteral("classification"), classification);
  if (keyVer) body.insert(QStringLiteral("keyVer"), *keyVer);
  putIfGiven(body, QStringLiteral("encryptedChatKey"), encryptedChatKey);
  putIfGiven(body, QStringLiteral("requestId"), requestId);
  // The group does not exist yet, so no room header.
  sendRoomCall(QStringLiteral("/brisvane/anonymous-room/data"), token, std::nullopt, body, std::move(completion));
}

void ChatroomCalls::anonymousChatRoom_editProfile(const QString& userName, const QString& token, qint64 chatroomId,
                                                  const QString& userPhoto, const QString& nickname,
                                                  DataCompletion completion) {
  if (refuseWithout(userName.isEmpty(), "anonymousChatRoom_editProfile", "account name", completion)) return;
  QVariantMap body{{kUserName, userName}};
  putIfGiven(body, QStringLiteral("userPhoto"), userPhoto);
  putIfGiven(body, QStringLiteral("nickname"), nickname);
  sendRoomCall(QStringLiteral("/brisvane/anonymous-room/user/setting"), token, chatroomId, body,
               std::move(completion));
}

void ChatroomCalls::anonymousChatRoom_editGroupSetting(const QString& userName, const QString& token,
                                                       qint64 chatroomId, const QString& roomPhoto,
                                                       const QString& title, const QString& introduction,
                                                       const QString& backgroundImg, const QVariant& classification,
                                                       DataCompletion completion) {
  if (refuseWithout(userName.isEmpty(), "anonymousChatRoom_editGroupSetting", "account name", completion)) return;
  QVariantMap body{{kUserName, userName}};
  putIfGiven(body, QStringLiteral("roomPhoto"), roomPhoto);
  putIfGiven(body, QStringLiteral("title"), title);
  putIfGiven(body, QStringLiteral("introduction"), introduction);
  putIfGiven(body, QStringLiteral("backgroundImg"), backgroundImg);
  if (classification.isValid()) body.insert(QStringLiteral("classification"), classification);
  sendRoomCall(QStringLiteral("/brisvane/anonymous-room/data/setting"), token, chatroomId, body,
               std::move(completion));
}

void ChatroomCalls::anonymousChatRoom_kickMember(const QString& userName, const QString& token, qint64 chatroomId,
                                                 const QStringList& anonymousNames, DataCompletion completion) {
  const char* call = "anonymousChatRoom_kickMember";
  if (refuseWithout(userName.isEmpty(), call, "account name", completion) ||
      refuseWithout(anonymousNames.isEmpty(), call, "member names", completion))
    return;
  sendRoomCall(QStringLiteral("/brisvane/anonymous-room/member/kick"), token, chatroomId,
               QVariantMap{{kUserName, userName}, {QStringLiteral("anonymousNames"), QVariant(anonymousNames)}},
               std::move(completion));
}

void ChatroomCalls::anonymousChatRoom_leaveChatroom(const QString& userName, const QString& token, qint64 chatroomId,
                                                    DataCompletion completion) {
  if (refuseWithout(userName.isEmpty(), "anonymousChatRoom_leaveChatroom", "account name", completion)) return;
  sendRoomCall(QStringLiteral("/brisvane/anonymous-room/leave"), token, chatroomId, QVariantMap{{kUserName, userName}},
               std::move(completion));
}

}  // namespace api
