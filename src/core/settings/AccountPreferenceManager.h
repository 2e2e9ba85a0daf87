#pragma once
// Everything kept per account between runs that is not in the account's database: plain values
// in the standard user defaults, secrets (and a few numbers that must survive a reset of the
// user defaults) as keychain items of the program's service. Both are stored under the key name,
// a hyphen and the account name ("%@-%@"). Three entries are application-wide and use the bare
// key. Keychain texts are cached in memory after the first read or any write.
//
// Safe from any thread: the user defaults, the keychain and the cache are each thread-safe, and
// every operation is a short sequence of calls to them (two writers of one key: last one wins).
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QtGlobal>
#include <mutex>
#include <optional>

class AccountPreferenceManager {
 public:
  // Keys (user defaults unless marked keychain).
  static constexpr const char* kToken = "K_PREF_TOKEN";                         // keychain
  static constexpr const char* kAccountName = "K_PREF_ACCOUNT_NAME";            // keychain
  static constexpr const char* kEmail = "K_PREF_ACCOUNT_EMAIL";                 // keychain
  static constexpr const char* kPhone = "K_PREF_ACCOUNT_PHONE";                 // keychain
  static constexpr const char* kAppPascode = "K_PREF_APP_PASCODE";              // keychain
  static constexpr const char* kPriKey = "K_PREF_ACCOUNT_PRI_KEY";              // keychain
  static constexpr const char* kPubKey = "K_PREF_ACCOUNT_PUB_KEY";              // keychain
  static constexpr const char* kLoginUUID = "K_PREF_ACCOUNT_LOGIN_UUID";        // keychain
  static constexpr const char* kECPrikey = "K_PREF_ECDH_PRI_KEY";               // keychain
  static constexpr const char* kECPubkey = "K_PREF_ECDH_PUB_KEY";               // keychain
  static constexpr const char* kKemPrikey = "K_PREF_KEM_ACCOUNT_PRI_KEY";       // keychain
  static constexpr const char* kKemPubkey = "K_PREF_KEM_ACCOUNT_PUB_KEY";       // keychain
  static constexpr const char* kPQVersion = "K_PREF_PQ_VERSION";                // keychain "%lld"
  static constexpr const char* kV5JWTToken = "D_API_V5_BACKEND_JWT_TOKEN_KEY";  // keychain
  static constexpr const char* kAccountID = "D_K_PREF_ACCOUNT_ID";
  static constexpr const char* kEarliestSequenceID = "D_K_PREF_EARLIEST_SEQUENCE_ID";          // keychain "%lld"
  static constexpr const char* kBackupPassword = "K_PREF_BACKUP_PASSWORD";                     // keychain
  static constexpr const char* kKeepPassword = "K_PREF_KEEP_PASSWORD";                         // keychain
  static constexpr const char* kKeepPasswordType = "K_PREF_KEEP_PASSWORD_TYPE";                // keychain "%d"
  static constexpr const char* kKeepPasswordUseTouchId = "K_PREF_KEEP_PASSWORD_USE_TOUCH_ID";  // keychain "%d"
  static constexpr const char* kAutoDeleteTime = "D_SELF_DESTRUCTION_COUNT_TIME";              // keychain "%lld"
  static constexpr const char* kDisplayName = "K_PREF_ACCOUNT_DISPLAY_NAME";
  static constexpr const char* kSQLTableVersion = "K_PREF_ACCOUNT_SQL_TABLE_VERSION";
  static constexpr const char* kLastSysAnnounceID = "K_PREF_ACCOUNT_LAST_SYS_ANNOUNCE_ID";
  static constexpr const char* kLastPersonalAnnounceID = "K_PREF_ACCOUNT_LAST_PERSONAL_ANNOUNCE_ID";
  static constexpr const char* kLastRemoteControlID = "K_PREF_ACCOUNT_LAST_REMOTE_CONTROL_ID";
  static constexpr const char* kLastSysRemoteControlID = "K_PREF_ACCOUNT_LAST_SYS_REMOTE_CONTROL_ID";
  static constexpr const char* kContactListUpdateTime = "K_PREF_ACCOUNT_CONTACT_LIST_UPDATE_TIME";
  static constexpr const char* kHashKeyUpdate = "K_PREF_HASH_KEY_UPDATE";
  static constexpr const char* kCustomDisplayNameListUpdateTime =
      "K_PREF_ACCOUNT_CONTACT_CUSTOM_DISPLAYNAME_LIST_UPDATE_TIME";
  static constexpr const char* kPhotoKeyUpdateTime = "K_PREF_ACCOUNT_PHOTO_KEY_UPDATE_TIME";
  static constexpr const char* kDisplayNameUpdateTime = "K_PREF_ACCOUNT_DISPLAY_NAME_UPDATE_TIME";
  static constexpr const char* kKeepPrivateFromPhoneContacts = "K_PREF_ACCOUNT_KEEPPRIVATE_FROM_PHONE_CONTACTS";
  static constexpr const char* kMuteListUpdateTime = "K_PREF_ACCOUNT_CONTACT_MUTE_LIST_UPDATE_TIME";
  static constexpr const char* kDoNotSendReadedMemberListUpdateTime =
      "K_PREF_ACCOUNT_CONTACT_DO_NOT_SEND_READED_MEMBER_LIST_UPDATE_TIME";
  static constexpr const char* kDoNotSendReadedEnable = "K_PREF_ACCOUNT_CONTACT_DO_NOT_SEND_READED_ENABLE";
  static constexpr const char* kGroupListUpdateTime = "K_PREF_ACCOUNT_GROUP_LIST_UPDATE_TIME_V2";
  static constexpr const char* kCloudContactSyncTime = "D_K_PREF_ACCOUNT_CLOUD_CONTACT_SYNC_TIME";
  static constexpr const char* kDuedateUpdateTime = "K_PREF_ACCOUNT_CONTACT_DUEDATE_UPDATE_TIME";
  static constexpr const char* kNotificationEnable = "K_PREF_ACCOUNT_NOTIFICATION_ENABLE";
  static constexpr const char* kNotificationSoundIndex = "K_PREF_ACCOUNT_NOTIFICATION_SOUND_INDEX";
  static constexpr const char* kInAppNotificationSoundEnable = "K_PREF_ACCOUNT_IN_APP_NOTIFICATION_SOUND_ENABLE";
  static constexpr const char* kInAppNotificationVibrateEnable = "K_PREF_ACCOUNT_IN_APP_NOTIFICATION_VIBRATE_ENABLE";
  // Application-wide entries (bare key).
  static constexpr const char* kAppAccounts = "K_PREF_APP_ACCOUNTS";  // keychain item and old user-defaults copy
  static constexpr const char* kNeedCheckRemoteDeleteAccounts = "K_PREF_APP_NEED_CHECK_REMOTE_DELETE_ACCOUNTS";
  static constexpr const char* kCheckVersionInfo = "K_PREF_APP_CHECK_VERSION_INFO";

