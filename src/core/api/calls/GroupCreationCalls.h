#pragma once
// Group creation, sub-group and temporary-group calls. Operations of AccountSysAPI (which
// inherits this class).
//
// The calls under "/api/v5/" are signed for the account and carry a JWT: either the account's
// stored backend JWT (the token argument is then not used) or the JWT the caller passes as
// `token`; the sub-group calls also name the device ("device_uuid", the account's login UUID).
// Nothing here travels through the web socket. Completions receive (data, response, error) on a
// background queue. An absent text is a null QString, an absent number an empty optional. None
// of the calls checks its arguments.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/api/ApiTypes.h"

namespace api {

class GroupCreationCalls {
 public:
  // The shared gateway (AccountSysAPI::instance()) as these calls alone: callers of no other area
  // need not include the gateway.
  static GroupCreationCalls& instance();

  // The arguments every kind of group is created with, by name; a text left out is null.
  struct GroupCreationFields {
    QString userName, token, title;
    QStringList invitees;
    qint64 messageSurvivalLimit = 0, adminLevel = 0;
    QString avatarObjId, backgroundObjId;
    std::optional<float> speakingFrequency;
    bool switchChat = true;  // members may write
  };
  // The arguments of createChatroomWithUserName by name.
  struct ChatroomCreateFields {
    GroupCreationFields group;
    std::optional<qint64> keyVer;
    QString encryptedChatKey, requestId;
    std::optional<qint64> mainGroupId;
    bool isPrivateSubGroup = false;
  };
  // The arguments of createTempChatroomWithUserName by name.
  struct TempChatroomCreateFields {
    GroupCreationFields group;
    std::optional<qint64> disbandTimestamp;
  };

  // POST "/api/v4/chatroom" (token headers) for a group, or POST "/api/v5/sub-chatroom" (signed,
  // stored JWT) when `mainGroupId` is given and not 0; "mainChatroomId" and "isPrivate" go only
  // with a main group id above 0. `speakingFrequency` in seconds, sent as whole milliseconds.
  // `encryptedChatKey` is the fresh group key wrapped for the service (GroupCalls::wrapGroupKey
  // with the public key and `requestId` of the group public-key call); `keyVer` its version.
  // The service answers {"chatRoomData": {"id", "photo", "backgroundImg", "members", ...}} on
  // success and {"status", "message"} with a 4xx status when it refuses.
  void createChatroomWithUserName(const QString& userName, const QString& token, const QString& title,
                                  const QStringList& invitees, qint64 messageSurvivalLimit, qint64 adminLevel,
                                  const QString& avatarObjId, const QString& backgroundObjId,
                                  std::optional<float> speakingFrequency, bool switchChat, std::optional<qint64> keyVer,
                                  const QString& encryptedChatKey, const QString& requestId,
                                  std::optional<qint64> mainGroupId, bool isPrivateSubGroup, DataCompletion completion);
  void createChatroomWithUserName(const ChatroomCreateFields& fields, DataCompletion completion);
  // POST "/api/v5/temp-chatroom" (signed, stored JWT): a group the service disbands at
  // `disbandTimestamp` (as the caller gives it; left out when absent).
  void createTempChatroomWithUserName(const QString& userName, const QString& token, const QString& title,
                                      const QStringList& invitees, qint64 messageSurvivalLimit, qint64 adminLevel,
                                      const QString& avatarObjId, const QString& backgroundObjId,
                                      std::optional<float> speakingFrequency, bool switchChat,
                                      std::optional<qint64> disbandTimestamp, DataCompletion completion);
  void createTempChatroomWithUserName(const TempChatroomCreateFields& fields, DataCompletion completion);
  // PUT "/api/v5/temp-chatroom" {"chatroomId", "disbandTimestamp"} (signed, stored JWT). No
  // feature of the client uses it.
  void setTempChatroomDisbandTimeWithUserName(const QString& userName, const QString& token, qint64 roomId,
                                              qint64 disbandTimestamp, DataCompletion completion);

  // --- Sub-groups ---
  // GET "/api/v5/sub-chatroom" ?chatroomId=: the sub-groups of a main group ("subChatrooms").
  // `token` is the account's JWT.
  void getSubGroupListWithAccountName(const QString& accountName, const QString& token, qint64 chatroomId,
                                      DataCompletion completion);
  // POST "/api/v5/sub-chatroom/disband". `token` is the account's JWT.
  void disbandSubGroupsWithAccountName(const QString& accountName, const QString& token, qint64 mainChatroomId,
                                       const QList<qint64>& subChatroomIds, DataCompletion completion);
  // POST "/api/v5/sub-chatroom/kick" with the stored JWT, whatever `token` is. No feature of the
  // client uses it.
  void kickSubGroupMemberWithAccountName(const QString& accountName, const QString& token,
                                         const QStringList& targetUsernames, qint64 subChatroomId,
                                         DataCompletion completion);
  // POST "/api/v5/sub-chatroom/leave" and ".../join" {"chatroomId"}. `token` is the account's JWT.
  void leaveSubGroupWithAccountName(const QString& accountName, const QString& token, qint64 subChatroomId,
                                    DataCompletion completion);
  void joinSubGroupWithAccountName(const QString& accountName, const QString& token, qint64 subChatroomId,
                                   DataCompletion completion);
  // The service has no invitation to sub-groups: nothing is sent and the completion is never
  // called. No feature of the client uses it.
  void inviteSubGroupListWithAccountName(const QString& accountName, const QString& token,
                                         const QList<qint64>& subChatroomIds, DataCompletion completion);
};

}  // namespace api
