// The shop side of the sticker servicer: the daily refresh of the shop list with its back-off,
// the merge of a reply into the lists, the expiry of sets and history entries, set details and
// recording a download. Everything here runs on the servicer's queue.
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <algorithm>
#include <chrono>

#include "core/api/ApiTypes.h"
#include "core/api/calls/StickerCalls.h"
#include "core/foundation/DictionaryUtil.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/stickers/DNMRStickerServicer.h"
#include "core/stickers/StickerKeys.h"
#include "platform/NetworkClock.h"
#include "platform/Numbers.h"
#include "platform/UserDefaults.h"

using foundation::arrayExistForKey;

namespace {

// Both parts are needed: a reply can arrive without a transport error and still carry a status
// other than 1.
bool isSuccess(const api::ReplyData& data, const std::optional<platform::Error>& error) {
  return !error && api::replyStatus(data.json) == 1;
}

// The text of a version for the request. A value that isn't a number gives "0", a whole one such
// as 12 gives "12", and a fractional one such as 1.5 gives "1.5".
QString versionText(const QJsonValue& version) {
  if (!version.isDouble()) return QStringLiteral("0");
  const double number = version.toDouble();
  const qint64 whole = version.toInteger(-1);
  // A fraction makes toInteger return -1, which leads to the second form; its 17 digits are enough
  // to bring back the same double.
  return whole >= 0 && double(whole) == number ? QString::number(whole) : QString::number(number, 'g', 17);
}

QStringList idTexts(const QList<qint64>& ids) {
  QStringList out;
  for (const qint64 id : ids) out << QString::number(id);
  return out;
}

// A set that can be kept: a numeric id greater than 0 (it names the set's picture folder).
bool acceptable(const StickerSetPtr& set) {
  if (set->stickerSetID > 0) return true;
  DLogWarn("stickerServicer refused a set without a plain id");
  return false;
}

// The due check and the stored refresh time both come from this clock, so they can be compared
// with each other.
double now() {
  return platform::NetworkClock::sharedNetworkClock().now();
}

}  // namespace

// Doubles the first delay with each failure up to the cap. With a first delay of 1000 and a cap of
// 60000, failure 1 waits 1000 ms, failure 3 waits 4000 ms, and failure 7 would be 64000 ms but is
// held at 60000.
int DNMRStickerServicer::retryDelayMsFor(int failures) const {
  const qint64 first = retryFirstMs_.load();
  const qint64 cap = retryCapMs_.load();
  // The lower bound covers a count of 0. The upper bound of 30 keeps the shifted value within 64
  // bits however long the failures go on.
  const int shift = std::clamp(failures - 1, 0, 30);
  return static_cast<int>(std::min(cap, first << shift));
}

// The first delay is at least 1 ms, and a cap below the first delay is raised to it: 500 and 100
// are stored as 500 and 500.
void DNMRStickerServicer::setRetryDelays(int firstMs, int capMs) {
  retryFirstMs_.store(std::max(1, firstMs));
  retryCapMs_.store(std::max(firstMs, capMs));
}

// The list is due when no refresh time is stored, when the shop list is empty, or when at least
// one day has passed. An empty list is therefore asked for again even on the day of a refresh.
void DNMRStickerServicer::shopRefreshIfDue() {
  if (terminated_.load()) return;
  const QVariant stored =
      platform::UserDefaults::standard().objectForKey(QString::fromLatin1(stickers::kStickerInfoUpdateTimeKey));
  bool due = !stored.isValid() || stickerSets().isEmpty();
  if (!due) {
    // Fractions of a second are dropped, and a stored time that doesn't fit a whole number is
    // taken as 0 instead of ending the check.
    const double whole = static_cast<double>(platform::checkedInt64(stored.toDouble()).value_or(0));
    due = MiscUtil::daysBetweenDate(whole, now()) > 0;
  }
  if (due) getStickershopProductInfo();
}

