// The typed accessors of every per-account key and the colour sets of the own message bubbles.
#include <QDateTime>
#include <limits>

#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "core/settings/AccountPreferenceManager.h"
#include "core/shell/FeatureControl.h"
#include "platform/NotificationCenter.h"
#include "platform/Numbers.h"

namespace {

QString key(const char* name) {
  return QString::fromLatin1(name);
}

// A text's leading decimal number (blanks and a sign allowed first), 0 when there is none;
// saturates at the 64-bit limits, as the system's text-to-number reading does.
qint64 leadingLongLong(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() && text[i].isSpace()) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  quint64 magnitude = 0;
  const quint64 limit = negative ? quint64(std::numeric_limits<qint64>::max()) + 1 : std::numeric_limits<qint64>::max();
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    const quint64 digit = text[i].unicode() - u'0';
    if (magnitude > (limit - digit) / 10) {
      magnitude = limit;
      break;
    }
    magnitude = magnitude * 10 + digit;
  }
  if (!negative) return qint64(magnitude);
  return magnitude == limit ? std::numeric_limits<qint64>::min() : -qint64(magnitude);
}

bool isText(const QVariant& value) {
  return value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray;
}

// A stored value read as a whole number: texts by their leading digits, numbers with their
// fraction dropped, anything else 0.
qint64 longLongValue(const QVariant& value) {
  if (isText(value)) return leadingLongLong(value.toString());
  return platform::checkedInt64(value).value_or(0);
}

double doubleValue(const QVariant& value) {
  if (isText(value)) {
    bool ok = false;
    const double number = value.toString().trimmed().toDouble(&ok);
    return ok ? number : double(leadingLongLong(value.toString()));
  }
  if (!platform::isNumber(value)) return 0;
  return value.toDouble();
}

// A stored value read as a switch: numbers other than 0; texts starting with Y, y, T, t or a
// non-zero digit (after blanks, a sign and leading zeros).
bool boolValue(const QVariant& value) {
  if (isText(value)) {
    const QString text = value.toString().trimmed();
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) ++i;
    while (i < text.size() && text[i] == u'0') ++i;
    if (i >= text.size()) return false;
    const QChar c = text[i];
    return c == u'Y' || c == u'y' || c == u'T' || c == u't' || (c >= u'1' && c <= u'9');
  }
  if (!platform::isNumber(value)) return false;
  return value.toDouble() != 0;
}

QVariant textOrNil(const QString& text) {
  return text.isNull() ? QVariant() : QVariant(text);
}

}  // namespace

// --- Shared shapes ---

qint64 AccountPreferenceManager::numberOrDefault(const char* keyName, const QString& account, qint64 fallback) {
  const QVariant value = getAccountPreferenceByKey(key(keyName), account);
  return value.isValid() ? longLongValue(value) : fallback;
}

double AccountPreferenceManager::doubleOrDefault(const char* keyName, const QString& account, double fallback) {
  const QVariant value = getAccountPreferenceByKey(key(keyName), account);
  return value.isValid() ? doubleValue(value) : fallback;
}

bool AccountPreferenceManager::boolOrDefault(const char* keyName, const QString& account, bool fallback) {
  const QVariant value = getAccountPreferenceByKey(key(keyName), account);
  return value.isValid() ? boolValue(value) : fallback;
}

QString AccountPreferenceManager::textOrDefault(const char* keyName, const QString& account, const QString& fallback) {
  const QVariant value = getAccountPreferenceByKey(key(keyName), account);
  return value.isValid() ? value.toString() : fallback;
}

bool AccountPreferenceManager::setValue(const QVariant& value, const char* keyName, const QString& account) {
  return setAccountPreference(value, key(keyName), account);
}

QString AccountPreferenceManager::keychainText(const char* keyName, const QString& account) {
  return getAccountKeyChainPassword(key(keyName), account);
}

bool AccountPreferenceManager::setKeychainText(const QString& text, const char* keyName, const QString& account) {
  return setAccountKeyChainPassword(text, key(keyName), account);
}

// --- Credentials, identity and keys ---

QString AccountPreferenceManager::getTokenByAccountName(const QString& account) {
  return keychainText(kToken, account);
}

