/*
 * Keeps the account's read marks, one time and receiver per topic, in three caches chosen by mode,
 * and uploads them in batches. Marks enter in memory, are saved to the user defaults, and leave
 * once an upload that looked at them succeeds. checkReadCache starts the uploads and waits longer
 * after repeated failures; onUploaded settles the result. readMutex_ guards caches, upload flags,
 * failure count and clock, and is released before requests or database reads. launchSchedule has
 * to run before marks are added, since it replaces the caches with the stored ones.
 */
#include <QDateTime>
#include <QJsonObject>
#include <QStringList>
#include <cmath>

#include "core/api/calls/MessageCalls.h"
#include "core/database/DataBaseManager.h"
#include "core/engine/DNMRIMWebServicerRead.h"
#include "core/engine/EngineNumbers.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/MiscUtil.h"
#include "core/groups/GroupInfo.h"
#include "platform/Format.h"
#include "platform/NetworkClock.h"
#include "platform/UserDefaults.h"

namespace engine {

namespace {

const QString kTimeKey = QStringLiteral("time");
const QString kReceiverKey = QStringLiteral("receiver");

// Floors instead of rounding, so a moment never moves forward: 12.3456 s becomes 12345 ms.
qint64 wholeMs(double seconds) {
  return static_cast<qint64>(std::floor(seconds * 1000.0));
}

QDateTime dateOf(double seconds) {
  return QDateTime::fromMSecsSinceEpoch(wholeMs(seconds), Qt::UTC);
}

// A stored moment: a date, or (written by hand) a number of seconds.
std::optional<double> secondsOf(const QVariant& value) {
  if (value.typeId() == QMetaType::QDateTime) {
    const QDateTime date = value.toDateTime();
    if (date.isValid()) return date.toMSecsSinceEpoch() / 1000.0;
    return std::nullopt;
  }
  // Numeric text is not accepted: the string "12" yields nothing, and launchSchedule then skips
  // that entry.
  if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
    return value.toDouble();
  return std::nullopt;
}

}  // namespace

void ReadArea::install() {
  // The area must be owned by a shared_ptr, because its requests take weak_from_this, which is
  // empty for an object without such an owner.
  DNMRIMWebServicer::registerAreaFactory(DNMRIMWebServicer::AreaKind::Read, [](DNMRIMWebServicer& servicer) {
    return std::make_shared<ReadArea>(servicer);
  });
}

// Gives null when the servicer has no read area; the forwarding methods at the end of the file
// turn that into false.
std::shared_ptr<ReadArea> ReadArea::of(const DNMRIMWebServicer& servicer) {
  return std::dynamic_pointer_cast<ReadArea>(servicer.area(DNMRIMWebServicer::AreaKind::Read));
}

ReadArea::ReadArea(DNMRIMWebServicer& servicer) : servicer_(servicer) {}

// Loads the three caches under the lock, then leaves the block before asking for the reads of
// other devices, so the request is not made with readMutex_ held.
void ReadArea::launchSchedule() {
  {
    std::lock_guard lock(readMutex_);
    for (int mode : {kModeNormal, kModeDisable, kModeSilent}) {
      Cache cache;
      const QVariantMap stored = storedCache(mode);
      for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        const QVariantMap entry = it.value().toMap();
        const auto time = secondsOf(entry.value(kTimeKey));
        // An entry without a topic or a usable time is dropped. A missing receiver is kept as an
        // empty string, for which createPayloadString builds no payload.
        if (it.key().isEmpty() || !time) continue;
        cache[it.key()] = Entry{*time, entry.value(kReceiverKey).toString()};
      }
      // The whole cache is replaced, not merged: a mark pushed earlier and absent from the stored
      // map is gone after this.
      modes_[mode].cache = std::move(cache);
    }
  }
  read_syncOtherDeviceReadStatus();
}

void ReadArea::receiveAppDidBecomeActive(const platform::Notification&) {
  read_syncOtherDeviceReadStatus();
}

QString ReadArea::accountName() const {
  return servicer_.userName();
}

// Request callbacks hold this weak reference, so a pending reply does not keep the servicer alive.
std::weak_ptr<DNMRIMWebServicer> ReadArea::servicerRef() const {
  return servicer_.weak_from_this();
}

// Maps every value other than the disable and silent modes to normal, so that a caller's number
// always selects one of the three caches.
int ReadArea::normalizedMode(int mode) {
  return mode == kModeDisable || mode == kModeSilent ? mode : kModeNormal;
}

