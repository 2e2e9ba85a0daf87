#pragma once
// Everything kept per account between runs that is not in the account's database: plain values
// in the standard user defaults, secrets (and a few numbers that must survive a reset of the
// user defaults) as keychain items of the program's service. Both are stored under the key name,
// a hyphen and the account name ("%@-%@"). Three entries are application-wide and use the bare
// key. Keychain texts are cached in memory after the first read or a successful write.
//
// Safe from any thread: the user defaults, the keychain and the cache are each thread-safe, and
// every operation is a short sequence of calls to them (two writers of one key: last one wins).
//
// Files: AccountPreferenceManager.cpp holds the primitives, the account wipe and the
// application-wide entries; AccountPreferenceCatalogue.cpp the typed accessors of every key and
// the bubble colour sets.
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtGlobal>
#include <array>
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
  static constexpr const char* kPQVersion = "K_PREF_PQ_VERSION";                // keychain, decimal text
  static constexpr const char* kV5JWTToken = "D_API_V5_BACKEND_JWT_TOKEN_KEY";  // keychain
  static constexpr const char* kAPI2JWTToken = "D_API2_JWT_TOKEN_KEY";          // keychain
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
  static constexpr const char* kCountry = "K_PREF_ACCOUNT_COUNTRY";            // keychain
  static constexpr const char* kLoginVerifyCode = "K_PREF_LOGIN_VERIFY_CODE";  // keychain
  static constexpr const char* kJWTToken = "K_PREF_JWT_TOKEN";                 // keychain
  static constexpr const char* kKeyZipString = "K_PREF_KEY_ZIP_STRING";        // keychain
  static constexpr const char* kDefaultKeyCreateDate = "K_PREF_ACCOUNT_DEFAULT_KEY_UPDATE_TIME";
  static constexpr const char* kPhotoKey = "K_PREF_ACCOUNT_PHOTO_KEY";
  static constexpr const char* kStatusMessage = "K_PREF_ACCOUNT_BIO_MESSAGE";
  static constexpr const char* kCompetence = "K_PREF_ACCOUNT_COMPETENCE";
  static constexpr const char* kHavePassword = "D_K_PREF_ACCOUNT_HAVE_PASSWORD";
  static constexpr const char* kCustomID = "CUSTOMID";
  static constexpr const char* kCanChangeID = "CAN_CHANGE_ID";
  static constexpr const char* kBubbleColor = "D_K_PREF_SELF_BUBBLE_COLOR";
  static constexpr const char* kTokenLastUpdateTime = "D_K_PREF_TOKEN_LAST_UPDATE_TIME";
  static constexpr const char* kLoginExpriedDate = "K_PREF_LOGIN_EXPRIED_DATE";
  static constexpr const char* kIsExpiredToken = "K_PREF_IS_EXPIRED_TOKEN";
  static constexpr const char* kApnsTokenUpdateTime = "K_PREF_ACCOUNT_APNS_TOKEN_UPDATE_TIME_1";
  static constexpr const char* kPushKitTokenUpdateTime = "K_PREF_ACCOUNT_PUSHKIT_TOKEN_UPDATE_TIME_1";
  static constexpr const char* kNotificationPreview = "K_PREF_ACCOUNT_NOTIFICATION_PREVIEW";
  static constexpr const char* kGlobalChatBgFileName = "K_PREF_GLOBAL_CHAT_BG_FILE_NAME";
  static constexpr const char* kShowForwardResource = "D_K_PREF_SHOW_FORWARD_RESOURCE";
  static constexpr const char* kNotificationMessageNew = "D_K_PREF_NOTIFICATION_MESSAGE_NEW";
  static constexpr const char* kCustomFontCount = "D_K_PREF_CUSTOM_FONT_COUNT";
  static constexpr const char* kPhoneRecommendContacts = "K_PREF_ACCOUNT_PHONE_RECOMMENDCONTACTS";
  static constexpr const char* kPhoneRecommendContactsUpdateTime = "K_PREF_ACCOUNT_PHONE_RECOMMENDCONTACTS_UPDATE_TIME";
  static constexpr const char* kPayPassword = "K_PREF_PAY_PASSWORD";  // keychain; no accessors (older versions)
  // Every keychain key of an account, the one list the account wipe deletes: a new keychain key
  // belongs here too.
  static constexpr std::array<const char*, 26> kAccountKeychainKeys = {
      kToken,
      kAccountName,
      kEmail,
      kPhone,
      kAppPascode,
      kPriKey,
      kPubKey,
      kLoginUUID,
      kECPrikey,
      kECPubkey,
      kKemPrikey,
      kKemPubkey,
      kPQVersion,
      kV5JWTToken,
      kAPI2JWTToken,
      kEarliestSequenceID,
      kBackupPassword,
      kKeepPassword,
      kKeepPasswordType,
      kKeepPasswordUseTouchId,
      kAutoDeleteTime,
      kCountry,
      kLoginVerifyCode,
      kJWTToken,
      kKeyZipString,
      kPayPassword,
  };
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
  // Stores a text, or deletes the item for a null text; false when the keychain refused and for
  // an empty key or account. The cache takes a text only once the keychain holds it; after a
  // refusal or any delete the next read asks the keychain.
  bool setAccountKeyChainPassword(const QString& text, const QString& key, const QString& account);
  QVariant getAppPreferenceByKey(const QString& key);
  bool setAppPreference(const QVariant& value, const QString& key);

  // --- Account level ---
  // The account wipe: resets the account's user-defaults values and deletes every keychain item
  // of the account (clearKeyChainDataByUserName). Items of the whole installation (the database
  // pass phrase, the account list, the current account) are not the account's and stay.
  void deleteAccountPreference(const QString& account);
  // Deletes every item of kAccountKeychainKeys for the account and forgets their cached texts;
  // false when the keychain could not delete them all (items it never held do not count).
  bool clearKeyChainDataByUserName(const QString& account);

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
  // Keychain texts read as "" when nothing is stored (never null); a null text given to a keychain
  // setter deletes the item, the empty text is stored as an empty item. User-defaults getters
  // answer the stored value or the default noted; a null text, an empty optional or an invalid
  // date given to their setters removes the entry. Setters answer as the primitive they call.

  // Credentials, identity and keys (keychain unless noted).
  QString getTokenByAccountName(const QString& account);
  // After a successful store also records the token time: now for a text (the empty one too), 0
  // for a delete.
  bool setToken(const QString& token, const QString& account);
  // The device identity; an older user-defaults copy is moved into the keychain on read.
  QString getUUIDByAccountName(const QString& account);
  bool setUUID(const QString& uuid, const QString& account);
  QString getEmailByAccountName(const QString& account);
  bool setEmail(const QString& email, const QString& account);
  QString getPhoneByAccountName(const QString& account);
  bool setPhone(const QString& phone, const QString& account);
  QString getCountryByAccountName(const QString& account);
  bool setCountry(const QString& country, const QString& account);
  // The key-sync code of the last login (the key archive's password).
  QString getLoginVerifyCodeByAccountName(const QString& account);
  bool setLoginVerifyCode(const QString& code, const QString& account);
  QString getJWTTokenByAccountName(const QString& account);
  bool setJWTToken(const QString& jwt, const QString& account);
  // The account's JWT for the newer API calls.
  QString API_getV5BackendJWTTokenByAccountName(const QString& account);
  bool API_setV5BackendJWTToken(const QString& jwt, const QString& account);
  // The second-generation API's JSON web token (kept by the store; no call reads it today).
  QString API_getJWTTokenByAccountName(const QString& account);
  bool API_setJWTToken(const QString& jwt, const QString& account);
  // The key bundle delivered with a login.
  QString getKeyZipStringByAccountName(const QString& account);
  bool setKeyZipString(const QString& text, const QString& account);
  QString getDefaultPrikeyByAccountName(const QString& account);
  bool setDefaultPrikey(const QString& key, const QString& account);
  QString getDefaultPubkeyByAccountName(const QString& account);
  bool setDefaultPubkey(const QString& key, const QString& account);
  // User defaults: the default key's creation date as the server delivered it (kept unchanged);
  // the number 0 when unset.
  QVariant getDefaultKeyCreateDateByAccountName(const QString& account);
  bool setDefaultKeyCreateDate(const QVariant& date, const QString& account);
  // The account's post-quantum key material (Base64 texts).
  QString getAccountKyberKemPubkeyByAccountName(const QString& account);
  bool setAccountKyberKemPubkey(const QString& key, const QString& account);
  QString getAccountKyberKemPrikeyByAccountName(const QString& account);
  bool setAccountKyberKemPrikey(const QString& key, const QString& account);
  QString getECPubkeyByAccountName(const QString& account);
  bool setECPubkey(const QString& key, const QString& account);
  QString getECPrikeyByAccountName(const QString& account);
  bool setECPrikey(const QString& key, const QString& account);
  // The key version read as a decimal number; 0 when absent or not a number.
  qint64 getPQVersionByAccountName(const QString& account);
  bool setPQVersion(qint64 version, const QString& account);

  // Profile snapshot (user defaults).
  qint64 getAccountID(const QString& account);  // -1 when unset
  bool setAccountID(qint64 userId, const QString& account);
  QString getDisplayNameByAccountName(const QString& account);  // "" when unset
  bool setDisplayName(const QString& name, const QString& account);
  double getDisplayNameLastUpdateTimeIntervalByAccountName(const QString& account);  // 0 when unset
  bool setDisplayNameLastUpdateTimeInterval(double time, const QString& account);
  QString getPhotoKeyByAccountName(const QString& account);  // "" when unset
  bool setPhotoKey(const QString& photoKey, const QString& account);
  double getPhotoKeyLastUpdateTimeIntervalByAccountName(const QString& account);  // 0 when unset
  bool setPhotoKeyLastUpdateTimeInterval(double time, const QString& account);
  QString getStatusMessageByAccountName(const QString& account);  // "" when unset
  bool setStatusMessage(const QString& message, const QString& account);
  qint64 getCompetenceByAccountName(const QString& account);  // 0 when unset
  bool setCompetence(qint64 competence, const QString& account);
  // The login reply's "password" field as delivered; invalid when unset.
  QVariant getHavePasswordByAccountName(const QString& account);
  bool setHavePassword(const QVariant& value, const QString& account);
  QString getCustomID(const QString& account);  // "" when unset
  void setCustomID(const QString& customId, const QString& account);
  qint64 getCanChangeID(const QString& account);  // 1 or 0; 0 when unset
  void setCanChangeID(qint64 canChange, const QString& account);
  // Own bubble colour number (0 to 17); 0 when unset.
  qint64 getBubbleColor(const QString& account);
  bool setBubbleColor(qint64 index, const QString& account);

  // Sign-in bookkeeping (user defaults).
  double getTokenLastUpdateTime(const QString& account);  // seconds since 1970; 0 when unset
  bool setTokenLastUpdateTime(double time, const QString& account);
  QDateTime getLoginExpriedDateByAccountName(const QString& account);  // invalid when unset
  bool setLoginExpriedDate(const QDateTime& date, const QString& account);
  qint64 getIsExpiredTokenByAccountName(const QString& account);  // 0 when unset
  bool setIsExpiredToken(qint64 value, const QString& account);
  // Non-zero once the account's message keys are synchronised; 0 when unset.
  qint64 getHashKeyUpdateByAccountName(const QString& account);
  bool setHashKeyUpdate(qint64 value, const QString& account);
  double getApnsTokenUpdateByAccountName(const QString& account);  // 0 when unset
  bool setApnsTokenUpdate(double time, const QString& account);
  double getPushKitTokenUpdateByAccountName(const QString& account);  // 0 when unset
  bool setPushKitTokenUpdate(double time, const QString& account);

  // Sync bookmarks (user defaults unless noted); times 0 and ids -1 when unset.
  qint64 getContactListUpdateByAccountName(const QString& account);
  bool setContactListUpdate(qint64 time, const QString& account);
  qint64 getGroupListUpdateTimeByAccountName(const QString& account);
  bool setGroupListUpdateTime(qint64 time, const QString& account);
  double getCloudContactSyncTimeByAccountName(const QString& account);
  bool setCloudContactSyncTime(double time, const QString& account);
  qint64 getCustomDisplayNameListUpdateByAccountName(const QString& account);
  bool setCustomDisplayNameListUpdate(qint64 time, const QString& account);
  qint64 getMuteListUpdateByAccountName(const QString& account);
  bool setMuteListUpdate(qint64 time, const QString& account);
  qint64 getDoNotSendReadedMemberListUpdatedByAccountName(const QString& account);
  bool setDoNotSendReadedMemberListUpdate(qint64 time, const QString& account);
  qint64 getDoNotSendReadedEnableyAccountName(const QString& account);  // -1 when unset
  bool setDoNotSendReadedEnable(qint64 value, const QString& account);
  qint64 getDuedateUpdatedByAccountName(const QString& account);
  bool setDuedateUpdate(qint64 time, const QString& account);
  qint64 getLastSysAnnounceIDByAccountName(const QString& account);
  bool setLastSysAnnounceID(qint64 id, const QString& account);
  qint64 getLastPersonalAnnounceIDByAccountName(const QString& account);
  bool setLastPersonalAnnounceID(qint64 id, const QString& account);
  qint64 getLastRemoteControlIDByAccountName(const QString& account);
  bool setLastRemoteControlID(qint64 id, const QString& account);
  qint64 getLastSysRemoteControlIDByAccountName(const QString& account);
  bool setLastSysRemoteControlID(qint64 id, const QString& account);
  // Keychain "%lld": the account's earliest message sequence id; 0 when absent.
  qint64 getEarliestSequenceIDByAccountName(const QString& account);
  bool setEarliestSequenceID(qint64 sequenceId, const QString& account);
  QString getSQLTableVersion(const QString& account);  // null when unset
  bool setSQLTableVersion(const QString& version, const QString& account);

  // Preferences and marks (user defaults unless noted).
  bool getNotificationEnable(const QString& account);  // YES when unset
  bool setNotificationEnable(bool enable, const QString& account);
  // 3 shows the message content, 1 hides it; 1 when unset.
  qint64 getNotificationPreviewMode(const QString& account);
  bool setNotificationPreviewMode(qint64 mode, const QString& account);
  bool getInAppNotificationSoundEnable(const QString& account);  // YES when unset
  bool setInAppNotificationSoundEnable(bool enable, const QString& account);
  qint64 getNotificationSoundIndex(const QString& account);  // 1 when unset
  bool setNotificationSoundIndex(qint64 index, const QString& account);
  bool getInAppNotificationVibrateEnable(const QString& account);  // YES when unset
  bool setInAppNotificationVibrateEnable(bool enable, const QString& account);
  // The wallpaper key of chats without their own; "wallpaper_00" when unset
  // ("wallpaper_tessal" in the branded edition).
  QString getGlobalChatroomBackgroundFileName(const QString& account);
  bool setGlobalChatroomBackgroundFileName(const QString& fileName, const QString& account);
  qint64 getShowForwardResourceByAccountName(const QString& account);  // 1 or 0; 1 when unset
  bool setShowForwardResource(qint64 show, const QString& account);
  // Keychain "%lld", seconds: the item, else the application-wide value copied in, else
  // kNeverExpire (nothing stored then).
  qint64 getAutoDeleteTimeByAccountName(const QString& account);
  bool setAutoDeleteTime(qint64 seconds, const QString& account);
  bool getKeepPrivateFromPhoneContactByAccountName(const QString& account);  // NO when unset
  bool setKeepPrivateFromPhoneContact(bool keepPrivate, const QString& account);
  // Non-zero while the in-app notification list has unseen entries (a stored boolean reads as 1
  // or 0); 0 when unset.
  qint64 getNotificationMessageNew(const QString& account);
  bool setNotificationMessageNew(qint64 value, const QString& account);
  qint64 getCustomFontCountByAccountName(const QString& account);  // 0 when unset
  bool setCustomFontCount(qint64 count, const QString& account);
  // The last suggested-friend list; empty optional when unset.
  std::optional<QVariantList> getPhoneRecommendContacts(const QString& account);
  bool setPhoneRecommendContacts(const std::optional<QVariantList>& contacts, const QString& account);
  std::optional<double> getPhoneRecommendContactsUpdateTime(const QString& account);
  bool setPhoneRecommendContactsUpdateTime(std::optional<double> time, const QString& account);

  // The colours of the account's own message bubbles, chosen by its bubble colour number:
  // {"LabelColor": [two fill colours], "ReadColor": colour, "TextColor": colour}, each colour a
  // six-digit hex text (white is "FFFFFF") for StyleUtil::colorWithHex. Numbers outside 0 to 17
  // give the first set.
  QVariantMap getOutgoingMessageBubbleColorInfoBtAccountName(const QString& account);
  // The same colours for a bubble colour number.
  static QVariantMap bubbleColorInfo(qint64 index);
  static constexpr qint64 kBubbleColorCount = 18;

  // Tests: forget the cached keychain texts (as a restart would).
  void clearCacheForTesting();

 private:
  AccountPreferenceManager() = default;
  static QString storeKey(const QString& key, const QString& account);
  // Typed reads of a user-defaults value: the fallback when nothing is stored, otherwise the
  // stored value read as a number the way the system reads one (texts by their leading digits).
  qint64 numberOrDefault(const char* key, const QString& account, qint64 fallback);
  double doubleOrDefault(const char* key, const QString& account, double fallback);
  bool boolOrDefault(const char* key, const QString& account, bool fallback);
  QString textOrDefault(const char* key, const QString& account, const QString& fallback);
  bool setValue(const QVariant& value, const char* key, const QString& account);
  QString keychainText(const char* key, const QString& account);
  bool setKeychainText(const QString& text, const char* key, const QString& account);
  // Keychain read cache: stored name -> text.
  std::mutex cacheMutex_;
  QHash<QString, QString> keyChainCache_;
};