bool AccountPreferenceManager::setToken(const QString& token, const QString& account) {
  if (!setKeychainText(token, kToken, account)) return false;
  const double now = token.isNull() ? 0 : double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
  setTokenLastUpdateTime(now, account);
  return true;
}

QString AccountPreferenceManager::getUUIDByAccountName(const QString& account) {
  const QString uuid = keychainText(kLoginUUID, account);
  if (!uuid.isEmpty()) return uuid;
  // Older versions kept the device identity in the user defaults: move it into the keychain,
  // dropping the old copy only once the keychain holds it.
  const QVariant old = getAccountPreferenceByKey(key(kLoginUUID), account);
  if (old.isValid() && !old.toString().isEmpty()) {
    const QString text = old.toString();
    if (setUUID(text, account)) setAccountPreference(QVariant(), key(kLoginUUID), account);
    return text;
  }
  return QStringLiteral("");
}

bool AccountPreferenceManager::setUUID(const QString& uuid, const QString& account) {
  return setKeychainText(uuid, kLoginUUID, account);
}

QString AccountPreferenceManager::getEmailByAccountName(const QString& account) {
  return keychainText(kEmail, account);
}
bool AccountPreferenceManager::setEmail(const QString& email, const QString& account) {
  return setKeychainText(email, kEmail, account);
}
QString AccountPreferenceManager::getPhoneByAccountName(const QString& account) {
  return keychainText(kPhone, account);
}
bool AccountPreferenceManager::setPhone(const QString& phone, const QString& account) {
  return setKeychainText(phone, kPhone, account);
}
QString AccountPreferenceManager::getCountryByAccountName(const QString& account) {
  return keychainText(kCountry, account);
}
bool AccountPreferenceManager::setCountry(const QString& country, const QString& account) {
  return setKeychainText(country, kCountry, account);
}
QString AccountPreferenceManager::getLoginVerifyCodeByAccountName(const QString& account) {
  return keychainText(kLoginVerifyCode, account);
}
bool AccountPreferenceManager::setLoginVerifyCode(const QString& code, const QString& account) {
  return setKeychainText(code, kLoginVerifyCode, account);
}
QString AccountPreferenceManager::getJWTTokenByAccountName(const QString& account) {
  return keychainText(kJWTToken, account);
}
bool AccountPreferenceManager::setJWTToken(const QString& jwt, const QString& account) {
  return setKeychainText(jwt, kJWTToken, account);
}
QString AccountPreferenceManager::API_getV5BackendJWTTokenByAccountName(const QString& account) {
  return keychainText(kV5JWTToken, account);
}
bool AccountPreferenceManager::API_setV5BackendJWTToken(const QString& jwt, const QString& account) {
  return setKeychainText(jwt, kV5JWTToken, account);
}
QString AccountPreferenceManager::API_getJWTTokenByAccountName(const QString& account) {
  return keychainText(kAPI2JWTToken, account);
}
bool AccountPreferenceManager::API_setJWTToken(const QString& jwt, const QString& account) {
  return setKeychainText(jwt, kAPI2JWTToken, account);
}
QString AccountPreferenceManager::getKeyZipStringByAccountName(const QString& account) {
  return keychainText(kKeyZipString, account);
}
bool AccountPreferenceManager::setKeyZipString(const QString& text, const QString& account) {
  return setKeychainText(text, kKeyZipString, account);
}
QString AccountPreferenceManager::getDefaultPrikeyByAccountName(const QString& account) {
  return keychainText(kPriKey, account);
}
bool AccountPreferenceManager::setDefaultPrikey(const QString& value, const QString& account) {
  return setKeychainText(value, kPriKey, account);
}
QString AccountPreferenceManager::getDefaultPubkeyByAccountName(const QString& account) {
  return keychainText(kPubKey, account);
}
bool AccountPreferenceManager::setDefaultPubkey(const QString& value, const QString& account) {
  return setKeychainText(value, kPubKey, account);
}

QVariant AccountPreferenceManager::getDefaultKeyCreateDateByAccountName(const QString& account) {
  const QVariant value = getAccountPreferenceByKey(key(kDefaultKeyCreateDate), account);
  return value.isValid() ? value : QVariant(qint64(0));
}
bool AccountPreferenceManager::setDefaultKeyCreateDate(const QVariant& date, const QString& account) {
  return setValue(date, kDefaultKeyCreateDate, account);
}

