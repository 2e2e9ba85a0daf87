/*
 * Helpers that carry a service reply to the point where it may be acted on: they reduce it to one
 * status number, check that the servicer still runs, turn JSON fields into the units that are
 * stored, and open the account's database. A callback typically goes through servicerAfterReply,
 * which joins resultOf and runningServicer and reports failures itself. Reads use a read-only pool
 * and writes a queue, both looked up by account name on each call, so they are not tied to the
 * signed-in account. FetchOrder holds the one lasting state, the newest fetch admitted for each
 * account and group.
 */
#include "core/retained/RetainServicerSupport.h"

#include <QJsonDocument>

#include "core/api/calls/GroupCalls.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabasePool.h"
#include "core/database/DatabaseQueue.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/foundation/DictionaryUtil.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/groups/GroupInfo.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"

namespace retained {

// An error outranks whatever status the data carries. An error whose code is 0 becomes
// kLocalFailure, so a failed call does not hand on 0 as its result.
qint64 resultOf(const api::ReplyData& data, const std::optional<platform::Error>& error) {
  if (error) return error->code != 0 ? error->code : DNMRIMRetainMessageServicer::kLocalFailure;
  return api::replyStatus(data.json);
}

// Both failures return a null string, so one isEmpty() test is enough for a caller; the reason
// goes to the log only.
QString wrapForService(const QString& groupKey, const QString& publicKey) {
  QString failure;
  const QString wrapped = api::GroupCalls::wrapGroupKey(groupKey, publicKey, &failure);
  // Tested before isEmpty(), because a null QString is empty too: in the other order an encryption
  // failure would be logged as an encoding one.
  if (wrapped.isNull()) {
    DLogError("genGroupEncrypt fail RSA Encrypt fail reason %@", failure);
    return {};
  }
  if (wrapped.isEmpty()) {
    DLogError("genGroupEncrypt fail base64EncodedString fail");
    return {};
  }
  return wrapped;
}

QString errorText(const platform::Error& error) {
  return error.description();
}

// Turns a callback's weak pointer into one it may use. The result is null both when the servicer
// was destroyed and when it is terminated, and only the second is logged. A non-null result keeps
// the servicer alive while the caller holds it.
std::shared_ptr<DNMRIMRetainMessageServicer> runningServicer(const std::weak_ptr<DNMRIMRetainMessageServicer>& weak) {
  auto self = weak.lock();
  if (!self || self->state() != DNMRIMRetainMessageServicer::kStateTerminated) return self;
  DLogDebug("retained-message servicer of %@ terminated, reply dropped", self->userName());
  return nullptr;
}

// When this returns null, done has already been given its status and the caller just returns. When
// it returns a servicer, done has not been called and finishing is left to the caller.
std::shared_ptr<DNMRIMRetainMessageServicer> servicerAfterReply(const std::weak_ptr<DNMRIMRetainMessageServicer>& weak,
                                                                const api::ReplyData& data,
                                                                const std::optional<platform::Error>& error,
                                                                const Done& done) {
  const qint64 status = resultOf(data, error);
  // The error is tested as well as the status, since an error's own code might equal kSuccess.
  if (error || status != DNMRIMRetainMessageServicer::kSuccess) {
    finish(done, status);
    return nullptr;
  }
  // Comes after the status check, so a failed call reports its own status even if the servicer is
  // gone, and kServicerGone stands only for a successful reply that came too late.
  auto self = runningServicer(weak);
  if (!self) finish(done, DNMRIMRetainMessageServicer::kServicerGone);
  return self;
}

// Turns the record's milliseconds into seconds. A missing field or -1 gives no value, and anything
// else below kShortestSurvivalMs gives kNeverSurvivalSeconds. Above that bound the rest is cut
// off: 604800000 becomes 604800.
std::optional<qint64> survivalSeconds(const QJsonObject& record) {
  if (foundation::objectExistForKey(record, key::kMessageSurvivalLimit).isUndefined()) return std::nullopt;
  const auto limit = foundation::integerExistForKey(record, key::kMessageSurvivalLimit);
  if (!limit || *limit == -1) return std::nullopt;
  return *limit < kShortestSurvivalMs ? kNeverSurvivalSeconds : *limit / 1000;
}

std::optional<double> joinDate(const QJsonObject& record) {
  const auto joinTime = foundation::integerExistForKey(record, key::kJoinTime);
  if (!joinTime) return std::nullopt;
  // The division is done on integers before the cast, so the date holds whole seconds:
  // 1700000000999 gives 1700000000.0.
  return static_cast<double>(*joinTime / 1000);
}

// Milliseconds to whole seconds, rounded towards zero: 2500 gives 2 and 999 gives 0. A missing
// field gives 0 too, so the caller cannot tell it from a stored zero.
qint64 speakingFrequencySeconds(const QJsonObject& record) {
  const auto value = foundation::integerExistForKey(record, key::kSpeakingFrequency);
  return value ? static_cast<qint32>(*value) / 1000 : 0;
}

QString arrayText(const QJsonArray& array) {
  return MiscUtil::dictionaryToString(array);
}

std::shared_ptr<DNMRIMMessageReceiveServicer> receiveServicer(const QString& accountName) {
  return DNMRIMMessageReceiveServicer::forAccount(accountName);
}

// Runs the block with the account's writing connection. False can mean that there was no queue and
// the block never ran, so results captured by reference need a starting value that stands for
// failure, as stored has in storeGroup. Callers read those results right after the call.
bool inDatabase(const QString& accountName, const std::function<void(database::Connection&)>& block) {
  const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(accountName);
  if (!queue) return false;
  return queue->inDatabase(block);
}

// Null stands both for a group that is not stored and for an account without a pool. The
// remote-control handlers treat the two alike: a kick then has nothing to delete, and a create
// makes a new row.
std::shared_ptr<GroupInfo> readGroup(const QString& accountName, qint64 groupId) {
  const auto pool = DataBaseManager::instance().getReadOnlyDBPoolWithAccountName(accountName);
  if (!pool) return nullptr;
  std::shared_ptr<GroupInfo> group;
  pool->inDatabase([&](database::Connection& db) { group = GroupInfo::readByGroupID(groupId, db); });
  return group;
}

// Decides whether a fetch's reply may still be applied. Say fetches 5 and 7 are under way for one
// group: if 7 answers first it is admitted, and 5 is then refused so that older data does not
// replace newer.
bool FetchOrder::admit(const QString& account, qint64 groupId, quint64 order, const char* what) {
  // A pair not seen before starts at 0, so its first reply is admitted whatever its order.
  quint64& newest = newest_[qMakePair(account, groupId)];
  // Strictly greater, so a further reply with the same order still passes.
  if (newest > order) {
    DLogInfo("%s of group %@ overtaken by a newer fetch", what, groupId);
    return false;
  }
  newest = order;
  return true;
}

}  // namespace retained

