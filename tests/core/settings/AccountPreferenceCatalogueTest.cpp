#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <limits>

#include "AccountPreferenceTestSupport.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/Bundle.h"
#include "platform/Keychain.h"
#include "platform/UserDefaults.h"

using platform::Keychain;
using preferencetest::AccountPreferenceStore;
using preferencetest::LogCapture;

namespace {

using M = AccountPreferenceManager;

struct TextAccessor {
  const char* key;
  QString (M::*get)(const QString&);
  bool (M::*set)(const QString&, const QString&);
};

// Every keychain text of the catalogue, by the key name it must be stored under.
const TextAccessor kKeychainTexts[] = {
    {"K_PREF_TOKEN", &M::getTokenByAccountName, &M::setToken},
    {"K_PREF_ACCOUNT_LOGIN_UUID", &M::getUUIDByAccountName, &M::setUUID},
    {"K_PREF_ACCOUNT_EMAIL", &M::getEmailByAccountName, &M::setEmail},
    {"K_PREF_ACCOUNT_PHONE", &M::getPhoneByAccountName, &M::setPhone},
    {"K_PREF_ACCOUNT_COUNTRY", &M::getCountryByAccountName, &M::setCountry},
    {"K_PREF_LOGIN_VERIFY_CODE", &M::getLoginVerifyCodeByAccountName, &M::setLoginVerifyCode},
    {"K_PREF_JWT_TOKEN", &M::getJWTTokenByAccountName, &M::setJWTToken},
    {"D_API_V5_BACKEND_JWT_TOKEN_KEY", &M::API_getV5BackendJWTTokenByAccountName, &M::API_setV5BackendJWTToken},
    {"D_API2_JWT_TOKEN_KEY", &M::API_getJWTTokenByAccountName, &M::API_setJWTToken},
    {"K_PREF_KEY_ZIP_STRING", &M::getKeyZipStringByAccountName, &M::setKeyZipString},
    {"K_PREF_ACCOUNT_PRI_KEY", &M::getDefaultPrikeyByAccountName, &M::setDefaultPrikey},
    {"K_PREF_ACCOUNT_PUB_KEY", &M::getDefaultPubkeyByAccountName, &M::setDefaultPubkey},
    {"K_PREF_KEM_ACCOUNT_PUB_KEY", &M::getAccountKyberKemPubkeyByAccountName, &M::setAccountKyberKemPubkey},
    {"K_PREF_KEM_ACCOUNT_PRI_KEY", &M::getAccountKyberKemPrikeyByAccountName, &M::setAccountKyberKemPrikey},
    {"K_PREF_ECDH_PUB_KEY", &M::getECPubkeyByAccountName, &M::setECPubkey},
    {"K_PREF_ECDH_PRI_KEY", &M::getECPrikeyByAccountName, &M::setECPrikey},
};

// User-defaults texts; their getters answer the fallback when nothing is stored.
const struct {
  const char* key;
  QString (M::*get)(const QString&);
  bool (M::*set)(const QString&, const QString&);
  const char* fallback;
} kDefaultsTexts[] = {
    {"K_PREF_ACCOUNT_DISPLAY_NAME", &M::getDisplayNameByAccountName, &M::setDisplayName, ""},
    {"K_PREF_ACCOUNT_PHOTO_KEY", &M::getPhotoKeyByAccountName, &M::setPhotoKey, ""},
    {"K_PREF_ACCOUNT_BIO_MESSAGE", &M::getStatusMessageByAccountName, &M::setStatusMessage, ""},
    {"K_PREF_GLOBAL_CHAT_BG_FILE_NAME", &M::getGlobalChatroomBackgroundFileName,
     &M::setGlobalChatroomBackgroundFileName, "wallpaper_00"},
};

const struct {
  const char* key;
  qint64 (M::*get)(const QString&);
  bool (M::*set)(qint64, const QString&);
  qint64 fallback;
} kDefaultsNumbers[] = {
    {"D_K_PREF_ACCOUNT_ID", &M::getAccountID, &M::setAccountID, -1},
    {"K_PREF_ACCOUNT_COMPETENCE", &M::getCompetenceByAccountName, &M::setCompetence, 0},
    {"D_K_PREF_SELF_BUBBLE_COLOR", &M::getBubbleColor, &M::setBubbleColor, 0},
    {"K_PREF_IS_EXPIRED_TOKEN", &M::getIsExpiredTokenByAccountName, &M::setIsExpiredToken, 0},
    {"K_PREF_HASH_KEY_UPDATE", &M::getHashKeyUpdateByAccountName, &M::setHashKeyUpdate, 0},
    {"K_PREF_ACCOUNT_CONTACT_LIST_UPDATE_TIME", &M::getContactListUpdateByAccountName, &M::setContactListUpdate, 0},
    {"K_PREF_ACCOUNT_GROUP_LIST_UPDATE_TIME_V2", &M::getGroupListUpdateTimeByAccountName, &M::setGroupListUpdateTime,
     0},
    {"K_PREF_ACCOUNT_CONTACT_CUSTOM_DISPLAYNAME_LIST_UPDATE_TIME", &M::getCustomDisplayNameListUpdateByAccountName,
     &M::setCustomDisplayNameListUpdate, 0},
    {"K_PREF_ACCOUNT_CONTACT_MUTE_LIST_UPDATE_TIME", &M::getMuteListUpdateByAccountName, &M::setMuteListUpdate, 0},
    {"K_PREF_ACCOUNT_CONTACT_DO_NOT_SEND_READED_MEMBER_LIST_UPDATE_TIME",
     &M::getDoNotSendReadedMemberListUpdatedByAccountName, &M::setDoNotSendReadedMemberListUpdate, 0},
    {"K_PREF_ACCOUNT_CONTACT_DO_NOT_SEND_READED_ENABLE", &M::getDoNotSendReadedEnableyAccountName,
     &M::setDoNotSendReadedEnable, -1},
    {"K_PREF_ACCOUNT_CONTACT_DUEDATE_UPDATE_TIME", &M::getDuedateUpdatedByAccountName, &M::setDuedateUpdate, 0},
    {"K_PREF_ACCOUNT_LAST_SYS_ANNOUNCE_ID", &M::getLastSysAnnounceIDByAccountName, &M::setLastSysAnnounceID, -1},
    {"K_PREF_ACCOUNT_LAST_PERSONAL_ANNOUNCE_ID", &M::getLastPersonalAnnounceIDByAccountName,
     &M::setLastPersonalAnnounceID, -1},
    {"K_PREF_ACCOUNT_LAST_REMOTE_CONTROL_ID", &M::getLastRemoteControlIDByAccountName, &M::setLastRemoteControlID, -1},
    {"K_PREF_ACCOUNT_LAST_SYS_REMOTE_CONTROL_ID", &M::getLastSysRemoteControlIDByAccountName,
     &M::setLastSysRemoteControlID, -1},
    {"K_PREF_ACCOUNT_NOTIFICATION_PREVIEW", &M::getNotificationPreviewMode, &M::setNotificationPreviewMode, 1},
    {"K_PREF_ACCOUNT_NOTIFICATION_SOUND_INDEX", &M::getNotificationSoundIndex, &M::setNotificationSoundIndex, 1},
    {"D_K_PREF_SHOW_FORWARD_RESOURCE", &M::getShowForwardResourceByAccountName, &M::setShowForwardResource, 1},
    {"D_K_PREF_NOTIFICATION_MESSAGE_NEW", &M::getNotificationMessageNew, &M::setNotificationMessageNew, 0},
    {"D_K_PREF_CUSTOM_FONT_COUNT", &M::getCustomFontCountByAccountName, &M::setCustomFontCount, 0},
};

const struct {
  const char* key;
  double (M::*get)(const QString&);
  bool (M::*set)(double, const QString&);
} kDefaultsTimes[] = {
    {"K_PREF_ACCOUNT_DISPLAY_NAME_UPDATE_TIME", &M::getDisplayNameLastUpdateTimeIntervalByAccountName,
     &M::setDisplayNameLastUpdateTimeInterval},
    {"K_PREF_ACCOUNT_PHOTO_KEY_UPDATE_TIME", &M::getPhotoKeyLastUpdateTimeIntervalByAccountName,
     &M::setPhotoKeyLastUpdateTimeInterval},
    {"D_K_PREF_TOKEN_LAST_UPDATE_TIME", &M::getTokenLastUpdateTime, &M::setTokenLastUpdateTime},
    {"K_PREF_ACCOUNT_APNS_TOKEN_UPDATE_TIME_1", &M::getApnsTokenUpdateByAccountName, &M::setApnsTokenUpdate},
    {"K_PREF_ACCOUNT_PUSHKIT_TOKEN_UPDATE_TIME_1", &M::getPushKitTokenUpdateByAccountName, &M::setPushKitTokenUpdate},
    {"D_K_PREF_ACCOUNT_CLOUD_CONTACT_SYNC_TIME", &M::getCloudContactSyncTimeByAccountName, &M::setCloudContactSyncTime},
};

const struct {
  const char* key;
  bool (M::*get)(const QString&);
  bool (M::*set)(bool, const QString&);
  bool fallback;
} kDefaultsSwitches[] = {
    {"K_PREF_ACCOUNT_NOTIFICATION_ENABLE", &M::getNotificationEnable, &M::setNotificationEnable, true},
    {"K_PREF_ACCOUNT_IN_APP_NOTIFICATION_SOUND_ENABLE", &M::getInAppNotificationSoundEnable,
     &M::setInAppNotificationSoundEnable, true},
    {"K_PREF_ACCOUNT_IN_APP_NOTIFICATION_VIBRATE_ENABLE", &M::getInAppNotificationVibrateEnable,
     &M::setInAppNotificationVibrateEnable, true},
    {"K_PREF_ACCOUNT_KEEPPRIVATE_FROM_PHONE_CONTACTS", &M::getKeepPrivateFromPhoneContactByAccountName,
     &M::setKeepPrivateFromPhoneContact, false},
};

QString secretFor(const char* key) {
  return QStringLiteral("secret-value-of-") + QString::fromLatin1(key);
}

double nowSeconds() {
  return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

}  // namespace

TEST_F(AccountPreferenceStore, KeychainTextsLiveOnlyInTheKeychain) {
  LogCapture log;
  for (const TextAccessor& a : kKeychainTexts) {
    const QString key = QString::fromLatin1(a.key);
    const QString fresh = (store().*a.get)(account_);
    EXPECT_TRUE(fresh.isEmpty() && !fresh.isNull()) << a.key;

    ASSERT_TRUE((store().*a.set)(secretFor(a.key), account_)) << a.key;
    const Keychain::ReadResult stored = item(key);
    EXPECT_EQ(stored.status, Keychain::Status::Found) << a.key;
    EXPECT_EQ(stored.secret, secretFor(a.key).toUtf8()) << a.key;
    store().clearCacheForTesting();
    EXPECT_EQ((store().*a.get)(account_), secretFor(a.key)) << a.key;
  }

  // No secret reached the user defaults (under any name) or a log line.
  const QVariantMap everything = defaults().dictionaryRepresentation();
  for (auto it = everything.cbegin(); it != everything.cend(); ++it) {
    EXPECT_FALSE(it.value().toString().contains(QStringLiteral("secret-value"))) << qPrintable(it.key());
  }
  for (const QString& line : log.lines()) {
    EXPECT_FALSE(line.contains(QStringLiteral("secret-value"))) << qPrintable(line);
  }

  // A null text deletes the item; the empty text is stored as an empty item.
  for (const TextAccessor& a : kKeychainTexts) {
    EXPECT_TRUE((store().*a.set)(QString(), account_)) << a.key;
    EXPECT_EQ(item(QString::fromLatin1(a.key)).status, Keychain::Status::NotFound) << a.key;
    EXPECT_EQ((store().*a.get)(account_), QStringLiteral("")) << a.key;
    EXPECT_TRUE((store().*a.set)(QStringLiteral(""), account_)) << a.key;
    EXPECT_EQ(item(QString::fromLatin1(a.key)).status, Keychain::Status::Found) << a.key;
  }
}

TEST_F(AccountPreferenceStore, DefaultsValuesReadTheirFallbackThenTheStoredValue) {
  const QString other = account_ + QStringLiteral(".other");
  for (const auto& a : kDefaultsTexts) {
    EXPECT_EQ((store().*a.get)(account_), QString::fromLatin1(a.fallback)) << a.key;
    ASSERT_TRUE((store().*a.set)(QStringLiteral("v"), account_)) << a.key;
    EXPECT_EQ(entry(QString::fromLatin1(a.key)).toString(), QStringLiteral("v")) << a.key;
    EXPECT_EQ((store().*a.get)(account_), QStringLiteral("v")) << a.key;
    EXPECT_EQ((store().*a.get)(other), QString::fromLatin1(a.fallback)) << a.key;
    ASSERT_TRUE((store().*a.set)(QString(), account_)) << a.key;
    EXPECT_FALSE(entry(QString::fromLatin1(a.key)).isValid()) << a.key;
  }
  for (const auto& a : kDefaultsNumbers) {
    EXPECT_EQ((store().*a.get)(account_), a.fallback) << a.key;
    ASSERT_TRUE((store().*a.set)(4242, account_)) << a.key;
    EXPECT_EQ(entry(QString::fromLatin1(a.key)).toLongLong(), 4242) << a.key;
    EXPECT_EQ((store().*a.get)(account_), 4242) << a.key;
    EXPECT_EQ((store().*a.get)(other), a.fallback) << a.key;
  }
  for (const auto& a : kDefaultsTimes) {
    EXPECT_EQ((store().*a.get)(account_), 0) << a.key;
    ASSERT_TRUE((store().*a.set)(1700000000.25, account_)) << a.key;
    EXPECT_EQ(entry(QString::fromLatin1(a.key)).toDouble(), 1700000000.25) << a.key;
    EXPECT_EQ((store().*a.get)(account_), 1700000000.25) << a.key;
  }
  for (const auto& a : kDefaultsSwitches) {
    EXPECT_EQ((store().*a.get)(account_), a.fallback) << a.key;
    ASSERT_TRUE((store().*a.set)(!a.fallback, account_)) << a.key;
    EXPECT_TRUE(entry(QString::fromLatin1(a.key)).isValid()) << a.key;
    EXPECT_EQ((store().*a.get)(account_), !a.fallback) << a.key;
  }

  // The two whose setters answer nothing.
  EXPECT_EQ(store().getCustomID(account_), QStringLiteral(""));
  store().setCustomID(QStringLiteral("alice_01"), account_);
  EXPECT_EQ(entry(QStringLiteral("CUSTOMID")).toString(), QStringLiteral("alice_01"));
  EXPECT_EQ(store().getCustomID(account_), QStringLiteral("alice_01"));
  EXPECT_EQ(store().getCanChangeID(account_), 0);
  store().setCanChangeID(1, account_);
  EXPECT_EQ(entry(QStringLiteral("CAN_CHANGE_ID")).toLongLong(), 1);
  EXPECT_EQ(store().getCanChangeID(account_), 1);

  // None of these went to the keychain.
  for (const char* key : {"K_PREF_ACCOUNT_DISPLAY_NAME", "D_K_PREF_ACCOUNT_ID", "D_K_PREF_TOKEN_LAST_UPDATE_TIME",
                          "K_PREF_ACCOUNT_NOTIFICATION_ENABLE", "CUSTOMID"}) {
    EXPECT_EQ(item(QString::fromLatin1(key)).status, Keychain::Status::NotFound) << key;
  }
}

TEST_F(AccountPreferenceStore, ValuesWithoutDefaultsReadAsMissing) {
  EXPECT_FALSE(store().getHavePasswordByAccountName(account_).isValid());
  ASSERT_TRUE(store().setHavePassword(true, account_));
  EXPECT_EQ(store().getHavePasswordByAccountName(account_), QVariant(true));

  EXPECT_FALSE(store().getLoginExpriedDateByAccountName(account_).isValid());
  const QDateTime expiry = QDateTime::fromSecsSinceEpoch(1900000000, Qt::UTC);
  ASSERT_TRUE(store().setLoginExpriedDate(expiry, account_));
  EXPECT_EQ(store().getLoginExpriedDateByAccountName(account_), expiry);
  ASSERT_TRUE(store().setLoginExpriedDate(QDateTime(), account_));
  EXPECT_FALSE(entry(QStringLiteral("K_PREF_LOGIN_EXPRIED_DATE")).isValid());

  EXPECT_FALSE(store().getPhoneRecommendContacts(account_).has_value());
  const QVariantList suggested{QVariantMap{{QStringLiteral("userId"), 7}}};
  ASSERT_TRUE(store().setPhoneRecommendContacts(suggested, account_));
  EXPECT_EQ(store().getPhoneRecommendContacts(account_), suggested);
  // An empty list is a list, not a missing one.
  ASSERT_TRUE(store().setPhoneRecommendContacts(QVariantList(), account_));
  EXPECT_EQ(store().getPhoneRecommendContacts(account_), QVariantList());
  ASSERT_TRUE(store().setPhoneRecommendContacts(std::nullopt, account_));
  EXPECT_FALSE(store().getPhoneRecommendContacts(account_).has_value());

  EXPECT_FALSE(store().getPhoneRecommendContactsUpdateTime(account_).has_value());
  ASSERT_TRUE(store().setPhoneRecommendContactsUpdateTime(0.0, account_));
  EXPECT_EQ(store().getPhoneRecommendContactsUpdateTime(account_), 0.0);

  // The key creation date is kept as delivered; 0 when none.
  EXPECT_EQ(store().getDefaultKeyCreateDateByAccountName(account_).toLongLong(), 0);
  ASSERT_TRUE(store().setDefaultKeyCreateDate(qint64(1712345678901), account_));
  EXPECT_EQ(store().getDefaultKeyCreateDateByAccountName(account_), QVariant(qint64(1712345678901)));
}

// Stored values of another type than the accessor's are read the way the system reads them.
TEST_F(AccountPreferenceStore, StoredValuesOfOtherTypesAreConverted) {
  const QString key = QStringLiteral("K_PREF_ACCOUNT_LAST_SYS_ANNOUNCE_ID");
  const struct {
    QVariant stored;
    qint64 read;
  } numbers[] = {
      {QStringLiteral("12abc"), 12},
      {QStringLiteral("  -7"), -7},
      {QStringLiteral("abc"), 0},
      {12.9, 12},
      {-12.9, -12},
      {true, 1},
  };
  for (const auto& c : numbers) {
    ASSERT_TRUE(store().setAccountPreference(c.stored, key, account_));
    EXPECT_EQ(store().getLastSysAnnounceIDByAccountName(account_), c.read) << qPrintable(c.stored.toString());
  }
  // A stored boolean counts as a number for the "new notifications" mark.
  ASSERT_TRUE(store().setAccountPreference(true, QStringLiteral("D_K_PREF_NOTIFICATION_MESSAGE_NEW"), account_));
  EXPECT_EQ(store().getNotificationMessageNew(account_), 1);

  const QString switchKey = QStringLiteral("K_PREF_ACCOUNT_NOTIFICATION_ENABLE");
  const struct {
    QVariant stored;
    bool read;
  } switches[] = {
      {QStringLiteral("YES"), true},
      {QStringLiteral("no"), false},
      {QStringLiteral("0"), false},
      {QStringLiteral("2"), true},
      {qint64(0), false},
      {0.5, true},
  };
  for (const auto& c : switches) {
    ASSERT_TRUE(store().setAccountPreference(c.stored, switchKey, account_));
    EXPECT_EQ(store().getNotificationEnable(account_), c.read) << qPrintable(c.stored.toString());
  }
}

TEST_F(AccountPreferenceStore, KeychainNumbersAreDecimalTexts) {
  ASSERT_TRUE(store().setEarliestSequenceID(9007199254740993LL, account_));
  EXPECT_EQ(item(QStringLiteral("D_K_PREF_EARLIEST_SEQUENCE_ID")).secret, QByteArray("9007199254740993"));
  EXPECT_EQ(store().getEarliestSequenceIDByAccountName(account_), 9007199254740993LL);
  ASSERT_TRUE(store().setPQVersion(3, account_));
  EXPECT_EQ(item(QStringLiteral("K_PREF_PQ_VERSION")).secret, QByteArray("3"));
  EXPECT_EQ(store().getPQVersionByAccountName(account_), 3);

  // Texts written by others: the sequence id reads the leading digits, the key version must be
  // a whole number.
  const struct {
    const char* text;
    qint64 sequence;
    qint64 version;
  } cases[] = {
      {"", 0, 0},    {"42", 42, 42}, {"42abc", 42, 0},
      {"abc", 0, 0}, {"-5", -5, -5}, {"99999999999999999999", std::numeric_limits<qint64>::max(), 0},
  };
  for (const auto& c : cases) {
    const QString text = QString::fromLatin1(c.text);
    ASSERT_TRUE(store().setAccountKeyChainPassword(text, QStringLiteral("D_K_PREF_EARLIEST_SEQUENCE_ID"), account_));
    ASSERT_TRUE(store().setAccountKeyChainPassword(text, QStringLiteral("K_PREF_PQ_VERSION"), account_));
    EXPECT_EQ(store().getEarliestSequenceIDByAccountName(account_), c.sequence) << c.text;
    EXPECT_EQ(store().getPQVersionByAccountName(account_), c.version) << c.text;
  }
}

TEST_F(AccountPreferenceStore, StoringTheTokenRecordsItsTime) {
  const double before = nowSeconds();
  ASSERT_TRUE(store().setToken(QStringLiteral("tok"), account_));
  const double stored = store().getTokenLastUpdateTime(account_);
  EXPECT_GE(stored, before);
  EXPECT_LE(stored, nowSeconds());
  EXPECT_EQ(item(QStringLiteral("K_PREF_TOKEN")).secret, QByteArray("tok"));

  // Clearing with the empty text is a store too.
  ASSERT_TRUE(store().setTokenLastUpdateTime(5, account_));
  ASSERT_TRUE(store().setToken(QStringLiteral(""), account_));
  EXPECT_GE(store().getTokenLastUpdateTime(account_), before);

  // Deleting records 0.
  ASSERT_TRUE(store().setToken(QString(), account_));
  EXPECT_EQ(store().getTokenLastUpdateTime(account_), 0);

  // A store the keychain refuses records nothing.
  ASSERT_TRUE(store().setTokenLastUpdateTime(5, account_));
  breakKeychain();
  EXPECT_FALSE(store().setToken(QStringLiteral("tok-2"), account_));
  EXPECT_EQ(store().getTokenLastUpdateTime(account_), 5);
}

TEST_F(AccountPreferenceStore, FreshAccountReadsTheCatalogueDefaults) {
  EXPECT_EQ(store().getAccountID(account_), -1);
  EXPECT_TRUE(store().getNotificationEnable(account_));
  EXPECT_TRUE(store().getInAppNotificationSoundEnable(account_));
  EXPECT_EQ(store().getNotificationPreviewMode(account_), 1);
  EXPECT_EQ(store().getNotificationSoundIndex(account_), 1);
  EXPECT_EQ(store().getBubbleColor(account_), 0);
  EXPECT_EQ(store().getGlobalChatroomBackgroundFileName(account_), QStringLiteral("wallpaper_00"));
  EXPECT_EQ(store().getShowForwardResourceByAccountName(account_), 1);
  EXPECT_EQ(store().getAutoDeleteTimeByAccountName(account_), 1261440000);
  EXPECT_EQ(store().getPQVersionByAccountName(account_), 0);
  EXPECT_EQ(store().getCountryByAccountName(account_), QStringLiteral(""));
  EXPECT_TRUE(store().getSQLTableVersion(account_).isNull());
  // Reading the defaults stored nothing.
  EXPECT_EQ(item(QStringLiteral("D_SELF_DESTRUCTION_COUNT_TIME")).status, Keychain::Status::NotFound);
  EXPECT_FALSE(entry(QStringLiteral("K_PREF_ACCOUNT_NOTIFICATION_ENABLE")).isValid());
}

TEST_F(AccountPreferenceStore, AccountWipeReadsBackThroughTheTypedGetters) {
  store().setNotificationEnable(false, account_);
  store().setInAppNotificationSoundEnable(false, account_);
  store().setInAppNotificationVibrateEnable(false, account_);
  store().setNotificationSoundIndex(4, account_);
  store().setKeepPrivateFromPhoneContact(true, account_);
  store().setDoNotSendReadedEnable(1, account_);
  store().setGroupListUpdateTime(99, account_);
  store().setPhotoKeyLastUpdateTimeInterval(99, account_);
  store().setLastSysRemoteControlID(8, account_);
  store().setBubbleColor(5, account_);
  store().setToken(QStringLiteral("TOKEN"), account_);
  store().setPhone(QStringLiteral("+1555"), account_);
  store().setLoginVerifyCode(QStringLiteral("CODE"), account_);
  store().setAutoDeleteTime(3600, account_);

  store().deleteAccountPreference(account_);

  EXPECT_TRUE(store().getNotificationEnable(account_));
  EXPECT_TRUE(store().getInAppNotificationSoundEnable(account_));
  EXPECT_TRUE(store().getInAppNotificationVibrateEnable(account_));
  EXPECT_EQ(store().getNotificationSoundIndex(account_), 1);
  EXPECT_FALSE(store().getKeepPrivateFromPhoneContactByAccountName(account_));
  EXPECT_EQ(store().getDoNotSendReadedEnableyAccountName(account_), -1);
  EXPECT_EQ(store().getGroupListUpdateTimeByAccountName(account_), 0);
  EXPECT_EQ(store().getPhotoKeyLastUpdateTimeIntervalByAccountName(account_), 0);
  EXPECT_EQ(store().getLastSysRemoteControlIDByAccountName(account_), -1);
  // Reset values are written, not removed.
  EXPECT_TRUE(entry(QStringLiteral("K_PREF_ACCOUNT_NOTIFICATION_ENABLE")).isValid());
  EXPECT_EQ(store().getTokenByAccountName(account_), QStringLiteral(""));
  EXPECT_EQ(item(QStringLiteral("K_PREF_ACCOUNT_PHONE")).status, Keychain::Status::NotFound);
  // Every keychain item goes, the login verify code and the message lifetime too.
  EXPECT_EQ(store().getLoginVerifyCodeByAccountName(account_), QStringLiteral(""));
  EXPECT_EQ(store().getAutoDeleteTimeByAccountName(account_), AccountPreferenceManager::kNeverExpire);
  // Kept: the bubble colour.
  EXPECT_EQ(store().getBubbleColor(account_), 5);
}

TEST_F(AccountPreferenceStore, OutgoingBubbleColoursFollowTheColourNumber) {
  const auto set = [](const char* a, const char* b, const char* read, const char* text) {
    return QVariantMap{
        {QStringLiteral("LabelColor"), QStringList{QString::fromLatin1(a), QString::fromLatin1(b)}},
        {QStringLiteral("ReadColor"), QString::fromLatin1(read)},
        {QStringLiteral("TextColor"), QString::fromLatin1(text)},
    };
  };
  const QVariantMap type1 = set("34B7FF", "00D780", "34B7FF", "FFFFFF");
  EXPECT_EQ(store().getOutgoingMessageBubbleColorInfoBtAccountName(account_), type1);  // nothing stored

  const struct {
    qint64 index;
    QVariantMap colours;
  } cases[] = {
      {0, type1},
      {4, set("ECEFFF", "B4CDFF", "03071A", "03071A")},
      {5, set("58C2FF", "FFA1A1", "58C2FF", "FFFFFF")},
      {8, set("9EFF00", "FFC700", "FB9700", "03071A")},
      {17, set("EFCEA9", "EFCEA9", "03071A", "03071A")},
      {18, type1},
      {40, type1},
      {-1, type1},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(store().setBubbleColor(c.index, account_));
    EXPECT_EQ(store().getOutgoingMessageBubbleColorInfoBtAccountName(account_), c.colours) << c.index;
  }
}

namespace {

// Runs the test in the branded edition (same bundle identifier, so the same stores).
class AccountPreferenceBrandedStore : public AccountPreferenceStore {
 protected:
  void SetUp() override {
    AccountPreferenceStore::SetUp();
    QFile compiled(QStringLiteral(":/config/bundle.json"));
    ASSERT_TRUE(compiled.open(QIODevice::ReadOnly));
    QJsonObject config = QJsonDocument::fromJson(compiled.readAll()).object();
    config.insert(QStringLiteral("LANGUAGE_SET"), QStringLiteral("Tessalorne"));
    const QString path = testsupport::freshDir(QStringLiteral("bundle")) + QStringLiteral("/bundle.json");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(config).toJson());
    file.close();
    ASSERT_TRUE(platform::Bundle::overrideConfigurationFile(path));
  }
  void TearDown() override {
    platform::Bundle::overrideConfigurationFile(QString());
    AccountPreferenceStore::TearDown();
  }
};

}  // namespace