QString AccountPreferenceManager::getAccountKyberKemPubkeyByAccountName(const QString& account) {
  return keychainText(kKemPubkey, account);
}
bool AccountPreferenceManager::setAccountKyberKemPubkey(const QString& value, const QString& account) {
  return setKeychainText(value, kKemPubkey, account);
}
QString AccountPreferenceManager::getAccountKyberKemPrikeyByAccountName(const QString& account) {
  return keychainText(kKemPrikey, account);
}
bool AccountPreferenceManager::setAccountKyberKemPrikey(const QString& value, const QString& account) {
  return setKeychainText(value, kKemPrikey, account);
}
QString AccountPreferenceManager::getECPubkeyByAccountName(const QString& account) {
  return keychainText(kECPubkey, account);
}
bool AccountPreferenceManager::setECPubkey(const QString& value, const QString& account) {
  return setKeychainText(value, kECPubkey, account);
}
QString AccountPreferenceManager::getECPrikeyByAccountName(const QString& account) {
  return keychainText(kECPrikey, account);
}
bool AccountPreferenceManager::setECPrikey(const QString& value, const QString& account) {
  return setKeychainText(value, kECPrikey, account);
}

qint64 AccountPreferenceManager::getPQVersionByAccountName(const QString& account) {
  // The whole text must be a decimal number; anything else reads as version 0.
  bool ok = false;
  const qint64 version = keychainText(kPQVersion, account).trimmed().toLongLong(&ok);
  return ok ? version : 0;
}
bool AccountPreferenceManager::setPQVersion(qint64 version, const QString& account) {
  return setKeychainText(QString::number(version), kPQVersion, account);
}

// --- Profile snapshot ---

qint64 AccountPreferenceManager::getAccountID(const QString& account) {
  return numberOrDefault(kAccountID, account, -1);
}
bool AccountPreferenceManager::setAccountID(qint64 userId, const QString& account) {
  return setValue(QVariant(userId), kAccountID, account);
}
QString AccountPreferenceManager::getDisplayNameByAccountName(const QString& account) {
  return textOrDefault(kDisplayName, account, QStringLiteral(""));
}
bool AccountPreferenceManager::setDisplayName(const QString& name, const QString& account) {
  return setValue(textOrNil(name), kDisplayName, account);
}
double AccountPreferenceManager::getDisplayNameLastUpdateTimeIntervalByAccountName(const QString& account) {
  return doubleOrDefault(kDisplayNameUpdateTime, account, 0);
}
bool AccountPreferenceManager::setDisplayNameLastUpdateTimeInterval(double time, const QString& account) {
  return setValue(QVariant(time), kDisplayNameUpdateTime, account);
}
QString AccountPreferenceManager::getPhotoKeyByAccountName(const QString& account) {
  return textOrDefault(kPhotoKey, account, QStringLiteral(""));
}
bool AccountPreferenceManager::setPhotoKey(const QString& photoKey, const QString& account) {
  return setValue(textOrNil(photoKey), kPhotoKey, account);
}
double AccountPreferenceManager::getPhotoKeyLastUpdateTimeIntervalByAccountName(const QString& account) {
  return doubleOrDefault(kPhotoKeyUpdateTime, account, 0);
}
bool AccountPreferenceManager::setPhotoKeyLastUpdateTimeInterval(double time, const QString& account) {
  return setValue(QVariant(time), kPhotoKeyUpdateTime, account);
}
QString AccountPreferenceManager::getStatusMessageByAccountName(const QString& account) {
  return textOrDefault(kStatusMessage, account, QStringLiteral(""));
}
bool AccountPreferenceManager::setStatusMessage(const QString& message, const QString& account) {
  return setValue(textOrNil(message), kStatusMessage, account);
}
qint64 AccountPreferenceManager::getCompetenceByAccountName(const QString& account) {
  return numberOrDefault(kCompetence, account, 0);
}
bool AccountPreferenceManager::setCompetence(qint64 competence, const QString& account) {
  return setValue(QVariant(competence), kCompetence, account);
}
QVariant AccountPreferenceManager::getHavePasswordByAccountName(const QString& account) {
  return getAccountPreferenceByKey(key(kHavePassword), account);
}
bool AccountPreferenceManager::setHavePassword(const QVariant& value, const QString& account) {
  return setValue(value, kHavePassword, account);
}
QString AccountPreferenceManager::getCustomID(const QString& account) {
  return textOrDefault(kCustomID, account, QStringLiteral(""));
}
void AccountPreferenceManager::setCustomID(const QString& customId, const QString& account) {
  setValue(textOrNil(customId), kCustomID, account);
}
qint64 AccountPreferenceManager::getCanChangeID(const QString& account) {
  return numberOrDefault(kCanChangeID, account, 0);
}
void AccountPreferenceManager::setCanChangeID(qint64 canChange, const QString& account) {
  setValue(QVariant(canChange), kCanChangeID, account);
}
qint64 AccountPreferenceManager::getBubbleColor(const QString& account) {
  return numberOrDefault(kBubbleColor, account, 0);
}
bool AccountPreferenceManager::setBubbleColor(qint64 index, const QString& account) {
  const bool stored = setValue(QVariant(index), kBubbleColor, account);
  if (stored)
    platform::NotificationCenter::defaultCenter().post(foundation::kBubbleColorDidChangeNotification, account);
  return stored;
}

