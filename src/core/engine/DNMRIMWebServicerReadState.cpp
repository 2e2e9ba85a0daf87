/*
 * Fetches read state from the server and applies it locally: what this account read on other
 * devices, how far a peer has read, and how far group members have read. Each request has a
 * handler that passes moments to the account's read receipts or writes them to the group read
 * records. Replies are dropped when the servicer or the area can no longer be reached. syncMutex_
 * guards the running flag and the two sync times, and the latest synced moment is kept in the user
 * defaults so that the next sync can start near it.
 */
#include <QDateTime>
#include <QJsonArray>
#include <QStringList>
#include <cmath>

#include "core/api/calls/MessageCalls.h"
#include "core/database/DataBaseManager.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/DNMRIMWebServicerRead.h"
#include "core/engine/EngineNumbers.h"
#include "core/engine/GroupRead.h"
#include "core/engine/IMManager.h"
#include "core/engine/MessageBoxReceiver.h"
#include "core/engine/SocketServicerSeams.h"
#include "core/foundation/Log.h"
#include "core/groups/GroupInfo.h"
#include "platform/Format.h"
#include "platform/NetworkClock.h"
#include "platform/Numbers.h"
#include "platform/UserDefaults.h"

namespace engine {

namespace {

// One millisecond after the server's moment, so that a message stamped exactly then counts as read.
double dateOfServerTime(const QJsonValue& value) {
  // 5000 ms becomes 5.001 s. When no integer can be taken from the value it counts as 0, which
  // gives 0.001 s.
  return static_cast<double>(platform::checkedInt64(value).value_or(0) + 1) / 1000.0;
}

// Null when the account has no receive servicer or that servicer does not handle read receipts, so
// every caller tests the result.
std::shared_ptr<SocketReadReceipts> readReceiptsOf(const QString& account) {
  return std::dynamic_pointer_cast<SocketReadReceipts>(
      DNMRIMSystem::defaultIMSystem().getMessageReceiveServicerWithAccountName(account));
}

bool succeeded(const api::ReplyData& data, const std::optional<platform::Error>& error) {
  return !error && data.isObject() && engine::replyStatus(data.json) == 1;
}

}  // namespace

QString ReadArea::otherDeviceSyncReadTimeUserDefaultKey() const {
  return platform::stringWithFormat("%@+%@", kOtherDeviceSyncReadTimePrefix, accountName());
}

// Accepts only a valid date; a plain number is ignored here, unlike in the stored read marks.
std::optional<double> ReadArea::getOtherDeviceReadTimeFromUserDefaults() const {
  const QVariant stored = platform::UserDefaults::standard().objectForKey(otherDeviceSyncReadTimeUserDefaultKey());
  if (stored.typeId() != QMetaType::QDateTime || !stored.toDateTime().isValid()) return std::nullopt;
  return stored.toDateTime().toMSecsSinceEpoch() / 1000.0;
}

// Allows one sync at a time. True means that a request was started, not that it succeeded; false
// means that one is still running.
bool ReadArea::read_syncOtherDeviceReadStatus() {
  qint64 since = 0;
  {
    std::lock_guard lock(syncMutex_);
    if (readSyncing_) return false;
    readSyncing_ = true;
    // The stored moment is read only while memory has none, so the user defaults are not consulted
    // on each sync.
    if (!otherDeviceSyncReadTime_) otherDeviceSyncReadTime_ = getOtherDeviceReadTimeFromUserDefaults();
    // Starts a little before the last known moment so that reads near the boundary are fetched
    // again: with 1000.5 s known and a look-back of 10 s, since would be 990500 ms. With no known
    // moment it stays 0.
    if (otherDeviceSyncReadTime_)
      since = static_cast<qint64>(std::floor((*otherDeviceSyncReadTime_ - kSyncReadLookBackSeconds) * 1000.0));
  }
  std::weak_ptr<DNMRIMWebServicer> weakServicer = servicerRef();
  std::weak_ptr<ReadArea> weakArea = weak_from_this();
  api::MessageCalls::instance().read_syncOtherDeviceRead(
      accountName(), servicer_.token(), QVariant::fromValue(servicer_.user_id()), since,
      [weakServicer, weakArea](const api::ReplyData& data, const api::HttpResponse&,
                               const std::optional<platform::Error>& error) {
        const auto servicer = DNMRIMWebServicer::runningServicer(weakServicer);
        const auto self = weakArea.lock();
        if (!servicer || !self) return;
        // The handler takes syncMutex_ itself, so it runs before the lock below. The flag falls
        // after a failed reply too, otherwise no later sync could start.
        if (succeeded(data, error)) self->handleSyncReadResponseData(data.object());
        std::lock_guard lock(self->syncMutex_);
        self->readSyncing_ = false;
      });
  return true;
}

// Records the moment of every named topic in the servicer's sync cache, then moves the unread
// counts of message boxes and remembers the latest moment among those.
void ReadArea::handleSyncReadResponseData(const QJsonObject& reply) {
  const QString account = accountName();
  const auto receipts = readReceiptsOf(account);
  QVariantMap syncCache = servicer_.syncReadCache();
  std::optional<double> latest;
  for (const QJsonValue& item : reply.value(QStringLiteral("reads")).toArray()) {
    const QJsonObject read = item.toObject();
    const QString topic = read.value(QStringLiteral("topic")).toString();
    if (topic.isEmpty()) continue;
    const double date = dateOfServerTime(read.value(QStringLiteral("server_time")));
    syncCache.insert(topic, date);
    // Other topics are kept in the cache but neither touch the receipts nor advance the sync
    // moment.
    if (!topic.endsWith(QStringLiteral("MessageBox"))) continue;
    const QStringList parts = topic.split(QLatin1Char('/'));
    const QString second = parts.value(1);
    // The second part of the topic names the conversation: "chatroom/42/MessageBox" gives group
    // 42, and "user/bob/MessageBox" reaches the last branch with bob.
    if (topic.startsWith(QStringLiteral("chatroom/"))) {
      bool ok = false;
      const qint64 groupId = second.toLongLong(&ok);
      if (ok && receipts) receipts->processGroupMessage_syncReadCountByTime(date, groupId, false, account);
    } else if (topic.startsWith(QStringLiteral("anonymous"))) {
      bool ok = false;
      const qint64 groupId = second.toLongLong(&ok);
      GroupInfoPtr group;
      if (ok) {
        if (const auto pool = DataBaseManager::instance().getReadOnlyDBPoolWithAccountName(account))
          pool->inDatabase([&](database::Connection& db) { group = GroupInfo::readByGroupID(groupId, db); });
      }
      // An anonymous group that is not found, or has no anonymous name, is skipped before latest
      // is updated, so it does not advance the sync moment either.
      if (!group || group->anonymous_name.isEmpty()) continue;
      if (receipts) receipts->processGroupMessage_syncReadCountByTime(date, groupId, false, group->anonymous_name);
    } else if (receipts && !second.isEmpty()) {
      receipts->processMessage_syncReadCountByTime(date, second, false);
    }
    if (!latest || date > *latest) latest = date;
  }
  servicer_.setSyncReadCache(syncCache);
  {
    std::lock_guard lock(syncMutex_);
    // A reply without message boxes clears the value in memory but leaves the stored date alone;
    // the next sync then reads that date back.
    otherDeviceSyncReadTime_ = latest;
  }
  if (latest) {
    platform::UserDefaults::standard().setObject(
        QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::floor(*latest * 1000.0)), Qt::UTC),
        otherDeviceSyncReadTimeUserDefaultKey());
    servicer_.setSyncReadCacheToDisk();
  }
  // Set after every handled reply, even an empty one, so checkSyncRead measures its interval from
  // here. A failed request does not move it.
  std::lock_guard lock(syncMutex_);
  lastExecuteSyncReadTime_ = platform::NetworkClock::sharedNetworkClock().now();
}

