#include "core/api/calls/ChatroomCalls.h"

#include <QVariantMap>

#include "core/api/AccountSysAPI.h"
#include "core/api/calls/CallSupport.h"

namespace api {

namespace {

using calls::putIfGiven;
using calls::refuseWithout;

const QString kUserName = QStringLiteral("userName");

void sendRoomCall(const QString& path, const QString& token, std::optional<qint64> chatroomId, const QVariantMap& body,
                  DataCompletion completion) {
  CallRequest request = calls::tokenCall(kHttpPost, path, token, body);
  if (chatroomId) calls::markAnonymous(request.headers, true, *chatroomId);
  // tunnelAccount stays empty: these calls always go over HTTPS.
  AccountSysAPI::send(request, std::move(completion));
}

}  // namespace

void ChatroomCalls::anonymousChatRoom_createAnonymousChatroom(const AnonymousChatroomFields& fields,
                                                              DataCompletion completion) {
  const char* call = "anonymousChatRoom_createAnonymousChatroom";
  if (refuseWithout(fields.userName.isEmpty(), call, "account name", completion) ||
      refuseWithout(fields.nickname.isEmpty(), call, "nickname", completion) ||
      refuseWithout(fields.title.isEmpty(), call, "title", completion))
    return;
  QVariantMap body{
      {kUserName, fields.userName},
      {QStringLiteral("nickname"), fields.nickname},
      {QStringLiteral("title"), fields.title},
      {QStringLiteral("introduction"), fields.introduction.isNull() ? QStringLiteral("") : fields.introduction},
      {QStringLiteral("adminLevel"), fields.adminLevel},
      {QStringLiteral("messageSurvivalLimit"), fields.messageSurvivalLimit}};
  putIfGiven(body, QStringLiteral("userPhoto"), fields.userPhoto);
  putIfGiven(body, QStringLiteral("roomPhoto"), fields.roomPhoto);
  putIfGiven(body, QStringLiteral("backgroundImg"), fields.backgroundImg);
  if (fields.classification.isValid()) body.insert(QStringLiteral("classification"), fields.classification);
  putIfGiven(body, QStringLiteral("keyVer"), fields.keyVer);
  putIfGiven(body, QStringLiteral("encryptedChatKey"), fields.encryptedChatKey);
  putIfGiven(body, QStringLiteral("requestId"), fields.requestId);
  // The group does not exist yet, so no room header.
  sendRoomCall(QStringLiteral("/brisvane/anonymous-room/data"), fields.token, std::nullopt, body,
               std::move(completion));
}

void ChatroomCalls::anonymousChatRoom_createAnonymousChatroom(
    const QString& userName, const QString& token, const QString& nickname, const QString& title,
    const QString& introduction, const QString& userPhoto, const QString& roomPhoto, const QString& backgroundImg,
    qint64 messageSurvivalLimit, qint64 adminLevel, const QVariant& classification, std::optional<qint64> keyVer,
    const QString& encryptedChatKey, const QString& requestId, DataCompletion completion) {
  anonymousChatRoom_createAnonymousChatroom(
      {userName, token, nickname, title, introduction, userPhoto, roomPhoto, backgroundImg, messageSurvivalLimit,
       adminLevel, classification, keyVer, encryptedChatKey, requestId},
      std::move(completion));
}

void ChatroomCalls::anonymousChatRoom_editProfile(const QString& userName, const QString& token, qint64 chatroomId,
                                                  const QString& userPhoto, const QString& nickname,
                                                  DataCompletion completion) {
  if (refuseWithout(userName.isEmpty(), "anonymousChatRoom_editProfile", "account name", completion)) return;
  QVariantMap body{{kUserName, userName}};
  putIfGiven(body, QStringLiteral("userPhoto"), userPhoto);
  putIfGiven(body, QStringLiteral("nickname"), nickname);
  sendRoomCall(QStringLiteral("/brisvane/anonymous-room/user/setting"), token, chatroomId, body, std::move(completion));
}

void ChatroomCalls::anonymousChatRoom_editGroupSetting(const QString& userName, const QString& token, qint64 chatroomId,
                                                       const QString& roomPhoto, const QString& title,
                                                       const QString& introduction, const QString& backgroundImg,
                                                       const QVariant& classification, DataCompletion completion) {
  if (refuseWithout(userName.isEmpty(), "anonymousChatRoom_editGroupSetting", "account name", completion)) return;
  QVariantMap body{{kUserName, userName}};
  putIfGiven(body, QStringLiteral("roomPhoto"), roomPhoto);
  putIfGiven(body, QStringLiteral("title"), title);
  putIfGiven(body, QStringLiteral("introduction"), introduction);
  putIfGiven(body, QStringLiteral("backgroundImg"), backgroundImg);
  if (classification.isValid()) body.insert(QStringLiteral("classification"), classification);
  sendRoomCall(QStringLiteral("/brisvane/anonymous-room/data/setting"), token, chatroomId, body, std::move(completion));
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
