#pragma once
// Anonymous-room calls: creating an anonymous group with its encrypted group key, the member's
// own profile in it, its settings, removing members and leaving. Operations of AccountSysAPI
// (which inherits this class).
//
// Every call is a POST with a JSON body carrying "userName", sent over HTTPS (never through the
// web socket) with the bearer login token; the calls about an existing group name it in the header
// "anonymous-chatroom" (its id as decimal text). Completions receive the transport's
// (data, response, error) unchanged on a background queue; a reply whose "status" is not 1 is
// handed on for the caller to judge.
//
// Optional texts are left out of the body when null (an empty text is sent: it clears the field);
// an invalid `classification` and an empty `keyVer` are left out. A call without the account
// name, a creation without nickname or title and a removal without names are not sent: their
// completion receives an error of the domain kApiArgumentErrorDomain (declared with the sticker
// calls).
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

#include "core/api/ApiTypes.h"

namespace api {

class ChatroomCalls {
 public:
  // The shared gateway (AccountSysAPI::instance()) as these calls alone: callers of no other area
  // need not include the gateway.
  static ChatroomCalls& instance();

  // The arguments of a new anonymous group by name; a text left out is null, a number 0.
  struct AnonymousChatroomFields {
    QString userName, token, nickname, title, introduction, userPhoto, roomPhoto, backgroundImg;
    qint64 messageSurvivalLimit = 0, adminLevel = 0;
    QVariant classification;
    std::optional<qint64> keyVer;
    QString encryptedChatKey, requestId;
  };
  // POST "/brisvane/anonymous-room/data": creates an anonymous group with the caller as creator.
  // "introduction" defaults to the empty text. `encryptedChatKey` is the Base64 of the new group
  // key encrypted with the service's group public key, `requestId` the id that came with that key;
  // both are sent unchanged. The reply carries "roomId" and "anonymousName".
  void anonymousChatRoom_createAnonymousChatroom(const QString& userName, const QString& token, const QString& nickname,
                                                 const QString& title, const QString& introduction,
                                                 const QString& userPhoto, const QString& roomPhoto,
                                                 const QString& backgroundImg, qint64 messageSurvivalLimit,
                                                 qint64 adminLevel, const QVariant& classification,
                                                 std::optional<qint64> keyVer, const QString& encryptedChatKey,
                                                 const QString& requestId, DataCompletion completion);
  void anonymousChatRoom_createAnonymousChatroom(const AnonymousChatroomFields& fields, DataCompletion completion);
  // POST "/brisvane/anonymous-room/user/setting": the account's own photo or nickname in the group.
  void anonymousChatRoom_editProfile(const QString& userName, const QString& token, qint64 chatroomId,
                                     const QString& userPhoto, const QString& nickname, DataCompletion completion);
  // POST "/brisvane/anonymous-room/data/setting": only the given fields of the group change.
  void anonymousChatRoom_editGroupSetting(const QString& userName, const QString& token, qint64 chatroomId,
                                          const QString& roomPhoto, const QString& title, const QString& introduction,
                                          const QString& backgroundImg, const QVariant& classification,
                                          DataCompletion completion);
  // POST "/brisvane/anonymous-room/member/kick": removes the members of these per-group names.
  void anonymousChatRoom_kickMember(const QString& userName, const QString& token, qint64 chatroomId,
                                    const QStringList& anonymousNames, DataCompletion completion);
  // POST "/brisvane/anonymous-room/leave": the account leaves the group.
  void anonymousChatRoom_leaveChatroom(const QString& userName, const QString& token, qint64 chatroomId,
                                       DataCompletion completion);
};

}  // namespace api
