#pragma once
// What the areas of the retained-message servicer share: the keys of the group data records,
// reading replies, the account's database and the value rules both group appliers use.
#include <QHash>
#include <QJsonObject>
#include <QPair>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "core/api/ApiTypes.h"
#include "core/retained/DNMRIMRetainMessageServicer.h"

class DNMRIMMessageReceiveServicer;

namespace retained {

// Keys of the group data record.
namespace key {
extern const QString kStatus;
extern const QString kChatrooms;
extern const QString kAnonymousRooms;
extern const QString kChatroomId;
extern const QString kTitle;
extern const QString kFavorite;
extern const QString kMessageSurvivalLimit;
extern const QString kMemberCount;
extern const QString kQrcodeToken;
extern const QString kRelation;
extern const QString kPhotoKey;
extern const QString kBackgroundImg;
extern const QString kMute;
extern const QString kMuteExpire;
extern const QString kIllegalAlert;
extern const QString kAdminLevel;
extern const QString kFunctionCompetence;
extern const QString kInviterName;
extern const QString kClassification;
extern const QString kIntroduction;
extern const QString kMemberMtime;
extern const QString kMe;
extern const QString kUserName;
extern const QString kIsOfficial;
extern const QString kSpeakingFrequency;
extern const QString kBanExpiredTime;
extern const QString kJoinTime;
extern const QString kSwitchChat;
extern const QString kDisbandTimestamp;
extern const QString kKeyVer;
extern const QString kOwnChatKey;
extern const QString kEncryptMode;
extern const QString kMainChatroomId;
extern const QString kIsPrivate;
extern const QString kNeedUploadKey;
extern const QString kMembers;
extern const QString kChatroomBots;
extern const QString kAnnounceLastId;
// Member replies.
extern const QString kRooms;
extern const QString kRoomId;
extern const QString kBots;
extern const QString kId;
extern const QString kName;
// Group key replies.
extern const QString kPublicKey;
extern const QString kRequestId;
// Delete-sync chat-room infos.
extern const QString kChatroomName;
extern const QString kIsGroup;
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

// Fetches of one kind of a group's state (its data, its member list) in the order they were sent,
// and per account and group the newest one applied: an answer handled after a newer fetch's was
// applied holds the group as it was before and would put back what that one changed (a title, a
// key version, a role).
class FetchOrder {
 public:
  quint64 next() { return next_.fetch_add(1); }
  // Held over an answer's check and apply, so that those of a newer fetch are one step.
  std::mutex& mutex() { return mutex_; }
  // With mutex() held: whether the answer of fetch `order` may be applied to the group (then it is
  // the newest applied); false, with a log line naming `what`, when a newer one was applied.
  bool admit(const QString& account, qint64 groupId, quint64 order, const char* what);

 private:
  std::atomic<quint64> next_{1};
  std::mutex mutex_;
  QHash<QPair<QString, qint64>, quint64> newest_;
};

// The account's running receive servicer, or null.
std::shared_ptr<DNMRIMMessageReceiveServicer> receiveServicer(const QString& accountName);
// Runs the block on the account's write queue and waits; false when the account has no database.
bool inDatabase(const QString& accountName, const std::function<void(database::Connection&)>& block);
// The stored group through the account's read-only pool; null when none.
std::shared_ptr<GroupInfo> readGroup(const QString& accountName, qint64 groupId);

}  // namespace retained