// --- Sign-in bookkeeping ---

double AccountPreferenceManager::getTokenLastUpdateTime(const QString& account) {
  return doubleOrDefault(kTokenLastUpdateTime, account, 0);
}
bool AccountPreferenceManager::setTokenLastUpdateTime(double time, const QString& account) {
  DLogDebug("%@ setTokenLastUpdateTime %@", account, time);
  return setValue(QVariant(time), kTokenLastUpdateTime, account);
}
QDateTime AccountPreferenceManager::getLoginExpriedDateByAccountName(const QString& account) {
  const QVariant value = getAccountPreferenceByKey(key(kLoginExpriedDate), account);
  return value.typeId() == QMetaType::QDateTime ? value.toDateTime() : QDateTime();
}
bool AccountPreferenceManager::setLoginExpriedDate(const QDateTime& date, const QString& account) {
  return setValue(date.isValid() ? QVariant(date) : QVariant(), kLoginExpriedDate, account);
}
qint64 AccountPreferenceManager::getIsExpiredTokenByAccountName(const QString& account) {
  return numberOrDefault(kIsExpiredToken, account, 0);
}
bool AccountPreferenceManager::setIsExpiredToken(qint64 value, const QString& account) {
  return setValue(QVariant(value), kIsExpiredToken, account);
}
qint64 AccountPreferenceManager::getHashKeyUpdateByAccountName(const QString& account) {
  return numberOrDefault(kHashKeyUpdate, account, 0);
}
bool AccountPreferenceManager::setHashKeyUpdate(qint64 value, const QString& account) {
  return setValue(QVariant(value), kHashKeyUpdate, account);
}
double AccountPreferenceManager::getApnsTokenUpdateByAccountName(const QString& account) {
  return doubleOrDefault(kApnsTokenUpdateTime, account, 0);
}
bool AccountPreferenceManager::setApnsTokenUpdate(double time, const QString& account) {
  return setValue(QVariant(time), kApnsTokenUpdateTime, account);
}
double AccountPreferenceManager::getPushKitTokenUpdateByAccountName(const QString& account) {
  return doubleOrDefault(kPushKitTokenUpdateTime, account, 0);
}
bool AccountPreferenceManager::setPushKitTokenUpdate(double time, const QString& account) {
  return setValue(QVariant(time), kPushKitTokenUpdateTime, account);
}

// --- Sync bookmarks ---