void DNMRStickerServicer::getStickershopProductInfo() {
  // One request at a time; none once stopped (its token is no longer the account's).
  if (terminated_.load() || isGetingStickershopProductInfo_.load()) return;
  // Raised before the request and lowered by the queued reply, or at once by
  // getStickershopProductInfoWithVerion when it sends nothing. A path that left it raised would
  // block every later refresh at the guard above.
  isGetingStickershopProductInfo_.store(true);
  // One version stands for the whole list: sets at 3, 8 and 5 send "8", an empty list sends "0".
  QJsonValue largest = QJsonValue(0);
  const StickerSetList sets = stickerSets();
  for (const StickerSetPtr& set : sets) {
    if (StickerSet::versionGreater(set->version, largest)) largest = set->version;
  }
  DLogInfo("before getStickershopProductInfoWithVerion - stickerSetCount: %lu, largetVersion: %@",
           static_cast<unsigned long>(sets.size()), versionText(largest));
  getStickershopProductInfoWithVerion(largest);
}

void DNMRStickerServicer::getStickershopProductInfoWithVerion(const QJsonValue& largestVersion) {
  const qint64 userId = user_id();
  if (userId <= 0) {
    // No request leaves without a user id, so no reply will lower the flag; it has to be done
    // here.
    isGetingStickershopProductInfo_.store(false);
    return;
  }
  std::weak_ptr<DNMRStickerServicer> weak = weak_from_this();
  api::StickerCalls::instance().sticker_getStickershop(
      userName(), token(), userId, versionText(largestVersion),
      [weak](const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
        const auto self = weak.lock();
        if (!self) return;
        const bool ok = isSuccess(data, error);
        // The error's code takes the place of the reply's status when there is an error. The
        // handlers use the number for the log at most.
        const int status = error ? static_cast<int>(error->code) : static_cast<int>(api::replyStatus(data.json));
        const QJsonObject reply = data.object();
        self->onQueue([ok, status, reply](DNMRStickerServicer& s) {
          // Lowered first, also when the servicer is stopped, so that neither outcome leaves a
          // request marked as running. The retry started by the failure handler needs the flag
          // down to get through.
          s.isGetingStickershopProductInfo_.store(false);
          if (s.terminated_.load()) return;
          if (ok) {
            s.onGetStickershopProductInfoSuccessWithStatus(status, reply);
          } else {
            s.onGetStickershopProductInfoFailWithStatus(status, reply);
          }
        });
      });
}

// Ends the back-off: the next failure starts from the first delay again, and the new generation
// makes a retry that is still waiting do nothing.
void DNMRStickerServicer::onGetStickershopProductInfoSuccessWithStatus(int, const QJsonObject& data) {
  retryCount_.store(0);
  retryGeneration_.fetch_add(1);
  // Arrays that are missing count as empty. updateStickerSets still runs then, so the clean-up is
  // done and the refresh time is stored.
  const QJsonArray products = arrayExistForKey(data, QStringLiteral("products")).value_or(QJsonArray());
  const QJsonArray order = arrayExistForKey(data, QStringLiteral("order")).value_or(QJsonArray());
  const QJsonArray defaults = arrayExistForKey(data, QStringLiteral("defaultProducts")).value_or(QJsonArray());
  DLogInfo("onGetStickershopProductInfoSuccessWithStatus stickerSetsCount: %lu, orderCount: %lu, defaultCount: %lu",
           static_cast<unsigned long>(products.size()), static_cast<unsigned long>(order.size()),
           static_cast<unsigned long>(defaults.size()));
  updateStickerSets(products, order, defaults);
}

void DNMRStickerServicer::onGetStickershopProductInfoFailWithStatus(int status, const QJsonObject&) {
  // fetch_add returns the old count, so 1 is added to get the number of this failure; the first
  // one is 1.
  const int failures = retryCount_.fetch_add(1) + 1;
  DLogWarn("stickerServicer getStickershop failed (status %d, failure %d)", status, failures);
  scheduleRetry();
}