  static constexpr qint64 kNeverExpire = 1261440000;  // default message lifetime, seconds

  static AccountPreferenceManager& instance();

  // --- Primitives ---
  // The user-defaults value under "<key>-<account>" (moved there from an old per-account
  // dictionary on first read); an invalid QVariant when none, or for an empty key or account.
  QVariant getAccountPreferenceByKey(const QString& key, const QString& account);
  // Stores (an invalid/null value removes) and synchronizes; false for an empty key or account.
  bool setAccountPreference(const QVariant& value, const QString& key, const QString& account);
  // The keychain text; the empty text (never null) when absent, on a keychain error, or for an
  // empty key or account.
  QString getAccountKeyChainPassword(const QString& key, const QString& account);
  // Stores a text, or deletes the item for a null text; false when the keychain refused (the
  // cache holds the new state either way) and for an empty key or account.
  bool setAccountKeyChainPassword(const QString& text, const QString& key, const QString& account);
  QVariant getAppPreferenceByKey(const QString& key);
  bool setAppPreference(const QVariant& value, const QString& key);

  // --- Account level ---
  void deleteAccountPreference(const QString& account);
  void clearKeyChainDataByUserName(const QString& account);

  // --- Application wide ---
  // The accounts signed in on this computer; empty when none (or the list cannot be read).
  QStringList getAppAccounts();
  // A null list deletes the item.
  bool setAppAccounts(const std::optional<QStringList>& accounts);
  QVariant getNeedCheckRemoteDeleteAccounts();
  bool setNeedCheckRemoteDeleteAccounts(const QVariant& accounts);
  QVariant getCheckVersionInfo();
  bool setCheckVersionInfo(const QVariant& value);