qint64 AccountPreferenceManager::getContactListUpdateByAccountName(const QString& account) {
  return numberOrDefault(kContactListUpdateTime, account, 0);
}
bool AccountPreferenceManager::setContactListUpdate(qint64 time, const QString& account) {
  return setValue(QVariant(time), kContactListUpdateTime, account);
}
qint64 AccountPreferenceManager::getGroupListUpdateTimeByAccountName(const QString& account) {
  return numberOrDefault(kGroupListUpdateTime, account, 0);
}
bool AccountPreferenceManager::setGroupListUpdateTime(qint64 time, const QString& account) {
  return setValue(QVariant(time), kGroupListUpdateTime, account);
}
double AccountPreferenceManager::getCloudContactSyncTimeByAccountName(const QString& account) {
  return doubleOrDefault(kCloudContactSyncTime, account, 0);
}
bool AccountPreferenceManager::setCloudContactSyncTime(double time, const QString& account) {
  return setValue(QVariant(time), kCloudContactSyncTime, account);
}
qint64 AccountPreferenceManager::getCustomDisplayNameListUpdateByAccountName(const QString& account) {
  return numberOrDefault(kCustomDisplayNameListUpdateTime, account, 0);
}
bool AccountPreferenceManager::setCustomDisplayNameListUpdate(qint64 time, const QString& account) {
  return setValue(QVariant(time), kCustomDisplayNameListUpdateTime, account);
}
qint64 AccountPreferenceManager::getMuteListUpdateByAccountName(const QString& account) {
  return numberOrDefault(kMuteListUpdateTime, account, 0);
}
bool AccountPreferenceManager::setMuteListUpdate(qint64 time, const QString& account) {
  return setValue(QVariant(time), kMuteListUpdateTime, account);
}
qint64 AccountPreferenceManager::getDoNotSendReadedMemberListUpdatedByAccountName(const QString& account) {
  return numberOrDefault(kDoNotSendReadedMemberListUpdateTime, account, 0);
}
bool AccountPreferenceManager::setDoNotSendReadedMemberListUpdate(qint64 time, const QString& account) {
  return setValue(QVariant(time), kDoNotSendReadedMemberListUpdateTime, account);
}
qint64 AccountPreferenceManager::getDoNotSendReadedEnableyAccountName(const QString& account) {
  return numberOrDefault(kDoNotSendReadedEnable, account, -1);
}
bool AccountPreferenceManager::setDoNotSendReadedEnable(qint64 value, const QString& account) {
  return setValue(QVariant(value), kDoNotSendReadedEnable, account);
}
qint64 AccountPreferenceManager::getDuedateUpdatedByAccountName(const QString& account) {
  return numberOrDefault(kDuedateUpdateTime, account, 0);
}
bool AccountPreferenceManager::setDuedateUpdate(qint64 time, const QString& account) {
  return setValue(QVariant(time), kDuedateUpdateTime, account);
}
qint64 AccountPreferenceManager::getLastSysAnnounceIDByAccountName(const QString& account) {
  return numberOrDefault(kLastSysAnnounceID, account, -1);
}
bool AccountPreferenceManager::setLastSysAnnounceID(qint64 id, const QString& account) {
  return setValue(QVariant(id), kLastSysAnnounceID, account);
}
qint64 AccountPreferenceManager::getLastPersonalAnnounceIDByAccountName(const QString& account) {
  return numberOrDefault(kLastPersonalAnnounceID, account, -1);
}
bool AccountPreferenceManager::setLastPersonalAnnounceID(qint64 id, const QString& account) {
  return setValue(QVariant(id), kLastPersonalAnnounceID, account);
}
qint64 AccountPreferenceManager::getLastRemoteControlIDByAccountName(const QString& account) {
  return numberOrDefault(kLastRemoteControlID, account, -1);
}
bool AccountPreferenceManager::setLastRemoteControlID(qint64 id, const QString& account) {
  return setValue(QVariant(id), kLastRemoteControlID, account);
}
qint64 AccountPreferenceManager::getLastSysRemoteControlIDByAccountName(const QString& account) {
  return numberOrDefault(kLastSysRemoteControlID, account, -1);
}
bool AccountPreferenceManager::setLastSysRemoteControlID(qint64 id, const QString& account) {
  return setValue(QVariant(id), kLastSysRemoteControlID, account);
}

qint64 AccountPreferenceManager::getEarliestSequenceIDByAccountName(const QString& account) {
  const QString text = keychainText(kEarliestSequenceID, account);
  return text.isEmpty() ? 0 : leadingLongLong(text);
}
bool AccountPreferenceManager::setEarliestSequenceID(qint64 sequenceId, const QString& account) {
  return setKeychainText(QString::number(sequenceId), kEarliestSequenceID, account);
}

QString AccountPreferenceManager::getSQLTableVersion(const QString& account) {
  const QVariant value = getAccountPreferenceByKey(key(kSQLTableVersion), account);
  return value.isValid() ? value.toString() : QString();
}
bool AccountPreferenceManager::setSQLTableVersion(const QString& version, const QString& account) {
  return setValue(textOrNil(version), kSQLTableVersion, account);
}