// Each call takes a new generation and its timer acts only while that is the current one. If this
// call gets 5, a later schedule or a success moves the value to 6 and the timer of 5 returns
// without a request. At most one retry is thus live.
void DNMRStickerServicer::scheduleRetry() {
  if (terminated_.load()) return;
  const quint64 generation = retryGeneration_.fetch_add(1) + 1;
  const int delay = retryDelayMsFor(retryCount_.load());
  std::weak_ptr<DNMRStickerServicer> weak = weak_from_this();
  queue_->after(std::chrono::milliseconds(delay), [weak, generation] {
    const auto self = weak.lock();
    if (!self || self->terminated_.load() || self->retryGeneration_.load() != generation) return;
    DLogInfo("TRACE_DELAY getSticker delay trigger");
    // Goes through the usual entry, so the one-at-a-time guard applies and the largest version is
    // worked out again from the list as it is then.
    self->getStickershopProductInfo();
  });
}

// Merges the reply into copies of the shop and downloaded lists, sorts the shop list, takes out
// withdrawn and textless sets, fills in the default sets once per account, and only then sets both
// lists. The order of these steps matters, as noted at each.
void DNMRStickerServicer::updateStickerSets(const QJsonArray& products, const QJsonArray& order,
                                            const QJsonArray& defaultStickerIDArray) {
  // Derived from the lists as they are now, so a user's change made before the reply stays.
  const StickerSetList shop = stickerSets();
  StickerSetList merged = shop;
  // Taken before the merge, so that sets of a first fill aren't all marked as new.
  const bool hadShop = !shop.isEmpty();
  StickerSetList downloaded = downloadedStickers();
  QList<qint64> withdrawn;

  for (const QJsonValue& entry : products) {
    if (!entry.isObject()) continue;
    const StickerSetPtr set = StickerSet::initWithDictionary(entry.toObject());
    if (!acceptable(set)) continue;
    // Only noted here. The set still goes through the merge, and the removal waits until the order
    // has been applied.
    if (set->status == stickers::kWithdrawnStatus) withdrawn << set->stickerSetID;
    const qsizetype held = stickers::indexOfSet(merged, set->stickerSetID);
    if (held >= 0) {
      // Only a greater version replaces a held set; with an equal or lower one the held object
      // stays. The downloaded list gets the same new object, but only if the set was already in
      // it.
      if (StickerSet::versionGreater(set->version, merged[held]->version)) {
        merged[held] = set;
        const qsizetype inDownloaded = stickers::indexOfSet(downloaded, set->stickerSetID);
        if (inDownloaded >= 0) downloaded[inDownloaded] = set;
      }
    } else {
      merged.append(set);
      DLogInfo("stickerservicer add new sticker: %@", QString::number(set->stickerSetID));
      // The list holds a shared pointer, so the flag reaches the set that was appended above.
      if (hadShop) set->isNew = true;
    }
  }

  StickerSetList ordered;
  // With 10, 20 and 30 merged, an order of 30, 10, 30, 99 gives 30, 10: the repeat and the unknown
  // id are skipped, and 20 goes because the order doesn't name it. An id that isn't a whole number
  // becomes -1, which no accepted set has.
  for (const QJsonValue& id : order) {
    const qsizetype at = stickers::indexOfSet(merged, id.toInteger(-1));
    if (at >= 0 && stickers::indexOfSet(ordered, merged[at]->stickerSetID) < 0) ordered << merged[at];
  }
  // An order that is empty or names no known set leaves the merged list as it was, instead of
  // emptying it.
  if (!ordered.isEmpty()) merged = ordered;

  for (const qint64 id : withdrawn) {
    auto match = [id](const StickerSetPtr& s) { return s->stickerSetID == id; };
    merged.removeIf(match);
    downloaded.removeIf(match);
  }
  // Sets without texts are broken in the shop list.
  merged.removeIf([](const StickerSetPtr& s) { return !s->hasLocalizedTexts(); });

  QList<qint64> defaultIds;
  for (const QJsonValue& id : defaultStickerIDArray) defaultIds << id.toInteger(-1);
  StickerSetList defaults;
  // Walks the merged list, so the defaults follow the shop's order and include only sets that
  // survived the removals.
  for (const StickerSetPtr& set : merged) {
    if (defaultIds.contains(set->stickerSetID)) defaults << set;
  }
  const QString filledKey = QString::fromLatin1(stickers::kDefaultStickerSetsFilledKey);
  auto& userDefaults = platform::UserDefaults::standard();
  const QVariant filled = userDefaults.objectForKey(filledKey);
  // A stored value of another type counts as no names and is overwritten if the fill below takes
  // place.
  QStringList filledNames = filled.typeId() == QMetaType::QVariantList || filled.typeId() == QMetaType::QStringList
                                ? filled.toStringList()
                                : QStringList();
  // The record of names makes this a one-time fill. Without it, a user who removed every
  // downloaded set would get the defaults back at the next refresh.
  if (downloaded.isEmpty() && !defaults.isEmpty() && !filledNames.contains(userName())) {
    filledNames << userName();
    userDefaults.setObject(filledNames, filledKey);
    downloaded << defaults;
    for (const StickerSetPtr& set : defaults) downloadStickerSetFiles(set);
  }

  // Both lists are set before the expiry methods run, because those read the lists again and would
  // otherwise judge by the old ones.
  setStickerSets(merged);
  setDownloadedStickers(downloaded);
  deleteExpiredStickerInHistory();
  deleteExpiredDownloadedSticker();
  // Stored only after a merged reply. A failed request leaves the old time, so the refresh remains
  // due.
  userDefaults.setDouble(now(), QString::fromLatin1(stickers::kStickerInfoUpdateTimeKey));
}

