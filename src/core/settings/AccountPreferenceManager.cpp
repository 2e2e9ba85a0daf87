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

// The leading decimal digits of a text (with an optional sign), 0 when there are none.
qint64 leadingLongLong(const QString& text) {
  const QString trimmed = text.trimmed();
  qsizetype end = 0;
  if (end < trimmed.size() && (trimmed[end] == u'-' || trimmed[end] == u'+')) ++end;
  const qsizetype digitsStart = end;
  while (end < trimmed.size() && trimmed[end].isDigit()) ++end;
  if (end == digitsStart) return 0;
  return trimmed.left(end).toLongLong();
}

bool isMap(const QVariant& value) {
  return value.typeId() == QMetaType::QVariantMap;
}

}  // namespace

AccountPreferenceManager& AccountPreferenceManager::instance() {
  static AccountPreferenceManager manager;
  return manager;
}

QString AccountPreferenceManager::storeKey(const QString& keyName, const QString& account) {
  return QStringLiteral("%1-%2").arg(keyName, account);
}

// --- Primitives ---

QVariant AccountPreferenceManager::getAccountPreferenceByKey(const QString& keyName, const QString& account) {
  if (keyName.isEmpty() || account.isEmpty()) return {};
  UserDefaults& defaults = UserDefaults::standard();
  const QVariant value = defaults.objectForKey(storeKey(keyName, account));
  if (value.isValid()) return value;

  // Older installations kept every value of an account in one dictionary under the bare name.
  const QVariant legacy = defaults.objectForKey(account);
  if (!isMap(legacy)) return {};
  const QVariantMap legacyMap = legacy.toMap();
  if (!legacyMap.contains(keyName)) return {};
  const QVariant entry = legacyMap.value(keyName);
  setAccountPreference(entry, keyName, account);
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
    std::lock_guard<std::mutex> guard(cacheMutex_);
    const auto it = keyChainCache_.constFind(name);
    if (it != keyChainCache_.constEnd()) return it.value();
  }
  const Keychain::ReadResult result = Keychain::readPassword(Keychain::getServiceName(), name);
  if (result.status == Keychain::Status::Unavailable) {
    DLogDebug("%s fail, key %@, accountName %@, error %@", __func__, keyName, account, "keychain unavailable");
  }
  if (result.status != Keychain::Status::Found) return QStringLiteral("");
  const QString text = QString::fromUtf8(result.secret);
  std::lock_guard<std::mutex> guard(cacheMutex_);
  keyChainCache_.insert(name, text);
  return text;
}

bool AccountPreferenceManager::setAccountKeyChainPassword(const QString& text, const QString& keyName,
                                                          const QString& account) {
  if (keyName.isEmpty() || account.isEmpty()) return false;
  const QString name = storeKey(keyName, account);
  bool ok = false;
  if (!text.isNull()) {
    DLogDebug("%s set newpassword storeKey: %@", __func__, name);
    ok = Keychain::savePassword(Keychain::getServiceName(), name, text.toUtf8());
    std::lock_guard<std::mutex> guard(cacheMutex_);
    keyChainCache_.insert(name, text);
  } else {
    DLogDebug("%s delete item password", __func__);
    // A missing item counts as a failed delete, as the keychain reports it.
    ok = Keychain::deletePassword(Keychain::getServiceName(), name) == Keychain::Status::Found;
    std::lock_guard<std::mutex> guard(cacheMutex_);
    keyChainCache_.remove(name);
  }
  if (!ok) DLogDebug("%s fail, key %@, accountName %@", __func__, keyName, account);
  return ok;
}

QVariant AccountPreferenceManager::getAppPreferenceByKey(const QString& keyName) {
  if (keyName.isEmpty()) return {};
  return UserDefaults::standard().objectForKey(keyName);
}

bool AccountPreferenceManager::setAppPreference(const QVariant& value, const QString& keyName) {
  if (keyName.isEmpty()) return false;
  UserDefaults& defaults = UserDefaults::standard();
  defaults.setObject(value, keyName);
  return defaults.synchronize();
}