TEST_F(AccountPreferenceBrandedStore, BrandedEditionHasItsOwnFirstColoursAndWallpaper) {
  EXPECT_EQ(store().getGlobalChatroomBackgroundFileName(account_), QStringLiteral("wallpaper_tessal"));
  const QVariantMap branded{
      {QStringLiteral("LabelColor"), QStringList{QStringLiteral("FE8E7D"), QStringLiteral("F93534")}},
      {QStringLiteral("ReadColor"), QStringLiteral("FE8E7D")},
      {QStringLiteral("TextColor"), QStringLiteral("FFFFFF")},
  };
  for (qint64 index : {0, 18, -1}) {
    ASSERT_TRUE(store().setBubbleColor(index, account_));
    EXPECT_EQ(store().getOutgoingMessageBubbleColorInfoBtAccountName(account_), branded) << index;
  }
  ASSERT_TRUE(store().setBubbleColor(5, account_));
  EXPECT_EQ(store()
                .getOutgoingMessageBubbleColorInfoBtAccountName(account_)
                .value(QStringLiteral("LabelColor"))
                .toStringList(),
            (QStringList{QStringLiteral("58C2FF"), QStringLiteral("FFA1A1")}));
  // A chosen wallpaper wins over the edition's.
  ASSERT_TRUE(store().setGlobalChatroomBackgroundFileName(QStringLiteral("wallpaper_07"), account_));
  EXPECT_EQ(store().getGlobalChatroomBackgroundFileName(account_), QStringLiteral("wallpaper_07"));
}