// Applies the text check to the held shop list, the same one updateStickerSets makes on a merged
// list.
void DNMRStickerServicer::deleteErrorStickersSet() {
  StickerSetList list = stickerSets();
  list.removeIf([](const StickerSetPtr& s) { return !s->hasLocalizedTexts(); });
  setStickerSets(list);
}

void DNMRStickerServicer::deleteErrorOwnStickersSet() {
  StickerSetList list = ownStickerSets();
  list.removeIf([](const StickerSetPtr& s) { return s->hasLocalizedTexts(); });
  setOwnStickerSets(list);
}

// Removes stickers from the history whose set id is no longer known. An empty shop list ends it
// early, since the history would then be judged without a shop to compare with.
void DNMRStickerServicer::deleteExpiredStickerInHistory() {
  const StickerSetPtr held = history();
  if (!held || held->stickers.isEmpty() || stickerSets().isEmpty()) return;
  const QList<qint64> known = getAllStickerSetID();
  QList<StickerPtr> kept;
  QStringList removed;
  for (const StickerPtr& sticker : held->stickers) {
    if (known.contains(sticker->stickerSetID())) {
      kept << sticker->copy();
    } else {
      removed << QString::number(sticker->stickerSetID()) + QLatin1Char('/') + sticker->stickerID();
    }
  }
  // With nothing removed, the held history stays and the file isn't written.
  if (removed.isEmpty()) return;
  DLogInfo("stickerServicer deleteExpiredStickerInHistory %@", removed.join(QStringLiteral(", ")));
  // The history object is pruned in place (no announcement), and written.
  auto next = held->copy();
  next->stickers = kept;
  {
    // Only the swap of the pointer is under the lock; the file is written after it is released.
    std::lock_guard lock(listMutex_);
    history_ = next;
  }
  writeHistory(next);
}

