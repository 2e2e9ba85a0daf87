// DNMRIMRetainMessageServicer: the display-name, avatar-key and bubble-colour caches every row
// drawn asks, and the one-time add of senders without a contact row.
#include <QCache>
#include <QHash>

#include "core/database/DataBaseManager.h"
#include "core/database/DatabasePool.h"
#include "core/retained/DNMRIMRetainMessageServicer.h"
#include "core/rooms/Contact.h"
#include "core/services/ContactServerSync.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/NetworkClock.h"

namespace {

// Matched with regard to case: "anonymous42" takes the alias branch, while "Anonymous42" is looked
// up as a contact.
const QString kAnonymousPrefix = QStringLiteral("anonymous");

}  // namespace

// Read from any thread: every member is guarded by the one mutex.
struct DNMRIMRetainMessageServicer::NameCaches {
  // Held for short accesses to the members below. The lookups release it before they read
  // preferences or the database and take it again to store the result. A std::mutex is not
  // recursive, so code holding it must not call a method that locks it too.
  mutable std::mutex mutex;
  // Made on first use, as the caches of the system are.
  std::optional<QCache<QString, QString>> displayNameCache;
  // An empty string in here is a remembered "no avatar key" and counts as a hit.
  std::optional<QCache<QString, QString>> photoKeyCache;
  // Has no drop of its own: a colour goes whenever the display name of the same account is
  // dropped.
  std::optional<QCache<QString, qint64>> bubbleTextColorCache;
  // Account name of a non-friend -> seconds since 1970 its profile fetch was queued.
  QHash<QString, double> notFriendDisplayNameUpdate;
  // Account name -> "Done" once an add was tried.
  QHash<QString, QString> autoAddCheckCache;
  // Counts the drops of names and avatar keys: a value read from the rows before a drop is
  // answered but not cached, as the rows may have changed since.
  quint64 drops = 0;

  // Call with the mutex held. The inserts use QCache's default cost of 1, so kCacheCountLimit is a
  // number of entries, and the least recently used one goes first when it is exceeded.
  template <typename T>
  static QCache<QString, T>& made(std::optional<QCache<QString, T>>& cache) {
    if (!cache) cache.emplace(kCacheCountLimit);
    return *cache;
  }
  // Answers a copy, because the cache owns the object and a later insert or remove may delete it.
  // The mutex is needed even though this looks like a plain read: object() also marks the entry as
  // recently used.
  template <typename T>
  static std::optional<T> find(const std::optional<QCache<QString, T>>& cache, const QString& key) {
    if (!cache) return std::nullopt;
    if (const T* value = cache->object(key)) return *value;
    return std::nullopt;
  }
};

DNMRIMRetainMessageServicer::DNMRIMRetainMessageServicer() : names_(std::make_shared<NameCaches>()) {}

QString DNMRIMRetainMessageServicer::getDisplayNameFromAccountName(const QString& accountName) {
  if (accountName.isEmpty()) return QStringLiteral("");
  quint64 drops = 0;
  {
    std::lock_guard lock(names_->mutex);
    if (auto cached = NameCaches::find(names_->displayNameCache, accountName)) return *cached;
    drops = names_->drops;
  }
  const QString account = userName();
  QString result;
  if (accountName == account) {
    result = AccountPreferenceManager::instance().getDisplayNameByAccountName(account);
    // Null is turned into an empty string, so that callers get a non-null name from this branch.
    if (result.isNull()) result = QStringLiteral("");
  } else if (accountName.startsWith(kAnonymousPrefix)) {
    // Members of anonymous groups show their alias; it is not cached.
    return accountName;
  } else {
    // Stays null both without a pool and without a row. Either way the account name itself is
    // shown, and that fallback is cached too, so whoever stores a row later has to drop the entry
    // for its name to appear.
    ContactPtr contact;
    if (const auto pool = DataBaseManager::instance().getReadOnlyDBPoolWithAccountName(account)) {
      pool->inDatabase([&](database::Connection& db) { contact = Contact::readByAccountName(accountName, db); });
    }
    if (!contact) {
      result = accountName;
    } else {
      result = contact->searchKey();
      if (result.isNull()) result = QStringLiteral("");
      // Runs on a cache miss only; while the name is cached, asking for it refreshes no bot.
      if (contact->isBotAccount()) ContactServerSync::updateBotAccountInfoFromServer(contact);
      if (!contact->isFriend) {
        bool queue = false;
        {
          std::lock_guard lock(names_->mutex);
          // Check and insert share one lock, so two threads missing the same name queue one fetch.
          // Dropping the display name does not clear this mark, hence a later miss does not queue
          // another.
          if (!names_->notFriendDisplayNameUpdate.contains(accountName)) {
            names_->notFriendDisplayNameUpdate.insert(accountName,
                                                      platform::NetworkClock::sharedNetworkClock().networkDate());
            queue = true;
          }
        }
        // Called after the lock is released. When the fetched nickname differs, applying the
        // profile drops the cached name, and the next call reads the new one.
        if (queue) getProfileFromServerByName(accountName);
      }
    }
  }
  std::lock_guard lock(names_->mutex);
  // If drops was 4 at the first lock and a removal during the read made it 5, the result is
  // answered but not stored, and the next call reads the rows again.
  if (names_->drops == drops) NameCaches::made(names_->displayNameCache).insert(accountName, new QString(result));
  return result;
}

// Looks in the cache without reading a row or queuing a fetch; no value means "not cached", not
// "no such account".
std::optional<QString> DNMRIMRetainMessageServicer::cachedDisplayName(const QString& accountName) const {
  std::lock_guard lock(names_->mutex);
  return NameCaches::find(names_->displayNameCache, accountName);
}

