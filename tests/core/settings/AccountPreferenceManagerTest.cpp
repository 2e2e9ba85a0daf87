/*
 * Drives the account preference store through its public getters and setters, then checks the
 * outcome a second way by reading user defaults or the keychain directly. Plain values go to user
 * defaults and secrets to the keychain, both named by key, hyphen and account, while
 * application-wide entries use the bare key. Older layouts are planted by hand, and a read through
 * the store is what moves them. The store is one shared instance with a cache, so tests clear that
 * cache whenever a value has to come from storage. The fixture supplies a fresh account name and
 * keychain file for each test, and can damage and restore that file midway.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include "AccountPreferenceTestSupport.h"
#include "SecretServiceKeychain.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/Keychain.h"
#include "platform/UserDefaults.h"

using platform::Keychain;
using platform::UserDefaults;

using preferencetest::AccountPreferenceStore;

TEST_F(AccountPreferenceStore, ValuesLiveUnderKeyHyphenAccount) {
  ASSERT_TRUE(store().setDisplayName(QStringLiteral("Alice"), account_));
  EXPECT_EQ(UserDefaults::standard().objectForKey(QStringLiteral("K_PREF_ACCOUNT_DISPLAY_NAME-") + account_).toString(),
            QStringLiteral("Alice"));
  EXPECT_EQ(store().getDisplayNameByAccountName(account_), QStringLiteral("Alice"));
  // Names are case-sensitive: another case is another account.
  EXPECT_EQ(store().getDisplayNameByAccountName(account_.toUpper()), QStringLiteral(""));

  ASSERT_TRUE(store().setDefaultPrikey(QStringLiteral("PRIVATE"), account_));
  // The private key uses the same naming scheme but lands in the keychain. item() appends the
  // hyphen and account itself, so only the bare key is passed.
  const Keychain::ReadResult stored = item(QStringLiteral("K_PREF_ACCOUNT_PRI_KEY"));
  EXPECT_EQ(stored.status, Keychain::Status::Found);
  EXPECT_EQ(stored.secret, QByteArray("PRIVATE"));

  // A null value removes the entry.
  ASSERT_TRUE(store().setAccountPreference(QVariant(), QStringLiteral("K_PREF_ACCOUNT_DISPLAY_NAME"), account_));
  // Checked in user defaults because the getter cannot tell the cases apart: it answers the empty
  // text for a missing name too.
  EXPECT_FALSE(
      UserDefaults::standard().objectForKey(QStringLiteral("K_PREF_ACCOUNT_DISPLAY_NAME-") + account_).isValid());
}

TEST_F(AccountPreferenceStore, MissingKeyOrAccountIsRefused) {
  const QString key = QStringLiteral("K_PREF_TOKEN");
  // A null and an empty QString are distinct values in Qt, so both are tried. Setters must return
  // false, the preference getter an invalid variant, and the keychain getter an empty text.
  for (const QString& account : {QString(), QStringLiteral("")}) {
    EXPECT_FALSE(store().setAccountPreference(1, key, account));
    EXPECT_FALSE(store().getAccountPreferenceByKey(key, account).isValid());
    EXPECT_FALSE(store().setAccountKeyChainPassword(QStringLiteral("x"), key, account));
    const QString text = store().getAccountKeyChainPassword(key, account);
    EXPECT_TRUE(text.isEmpty());
    // Comparing with "" would not be enough here, since Qt treats a null and an empty QString as
    // equal. Only isNull() shows that callers get a non-null text even when the account is
    // refused.
    EXPECT_FALSE(text.isNull());
  }
  // The reverse case: the account is good and the key is null. Both setters must refuse it as
  // well.
  EXPECT_FALSE(store().setAccountPreference(1, QString(), account_));
  EXPECT_FALSE(store().setAccountKeyChainPassword(QStringLiteral("x"), QString(), account_));
  // Nothing was written under a name without an account.
  EXPECT_EQ(Keychain::readPassword(Keychain::getServiceName(), QStringLiteral("K_PREF_TOKEN-")).status,
            Keychain::Status::NotFound);
}

TEST_F(AccountPreferenceStore, FreshAccountReadsTheDefaults) {
  // The fallback depends on the kind of value: -1 for the last-seen IDs and 0 for the update
  // marks.
  EXPECT_EQ(store().getLastSysAnnounceIDByAccountName(account_), -1);
  EXPECT_EQ(store().getLastPersonalAnnounceIDByAccountName(account_), -1);
  EXPECT_EQ(store().getLastRemoteControlIDByAccountName(account_), -1);
  EXPECT_EQ(store().getLastSysRemoteControlIDByAccountName(account_), -1);
  EXPECT_EQ(store().getContactListUpdateByAccountName(account_), 0);
  EXPECT_EQ(store().getHashKeyUpdateByAccountName(account_), 0);
  EXPECT_EQ(store().getCustomDisplayNameListUpdateByAccountName(account_), 0);
  // The table version is the exception among the texts: its getter answers null when nothing is
  // stored, whereas the keychain texts below come back empty but not null.
  EXPECT_TRUE(store().getSQLTableVersion(account_).isNull());
  const QString token = store().getAccountKeyChainPassword(QStringLiteral("K_PREF_TOKEN"), account_);
  EXPECT_TRUE(token.isEmpty());
  EXPECT_FALSE(token.isNull());
  EXPECT_EQ(store().getUUIDByAccountName(account_), QStringLiteral(""));
  EXPECT_EQ(store().getDefaultPubkeyByAccountName(account_), QStringLiteral(""));

  // The defaults for these two values were read just above, so this also proves that an earlier
  // read of a default does not hide a later write.
  store().setSQLTableVersion(QStringLiteral("2507080_1"), account_);
  store().setLastSysAnnounceID(42, account_);
  EXPECT_EQ(store().getSQLTableVersion(account_), QStringLiteral("2507080_1"));
  EXPECT_EQ(store().getLastSysAnnounceIDByAccountName(account_), 42);
}

TEST_F(AccountPreferenceStore, LegacyDictionaryEntriesMoveOnFirstRead) {
  UserDefaults& defaults = UserDefaults::standard();
  // The legacy layout is one dictionary stored under the bare account name. Two entries are
  // planted so that moving one can be seen to leave the other alone.
  defaults.setObject(QVariantMap{{QStringLiteral("K_PREF_ACCOUNT_DISPLAY_NAME"), QStringLiteral("Old Name")},
                                 {QStringLiteral("K_PREF_HASH_KEY_UPDATE"), 7}},
                     account_);

  // This read does the migration: it answers from the dictionary, writes the flat entry and takes
  // the key out of the dictionary. The checks below depend on it having run first.
  EXPECT_EQ(store().getDisplayNameByAccountName(account_), QStringLiteral("Old Name"));
  EXPECT_EQ(defaults.objectForKey(QStringLiteral("K_PREF_ACCOUNT_DISPLAY_NAME-") + account_).toString(),
            QStringLiteral("Old Name"));
  // toMap() yields a copy, so it has to be taken after the read above; a copy taken earlier would
  // still hold the moved key.
  QVariantMap legacy = defaults.objectForKey(account_).toMap();
  EXPECT_FALSE(legacy.contains(QStringLiteral("K_PREF_ACCOUNT_DISPLAY_NAME")));
  EXPECT_TRUE(legacy.contains(QStringLiteral("K_PREF_HASH_KEY_UPDATE")));

  // A later change of the flat entry wins over nothing left in the dictionary.
  store().setDisplayName(QStringLiteral("New"), account_);
  EXPECT_EQ(store().getDisplayNameByAccountName(account_), QStringLiteral("New"));

  // Moves the last remaining entry, which is what leaves the dictionary empty for the next check.
  EXPECT_EQ(store().getHashKeyUpdateByAccountName(account_), 7);
  // The emptied dictionary stays until the account wipe.
  const QVariant emptied = defaults.objectForKey(account_);
  // Needed before the emptiness check, because toMap() on an invalid variant is also an empty map
  // and a removed dictionary would pass unnoticed.
  ASSERT_TRUE(emptied.isValid());
  EXPECT_TRUE(emptied.toMap().isEmpty());

  // A legacy value that is not a dictionary is ignored.
  defaults.setObject(QStringLiteral("not a dictionary"), account_);
  EXPECT_EQ(store().getLastRemoteControlIDByAccountName(account_), -1);
}

// Reads are cached, but never a text the keychain refused: the run reads what the keychain holds,
// as the next start will.
TEST_F(AccountPreferenceStore, KeychainReadsAreCachedButRefusedStoresAreNot) {
  using Setter = bool (AccountPreferenceManager::*)(const QString&, const QString&);
  using Getter = QString (AccountPreferenceManager::*)(const QString&);
  // Each row pairs a setter with its getter through member pointers, so the four secrets go
  // through identical steps. SCOPED_TRACE adds the row's name to a failure message.
  const struct {
    const char* name;
    Setter set;
    Getter get;
  } cases[] = {
      {"public key", &AccountPreferenceManager::setDefaultPubkey,
       &AccountPreferenceManager::getDefaultPubkeyByAccountName},
      {"token", &AccountPreferenceManager::setToken, &AccountPreferenceManager::getTokenByAccountName},
      {"ML-KEM private key", &AccountPreferenceManager::setAccountKyberKemPrikey,
       &AccountPreferenceManager::getAccountKyberKemPrikeyByAccountName},
      {"login verify code", &AccountPreferenceManager::setLoginVerifyCode,
       &AccountPreferenceManager::getLoginVerifyCodeByAccountName},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto read = [&] { return (store().*c.get)(account_); };
    ASSERT_TRUE((store().*c.set)(QStringLiteral("OLD"), account_));
    // Without this the next read could be answered from what the setter left in the cache, and
    // would prove nothing about the keychain.
    store().clearCacheForTesting();
    EXPECT_EQ(read(), QStringLiteral("OLD"));  // from the keychain

    // Once cached, reads no longer need the keychain.
    breakKeychain();
    EXPECT_EQ(read(), QStringLiteral("OLD"));

    // A store the keychain refuses reports NO and is not read back: the keychain cannot answer,
    // which reads as the empty text.
    EXPECT_FALSE((store().*c.set)(QStringLiteral("NEW"), account_));
    // The cache held "OLD" a moment ago, so the empty answer shows that a refused store also drops
    // the cached text.
    EXPECT_EQ(read(), QStringLiteral(""));
    // Once it answers again, this run reads what it holds, as the next start will.
    restoreKeychain();
    // The empty answer given during the failure must not have been cached, or it would be returned
    // here in place of "OLD".
    EXPECT_EQ(read(), QStringLiteral("OLD"));
    store().clearCacheForTesting();
    EXPECT_EQ(read(), QStringLiteral("OLD"));

    // A refused delete leaves the item, and reads find it.
    breakKeychain();
    // A null text asks for deletion. The keychain was whole again before this second break, so the
    // saved copy that gets restored holds "OLD"; breaking twice in a row would save the damaged
    // content instead.
    EXPECT_FALSE((store().*c.set)(QString(), account_));
    restoreKeychain();
    EXPECT_EQ(read(), QStringLiteral("OLD"));
  }
}

TEST_F(AccountPreferenceStore, DeletingItemsAndMissingItems) {
  ASSERT_TRUE(store().setDefaultPrikey(QStringLiteral("K"), account_));
  EXPECT_TRUE(store().setDefaultPrikey(QString(), account_));
  // Separates a deleted item from one that holds an empty text; the getter on the next line
  // answers "" in both cases.
  EXPECT_EQ(item(QStringLiteral("K_PREF_ACCOUNT_PRI_KEY")).status, Keychain::Status::NotFound);
  EXPECT_EQ(store().getDefaultPrikeyByAccountName(account_), QStringLiteral(""));
  // The keychain reports deleting a missing item as a failure.
  EXPECT_FALSE(store().setDefaultPrikey(QString(), account_));
}

TEST_F(AccountPreferenceStore, LoginUUIDMovesFromDefaultsToKeychain) {
  const QString key = QStringLiteral("K_PREF_ACCOUNT_LOGIN_UUID");
  // Writing through the plain preference setter puts the value in user defaults, the old place of
  // this secret, and so sets up the migration.
  store().setAccountPreference(QStringLiteral("UUID-OLD"), key, account_);

  // While the keychain refuses, the old entry stays and the value is still answered.
  breakKeychain();
  EXPECT_EQ(store().getUUIDByAccountName(account_), QStringLiteral("UUID-OLD"));
  // The old entry may go only once the keychain holds the value. Removing it during a refusal
  // would lose the only copy.
  EXPECT_TRUE(store().getAccountPreferenceByKey(key, account_).isValid());

  // Repairing removes the damaged file, so the keychain starts empty and the item checked below
  // can only come from the migration.
  repairKeychain();
  store().clearCacheForTesting();
  EXPECT_EQ(store().getUUIDByAccountName(account_), QStringLiteral("UUID-OLD"));
  EXPECT_FALSE(store().getAccountPreferenceByKey(key, account_).isValid());
  EXPECT_EQ(item(key).secret, QByteArray("UUID-OLD"));
  // With the defaults entry gone and the cache cleared, the next read has only the keychain left
  // to answer from.
  store().clearCacheForTesting();
  EXPECT_EQ(store().getUUIDByAccountName(account_), QStringLiteral("UUID-OLD"));
}

TEST_F(AccountPreferenceStore, DefaultMessageLifetimeMigration) {
  const QString appKey = QStringLiteral("D_SELF_DESTRUCTION_COUNT_TIME");
  UserDefaults& defaults = UserDefaults::standard();

  // Neither: the never-expire lifetime, nothing stored.
  EXPECT_EQ(store().getAutoDeleteTimeByAccountName(account_), 1261440000);
  // The fallback must not be written. The account's own item outranks the application-wide value,
  // so a stored fallback would hide the 86400 set next.
  EXPECT_EQ(item(appKey).status, Keychain::Status::NotFound);

  // Only the application-wide value: copied in as "%lld" text, application value kept.
  defaults.setObject(qint64(86400), appKey);
  EXPECT_EQ(store().getAutoDeleteTimeByAccountName(account_), 86400);
  EXPECT_EQ(item(appKey).secret, QByteArray("86400"));
  EXPECT_TRUE(defaults.objectForKey(appKey).isValid());

  // The account's own item wins.
  ASSERT_TRUE(store().setAutoDeleteTime(3600, account_));
  // The two values differ on purpose: 3600 shows that the account's item is used, while 60 would
  // mean the application-wide value had been copied in again.
  defaults.setObject(qint64(60), appKey);
  EXPECT_EQ(store().getAutoDeleteTimeByAccountName(account_), 3600);
}

TEST_F(AccountPreferenceStore, AccountListMovesIntoTheKeychain) {
  UserDefaults& defaults = UserDefaults::standard();
  const QString key = QStringLiteral("K_PREF_APP_ACCOUNTS");

  // Both empty.
  EXPECT_TRUE(store().getAppAccounts().isEmpty());

  // Only the old user-defaults list: returned and written to the keychain.
  defaults.setObject(QVariantList{QStringLiteral("a"), QStringLiteral("b")}, key);
  EXPECT_EQ(store().getAppAccounts(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
  // The list belongs to no account, so its item carries the bare key and item(), which adds the
  // account, cannot be used.
  const Keychain::ReadResult stored = Keychain::readPassword(Keychain::getServiceName(), key);
  ASSERT_EQ(stored.status, Keychain::Status::Found);
  // The list is stored as compact JSON text, so the exact bytes are compared.
  EXPECT_EQ(stored.secret, QByteArray(R"(["a","b"])"));
  EXPECT_TRUE(defaults.objectForKey(key).isValid());  // removed by the next read

  // The keychain list answers; the old copy goes.
  EXPECT_EQ(store().getAppAccounts(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
  EXPECT_FALSE(defaults.objectForKey(key).isValid());

  // Null deletes the item.
  EXPECT_TRUE(store().setAppAccounts(std::nullopt));
  EXPECT_EQ(Keychain::readPassword(Keychain::getServiceName(), key).status, Keychain::Status::NotFound);

  // An unparsable item counts as absent.
  ASSERT_TRUE(Keychain::savePassword(Keychain::getServiceName(), key, "not json"));
  // The user-defaults copy was removed earlier in this test, so there is no older list to fall
  // back on and the result is empty.
  EXPECT_TRUE(store().getAppAccounts().isEmpty());
}

TEST_F(AccountPreferenceStore, AccountWipeResetsValuesAndRemovesSecrets) {
  UserDefaults& defaults = UserDefaults::standard();
  defaults.setObject(QVariantMap{{QStringLiteral("x"), 1}}, account_);
  // Stored as false because the wipe resets this entry to true; starting from true would not show
  // any change.
  store().setAccountPreference(false, QStringLiteral("K_PREF_ACCOUNT_NOTIFICATION_ENABLE"), account_);
  store().setLastSysAnnounceID(10, account_);
  store().setLastPersonalAnnounceID(11, account_);
  store().setContactListUpdate(1234, account_);
  store().setAccountKeyChainPassword(QStringLiteral("TOKEN"), QStringLiteral("K_PREF_TOKEN"), account_);
  store().setAccountKeyChainPassword(QStringLiteral("BACKUP"), QStringLiteral("K_PREF_BACKUP_PASSWORD"), account_);
  store().setDefaultPrikey(QStringLiteral("PRI"), account_);
  store().setDefaultPubkey(QStringLiteral("PUB"), account_);
  store().setUUID(QStringLiteral("DEVICE"), account_);
  store().setSQLTableVersion(QStringLiteral("2507080_1"), account_);

  store().deleteAccountPreference(account_);

  EXPECT_FALSE(defaults.objectForKey(account_).isValid());
  // The untyped getter supplies no default for a missing entry, and an invalid variant converts to
  // false. A true here therefore means the wipe left a real value behind.
  EXPECT_TRUE(
      store().getAccountPreferenceByKey(QStringLiteral("K_PREF_ACCOUNT_NOTIFICATION_ENABLE"), account_).toBool());
  EXPECT_EQ(store().getAccountPreferenceByKey(QStringLiteral("K_PREF_ACCOUNT_NOTIFICATION_SOUND_INDEX"), account_), 1);
  EXPECT_EQ(
      store().getAccountPreferenceByKey(QStringLiteral("K_PREF_ACCOUNT_CONTACT_DO_NOT_SEND_READED_ENABLE"), account_),
      -1);
  EXPECT_EQ(store().getLastSysAnnounceIDByAccountName(account_), -1);
  EXPECT_EQ(store().getLastPersonalAnnounceIDByAccountName(account_), -1);
  EXPECT_EQ(store().getContactListUpdateByAccountName(account_), 0);
  EXPECT_EQ(store().getAccountKeyChainPassword(QStringLiteral("K_PREF_TOKEN"), account_), QStringLiteral(""));
  // Asks the keychain directly, since an empty answer from a getter could also come from a failed
  // read.
  for (const char* name : {"K_PREF_TOKEN", "K_PREF_ACCOUNT_PRI_KEY", "K_PREF_ACCOUNT_PUB_KEY", "K_PREF_BACKUP_PASSWORD",
                           "K_PREF_KEEP_PASSWORD", "K_PREF_KEEP_PASSWORD_TYPE", "K_PREF_ACCOUNT_LOGIN_UUID"}) {
    EXPECT_EQ(item(QString::fromLatin1(name)).status, Keychain::Status::NotFound) << name;
  }
  EXPECT_EQ(store().getUUIDByAccountName(account_), QStringLiteral(""));
  // Kept: the schema version (user defaults).
  EXPECT_EQ(store().getSQLTableVersion(account_), QStringLiteral("2507080_1"));
}

// The wipe leaves no keychain item of the account, as the Secret Service itself lists them, while
// another account's items and the installation's own stay.
TEST_F(AccountPreferenceStore, AccountWipeDeletesEveryKeychainItemOfTheAccountOnly) {
  SKIP_WITHOUT_SECRET_SERVICE();
  testsupport::SecretServiceKeychain keychain;
  // The other name begins with the wiped account's whole name, so a wipe that matched by prefix
  // would delete these items too and fail the comparison below.
  const QString other = account_ + QStringLiteral(".other");
  // Writes 26 items: 19 through typed setters and 7 by name. A new secret needs a line here and a
  // higher count below. A failing ASSERT leaves only this lambda, and the counts after it then
  // catch the shortfall.
  const auto fill = [&](const QString& account) {
    AccountPreferenceManager& p = store();
    const QString v = QStringLiteral("secret of ") + account;
    ASSERT_TRUE(p.setToken(v, account));
    ASSERT_TRUE(p.setUUID(v, account));
    ASSERT_TRUE(p.setEmail(v, account));
    ASSERT_TRUE(p.setPhone(v, account));
    ASSERT_TRUE(p.setCountry(v, account));
    ASSERT_TRUE(p.setLoginVerifyCode(v, account));
    ASSERT_TRUE(p.setJWTToken(v, account));
    ASSERT_TRUE(p.API_setV5BackendJWTToken(v, account));
    ASSERT_TRUE(p.API_setJWTToken(v, account));
    ASSERT_TRUE(p.setKeyZipString(v, account));
    ASSERT_TRUE(p.setDefaultPrikey(v, account));
    ASSERT_TRUE(p.setDefaultPubkey(v, account));
    ASSERT_TRUE(p.setAccountKyberKemPrikey(v, account));
    ASSERT_TRUE(p.setAccountKyberKemPubkey(v, account));
    ASSERT_TRUE(p.setECPrikey(v, account));
    ASSERT_TRUE(p.setECPubkey(v, account));
    ASSERT_TRUE(p.setPQVersion(2, account));
    ASSERT_TRUE(p.setEarliestSequenceID(77, account));
    ASSERT_TRUE(p.setAutoDeleteTime(3600, account));
    // Items without typed accessors, some only written by older versions.
    for (const char* name :
         {"K_PREF_ACCOUNT_NAME", "K_PREF_APP_PASCODE", "K_PREF_BACKUP_PASSWORD", "K_PREF_KEEP_PASSWORD",
          "K_PREF_KEEP_PASSWORD_TYPE", "K_PREF_KEEP_PASSWORD_USE_TOUCH_ID", "K_PREF_PAY_PASSWORD"})
      ASSERT_TRUE(p.setAccountKeyChainPassword(v, QString::fromLatin1(name), account));
  };
  fill(account_);
  fill(other);
  // This item names both accounts but belongs to the installation, so it is not among the 26 and
  // has to survive the wipe.
  ASSERT_TRUE(store().setAppAccounts(QStringList{account_, other}));
  // Taken before the wipe and compared as a whole afterwards, which catches a changed item name as
  // well as a changed count.
  const std::optional<QStringList> others = keychain.accountsOf(other);
  ASSERT_TRUE(others.has_value());
  ASSERT_EQ(others->size(), 26) << qPrintable(others->join(QLatin1Char('\n')));
  // A listing that could not be made turns into an empty list, so it fails as 0 against 26.
  ASSERT_EQ(keychain.accountsOf(account_).value_or(QStringList()).size(), 26);

  store().deleteAccountPreference(account_);

  const std::optional<QStringList> left = keychain.accountsOf(account_);
  // An empty optional means the listing failed, which must not be mistaken for a clean result with
  // no items left.
  ASSERT_TRUE(left.has_value());
  EXPECT_TRUE(left->isEmpty()) << qPrintable(left->join(QLatin1Char('\n')));
  EXPECT_EQ(keychain.accountsOf(other), others);
  EXPECT_TRUE(keychain.accounts().value_or(QStringList()).contains(QStringLiteral("K_PREF_APP_ACCOUNTS")));
  // Nothing of the wiped account is read back from the cache either.
  EXPECT_EQ(store().getECPrikeyByAccountName(account_), QStringLiteral(""));
  EXPECT_EQ(store().getAccountKyberKemPrikeyByAccountName(account_), QStringLiteral(""));
  EXPECT_EQ(store().API_getV5BackendJWTTokenByAccountName(account_), QStringLiteral(""));
  // The wipe must leave the other account readable through the store as well, not just listed in
  // the keychain.
  EXPECT_EQ(store().getECPrikeyByAccountName(other), QStringLiteral("secret of ") + other);
}

TEST_F(AccountPreferenceStore, ApplicationWideEntriesUseTheBareKey) {
  const QVariantList names{QStringLiteral("a@x"), QStringLiteral("b@x")};
  EXPECT_TRUE(store().setNeedCheckRemoteDeleteAccounts(names));
  EXPECT_EQ(
      UserDefaults::standard().objectForKey(QStringLiteral("K_PREF_APP_NEED_CHECK_REMOTE_DELETE_ACCOUNTS")).toList(),
      names);
  EXPECT_EQ(store().getNeedCheckRemoteDeleteAccounts().toList(), names);
  // An invalid variant removes the entry, just as it does for account preferences, and the getter
  // then answers an invalid variant instead of an empty list.
  EXPECT_TRUE(store().setNeedCheckRemoteDeleteAccounts(QVariant()));
  EXPECT_FALSE(store().getNeedCheckRemoteDeleteAccounts().isValid());
}