// --- Account level ---

void AccountPreferenceManager::deleteAccountPreference(const QString& account) {
  if (account.isNull()) return;
  DLogDebug("%s %@", __func__, account);
  UserDefaults& defaults = UserDefaults::standard();
  defaults.removeObjectForKey(account);
  defaults.synchronize();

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
  setAccountKeyChainPassword(QStringLiteral(""), key(kPriKey), account);
  setAccountKeyChainPassword(QStringLiteral(""), key(kPubKey), account);
  setAccountKeyChainPassword(QStringLiteral(""), key(kKeepPassword), account);
  setAccountKeyChainPassword(QStringLiteral("0"), key(kKeepPasswordType), account);
  setAccountKeyChainPassword(QStringLiteral("0"), key(kKeepPasswordUseTouchId), account);

  clearKeyChainDataByUserName(account);
  setAccountKeyChainPassword(QString(), key(kBackupPassword), account);
}

void AccountPreferenceManager::clearKeyChainDataByUserName(const QString& account) {
  DLogDebug("%s %@", __func__, account);
  for (const char* name : {kToken, kAccountName, kEmail, kPhone, kAppPascode, kPriKey, kPubKey}) {
    setAccountKeyChainPassword(QString(), key(name), account);
  }
}

// --- Application wide ---

QStringList AccountPreferenceManager::getAppAccounts() {
  const QString name = key(kAppAccounts);
  QStringList accounts;
  const Keychain::ReadResult result = Keychain::readPassword(Keychain::getServiceName(), name);
  if (result.status == Keychain::Status::Unavailable) {
    DLogDebug("%s error %@", __func__, "keychain unavailable");
  } else if (result.status == Keychain::Status::Found) {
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
    setAppAccounts(oldAccounts);
    return oldAccounts;
  }
  return accounts;
}