QString DNMRIMRetainMessageServicer::getPhotoKeyFromAccountName(const QString& accountName) {
  if (accountName.isEmpty()) return QStringLiteral("");
  quint64 drops = 0;
  {
    std::lock_guard lock(names_->mutex);
    if (auto cached = NameCaches::find(names_->photoKeyCache, accountName)) return *cached;
    drops = names_->drops;
  }
  const QString account = userName();
  QString key;
  if (accountName == account) {
    key = AccountPreferenceManager::instance().getPhotoKeyByAccountName(account);
    // The signed-in account's missing key is answered as null and not cached, so the preferences
    // are asked again next time. For other accounts a missing key is cached as an empty string.
    if (key.isEmpty()) return QString();
  } else {
    key = Contact::getPhotoKey(accountName, account);
    if (key.isNull()) key = QStringLiteral("");
  }
  std::lock_guard lock(names_->mutex);
  if (names_->drops == drops) NameCaches::made(names_->photoKeyCache).insert(accountName, new QString(key));
  return key;
}

qint64 DNMRIMRetainMessageServicer::getTextBubbleColorFromAccountName(const QString& accountName) {
  // The answer 0 can mean an empty name, no colour found or a stored 0. Of these only the stored 0
  // enters the cache.
  if (accountName.isEmpty()) return 0;
  {
    std::lock_guard lock(names_->mutex);
    if (auto cached = NameCaches::find(names_->bubbleTextColorCache, accountName)) return *cached;
  }
  const QString account = userName();
  std::optional<qint64> color;
  if (accountName == account) {
    color = AccountPreferenceManager::instance().getBubbleColor(account);
  } else if (const auto pool = DataBaseManager::instance().getReadOnlyDBPoolWithAccountName(account)) {
    pool->inDatabase([&](database::Connection& db) {
      if (const ContactPtr contact = Contact::readByAccountName(accountName, db)) color = contact->textBubbleColor;
    });
  }
  // Nothing found is not remembered, so a colour stored later is picked up.
  if (!color) return 0;
  std::lock_guard lock(names_->mutex);
  NameCaches::made(names_->bubbleTextColorCache).insert(accountName, new qint64(*color));
  return *color;
}

std::optional<qint64> DNMRIMRetainMessageServicer::cachedTextBubbleColor(const QString& accountName) const {
  std::lock_guard lock(names_->mutex);
  return NameCaches::find(names_->bubbleTextColorCache, accountName);
}

void DNMRIMRetainMessageServicer::removeDisplayNameCacheByName(const QString& accountName) {
  std::lock_guard lock(names_->mutex);
  // Counted even when no entry exists: a lookup may be between its two locks, holding an old value
  // it is about to store.
  ++names_->drops;
  if (names_->displayNameCache) names_->displayNameCache->remove(accountName);
  if (names_->bubbleTextColorCache) names_->bubbleTextColorCache->remove(accountName);
}

void DNMRIMRetainMessageServicer::removeDisplayNameAllCache() {
  std::lock_guard lock(names_->mutex);
  ++names_->drops;
  if (names_->displayNameCache) names_->displayNameCache->clear();
  if (names_->bubbleTextColorCache) names_->bubbleTextColorCache->clear();
}

void DNMRIMRetainMessageServicer::removePhotoKeyCacheByName(const QString& accountName) {
  std::lock_guard lock(names_->mutex);
  // The counter is shared with the display names, so this also keeps a name being read right now
  // out of the cache. That costs one more read later and no wrong answer.
  ++names_->drops;
  if (names_->photoKeyCache) names_->photoKeyCache->remove(accountName);
}

void DNMRIMRetainMessageServicer::removePhotoKeyAllCache() {
  std::lock_guard lock(names_->mutex);
  ++names_->drops;
  if (names_->photoKeyCache) names_->photoKeyCache->clear();
}

bool DNMRIMRetainMessageServicer::displayNameIsCached(const QString& accountName) const {
  std::lock_guard lock(names_->mutex);
  // Unlike a lookup, contains() leaves the entry's place in the eviction order as it is.
  return names_->displayNameCache && names_->displayNameCache->contains(accountName);
}

bool DNMRIMRetainMessageServicer::bubbleColorIsCached(const QString& accountName) const {
  std::lock_guard lock(names_->mutex);
  return names_->bubbleTextColorCache && names_->bubbleTextColorCache->contains(accountName);
}

bool DNMRIMRetainMessageServicer::photoKeyIsCached(const QString& accountName) const {
  std::lock_guard lock(names_->mutex);
  return names_->photoKeyCache && names_->photoKeyCache->contains(accountName);
}

void DNMRIMRetainMessageServicer::autoAddContactByName(const QString& accountName, const QString& displayName,
                                                       const QString& photoKey, database::Connection& db) {
  if (accountName.isEmpty()) return;
  {
    // Marked before the add, so that one name is tried once even when two callers race.
    std::lock_guard lock(names_->mutex);
    // The mark stays when the add below answers false, so a later call with the same name returns
    // here without trying again.
    if (names_->autoAddCheckCache.contains(accountName)) return;
    names_->autoAddCheckCache.insert(accountName, QString::fromLatin1(kAutoAddDone));
  }
  // Runs outside the lock and on the caller's connection; the profile is fetched only when the add
  // answers true.
  if (Contact::autoAddContact(accountName, std::nullopt, displayName, photoKey, QString(), db))
    getProfileFromServerByName(accountName.toLower());
}
