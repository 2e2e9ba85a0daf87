/*
 * Reads and writes settings in the user defaults and the keychain, moving data out of older
 * layouts as it is read. The per-account getters and setters turn away an empty key or account,
 * then address one entry by the name storeKey builds. Keychain texts pass through keyChainCache_,
 * which cacheMutex_ guards and which writes and deletes keep in step with the store. The account
 * wipe resets preferences through the ordinary setter and then clears the keychain items. The
 * account list bypasses the cache, so getAppAccounts asks the keychain on each call.
 */
#include "core/settings/AccountPreferenceManager.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "platform/Keychain.h"
#include "platform/UserDefaults.h"

namespace {

using platform::Keychain;
using platform::UserDefaults;

QString key(const char* name) {
  return QString::fromLatin1(name);
}

// The exact type is compared, so an invalid QVariant (nothing stored) also gives false and callers
// need no separate check.
bool isMap(const QVariant& value) {
  return value.typeId() == QMetaType::QVariantMap;
}

}  // namespace

AccountPreferenceManager& AccountPreferenceManager::instance() {
  // Built on the first call; C++ guarantees that threads arriving together still get a single
  // instance.
  static AccountPreferenceManager manager;
  return manager;
}

QString AccountPreferenceManager::storeKey(const QString& keyName, const QString& account) {
  // For "K_PREF_TOKEN" and "bob" this gives "K_PREF_TOKEN-bob". The two-argument arg() fills both
  // places in one pass, so a "%2" inside a key or account name stays literal text. Changing the
  // format would orphan the entries already stored.
  return QStringLiteral("%1-%2").arg(keyName, account);
}

// --- Primitives ---

QVariant AccountPreferenceManager::getAccountPreferenceByKey(const QString& keyName, const QString& account) {
  if (keyName.isEmpty() || account.isEmpty()) return {};
  UserDefaults& defaults = UserDefaults::standard();
  const QVariant value = defaults.objectForKey(storeKey(keyName, account));
  // Validity is tested, not truth: a stored false or 0 is a real answer and must not fall through
  // to the old dictionary.
  if (value.isValid()) return value;

  // Older installations kept every value of an account in one dictionary under the bare name.
  const QVariant legacy = defaults.objectForKey(account);
  if (!isMap(legacy)) return {};
  const QVariantMap legacyMap = legacy.toMap();
  if (!legacyMap.contains(keyName)) return {};
  const QVariant entry = legacyMap.value(keyName);
  // The value is written under its new name before it leaves the dictionary, so a stop between the
  // two steps leaves it in both places rather than in neither. With {a: 1, b: 2} under "bob",
  // reading a creates "a-bob" = 1 and leaves {b: 2}; b moves when it is first read.
  setAccountPreference(entry, keyName, account);
  // Reading the dictionary afresh, instead of reusing legacyMap, takes in changes made to it since
  // the first read.
  const QVariant again = defaults.objectForKey(account);
  if (isMap(again)) {
    QVariantMap copy = again.toMap();
    copy.remove(keyName);
    defaults.setObject(copy, account);
    defaults.synchronize();
  }
  return entry;
}

bool AccountPreferenceManager::setAccountPreference(const QVariant& value, const QString& keyName,
                                                    const QString& account) {
  if (keyName.isEmpty() || account.isEmpty()) {
    DLogDebug("%s fail username or key is mil", __func__);
    return false;
  }
  UserDefaults& defaults = UserDefaults::standard();
  const bool stored = defaults.setObject(value, storeKey(keyName, account));
  defaults.synchronize();
  return stored;
}

QString AccountPreferenceManager::getAccountKeyChainPassword(const QString& keyName, const QString& account) {
  if (keyName.isEmpty() || account.isEmpty()) return QStringLiteral("");
  const QString name = storeKey(keyName, account);
  {
    // The lock covers only the map lookup and is released before the keychain is asked, so a slow
    // keychain does not hold up other threads. Two threads that both miss will both ask it.
    std::lock_guard<std::mutex> guard(cacheMutex_);
    const auto it = keyChainCache_.constFind(name);
    // A cached empty text is a hit too, which is how a remembered absence avoids another keychain
    // call.
    if (it != keyChainCache_.constEnd()) return it.value();
  }
  const Keychain::ReadResult result = Keychain::readPassword(Keychain::getServiceName(), name);
  if (result.status == Keychain::Status::Unavailable) {
    DLogDebug("%s fail, key %@, accountName %@, error %@", __func__, keyName, account, "keychain unavailable");
  }
  // Returns before the insert below: a failure says nothing about the item, and caching "" here
  // would hide an existing secret for the rest of the run.
  if (result.status == Keychain::Status::Unavailable) return QStringLiteral("");
  // An answered absence is remembered as well: values never set (an account's message lifetime,
  // say) are asked for with every received message, and only this manager writes them.
  const QString text = result.status == Keychain::Status::Found ? QString::fromUtf8(result.secret) : QStringLiteral("");
  std::lock_guard<std::mutex> guard(cacheMutex_);
  keyChainCache_.insert(name, text);
  return text;
}