bool AccountPreferenceManager::setAppAccounts(const std::optional<QStringList>& accounts) {
  const QString name = key(kAppAccounts);
  bool ok = false;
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

// --- Typed accessors ---

qint64 AccountPreferenceManager::numberOrDefault(const QString& keyName, const QString& account, qint64 fallback) {
  const QVariant value = getAccountPreferenceByKey(keyName, account);
  return value.isValid() ? value.toLongLong() : fallback;
}

QString AccountPreferenceManager::getTokenByAccountName(const QString& account) {
  return getAccountKeyChainPassword(key(kToken), account);
}

QString AccountPreferenceManager::getEmailByAccountName(const QString& account) {
  return getAccountKeyChainPassword(key(kEmail), account);
}

qint64 AccountPreferenceManager::getEarliestSequenceIDByAccountName(const QString& account) {
  bool ok = false;
  const qint64 value = getAccountKeyChainPassword(key(kEarliestSequenceID), account).trimmed().toLongLong(&ok);
  return ok ? value : 0;
}

bool AccountPreferenceManager::setEarliestSequenceID(qint64 sequenceId, const QString& account) {
  return setAccountKeyChainPassword(QString::number(sequenceId), key(kEarliestSequenceID), account);
}

QString AccountPreferenceManager::getUUIDByAccountName(const QString& account) {
  const QString uuid = getAccountKeyChainPassword(key(kLoginUUID), account);
  if (!uuid.isEmpty()) return uuid;
  // Older versions kept the device identity in the user defaults: move it into the keychain.
  const QVariant old = getAccountPreferenceByKey(key(kLoginUUID), account);
  if (old.isValid() && !old.toString().isEmpty()) {
    const QString text = old.toString();
    if (setUUID(text, account)) setAccountPreference(QVariant(), key(kLoginUUID), account);
    return text;
  }
  return QStringLiteral("");
}

bool AccountPreferenceManager::setUUID(const QString& uuid, const QString& account) {
  return setAccountKeyChainPassword(uuid, key(kLoginUUID), account);
}

qint64 AccountPreferenceManager::getAutoDeleteTimeByAccountName(const QString& account) {
  const QString text = getAccountKeyChainPassword(key(kAutoDeleteTime), account);
  if (!text.isEmpty()) return leadingLongLong(text);
  // The lifetime used to be one application-wide value; copy it in for this account.
  const QVariant appWide = UserDefaults::standard().objectForKey(key(kAutoDeleteTime));
  if (appWide.isValid()) {
    const qint64 seconds = appWide.toLongLong();
    setAutoDeleteTime(seconds, account);
    return seconds;
  }
  return kNeverExpire;
}

bool AccountPreferenceManager::setAutoDeleteTime(qint64 seconds, const QString& account) {
  return setAccountKeyChainPassword(QString::number(seconds), key(kAutoDeleteTime), account);
}

QString AccountPreferenceManager::getSQLTableVersion(const QString& account) {
  const QVariant value = getAccountPreferenceByKey(key(kSQLTableVersion), account);
  return value.isValid() ? value.toString() : QString();
}

bool AccountPreferenceManager::setSQLTableVersion(const QString& version, const QString& account) {
  return setAccountPreference(version.isNull() ? QVariant() : QVariant(version), key(kSQLTableVersion), account);
}

QString AccountPreferenceManager::getDisplayNameByAccountName(const QString& account) {
  const QVariant value = getAccountPreferenceByKey(key(kDisplayName), account);
  return value.isValid() ? value.toString() : QStringLiteral("");
}

bool AccountPreferenceManager::setDisplayName(const QString& name, const QString& account) {
  return setAccountPreference(name.isNull() ? QVariant() : QVariant(name), key(kDisplayName), account);
}

qint64 AccountPreferenceManager::getLastSysAnnounceIDByAccountName(const QString& account) {
  return numberOrDefault(key(kLastSysAnnounceID), account, -1);
}
bool AccountPreferenceManager::setLastSysAnnounceID(qint64 id, const QString& account) {
  return setAccountPreference(QVariant(id), key(kLastSysAnnounceID), account);
}
qint64 AccountPreferenceManager::getLastSysRemoteControlIDByAccountName(const QString& account) {
  return numberOrDefault(key(kLastSysRemoteControlID), account, -1);
}
bool AccountPreferenceManager::setLastSysRemoteControlID(qint64 id, const QString& account) {
  return setAccountPreference(QVariant(id), key(kLastSysRemoteControlID), account);
}
qint64 AccountPreferenceManager::getLastPersonalAnnounceIDByAccountName(const QString& account) {
  return numberOrDefault(key(kLastPersonalAnnounceID), account, -1);
}
bool AccountPreferenceManager::setLastPersonalAnnounceID(qint64 id, const QString& account) {
  return setAccountPreference(QVariant(id), key(kLastPersonalAnnounceID), account);
}
qint64 AccountPreferenceManager::getLastRemoteControlIDByAccountName(const QString& account) {
  return numberOrDefault(key(kLastRemoteControlID), account, -1);
}
bool AccountPreferenceManager::setLastRemoteControlID(qint64 id, const QString& account) {
  return setAccountPreference(QVariant(id), key(kLastRemoteControlID), account);
}

QString AccountPreferenceManager::getDefaultPrikeyByAccountName(const QString& account) {
  return getAccountKeyChainPassword(key(kPriKey), account);
}
bool AccountPreferenceManager::setDefaultPrikey(const QString& value, const QString& account) {
  return setAccountKeyChainPassword(value, key(kPriKey), account);
}
QString AccountPreferenceManager::getDefaultPubkeyByAccountName(const QString& account) {
  return getAccountKeyChainPassword(key(kPubKey), account);
}
bool AccountPreferenceManager::setDefaultPubkey(const QString& value, const QString& account) {
  return setAccountKeyChainPassword(value, key(kPubKey), account);
}

qint64 AccountPreferenceManager::getContactListUpdateByAccountName(const QString& account) {
  return numberOrDefault(key(kContactListUpdateTime), account, 0);
}
bool AccountPreferenceManager::setContactListUpdate(qint64 time, const QString& account) {
  return setAccountPreference(QVariant(time), key(kContactListUpdateTime), account);
}
qint64 AccountPreferenceManager::getHashKeyUpdateByAccountName(const QString& account) {
  return numberOrDefault(key(kHashKeyUpdate), account, 0);
}
bool AccountPreferenceManager::setHashKeyUpdate(qint64 value, const QString& account) {
  return setAccountPreference(QVariant(value), key(kHashKeyUpdate), account);
}
qint64 AccountPreferenceManager::getCustomDisplayNameListUpdateByAccountName(const QString& account) {
  return numberOrDefault(key(kCustomDisplayNameListUpdateTime), account, 0);
}
bool AccountPreferenceManager::setCustomDisplayNameListUpdate(qint64 time, const QString& account) {
  return setAccountPreference(QVariant(time), key(kCustomDisplayNameListUpdateTime), account);
}

void AccountPreferenceManager::clearCacheForTesting() {
  std::lock_guard<std::mutex> guard(cacheMutex_);
  keyChainCache_.clear();
}

// --- Post-quantum keys, JWT and user id ---

namespace {
bool setKeychainText(AccountPreferenceManager& prefs, const QString& text, const char* key, const QString& account) {
  return prefs.setAccountKeyChainPassword(text.isNull() ? QStringLiteral("") : text, QString::fromLatin1(key), account);
}
}  // namespace

QString AccountPreferenceManager::getECPrikeyByAccountName(const QString& account) {
  return getAccountKeyChainPassword(QString::fromLatin1(kECPrikey), account);
}
bool AccountPreferenceManager::setECPrikey(const QString& key, const QString& account) {
  return setKeychainText(*this, key, kECPrikey, account);
}
QString AccountPreferenceManager::getECPubkeyByAccountName(const QString& account) {
  return getAccountKeyChainPassword(QString::fromLatin1(kECPubkey), account);
}
bool AccountPreferenceManager::setECPubkey(const QString& key, const QString& account) {
  return setKeychainText(*this, key, kECPubkey, account);
}
QString AccountPreferenceManager::getAccountKyberKemPrikeyByAccountName(const QString& account) {
  return getAccountKeyChainPassword(QString::fromLatin1(kKemPrikey), account);
}
bool AccountPreferenceManager::setAccountKyberKemPrikey(const QString& key, const QString& account) {
  return setKeychainText(*this, key, kKemPrikey, account);
}
QString AccountPreferenceManager::getAccountKyberKemPubkeyByAccountName(const QString& account) {
  return getAccountKeyChainPassword(QString::fromLatin1(kKemPubkey), account);
}
bool AccountPreferenceManager::setAccountKyberKemPubkey(const QString& key, const QString& account) {
  return setKeychainText(*this, key, kKemPubkey, account);
}
qint64 AccountPreferenceManager::getPQVersionByAccountName(const QString& account) {
  bool ok = false;
  const qint64 version = getAccountKeyChainPassword(QString::fromLatin1(kPQVersion), account).toLongLong(&ok);
  return ok ? version : 0;
}
bool AccountPreferenceManager::setPQVersion(qint64 version, const QString& account) {
  return setKeychainText(*this, QString::number(version), kPQVersion, account);
}
QString AccountPreferenceManager::API_getV5BackendJWTTokenByAccountName(const QString& account) {
  return getAccountKeyChainPassword(QString::fromLatin1(kV5JWTToken), account);
}
bool AccountPreferenceManager::API_setV5BackendJWTToken(const QString& jwt, const QString& account) {
  return setKeychainText(*this, jwt, kV5JWTToken, account);
}
qint64 AccountPreferenceManager::getAccountID(const QString& account) {
  const QVariant value = getAccountPreferenceByKey(QString::fromLatin1(kAccountID), account);
  if (!value.isValid()) return -1;
  bool ok = false;
  const qint64 id = value.toLongLong(&ok);
  return ok ? id : -1;
}