// --- Preferences and marks ---

bool AccountPreferenceManager::getNotificationEnable(const QString& account) {
  return boolOrDefault(kNotificationEnable, account, true);
}
bool AccountPreferenceManager::setNotificationEnable(bool enable, const QString& account) {
  return setValue(QVariant(enable), kNotificationEnable, account);
}
qint64 AccountPreferenceManager::getNotificationPreviewMode(const QString& account) {
  return numberOrDefault(kNotificationPreview, account, 1);
}
bool AccountPreferenceManager::setNotificationPreviewMode(qint64 mode, const QString& account) {
  return setValue(QVariant(mode), kNotificationPreview, account);
}
bool AccountPreferenceManager::getInAppNotificationSoundEnable(const QString& account) {
  return boolOrDefault(kInAppNotificationSoundEnable, account, true);
}
bool AccountPreferenceManager::setInAppNotificationSoundEnable(bool enable, const QString& account) {
  return setValue(QVariant(enable), kInAppNotificationSoundEnable, account);
}
qint64 AccountPreferenceManager::getNotificationSoundIndex(const QString& account) {
  return numberOrDefault(kNotificationSoundIndex, account, 1);
}
bool AccountPreferenceManager::setNotificationSoundIndex(qint64 index, const QString& account) {
  return setValue(QVariant(index), kNotificationSoundIndex, account);
}
bool AccountPreferenceManager::getInAppNotificationVibrateEnable(const QString& account) {
  return boolOrDefault(kInAppNotificationVibrateEnable, account, true);
}
bool AccountPreferenceManager::setInAppNotificationVibrateEnable(bool enable, const QString& account) {
  return setValue(QVariant(enable), kInAppNotificationVibrateEnable, account);
}

QString AccountPreferenceManager::getGlobalChatroomBackgroundFileName(const QString& account) {
  // The edition is asked at every call, as the branded edition has a wallpaper of its own.
  const QString fallback =
      FeatureControl::isTessalorne() ? QStringLiteral("wallpaper_tessal") : QStringLiteral("wallpaper_00");
  return textOrDefault(kGlobalChatBgFileName, account, fallback);
}
bool AccountPreferenceManager::setGlobalChatroomBackgroundFileName(const QString& fileName, const QString& account) {
  return setValue(textOrNil(fileName), kGlobalChatBgFileName, account);
}

qint64 AccountPreferenceManager::getShowForwardResourceByAccountName(const QString& account) {
  return numberOrDefault(kShowForwardResource, account, 1);
}
bool AccountPreferenceManager::setShowForwardResource(qint64 show, const QString& account) {
  return setValue(QVariant(show), kShowForwardResource, account);
}

qint64 AccountPreferenceManager::getAutoDeleteTimeByAccountName(const QString& account) {
  const QString text = keychainText(kAutoDeleteTime, account);
  if (!text.isEmpty()) return leadingLongLong(text);
  // The lifetime used to be one application-wide value; copy it in for this account and leave
  // the application-wide value where it is.
  const QVariant appWide = getAppPreferenceByKey(key(kAutoDeleteTime));
  if (appWide.isValid()) {
    const qint64 seconds = longLongValue(appWide);
    setAutoDeleteTime(seconds, account);
    return seconds;
  }
  return kNeverExpire;
}
bool AccountPreferenceManager::setAutoDeleteTime(qint64 seconds, const QString& account) {
  return setKeychainText(QString::number(seconds), kAutoDeleteTime, account);
}

bool AccountPreferenceManager::getKeepPrivateFromPhoneContactByAccountName(const QString& account) {
  return boolOrDefault(kKeepPrivateFromPhoneContacts, account, false);
}
bool AccountPreferenceManager::setKeepPrivateFromPhoneContact(bool keepPrivate, const QString& account) {
  return setValue(QVariant(qint64(keepPrivate ? 1 : 0)), kKeepPrivateFromPhoneContacts, account);
}
qint64 AccountPreferenceManager::getNotificationMessageNew(const QString& account) {
  return numberOrDefault(kNotificationMessageNew, account, 0);
}
bool AccountPreferenceManager::setNotificationMessageNew(qint64 value, const QString& account) {
  return setValue(QVariant(value), kNotificationMessageNew, account);
}
qint64 AccountPreferenceManager::getCustomFontCountByAccountName(const QString& account) {
  return numberOrDefault(kCustomFontCount, account, 0);
}
bool AccountPreferenceManager::setCustomFontCount(qint64 count, const QString& account) {
  return setValue(QVariant(count), kCustomFontCount, account);
}