bool AccountPreferenceManager::setAccountKeyChainPassword(const QString& text, const QString& keyName,
                                                          const QString& account) {
  if (keyName.isEmpty() || account.isEmpty()) return false;
  const QString name = storeKey(keyName, account);
  bool ok = false;
  // Null and empty differ here: QString() deletes the item, while QString("") is saved as an item
  // with no bytes.
  if (!text.isNull()) {
    DLogDebug("%s set newpassword storeKey: %@", __func__, name);
    ok = Keychain::savePassword(Keychain::getServiceName(), name, text.toUtf8());
  } else {
    DLogDebug("%s delete item password", __func__);
    // A missing item counts as a failed delete, as the keychain reports it.
    ok = Keychain::deletePassword(Keychain::getServiceName(), name) == Keychain::Status::Found;
  }
  {
    // Only a text the keychain took is cached: after a refused store (which may have changed some
    // copies and not others) the next read asks the keychain, so this run never reads a value a
    // restart would lose.
    std::lock_guard<std::mutex> guard(cacheMutex_);
    if (ok && !text.isNull()) {
      keyChainCache_.insert(name, text);
    } else {
      // Reached after a refused store and after any delete; dropping the entry makes the next read
      // fetch the real state.
      keyChainCache_.remove(name);
    }
  }
  if (!ok) DLogDebug("%s fail, key %@, accountName %@", __func__, keyName, account);
  return ok;
}

QVariant AccountPreferenceManager::getAppPreferenceByKey(const QString& keyName) {
  if (keyName.isEmpty()) return {};
  // Bare key with no fallback to an old dictionary; an invalid QVariant comes back for an empty
  // key.
  return UserDefaults::standard().objectForKey(keyName);
}

bool AccountPreferenceManager::setAppPreference(const QVariant& value, const QString& keyName) {
  if (keyName.isEmpty()) return false;
  UserDefaults& defaults = UserDefaults::standard();
  defaults.setObject(value, keyName);
  // The answer is that of synchronize(), whereas setAccountPreference answers with the result of
  // setObject().
  return defaults.synchronize();
}

// --- Account level ---

void AccountPreferenceManager::deleteAccountPreference(const QString& account) {
  if (account.isNull()) return;
  DLogDebug("%s %@", __func__, account);
  UserDefaults& defaults = UserDefaults::standard();
  // The old dictionary goes first; otherwise a later read of a key with no entry of its own would
  // bring the wiped account's value back through the fallback.
  defaults.removeObjectForKey(account);
  defaults.synchronize();

  // The values below match what the typed getters are documented to answer when nothing is stored:
  // 0 for times, -1 for ids, true for the notification switches.
  const QVariant zero = QVariant(qint64(0));
  const QVariant minusOne = QVariant(qint64(-1));
  setAccountPreference(zero, key(kPhotoKeyUpdateTime), account);
  setAccountPreference(zero, key(kDisplayNameUpdateTime), account);
  setAccountPreference(QVariant(false), key(kKeepPrivateFromPhoneContacts), account);
  setAccountPreference(minusOne, key(kLastSysAnnounceID), account);
  setAccountPreference(minusOne, key(kLastPersonalAnnounceID), account);
  setAccountPreference(minusOne, key(kLastRemoteControlID), account);
  setAccountPreference(minusOne, key(kLastSysRemoteControlID), account);
  setAccountPreference(zero, key(kContactListUpdateTime), account);
  setAccountPreference(zero, key(kMuteListUpdateTime), account);
  setAccountPreference(zero, key(kCustomDisplayNameListUpdateTime), account);
  setAccountPreference(zero, key(kDoNotSendReadedMemberListUpdateTime), account);
  setAccountPreference(minusOne, key(kDoNotSendReadedEnable), account);
  setAccountPreference(zero, key(kGroupListUpdateTime), account);
  setAccountPreference(zero, key(kCloudContactSyncTime), account);
  setAccountPreference(zero, key(kDuedateUpdateTime), account);
  setAccountPreference(QVariant(true), key(kNotificationEnable), account);
  setAccountPreference(QVariant(qint64(1)), key(kNotificationSoundIndex), account);
  setAccountPreference(QVariant(true), key(kInAppNotificationSoundEnable), account);
  setAccountPreference(QVariant(true), key(kInAppNotificationVibrateEnable), account);
  // Every secret of the account goes, not only the sign-in ones: the keys, tokens, key bundle and
  // passwords would otherwise outlive the account on this computer. The getters of the deleted
  // keep-password entries read the same values ("" and 0) as the reset ones used to.
  clearKeyChainDataByUserName(account);
}

