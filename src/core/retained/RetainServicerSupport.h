#pragma once
// What the areas of the retained-message servicer share: the keys of the group data records,
// reading replies, the account's database and the value rules both group appliers use.
#include <QJsonObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/api/ApiTypes.h"
#include "core/retained/DNMRIMRetainMessageServicer.h"

class DNMRIMMessageReceiveServicer;

namespace retained {

// Keys of the group data record.
namespace key {
inline const QString kStatus = QStringLiteral("status");
inline const QString kChatrooms = QStringLiteral("chatrooms");
inline const QString kAnonymousRooms = QStringLiteral("anonymousRooms");
inline const QString kChatroomId = QStringLiteral("chatroomId");
inline const QString kTitle = QStringLiteral("title");
inline const QString kFavorite = QStringLiteral("favorite");
inline const QString kMessageSurvivalLimit = QStringLiteral("messageSurvivalLimit");
inline const QString kMemberCount = QStringLiteral("memberCount");
inline const QString kQrcodeToken = QStringLiteral("qrcodeToken");
inline const QString kRelation = QStringLiteral("relation");
inline const QString kPhotoKey = QStringLiteral("photoKey");
inline const QString kBackgroundImg = QStringLiteral("backgroundImg");
inline const QString kMute = QStringLiteral("mute");
inline const QString kMuteExpire = QStringLiteral("mute_expire");
inline const QString kIllegalAlert = QStringLiteral("illegalAlert");
inline const QString kAdminLevel = QStringLiteral("adminLevel");
inline const QString kFunctionCompetence = QStringLiteral("functionCompetence");
inline const QString kInviterName = QStringLiteral("inviterName");
inline const QString kClassification = QStringLiteral("classification");
inline const QString kIntroduction = QStringLiteral("introduction");
inline const QString kMemberMtime = QStringLiteral("memberMtime");
inline const QString kMe = QStringLiteral("me");
inline const QString kUserName = QStringLiteral("userName");
inline const QString kIsOfficial = QStringLiteral("isOfficial");
inline const QString kSpeakingFrequency = QStringLiteral("speakingFrequency");
inline const QString kBanExpiredTime = QStringLiteral("banExpiredTime");
inline const QString kJoinTime = QStringLiteral("joinTime");
inline const QString kSwitchChat = QStringLiteral("switchChat");
inline const QString kDisbandTimestamp = QStringLiteral("disbandTimestamp");
inline const QString kKeyVer = QStringLiteral("keyVer");
inline const QString kOwnChatKey = QStringLiteral("ownChatKey");
inline const QString kEncryptMode = QStringLiteral("encryptMode");
inline const QString kMainChatroomId = QStringLiteral("mainChatroomId");
inline const QString kIsPrivate = QStringLiteral("isPrivate");
inline const QString kNeedUploadKey = QStringLiteral("needUploadKey");
inline const QString kMembers = QStringLiteral("members");
inline const QString kChatroomBots = QStringLiteral("chatroomBots");
inline const QString kAnnounceLastId = QStringLiteral("announceLastId");
// Member replies.
inline const QString kRooms = QStringLiteral("rooms");
inline const QString kRoomId = QStringLiteral("roomId");
inline const QString kBots = QStringLiteral("bots");
inline const QString kId = QStringLiteral("id");
inline const QString kName = QStringLiteral("name");
// Group key replies.
inline const QString kPublicKey = QStringLiteral("publicKey");
inline const QString kRequestId = QStringLiteral("requestId");
// Delete-sync chat-room infos.
inline const QString kChatroomName = QStringLiteral("chatroomName");
inline const QString kIsGroup = QStringLiteral("isGroup");
}  // namespace key

// "messageSurvivalLimit" below 30 minutes stands for "never" (40 years, in seconds).
constexpr qint64 kNeverSurvivalSeconds = 1261440000;
constexpr qint64 kShortestSurvivalMs = 1800000;

using Done = DNMRIMRetainMessageServicer::Done;

// Calls the completion when there is one.
inline void finish(const Done& done, qint64 result) {
  if (done) done(result);
}

// The result of a reply: the error's code, else the reply's "status".
qint64 resultOf(const api::ReplyData& data, const std::optional<platform::Error>& error);
// The error as "domain (code): message" for log lines.
QString errorText(const platform::Error& error);
// The servicer a reply or a queued step goes on with: null once it is gone or terminated (its
// account may be logged out and its data deleted; nothing may reach its database then).
std::shared_ptr<DNMRIMRetainMessageServicer> runningServicer(const std::weak_ptr<DNMRIMRetainMessageServicer>& weak);
// The servicer a reply's completion goes on with. Null once the completion has been called: with
// the reply's result when the call failed, with kServicerGone when the servicer has gone or was
// terminated since. The caller logs the error itself, so the line names its own call.
std::shared_ptr<DNMRIMRetainMessageServicer> servicerAfterReply(const std::weak_ptr<DNMRIMRetainMessageServicer>& weak,
                                                                const api::ReplyData& data,
                                                                const std::optional<platform::Error>& error,
                                                                const Done& done);

// The survival time in seconds of a record's "messageSurvivalLimit"; empty when absent or -1.
std::optional<qint64> survivalSeconds(const QJsonObject& record);
// The join date (seconds since 1970, whole) of "joinTime" in milliseconds; empty when absent.
std::optional<double> joinDate(const QJsonObject& record);
// "speakingFrequency" in whole seconds (its 32-bit value / 1000); 0 when absent.
qint64 speakingFrequencySeconds(const QJsonObject& record);
// A group key wrapped for the service with its group public key; a null text (after the log line)
// when it cannot be. Group creation and invitations wrap their keys the same way.
QString wrapForService(const QString& groupKey, const QString& publicKey);
// A JSON array as its compact text.
QString arrayText(const QJsonArray& array);

// The account's running receive servicer, or null.
std::shared_ptr<DNMRIMMessageReceiveServicer> receiveServicer(const QString& accountName);
// Runs the block on the account's write queue and waits; false when the account has no database.
bool inDatabase(const QString& accountName, const std::function<void(database::Connection&)>& block);
// The stored group through the account's read-only pool; null when none.
std::shared_ptr<GroupInfo> readGroup(const QString& accountName, qint64 groupId);

}  // namespace retained