std::optional<QVariantList> AccountPreferenceManager::getPhoneRecommendContacts(const QString& account) {
  const QVariant value = getAccountPreferenceByKey(key(kPhoneRecommendContacts), account);
  if (value.typeId() != QMetaType::QVariantList && value.typeId() != QMetaType::QStringList) return std::nullopt;
  return value.toList();
}
bool AccountPreferenceManager::setPhoneRecommendContacts(const std::optional<QVariantList>& contacts,
                                                         const QString& account) {
  return setValue(contacts ? QVariant(*contacts) : QVariant(), kPhoneRecommendContacts, account);
}
std::optional<double> AccountPreferenceManager::getPhoneRecommendContactsUpdateTime(const QString& account) {
  const QVariant value = getAccountPreferenceByKey(key(kPhoneRecommendContactsUpdateTime), account);
  if (!value.isValid()) return std::nullopt;
  return doubleValue(value);
}
bool AccountPreferenceManager::setPhoneRecommendContactsUpdateTime(std::optional<double> time, const QString& account) {
  return setValue(time ? QVariant(*time) : QVariant(), kPhoneRecommendContactsUpdateTime, account);
}

// --- Bubble colours ---

namespace {

struct BubbleColorSet {
  const char* fill1;
  const char* fill2;
  const char* read;
  const char* text;
};

constexpr const char* kWhite = "FFFFFF";
constexpr const char* kDarkText = "03071A";

// "Type1" to "Type18"; the branded edition replaces the first set's colours.
constexpr BubbleColorSet kBubbleColorSets[] = {
    {"34B7FF", "00D780", "34B7FF", kWhite},     {"FFE538", "00B2FF", "FFE538", kWhite},
    {"34B7FF", "6232FF", "34B7FF", kWhite},     {"63DFFE", "9A80FF", "63DFFE", kWhite},
    {"ECEFFF", "B4CDFF", kDarkText, kDarkText}, {"58C2FF", "FFA1A1", "58C2FF", kWhite},
    {"FEC194", "FF0061", "FEC194", kWhite},     {"FFD600", "FF9900", "FFD600", kDarkText},
    {"9EFF00", "FFC700", "FB9700", kDarkText},  {"D0D0D0", "D0D0D0", kDarkText, kDarkText},
    {"FF99B4", "FF99B4", kDarkText, kDarkText}, {"FFC4C4", "FFC4C4", kDarkText, kDarkText},
    {"FFBDFB", "FFBDFB", kDarkText, kDarkText}, {"FFDAF8", "FFDAF8", kDarkText, kDarkText},
    {"FFE0AB", "FFE0AB", kDarkText, kDarkText}, {"A8F2C6", "A8F2C6", kDarkText, kDarkText},
    {"CDB1FF", "CDB1FF", kDarkText, kDarkText}, {"EFCEA9", "EFCEA9", kDarkText, kDarkText},
};
constexpr BubbleColorSet kBrandedFirstSet = {"FE8E7D", "F93534", "FE8E7D", kWhite};
constexpr qint64 kBubbleColorSetCount = sizeof(kBubbleColorSets) / sizeof(kBubbleColorSets[0]);

}  // namespace

QVariantMap AccountPreferenceManager::getOutgoingMessageBubbleColorInfoBtAccountName(const QString& account) {
  return bubbleColorInfo(getBubbleColor(account));
}

QVariantMap AccountPreferenceManager::bubbleColorInfo(qint64 index) {
  const bool known = index >= 0 && index < kBubbleColorSetCount;
  BubbleColorSet set = kBubbleColorSets[known ? index : 0];
  if ((!known || index == 0) && FeatureControl::isTessalorne()) set = kBrandedFirstSet;
  return QVariantMap{
      {QStringLiteral("LabelColor"), QStringList{QString::fromLatin1(set.fill1), QString::fromLatin1(set.fill2)}},
      {QStringLiteral("ReadColor"), QString::fromLatin1(set.read)},
      {QStringLiteral("TextColor"), QString::fromLatin1(set.text)},
  };
}