  // --- Typed accessors (value first, account second) ---
  QString getUUIDByAccountName(const QString& account);   // keychain; "" when absent
  QString getTokenByAccountName(const QString& account);  // keychain; "" when absent
  QString getEmailByAccountName(const QString& account);  // keychain; "" when absent
  // The account's earliest message sequence id (keychain "D_K_PREF_EARLIEST_SEQUENCE_ID", "%lld");
  // 0 when absent or not a number.
  qint64 getEarliestSequenceIDByAccountName(const QString& account);
  bool setEarliestSequenceID(qint64 sequenceId, const QString& account);
  bool setUUID(const QString& uuid, const QString& account);
  // Seconds; the item, else the application-wide value copied in, else kNeverExpire.
  // The account's post-quantum key material (Base64 texts; "" when absent). An empty text is
  // stored as an empty item, so a cleared key reads as "".
  QString getECPrikeyByAccountName(const QString& account);
  bool setECPrikey(const QString& key, const QString& account);
  QString getECPubkeyByAccountName(const QString& account);
  bool setECPubkey(const QString& key, const QString& account);
  QString getAccountKyberKemPrikeyByAccountName(const QString& account);
  bool setAccountKyberKemPrikey(const QString& key, const QString& account);
  QString getAccountKyberKemPubkeyByAccountName(const QString& account);
  bool setAccountKyberKemPubkey(const QString& key, const QString& account);
  // The key version read as a decimal number; 0 when absent or not a number.
  qint64 getPQVersionByAccountName(const QString& account);
  bool setPQVersion(qint64 version, const QString& account);
  // The account's JWT for the newer API calls; "" when none.
  QString API_getV5BackendJWTTokenByAccountName(const QString& account);
  bool API_setV5BackendJWTToken(const QString& jwt, const QString& account);
  // The account's numeric user id; -1 when unset.
  qint64 getAccountID(const QString& account);

  qint64 getAutoDeleteTimeByAccountName(const QString& account);
  bool setAutoDeleteTime(qint64 seconds, const QString& account);

  QString getSQLTableVersion(const QString& account);  // null when unset
  bool setSQLTableVersion(const QString& version, const QString& account);
  QString getDisplayNameByAccountName(const QString& account);  // "" when unset
  bool setDisplayName(const QString& name, const QString& account);

  qint64 getLastSysAnnounceIDByAccountName(const QString& account);  // -1 when unset
  bool setLastSysAnnounceID(qint64 id, const QString& account);
  qint64 getLastSysRemoteControlIDByAccountName(const QString& account);  // -1 when unset
  bool setLastSysRemoteControlID(qint64 id, const QString& account);
  qint64 getLastPersonalAnnounceIDByAccountName(const QString& account);  // -1 when unset
  bool setLastPersonalAnnounceID(qint64 id, const QString& account);
  qint64 getLastRemoteControlIDByAccountName(const QString& account);  // -1 when unset
  bool setLastRemoteControlID(qint64 id, const QString& account);

  QString getDefaultPrikeyByAccountName(const QString& account);  // keychain; "" when unset
  bool setDefaultPrikey(const QString& key, const QString& account);
  QString getDefaultPubkeyByAccountName(const QString& account);  // keychain; "" when unset
  bool setDefaultPubkey(const QString& key, const QString& account);

  qint64 getContactListUpdateByAccountName(const QString& account);  // 0 when unset
  bool setContactListUpdate(qint64 time, const QString& account);
  qint64 getHashKeyUpdateByAccountName(const QString& account);  // 0 when unset
  bool setHashKeyUpdate(qint64 value, const QString& account);
  qint64 getCustomDisplayNameListUpdateByAccountName(const QString& account);  // 0 when unset
  bool setCustomDisplayNameListUpdate(qint64 time, const QString& account);

  // Tests: forget the cached keychain texts (as a restart would).
  void clearCacheForTesting();

 private:
  AccountPreferenceManager() = default;
  static QString storeKey(const QString& key, const QString& account);
  qint64 numberOrDefault(const QString& key, const QString& account, qint64 fallback);
  // Keychain read cache: stored name -> text.
  std::mutex cacheMutex_;
  QHash<QString, QString> keyChainCache_;
};