namespace retained::key {

// Priority 101 has these strings built before objects of default priority, in other source files
// too, so static initialisers there can already use them. A key added without the attribute would
// lose that guarantee.
[[gnu::init_priority(101)]] const QString kStatus = QStringLiteral("status");
[[gnu::init_priority(101)]] const QString kChatrooms = QStringLiteral("chatrooms");
// The kick handler reads this list for an anonymous group and kChatrooms for others; an empty list
// there confirms that the account is out.
[[gnu::init_priority(101)]] const QString kAnonymousRooms = QStringLiteral("anonymousRooms");
[[gnu::init_priority(101)]] const QString kChatroomId = QStringLiteral("chatroomId");
[[gnu::init_priority(101)]] const QString kTitle = QStringLiteral("title");
[[gnu::init_priority(101)]] const QString kFavorite = QStringLiteral("favorite");
[[gnu::init_priority(101)]] const QString kMessageSurvivalLimit = QStringLiteral("messageSurvivalLimit");
[[gnu::init_priority(101)]] const QString kMemberCount = QStringLiteral("memberCount");
[[gnu::init_priority(101)]] const QString kQrcodeToken = QStringLiteral("qrcodeToken");
[[gnu::init_priority(101)]] const QString kRelation = QStringLiteral("relation");
[[gnu::init_priority(101)]] const QString kPhotoKey = QStringLiteral("photoKey");
[[gnu::init_priority(101)]] const QString kBackgroundImg = QStringLiteral("backgroundImg");
[[gnu::init_priority(101)]] const QString kMute = QStringLiteral("mute");
// Spelled with an underscore, unlike the other keys here; the text has to match the service's
// field exactly or the value reads as missing.
[[gnu::init_priority(101)]] const QString kMuteExpire = QStringLiteral("mute_expire");
[[gnu::init_priority(101)]] const QString kIllegalAlert = QStringLiteral("illegalAlert");
[[gnu::init_priority(101)]] const QString kAdminLevel = QStringLiteral("adminLevel");
[[gnu::init_priority(101)]] const QString kFunctionCompetence = QStringLiteral("functionCompetence");
[[gnu::init_priority(101)]] const QString kInviterName = QStringLiteral("inviterName");
[[gnu::init_priority(101)]] const QString kClassification = QStringLiteral("classification");
[[gnu::init_priority(101)]] const QString kIntroduction = QStringLiteral("introduction");
[[gnu::init_priority(101)]] const QString kMemberMtime = QStringLiteral("memberMtime");
[[gnu::init_priority(101)]] const QString kMe = QStringLiteral("me");
[[gnu::init_priority(101)]] const QString kUserName = QStringLiteral("userName");
[[gnu::init_priority(101)]] const QString kIsOfficial = QStringLiteral("isOfficial");
[[gnu::init_priority(101)]] const QString kSpeakingFrequency = QStringLiteral("speakingFrequency");
[[gnu::init_priority(101)]] const QString kBanExpiredTime = QStringLiteral("banExpiredTime");
[[gnu::init_priority(101)]] const QString kJoinTime = QStringLiteral("joinTime");
[[gnu::init_priority(101)]] const QString kSwitchChat = QStringLiteral("switchChat");
[[gnu::init_priority(101)]] const QString kDisbandTimestamp = QStringLiteral("disbandTimestamp");
[[gnu::init_priority(101)]] const QString kKeyVer = QStringLiteral("keyVer");
[[gnu::init_priority(101)]] const QString kOwnChatKey = QStringLiteral("ownChatKey");
[[gnu::init_priority(101)]] const QString kEncryptMode = QStringLiteral("encryptMode");
[[gnu::init_priority(101)]] const QString kMainChatroomId = QStringLiteral("mainChatroomId");
[[gnu::init_priority(101)]] const QString kIsPrivate = QStringLiteral("isPrivate");
[[gnu::init_priority(101)]] const QString kNeedUploadKey = QStringLiteral("needUploadKey");
[[gnu::init_priority(101)]] const QString kMembers = QStringLiteral("members");
[[gnu::init_priority(101)]] const QString kChatroomBots = QStringLiteral("chatroomBots");
[[gnu::init_priority(101)]] const QString kAnnounceLastId = QStringLiteral("announceLastId");
[[gnu::init_priority(101)]] const QString kRooms = QStringLiteral("rooms");
[[gnu::init_priority(101)]] const QString kRoomId = QStringLiteral("roomId");
[[gnu::init_priority(101)]] const QString kBots = QStringLiteral("bots");
[[gnu::init_priority(101)]] const QString kId = QStringLiteral("id");
[[gnu::init_priority(101)]] const QString kName = QStringLiteral("name");
[[gnu::init_priority(101)]] const QString kPublicKey = QStringLiteral("publicKey");
[[gnu::init_priority(101)]] const QString kRequestId = QStringLiteral("requestId");
[[gnu::init_priority(101)]] const QString kChatroomName = QStringLiteral("chatroomName");
[[gnu::init_priority(101)]] const QString kIsGroup = QStringLiteral("isGroup");

}  // namespace retained::key