const char* ReadArea::prefixOf(int mode) {
  switch (normalizedMode(mode)) {
    case kModeDisable:
      return kDisableReadCachePrefix;
    case kModeSilent:
      return kSilentReadCachePrefix;
    default:
      return kReadCachePrefix;
  }
}

// The account name is part of the key, so accounts on one device keep separate marks: for account
// bob the key is the mode's prefix followed by "+bob".
QString ReadArea::keyOf(int mode) const {
  return platform::stringWithFormat("%@+%@", prefixOf(mode), accountName());
}

QString ReadArea::readCacheUserDefaultKey() const {
  return keyOf(kModeNormal);
}
QString ReadArea::disableReadCacheUserDefaultKey() const {
  return keyOf(kModeDisable);
}
QString ReadArea::silentReadCacheUserDefaultKey() const {
  return keyOf(kModeSilent);
}

// A missing value, or one that is not a map, reads as an empty cache.
QVariantMap ReadArea::storedCache(int mode) const {
  const QVariant stored = platform::UserDefaults::standard().objectForKey(keyOf(mode));
  if (stored.typeId() != QMetaType::QVariantMap) return {};
  return stored.toMap();
}

QVariantMap ReadArea::getReadCacheFromNSUserDefault() const {
  return storedCache(kModeNormal);
}
QVariantMap ReadArea::getDisableReadCacheFromNSUserDefault() const {
  return storedCache(kModeDisable);
}
QVariantMap ReadArea::getSilentReadCacheFromNSUserDefault() const {
  return storedCache(kModeSilent);
}

// Records the mark and writes all three caches out at once. With an empty receiver no mark is
// recorded, yet the caches are still written and the result is true, which also saves marks that
// push left in memory.
bool ReadArea::sendReadToTopic(const QString& topic, std::optional<double> time, const QString& receiver, int disable) {
  if (topic.isEmpty() || !time) return false;
  std::lock_guard lock(readMutex_);
  if (!receiver.isEmpty()) modes_[normalizedMode(disable)].cache[topic] = Entry{*time, receiver};
  storeLocked();
  return true;
}

// Changes memory only. The mark survives a restart once storeReadCacheToNSUserDefault,
// sendReadToTopic or a successful upload has written the caches. The mode is used as given, so
// callers pass one of the three constants.
bool ReadArea::push(int mode, const QString& topic, std::optional<double> time, const QString& receiver) {
  if (topic.isEmpty() || !time || receiver.isEmpty()) return false;
  std::lock_guard lock(readMutex_);
  modes_[mode].cache[topic] = Entry{*time, receiver};
  return true;
}

bool ReadArea::pushToCache(const QString& topic, std::optional<double> time, const QString& receiver) {
  return push(kModeNormal, topic, time, receiver);
}
bool ReadArea::pushToDisableCache(const QString& topic, std::optional<double> time, const QString& receiver) {
  return push(kModeDisable, topic, time, receiver);
}
bool ReadArea::pushToSilentReadCache(const QString& topic, std::optional<double> time, const QString& receiver) {
  return push(kModeSilent, topic, time, receiver);
}

void ReadArea::storeReadCacheToNSUserDefault() {
  std::lock_guard lock(readMutex_);
  storeLocked();
}

// The caller must hold readMutex_. Each mode's map is rewritten in full, so a mark erased from
// memory also disappears from the stored copy, and an empty cache is stored as an empty map.
void ReadArea::storeLocked() {
  auto& defaults = platform::UserDefaults::standard();
  for (int mode : {kModeSilent, kModeDisable, kModeNormal}) {
    QVariantMap stored;
    for (const auto& [topic, entry] : modes_[mode].cache) {
      // Times are stored as UTC dates with millisecond precision, the first form secondsOf
      // accepts: 12.3456 s comes back as 12.345 s after a reload.
      stored.insert(topic, QVariantMap{{kTimeKey, dateOf(entry.time)}, {kReceiverKey, entry.receiver}});
    }
    defaults.setObject(stored, keyOf(mode));
  }
  defaults.synchronize();
}

// Replaces the system clock for the failure back-off. The function is called with readMutex_ held,
// so it must not call back into methods that take that lock.
void ReadArea::setClock(std::function<double()> clock) {
  std::lock_guard lock(readMutex_);
  clock_ = std::move(clock);
}

