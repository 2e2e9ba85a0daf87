#pragma once
// Group data, membership, member roles, group settings and group key calls. Operations of
// AccountSysAPI (which inherits this class).
//
// Completions receive (data, response, error) on a background queue unless noted: the admin-level
// read and write, the lifetime, speaking-ban and speaking-frequency calls deliver on the main queue
// (also on failure; nothing is posted without a completion), and the three form calls under
// "/AccountSystem/dunmar/chatroom_service/" deliver (status, reply). Group and user ids are 64-bit
// numbers; an absent text argument is a null QString, an absent number or list an empty optional.
// None of the calls checks its arguments.
//
// Where the code lives: data and membership calls in GroupCallsData.cpp, member roles and group
// settings in GroupCallsRoles.cpp, group key calls in GroupCallsKeys.cpp, the wrapping of a group
// key for the service in GroupCallsKeyWrap.cpp.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>
#include <variant>

#include "core/api/ApiTypes.h"

class Contact;

namespace api {

// A member of an invitee list: a contact record or a plain text.
using Invitee = std::variant<std::shared_ptr<Contact>, QString>;

class GroupCalls {
 public:
  // The shared gateway (AccountSysAPI::instance()) as these calls alone: callers of no other area
  // need not include the gateway.
  static GroupCalls& instance();

  // The members joined by "," without spaces: a contact gives its account name, a text itself.
  static QString chatroom_getInviteesString(const QList<Invitee>& members);

  // --- Group data ---
  // GET "/brisvane/chatroom/speaker" ?user=&room=. No feature of the client uses it.
  void chatroom_getSpeakerInfo(const QString& accountName, const QString& token, qint64 groupId, bool isAnonymous,
                               DataCompletion completion);
  // POST "/brisvane/chatroom/multi/member" {"userName", "rooms": [groupId]}, always marked as a
  // call about an anonymous group.
  void chatroom_getAnonymousChatroomMember(qint64 groupId, const QString& userName, const QString& token,
                                           DataCompletion completion);
  // GET "/brisvane/chatroom/data" ?user=[&room=]; without a group id the service answers for all
  // groups of the account. May travel through the account's web socket. The anonymous mark needs
  // a group id to carry.
  void chatroom_getChatroomDatas(std::optional<qint64> groupId, const QString& userName, const QString& token,
                                 bool isAnonymous, DataCompletion completion);
  // POST "/brisvane/chatroom/multi/member" {"userName", "rooms" only when given}.
  void chatroom_getChatroomMembers(const std::optional<QList<qint64>>& groupIds, const QString& userName,
                                   const QString& token, DataCompletion completion);
  // GET "/brisvane/chatroom/blocklist?user=<account>": the groups the account blocked.
  void getBlockGroupList(const QString& accountName, const QString& token, DataCompletion completion);
  // POST "/api/v4/chatroom/information" {"room": ids}: the ban state of the account in each group.
  void chatroom_getGroupInfoWithUserName(const QString& userName, const QString& token, const QList<qint64>& roomIds,
                                         DataCompletion completion);
  // The same for anonymous groups, POST "/api/v4/anonymous-chatroom/information".
  void chatroom_getAnonymousGroupIofoWithUserName(const QString& userName, const QString& token,
                                                  const QList<qint64>& roomIds, DataCompletion completion);

  // --- Membership (form bodies carrying the login token in plain as well) ---
  // The key fields go only with an encrypted group key (not null): "encryptedChatKey", then
  // "keyVer" and "requestId" each when given.
  void inviteUser(const QList<Invitee>& members, qint64 groupId, const QString& userName, const QString& token,
                  std::optional<qint64> keyVer, const QString& encryptedChatKey, const QVariant& requestId,
                  StatusCompletion completion);
  void kickUser(const QList<Invitee>& members, qint64 groupId, const QString& userName, const QString& token,
                StatusCompletion completion);
  void changeChatRoomTitle(const QString& title, qint64 groupId, const QString& userName, const QString& token,
                           bool isAnonymous, StatusCompletion completion);

  // --- Member roles and group settings ---
  // `userId` (the caller's member user ids) and `position` go into the body unchanged.
  void changeUser(const QVariant& userId, const QVariant& position, qint64 groupId, qint64 ownUserId,
                  const QString& token, bool isAnonymous, DataCompletion completion);
  void getMemberAdminLevelWithUserId(qint64 userId, qint64 roomId, const QString& token, bool isAnonymous,
                                     DataCompletion completion);
  void setMemberAdminLevelWithUserId(qint64 userId, qint64 roomId, qint64 adminLevel, const QString& token,
                                     bool isAnonymous, DataCompletion completion);
  // `limit` (milliseconds as callers give it) is the last path segment; no body.
  void setMessageSurvivalTimeWithUserId(qint64 userId, qint64 roomId, qint64 limit, const QString& token,
                                        bool isAnonymous, DataCompletion completion);
  // POST ".../member/speak/ban" when `forbidden`, else ".../approve".
  void setMemberSpeakWithUserName(const QString& userName, const QString& token, qint64 roomId,
                                  const QStringList& targetMembers, bool forbidden, bool isAnonymous,
                                  DataCompletion completion);
  // `frequency` in seconds; sent as whole milliseconds, truncated.
  void setGroupSpeakFrequencyWithUserName(const QString& userName, const QString& token, qint64 roomId, float frequency,
                                          bool isAnonymous, DataCompletion completion);
  // "switchChat" is the opposite of `banAllMembers`; anonymous groups have a path of their own.
  void chatroom_setGroupBanAllMembersWithUserName(const QString& userName, const QString& token, qint64 roomId,
                                                  bool banAllMembers, bool isAnonymous, DataCompletion completion);
  // The owner role passes to the member `targetId` (a user id).
  void chatroom_setGroupRootWithUserName(const QString& userName, const QString& token, qint64 roomId, qint64 targetId,
                                         bool isAnonymous, DataCompletion completion);
  void chatroom_setGroupRootAndLeaveWithUserName(const QString& userName, const QString& token, qint64 roomId,
                                                 qint64 targetId, bool isAnonymous, DataCompletion completion);

  // --- Group keys ---
  // Replies {"status", "publicKey", "requestId"}.
  void chatroom_getGroupPublicKeyWithUserName(const QString& userName, const QString& token, DataCompletion completion);
  void chatroom_lockUpdateChatKeyWithUserName(const QString& userName, const QString& token, qint64 roomId,
                                              bool isAnonymous, DataCompletion completion);
  // `requestId` as the public-key or lock reply gave it; `encryptedChatKey` from wrapGroupKey.
  void chatroom_updateChatKeyWithUserName(const QString& userName, const QString& token, qint64 roomId,
                                          const QVariant& requestId, qint64 keyVer, const QString& encryptedChatKey,
                                          bool isAnonymous, DataCompletion completion);
  void chatroom_clearChatKeyWithUserName(const QString& userName, const QString& token, qint64 roomId, bool isAnonymous,
                                         DataCompletion completion);

  // The group key text wrapped for the service: its UTF-8 bytes encrypted with RSA (PKCS #1 v1.5
  // padding) under `publicKey` (the Base64 body of an X.509 public key, or its PEM text), as
  // single-line standard Base64. A null QString when the key cannot be loaded or the encryption
  // fails; `failure` then says why. Its code needs OpenSSL and the crypto library, which the
  // code that wraps keys links.
  static QString wrapGroupKey(const QString& groupKey, const QString& publicKey, QString* failure = nullptr);
};

}  // namespace api