// Keeps a downloaded set if the shop list or the user's own list has it. With 10, 20 and 30
// downloaded, 10 in the shop and 30 among the own sets, 20 goes. Nothing is removed while
// shopListHeld_ is false.
void DNMRStickerServicer::deleteExpiredDownloadedSticker() {
  const StickerSetList downloaded = downloadedStickers();
  bool shopHeld = false;
  {
    std::lock_guard lock(listMutex_);
    shopHeld = shopListHeld_;
  }
  if (downloaded.isEmpty() || !shopHeld) return;
  const StickerSetList shop = stickerSets();
  const StickerSetList own = ownStickerSets();
  StickerSetList kept;
  for (const StickerSetPtr& set : downloaded) {
    const bool inShop = !shop.isEmpty() && stickers::indexOfSet(shop, set->stickerSetID) >= 0;
    const bool inOwn = !own.isEmpty() && stickers::indexOfSet(own, set->stickerSetID) >= 0;
    if (inShop || inOwn) kept << set;
  }
  // kept is a filtered copy, so equal sizes mean equal lists and the setter can be skipped.
  if (kept.size() != downloaded.size()) setDownloadedStickers(kept);
}

// Takes the current account off the list of those that had their default sets filled in; other
// names stay. Nothing is written when the name wasn't there or the stored value isn't a list.
void DNMRStickerServicer::clearStickerFilledRecord() {
  const QString key = QString::fromLatin1(stickers::kDefaultStickerSetsFilledKey);
  auto& userDefaults = platform::UserDefaults::standard();
  const QVariant filled = userDefaults.objectForKey(key);
  if (filled.typeId() != QMetaType::QVariantList && filled.typeId() != QMetaType::QStringList) return;
  QStringList names = filled.toStringList();
  if (names.removeAll(userName()) > 0) userDefaults.setObject(names, key);
}

// Sends the id and ignores the answer, so a failure is neither logged nor repeated.
void DNMRStickerServicer::recordDownloadStickerSetToServer(qint64 stickerSetID) {
  api::StickerCalls::instance().sticker_syncSticker(
      userName(), token(), user_id(), {QString::number(stickerSetID)},
      [](const api::ReplyData&, const api::HttpResponse&, const std::optional<platform::Error>&) {});
}

// The completion runs on the queue, and only after a reply of status 1 with a "products" array.
// Without a user id, on failure or without the array, the method ends and doesn't call it.
void DNMRStickerServicer::getStickeInfoWithProductIDArray(const QList<qint64>& productIDs,
                                                          SetsCompletion completionLoadList) {
  if (user_id() <= 0) return;
  std::weak_ptr<DNMRStickerServicer> weak = weak_from_this();
  api::StickerCalls::instance().sticker_getStickerBatchInfo(
      userName(), token(), idTexts(productIDs),
      [weak, completionLoadList](const api::ReplyData& data, const api::HttpResponse&,
                                 const std::optional<platform::Error>& error) {
        const auto self = weak.lock();
        if (!self) return;
        if (!isSuccess(data, error)) {
          DLogWarn("getStickeInfoWithProductIDArray fail status: %lld, error: %@",
                   static_cast<long long>(api::replyStatus(data.json)),
                   error ? error->message : QStringLiteral("none"));
          return;
        }
        const auto products = arrayExistForKey(data.object(), QStringLiteral("products"));
        if (!products) return;
        StickerSetList sets;
        for (const QJsonValue& entry : *products) {
          if (!entry.isObject()) continue;
          const StickerSetPtr set = StickerSet::initWithDictionary(entry.toObject());
          // Withdrawn sets and sets without a positive id are left out, so the completion may get
          // fewer sets than were asked for, or none.
          if (set->status != stickers::kWithdrawnStatus && acceptable(set)) sets << set;
        }
        self->onQueue([sets, completionLoadList](DNMRStickerServicer&) {
          if (completionLoadList) completionLoadList(sets);
        });
      });
}
