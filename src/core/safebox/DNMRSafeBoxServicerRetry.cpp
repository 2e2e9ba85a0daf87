// DNMRSafeBoxServicer: the keep ids that the keep list announced and that are not stored yet (one
// list per account under "D_UNFINISH_KEEP_ID"), and the delays before a failed transfer is tried
// again.
#include <QVariantList>
#include <algorithm>
#include <atomic>

#include "core/safebox/DNMRSafeBoxServicer.h"
#include "core/safebox/DNMRSafeBoxServicerTexts.h"
#include "platform/DispatchQueue.h"
#include "platform/Numbers.h"
#include "platform/UserDefaults.h"

namespace ss = safeboxservicer;

namespace {

// Both delays are atomic because setRetryDelays and retryDelay may run on different threads. They
// are stored and loaded one by one, so a reader may briefly pair a new first delay with the old
// cap.
std::atomic<qint64> firstDelayMs{1000};
std::atomic<qint64> capDelayMs{5 * 60 * 1000};

QList<qint64> idsOf(const QVariantList& list) {
  QList<qint64> ids;
  for (const QVariant& value : list) {
    // Anything that is not a number is ignored.
    if (value.typeId() == QMetaType::QString) continue;
    if (const auto id = platform::checkedInt64(value)) ids << *id;
  }
  return ids;
}

// Replaces one account's list and leaves the other accounts' entries as they are. An empty list
// removes the entry instead of storing an empty array.
void writeIds(const QString& accountName, const QList<qint64>& ids) {
  platform::UserDefaults& defaults = platform::UserDefaults::standard();
  // An array from an older version cannot be told apart by account: it gives way to the map.
  QVariantMap byAccount = defaults.dictionaryForKey(ss::kUnfinishKeepIdKey);
  if (ids.isEmpty()) {
    byAccount.remove(accountName);
  } else {
    QVariantList list;
    for (const qint64 id : ids) list << QVariant(id);
    byAccount.insert(accountName, list);
  }
  defaults.setObject(byAccount, ss::kUnfinishKeepIdKey);
}

}  // namespace

QList<qint64> DNMRSafeBoxServicer::unfinishedKeepIDs(const QString& accountName) {
  const QVariantMap byAccount = platform::UserDefaults::standard().dictionaryForKey(ss::kUnfinishKeepIdKey);
  return idsOf(byAccount.value(accountName).toList());
}

// Reading, merging and writing happen in one block on the main thread, so a save and a removal
// cannot overwrite each other's result. Ids already listed are skipped, and nothing is written
// when no new id came in.
void DNMRSafeBoxServicer::saveMsgToUserDefault(const QList<qint64>& keepIds) {
  onMain([keepIds](DNMRSafeBoxServicer& self) {
    QList<qint64> ids = unfinishedKeepIDs(self.userName());
    bool changed = false;
    for (const qint64 id : keepIds) {
      if (ids.contains(id)) continue;
      ids << id;
      changed = true;
    }
    if (changed) writeIds(self.userName(), ids);
  });
}

void DNMRSafeBoxServicer::removeFromUserDefault(const QList<qint64>& keepIds) {
  onMain([keepIds](DNMRSafeBoxServicer& self) {
    QList<qint64> ids = unfinishedKeepIDs(self.userName());
    const qsizetype before = ids.size();
    for (const qint64 id : keepIds) ids.removeAll(id);
    if (ids.size() != before) writeIds(self.userName(), ids);
  });
}

// The empty list must be caught first, since min_element would then return end(), which must not
// be dereferenced.
std::optional<qint64> DNMRSafeBoxServicer::getSmallestUnfinishKeepID() const {
  const QList<qint64> ids = unfinishedKeepIDs(userName());
  if (ids.isEmpty()) return std::nullopt;
  return *std::min_element(ids.begin(), ids.end());
}

void DNMRSafeBoxServicer::setRetryDelays(std::chrono::milliseconds first, std::chrono::milliseconds cap) {
  firstDelayMs = first.count();
  capDelayMs = cap.count();
}

// Doubles the first delay for each failure after the first. With 1000 ms and a cap of 300000 ms,
// failure 1 waits 1000, failure 3 waits 4000, failure 9 waits 256000, and failure 10 reaches
// 512000 and is cut to 300000. Stopping at the cap also keeps a large failure count from
// overflowing.
std::chrono::milliseconds DNMRSafeBoxServicer::retryDelay(int failures) {
  qint64 delay = firstDelayMs.load();
  const qint64 cap = capDelayMs.load();
  for (int i = 1; i < failures && delay < cap; ++i) delay *= 2;
  return std::chrono::milliseconds(std::min(delay, cap));
}

// The slot holds the time of the pending retry, and a request for the same or a later time is
// covered by it. An earlier request sets a second timer while the first one stays armed, so run
// must cope with a call that finds nothing to do.
void DNMRSafeBoxServicer::scheduleRetry(RetrySlot slot, std::chrono::steady_clock::time_point at,
                                        void (DNMRSafeBoxServicer::*run)()) {
  if (this->*slot && *(this->*slot) <= at) return;
  this->*slot = at;
  const auto delay = std::chrono::duration_cast<std::chrono::milliseconds>(at - std::chrono::steady_clock::now());
  const std::weak_ptr<DNMRSafeBoxServicer> weak = weak_from_this();
  // A time already past still waits 1 ms, so run is never called from inside this method. The slot
  // is cleared before run, which lets run schedule the next retry.
  platform::DispatchQueue::main()->after(std::max(delay, std::chrono::milliseconds(1)), [weak, slot, run] {
    const Ptr self = weak.lock();
    if (!self) return;
    ((*self).*slot).reset();
    ((*self).*run)();
  });
}