double ReadArea::localNow() const {
  // Called with readMutex_ held.
  return clock_ ? clock_() : QDateTime::currentMSecsSinceEpoch() / 1000.0;
}

// Starts an upload for each mode that has marks and none under way, unless a recent failure still
// holds all three back. The wait grows by one step per failure: after three failures it is three
// times kReadFailStepSeconds, but at most kReadFailMaxSeconds.
void ReadArea::checkReadCache() {
  {
    std::lock_guard lock(readMutex_);
    if (lastSetReadFailTime_) {
      const qint64 waited = static_cast<qint64>(std::floor(localNow() - *lastSetReadFailTime_));
      // Widened before multiplying, so a long run of failures cannot overflow an int.
      const qint64 backOff =
          std::min<qint64>(static_cast<qint64>(kReadFailStepSeconds) * setReadFailCount_, kReadFailMaxSeconds);
      if (waited < backOff) return;
    }
  }
  checkDisableReadCache();
  checkSielntReadCache();
  startUploadIfIdle(kModeNormal);
}

// Called directly, this skips the back-off, which is tested only in checkReadCache.
void ReadArea::checkDisableReadCache() {
  startUploadIfIdle(kModeDisable);
}

void ReadArea::checkSielntReadCache() {
  startUploadIfIdle(kModeSilent);
}

// The lock ends before upload, which takes it again and repeats the flag test, since another
// thread may have started the same mode in between.
void ReadArea::startUploadIfIdle(int mode) {
  {
    std::lock_guard lock(readMutex_);
    if (modes_[mode].uploading || modes_[mode].cache.empty()) return;
  }
  upload(mode);
}

// Builds the receipt text, or a null string when none can be made; upload tests for null. For
// "anonymous/42/MessageBox" it looks up group 42 and, if its type is 1, signs with the group's
// anonymous name instead of the account name.
QString ReadArea::createPayloadString(const QString& topic, std::optional<double> time, const QString& receiver) const {
  if (topic.isEmpty() || !time || receiver.isEmpty()) return {};
  QString reader = accountName();
  if (topic.startsWith(QStringLiteral("anonymous/"))) {
    const QStringList parts = topic.split(QLatin1Char('/'));
    bool ok = false;
    const qint64 groupId = parts.value(1).toLongLong(&ok);
    // A topic without a numeric second part ends here, as does "anonymous/" alone, whose second
    // part is empty.
    if (!ok) return {};
    GroupInfoPtr group;
    if (const auto pool = DataBaseManager::instance().getReadOnlyDBPoolWithAccountName(accountName())) {
      pool->inDatabase([&](database::Connection& db) { group = GroupInfo::readByGroupID(groupId, db); });
    }
    if (!group) return {};
    if (group->type == 1) reader = group->anonymous_name;
  }
  if (reader.isEmpty()) return {};
  const QJsonObject payload{{QStringLiteral("type"), foundation::kWireReadReceipt},
                            {QStringLiteral("user_id"), reader},
                            {QStringLiteral("from"), 0},
                            {QStringLiteral("time"), wholeMs(*time)},
                            {QStringLiteral("receiver"), receiver},
                            {QStringLiteral("send_time"), platform::NetworkClock::sharedNetworkClock().nowMs()}};
  return MiscUtil::dictionaryToString(payload);
}

// Claims the mode through its uploading flag, works on a copy of the cache and sends at most
// kReadBatchSize payloads. New marks can be added while the request runs.
void ReadArea::upload(int mode) {
  Cache snapshot;
  {
    std::lock_guard lock(readMutex_);
    if (modes_[mode].uploading) return;
    modes_[mode].uploading = true;
    snapshot = modes_[mode].cache;
  }
  // Payloads read the group table: built outside the lock.
  QVariantList batch;
  Cache examined;
  for (const auto& [topic, entry] : snapshot) {
    // Topics without a payload are noted as well, so they leave the cache together with the batch
    // when it succeeds.
    examined[topic] = entry;
    const QString payload = createPayloadString(topic, entry.time, entry.receiver);
    if (!payload.isNull()) {
      batch << QVariantMap{{QStringLiteral("topic"), topic},
                           {QStringLiteral("server_time"), wholeMs(entry.time)},
                           {QStringLiteral("payload"), payload}};
    }
    // Only payloads count towards the limit. With a limit of 2 and topics A, B, C, D visited in
    // that order, where B has no payload, A and C are sent, B is examined too, and D waits.
    if (batch.size() >= kReadBatchSize) break;
  }
  // Nothing to send is not a failure, so the back-off is untouched; the flag must fall, or this
  // mode would never upload again.
  if (batch.isEmpty()) {
    std::lock_guard lock(readMutex_);
    modes_[mode].uploading = false;
    return;
  }
  // Normal mode sends no disable value at all; the other two send their mode number.
  const std::optional<int> disable = mode == kModeNormal ? std::nullopt : std::optional<int>(mode);
  std::weak_ptr<DNMRIMWebServicer> weakServicer = servicerRef();
  std::weak_ptr<ReadArea> weakArea = weak_from_this();
  api::MessageCalls::instance().read_setRead(
      accountName(), servicer_.token(), QVariant::fromValue(servicer_.user_id()), batch, disable,
      [weakServicer, weakArea, mode, examined](const api::ReplyData& data, const api::HttpResponse&,
                                               const std::optional<platform::Error>& error) {
        const auto servicer = DNMRIMWebServicer::runningServicer(weakServicer);
        const auto self = weakArea.lock();
        if (!servicer || !self) return;
        self->onUploaded(mode, examined, !error && engine::replyStatus(data.json) == 1);
      });
}