// Starts a sync unless the last handled reply is too recent. The wait is floored to whole seconds,
// so 9.9 s counts as 9; with no reply handled yet it syncs at once.
void ReadArea::checkSyncRead() {
  {
    std::lock_guard lock(syncMutex_);
    if (lastExecuteSyncReadTime_) {
      const double waited = std::floor(platform::NetworkClock::sharedNetworkClock().now() - *lastExecuteSyncReadTime_);
      if (waited < kSyncReadMinIntervalSeconds) return;
    }
  }
  read_syncOtherDeviceReadStatus();
}

// Asks how far the peer has read. The topic is this account's own message box, and the peer is
// passed separately. Names containing '#', such as the "#secretbase_" ones, are refused; true only
// says that the request was made.
bool ReadArea::checkUserRead(const QString& peer) {
  if (peer.isEmpty() || peer.contains(QLatin1Char('#'))) return false;
  const QString topic = platform::stringWithFormat("user/%@/MessageBox", accountName());
  std::weak_ptr<DNMRIMWebServicer> weakServicer = servicerRef();
  std::weak_ptr<ReadArea> weakArea = weak_from_this();
  api::MessageCalls::instance().read_getPersonalRead(
      accountName(), servicer_.token(), QVariant::fromValue(servicer_.user_id()), peer, topic,
      [weakServicer, weakArea, peer](const api::ReplyData& data, const api::HttpResponse&,
                                     const std::optional<platform::Error>& error) {
        const auto servicer = DNMRIMWebServicer::runningServicer(weakServicer);
        const auto self = weakArea.lock();
        if (!servicer || !self || !succeeded(data, error)) return;
        self->handlePersonalRead(data.object(), peer);
      });
  return true;
}