bool AccountPreferenceManager::clearKeyChainDataByUserName(const QString& account) {
  DLogDebug("%s %@", __func__, account);
  if (account.isEmpty()) return false;
  const QString service = Keychain::getServiceName();
  int left = 0;
  // A failed delete does not end the loop, so one stubborn item cannot keep the remaining secrets
  // in place; failures are only counted.
  for (const char* name : kAccountKeychainKeys) {
    const QString stored = storeKey(key(name), account);
    // Most accounts never had most of these items: only an item the keychain could not delete
    // is a failure here.
    if (Keychain::deletePassword(service, stored) == Keychain::Status::Unavailable) ++left;
    std::lock_guard<std::mutex> guard(cacheMutex_);
    // Forgotten even when the delete failed, so that later reads reflect what the keychain still
    // holds.
    keyChainCache_.remove(stored);
  }
  if (left > 0) DLogError("%s %d keychain items of %@ could not be deleted", __func__, left, account);
  return left == 0;
}

// --- Application wide ---

QStringList AccountPreferenceManager::getAppAccounts() {
  const QString name = key(kAppAccounts);
  QStringList accounts;
  const Keychain::ReadResult result = Keychain::readPassword(Keychain::getServiceName(), name);
  if (result.status == Keychain::Status::Unavailable) {
    DLogDebug("%s error %@", __func__, "keychain unavailable");
  } else if (result.status == Keychain::Status::Found) {
    // Malformed text yields a document that is not an array, so the list stays empty and the old
    // copy below is tried.
    const QJsonDocument doc = QJsonDocument::fromJson(result.secret);
    if (doc.isArray()) {
      for (const QJsonValue& value : doc.array()) {
        if (value.isString()) accounts.append(value.toString());
      }
    }
  }
  UserDefaults& defaults = UserDefaults::standard();
  if (!accounts.isEmpty()) {
    // The keychain holds the list now; the old copy in the user defaults can go.
    if (defaults.objectForKey(name).isValid()) {
      defaults.removeObjectForKey(name);
      defaults.synchronize();
    }
    return accounts;
  }
  const QVariantList old = defaults.arrayForKey(name);
  if (!old.isEmpty()) {
    QStringList oldAccounts;
    for (const QVariant& value : old) oldAccounts.append(value.toString());
    // The old copy is left in place here. It is removed by a later call, once the keychain has
    // returned a non-empty list, so a refused save loses nothing.
    setAppAccounts(oldAccounts);
    return oldAccounts;
  }
  return accounts;
}

bool AccountPreferenceManager::setAppAccounts(const std::optional<QStringList>& accounts) {
  const QString name = key(kAppAccounts);
  bool ok = false;
  // An empty list is still saved as an item; only std::nullopt deletes, and deleting an item that
  // is not there answers false.
  if (accounts) {
    QJsonArray array;
    for (const QString& account : *accounts) array.append(account);
    ok = Keychain::savePassword(Keychain::getServiceName(), name, MiscUtil::dictionaryToString(array).toUtf8());
  } else {
    ok = Keychain::deletePassword(Keychain::getServiceName(), name) == Keychain::Status::Found;
  }
  if (!ok) DLogDebug("%s error %@", __func__, "keychain write failed");
  return ok;
}

QVariant AccountPreferenceManager::getNeedCheckRemoteDeleteAccounts() {
  return getAppPreferenceByKey(key(kNeedCheckRemoteDeleteAccounts));
}

bool AccountPreferenceManager::setNeedCheckRemoteDeleteAccounts(const QVariant& accounts) {
  return setAppPreference(accounts, key(kNeedCheckRemoteDeleteAccounts));
}

QVariant AccountPreferenceManager::getCheckVersionInfo() {
  return getAppPreferenceByKey(key(kCheckVersionInfo));
}

bool AccountPreferenceManager::setCheckVersionInfo(const QVariant& value) {
  return setAppPreference(value, key(kCheckVersionInfo));
}

void AccountPreferenceManager::clearCacheForTesting() {
  std::lock_guard<std::mutex> guard(cacheMutex_);
  // Only memory is emptied; the keychain items stay, and the next read of each goes back to them.
  keyChainCache_.clear();
}