// Settles one upload. On failure the marks stay for a later attempt and the shared back-off grows;
// on success the examined marks are removed and the remainder is saved.
void ReadArea::onUploaded(int mode, const Cache& examined, bool success) {
  std::lock_guard lock(readMutex_);
  ModeState& state = modes_[mode];
  if (!success) {
    setReadFailCount_ += 1;
    lastSetReadFailTime_ = localNow();
    state.uploading = false;
    DLogWarn("#READ - [%@] read upload failed (mode %d, %d in a row)", accountName(), mode, setReadFailCount_);
    return;
  }
  // Only the marks this upload looked at leave; a mark read further meanwhile stays for the next
  // tick, and marks beyond the batch were not carried at all.
  for (const auto& [topic, entry] : examined) {
    const auto live = state.cache.find(topic);
    // Compares times because the topic may have been marked again meanwhile: if 100 was sent, a
    // live 100 is erased, while a live 105 stays and is uploaded later.
    if (live != state.cache.end() && live->second.time <= entry.time) state.cache.erase(live);
  }
  // Saved right after the removal, so marks already delivered do not return from the stored copy
  // at the next launch.
  storeLocked();
  // A failure in any mode counts, but only a success in normal mode ends the back-off.
  if (mode == kModeNormal) {
    setReadFailCount_ = 0;
    lastSetReadFailTime_.reset();
  }
  state.uploading = false;
}

// Returns a copy with times as plain seconds, unlike the stored form, which holds dates.
QVariantMap ReadArea::readCache(int mode) const {
  std::lock_guard lock(readMutex_);
  QVariantMap out;
  for (const auto& [topic, entry] : modes_[normalizedMode(mode)].cache) {
    out.insert(topic, QVariantMap{{kTimeKey, entry.time}, {kReceiverKey, entry.receiver}});
  }
  return out;
}

bool ReadArea::isUploading(int mode) const {
  std::lock_guard lock(readMutex_);
  return modes_[normalizedMode(mode)].uploading;
}

int ReadArea::setReadFailCount() const {
  std::lock_guard lock(readMutex_);
  return setReadFailCount_;
}

std::optional<double> ReadArea::lastSetReadFailTime() const {
  std::lock_guard lock(readMutex_);
  return lastSetReadFailTime_;
}

}  // namespace engine

// False means either that the servicer has no read area or that the topic or time was missing.
bool DNMRIMWebServicer::sendReadToTopic(const QString& topic, std::optional<double> time, const QString& receiver,
                                        int disable) {
  const auto read = engine::ReadArea::of(*this);
  return read && read->sendReadToTopic(topic, time, receiver, disable);
}

bool DNMRIMWebServicer::read_syncOtherDeviceReadStatus() {
  const auto read = engine::ReadArea::of(*this);
  return read && read->read_syncOtherDeviceReadStatus();
}

bool DNMRIMWebServicer::checkUserRead(const QString& peer) {
  const auto read = engine::ReadArea::of(*this);
  return read && read->checkUserRead(peer);
}

bool DNMRIMWebServicer::checkGroupRead(std::optional<qint64> groupId, bool isAnonymous) {
  const auto read = engine::ReadArea::of(*this);
  return read && read->checkGroupRead(groupId, isAnonymous);
}