void ReadArea::handlePersonalRead(const QJsonObject& reply, const QString& peer) {
  const QJsonValue serverTime = reply.value(QStringLiteral("server_time"));
  const QString reader = reply.value(QStringLiteral("reader")).toString();
  // Without the number test a missing server_time would pass as 0.001 s through dateOfServerTime.
  if (!serverTime.isDouble() || reader.isEmpty()) return;
  // Only the peer that was asked about can have read up to this moment.
  if (reader.compare(peer, Qt::CaseInsensitive) != 0) {
    DLogWarn("#READ - [%@] personal read answered for %@, asked for %@", accountName(), reader, peer);
    return;
  }
  if (const auto receipts = readReceiptsOf(accountName()))
    receipts->processMessage_processRceiveReadTime(dateOfServerTime(serverTime), reader);
}

// Group 42 gives "chatroom#42", a different form from the "chatroom/42/MessageBox" topic used in
// requests.
QString ReadArea::getChatroomString(qint64 groupId) {
  return platform::stringWithFormat("chatroom#%lu", static_cast<qulonglong>(groupId));
}

// Asks for the members' read moments of one group; isAnonymous selects which of the two topic
// forms is sent. False only when there is no group id.
bool ReadArea::checkGroupRead(std::optional<qint64> groupId, bool isAnonymous) {
  if (!groupId) return false;
  const QString topic = platform::stringWithFormat(isAnonymous ? "anonymous/%lu/MessageBox" : "chatroom/%lu/MessageBox",
                                                   static_cast<qulonglong>(*groupId));
  std::weak_ptr<DNMRIMWebServicer> weakServicer = servicerRef();
  std::weak_ptr<ReadArea> weakArea = weak_from_this();
  const qint64 id = *groupId;
  api::MessageCalls::instance().read_getChatroomRead(
      accountName(), servicer_.token(), QVariant::fromValue(servicer_.user_id()), topic,
      [weakServicer, weakArea, id](const api::ReplyData& data, const api::HttpResponse&,
                                   const std::optional<platform::Error>& error) {
        const auto servicer = DNMRIMWebServicer::runningServicer(weakServicer);
        const auto self = weakArea.lock();
        if (!servicer || !self || !succeeded(data, error)) return;
        self->handleGroupRead(data.object(), id);
      });
  return true;
}

// Merges the members' read moments into the stored record. Moments that bring nothing new are
// skipped, and the interface is told only when something relevant changed.
void ReadArea::handleGroupRead(const QJsonObject& reply, qint64 groupId) {
  const QJsonValue reads = reply.value(QStringLiteral("read"));
  if (!reads.isArray()) return;
  const QString account = accountName();
  const GroupReadPtr incoming = GroupRead::initWithReadArray(reads.toArray(), groupId);
  GroupReadPtr stored;
  if (const auto pool = DataBaseManager::instance().getReadOnlyDBPoolWithAccountName(account))
    pool->inDatabase([&](database::Connection& db) { stored = GroupRead::readGroupID(groupId, db); });
  const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account);
  // Without a write queue nothing is stored, so nothing is announced either.
  if (!queue) return;

  bool changed = false;
  // The first record for a group is written whole and always counts as a change; no burn
  // processing takes place on this path.
  if (!stored) {
    queue->inTransaction([&](database::Connection& db, bool&) { incoming->inserOrReplaceNeedUpdateToDB(true, db); });
    changed = true;
  } else {
    std::optional<double> latest;
    // One transaction covers all members, so their rows are committed together.
    queue->inTransaction([&](database::Connection& db, bool&) {
      for (const auto& member : incoming->memberReadStats) {
        if (member->account_name.isEmpty() || !member->read_time) continue;
        // A moment the record already holds is no news: only moments that move forward count.
        if (stored->checkThisUser(member->account_name, *member->read_time)) continue;
        const auto known = stored->memberReadStatsDict.value(member->account_name);
        // Catches an unchanged moment that the check above did not report, which saves a needless
        // write.
        if (known && known->read_time == member->read_time) continue;
        member->needUpdate = true;
        member->inserOrReplaceNeedUpdateToGroupID(groupId, db);
        // The account's own progress is stored but does not set latest, so on an existing record
        // it alone causes neither burn processing nor an interface update. If bob read at 100 and
        // carol at 120, latest becomes 120.
        if (member->account_name != account && (!latest || *member->read_time > *latest)) latest = member->read_time;
      }
    });
    if (latest) {
      if (const auto receipts = readReceiptsOf(account))
        receipts->processGroupMessage_processBurnMsgRceiveReadTime(*latest, groupId, account);
      changed = true;
    }
  }
  if (changed && servicer_.needUIUpdate()) IMManager::instance().postGroupReadUpdate(groupId);
}

// True from the start of a sync until its reply has been fully handled.
bool ReadArea::isReadSyncing() const {
  std::lock_guard lock(syncMutex_);
  return readSyncing_;
}

std::optional<double> ReadArea::otherDeviceSyncReadTime() const {
  std::lock_guard lock(syncMutex_);
  return otherDeviceSyncReadTime_;
}

std::optional<double> ReadArea::lastExecuteSyncReadTime() const {
  std::lock_guard lock(syncMutex_);
  return lastExecuteSyncReadTime_;
}

}  // namespace engine
