/*
 * Holds the session's account name and login status in memory behind one mutex and mirrors the
 * name in the keychain, from which it is loaded when the singleton is built. The current-account
 * accessors look the name up anew at each call and pass it to AccountPreferenceManager, which
 * keeps the values. The two account lists are not cached: operations on them go to the preference
 * store under a second mutex. The reconnect handlers sit outside the object, in a process-wide
 * slot with its own mutex, so registering them does not build the manager.
 */
#include "core/session/LoginManager.h"

#include <QCryptographicHash>
#include <QSet>
#include <QUuid>

#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/Keychain.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

using platform::Keychain;
using platform::UserDefaults;

namespace {

// Gives emptiness a single form, so callers test the optional and need no second test for an empty
// list.
std::optional<QStringList> noneWhenEmpty(const QStringList& list) {
  if (list.isEmpty()) return std::nullopt;
  return list;
}

// A value that cannot be converted to a string list converts to an empty one and so reads as none;
// a single stored string becomes a list of one name.
std::optional<QStringList> listOf(const QVariant& stored) {
  if (!stored.isValid() || stored.isNull()) return std::nullopt;
  return noneWhenEmpty(stored.toStringList());
}

}  // namespace

// The static is built once, on the first call, even when threads race for it. That first call
// therefore also pays for the constructor's keychain reads, and the constructor can set the name
// without taking mutex_.
LoginManager& LoginManager::instance() {
  static LoginManager manager;
  return manager;
}

LoginManager::LoginManager() {
  DLogInfo("Init LoginManager");
  // The session of the previous run, if one was left signed in.
  loginAccountName_ = migrateStoredLoginAccountName();
}

// Runs while instance() is still building its static, so nothing called from here may call
// instance(). The two reads decide the result: without a readable old item the new one or "" is
// answered; with both, the new one wins; with the old one alone, its name is moved.
QString LoginManager::migrateStoredLoginAccountName() {
  const QString service = Keychain::getServiceName();
  const QString account = QString::fromLatin1(kLoginAccountKeychainAccount);
  const QString oldAccount = QString::fromLatin1(kOldLoginAccountKeychainAccount);
  const Keychain::ReadResult current = Keychain::readPassword(service, account);
  const Keychain::ReadResult old = Keychain::readPassword(service, oldAccount);
  // This covers an old item that could not be read as well as one that is absent: nothing is
  // deleted, so a later run can still move it.
  if (old.status != Keychain::Status::Found) {
    return current.status == Keychain::Status::Found ? QString::fromUtf8(current.secret) : QStringLiteral("");
  }
  if (current.status == Keychain::Status::Found) {
    // The new item was written by a later run; the old one is stale.
    Keychain::deletePassword(service, oldAccount);
    return QString::fromUtf8(current.secret);
  }
  // An unreadable new item may still exist and hold a later name. Saving now could overwrite it
  // with the stale one, so the old name serves this run and both items stay as they are.
  if (current.status == Keychain::Status::Unavailable) return QString::fromUtf8(old.secret);
  // Remove the old item only once the name is safe under the new one.
  if (Keychain::savePassword(service, account, old.secret)) Keychain::deletePassword(service, oldAccount);
  return QString::fromUtf8(old.secret);
}

// Returns a copy taken under the lock. The name may change right after, so code that needs one
// account throughout should keep this copy and not ask again.
QString LoginManager::loginAccountName() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return loginAccountName_;
}

bool LoginManager::setLoginAccountName(const QString& name) {
  if (name.isNull()) return false;  // no name: nothing changes
  {
    // The lock covers only the assignment; the keychain is written after it is released, so
    // readers of the name do not wait for the keychain.
    std::lock_guard<std::mutex> guard(mutex_);
    loginAccountName_ = name;
  }
  // The empty name leaves the mark alone, so a logout marked earlier is still pending once the
  // session has been emptied.
  if (!name.isEmpty()) needLogout_.store(false);
  const QString account = QString::fromLatin1(kLoginAccountKeychainAccount);
  // Only Unavailable counts as a failure of the removal; any other status answers true.
  if (name.isEmpty())
    return Keychain::deletePassword(Keychain::getServiceName(), account) != Keychain::Status::Unavailable;
  return Keychain::savePassword(Keychain::getServiceName(), account, name.toUtf8());
}

// loginAccountName() lets go of mutex_ before the store is asked, so a slow store does not hold up
// other session calls. The current-account accessors below work the same way, which means two
// calls in a row can concern different accounts when the name changes between them.
QString LoginManager::loginUUID() const {
  return AccountPreferenceManager::instance().getUUIDByAccountName(loginAccountName());
}

QString LoginManager::token() const {
  const QString account = loginAccountName();
  if (account.isEmpty()) return QStringLiteral("");
  return AccountPreferenceManager::instance().getTokenByAccountName(account);
}

qint64 LoginManager::user_id() const {
  const QString account = loginAccountName();
  return account.isEmpty() ? -1 : AccountPreferenceManager::instance().getAccountID(account);
}

bool LoginManager::setLoginUUID(const QString& uuid) {
  return AccountPreferenceManager::instance().setUUID(uuid, loginAccountName());
}
qint64 LoginManager::loginCompetence() const {
  return AccountPreferenceManager::instance().getCompetenceByAccountName(loginAccountName());
}
bool LoginManager::setLoginCompetence(qint64 competence) {
  return AccountPreferenceManager::instance().setCompetence(competence, loginAccountName());
}
QString LoginManager::loginPhotoKey() const {
  return loginPhotoKeyByAccountName(loginAccountName());
}
QString LoginManager::loginPhotoKeyByAccountName(const QString& account) const {
  return AccountPreferenceManager::instance().getPhotoKeyByAccountName(account);
}
QString LoginManager::loginDisplayName() const {
  return AccountPreferenceManager::instance().getDisplayNameByAccountName(loginAccountName());
}
bool LoginManager::setLoginDisplayName(const QString& name) {
  return AccountPreferenceManager::instance().setDisplayName(name, loginAccountName());
}
QString LoginManager::loginAccountEmail() const {
  return AccountPreferenceManager::instance().getEmailByAccountName(loginAccountName());
}
bool LoginManager::setLoginAccountEmail(const QString& email) {
  return AccountPreferenceManager::instance().setEmail(email, loginAccountName());
}
QString LoginManager::loginStatusMessage() const {
  return AccountPreferenceManager::instance().getStatusMessageByAccountName(loginAccountName());
}
bool LoginManager::setLoginStatusMessage(const QString& message) {
  return AccountPreferenceManager::instance().setStatusMessage(message, loginAccountName());
}
QString LoginManager::loginVerifyCode() const {
  return AccountPreferenceManager::instance().getLoginVerifyCodeByAccountName(loginAccountName());
}
bool LoginManager::setLoginVerifyCode(const QString& code) {
  return AccountPreferenceManager::instance().setLoginVerifyCode(code, loginAccountName());
}
QDateTime LoginManager::loginExpireDate() const {
  return AccountPreferenceManager::instance().getLoginExpriedDateByAccountName(loginAccountName());
}
bool LoginManager::setLoginExpireDate(const QDateTime& date) {
  return AccountPreferenceManager::instance().setLoginExpriedDate(date, loginAccountName());
}
double LoginManager::userPhotoUpdated() const {
  return AccountPreferenceManager::instance().getPhotoKeyLastUpdateTimeIntervalByAccountName(loginAccountName());
}
bool LoginManager::setUserPhotoUpdated(double time) {
  return AccountPreferenceManager::instance().setPhotoKeyLastUpdateTimeInterval(time, loginAccountName());
}
double LoginManager::userNicknameUpdated() const {
  return AccountPreferenceManager::instance().getDisplayNameLastUpdateTimeIntervalByAccountName(loginAccountName());
}
bool LoginManager::setUserNicknameUpdated(double time) {
  return AccountPreferenceManager::instance().setDisplayNameLastUpdateTimeInterval(time, loginAccountName());
}
qint64 LoginManager::isExpireToken() const {
  return AccountPreferenceManager::instance().getIsExpiredTokenByAccountName(loginAccountName());
}
bool LoginManager::setIsExpireToken(qint64 value) {
  return AccountPreferenceManager::instance().setIsExpiredToken(value, loginAccountName());
}

quint64 LoginManager::loginStatus() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return loginStatus_;
}

void LoginManager::setLoginStatus(quint64 status) {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    // Comparing and assigning under one lock lets only one of two threads that bring the same new
    // status go on to post. From status 0, setting 2 is logged as "ServerLoginStatusOK" and
    // posted; setting 2 again returns here.
    if (loginStatus_ == status) return;
    loginStatus_ = status;
  }
  DLogInfo("loginStatus update %@", getServerLoginString(status));
  // Posted after the lock is released: observers run on this thread, and one that calls
  // loginStatus() would otherwise block on mutex_, which is not recursive. The post carries no
  // status, so observers have to read it themselves.
  platform::NotificationCenter::defaultCenter().post(foundation::kLoginStatusChangeNotification);
}

QString LoginManager::getServerLoginString(quint64 status) {
  switch (status) {
    case 1:
      return QStringLiteral("ServerLoginStatusFailed");
    case 2:
      return QStringLiteral("ServerLoginStatusOK");
    case 3:
      return QStringLiteral("ServerLoginStatusNoNetwork");
    default:
      return QStringLiteral("ServerLoginStatusNone");
  }
}

// --- Account lists ---

std::optional<QStringList> LoginManager::inAppAccounts() const {
  std::lock_guard<std::mutex> guard(accountListsMutex_);
  return noneWhenEmpty(AccountPreferenceManager::instance().getAppAccounts());
}

void LoginManager::setInAppAccounts(const std::optional<QStringList>& accounts) {
  std::lock_guard<std::mutex> guard(accountListsMutex_);
  AccountPreferenceManager& prefs = AccountPreferenceManager::instance();
  // Read before the list is overwritten, because only names that were not in it count as
  // additions. With "a" stored, setting "a" and "b" raises the count of "b" alone.
  const QStringList before = prefs.getAppAccounts();
  for (const QString& name : accounts.value_or(QStringList())) {
    if (!before.contains(name, Qt::CaseSensitive)) ++inAppAdditions_[name];
  }
  prefs.setAppAccounts(accounts && !accounts->isEmpty() ? accounts : std::nullopt);
}

std::optional<QStringList> LoginManager::needCheckRemoteDeleteAccounts() const {
  std::lock_guard<std::mutex> guard(accountListsMutex_);
  return listOf(AccountPreferenceManager::instance().getNeedCheckRemoteDeleteAccounts());
}

void LoginManager::setNeedCheckRemoteDeleteAccounts(const std::optional<QStringList>& accounts) {
  std::lock_guard<std::mutex> guard(accountListsMutex_);
  // None is written as an invalid QVariant, which listOf() turns back into none on the next read.
  AccountPreferenceManager::instance().setNeedCheckRemoteDeleteAccounts(
      accounts && !accounts->isEmpty() ? QVariant(*accounts) : QVariant());
}

bool LoginManager::checkAccountNameIsInAppAccounts(const QString& name) const {
  if (name.isNull()) return false;
  // inAppAccounts() takes accountListsMutex_ itself, so this check must not be called with that
  // lock held. The functions that change a list read the store directly for the same reason.
  const std::optional<QStringList> list = inAppAccounts();
  return list && list->contains(name, Qt::CaseSensitive);
}

void LoginManager::addAccountNameToInAppAccounts(const QString& name) {
  if (name.isNull()) return;
  std::lock_guard<std::mutex> guard(accountListsMutex_);
  AccountPreferenceManager& prefs = AccountPreferenceManager::instance();
  QStringList list = prefs.getAppAccounts();
  // A name already listed keeps its place and its count, so signing in again without having been
  // removed does not look like a new addition.
  if (list.contains(name, Qt::CaseSensitive)) return;
  list.append(name);
  prefs.setAppAccounts(list);
  // Adding a name twice leaves its count at 1; removing it and adding it again makes it 2.
  ++inAppAdditions_[name];
}

// The addition count is not lowered here: it records how often a name joined, not whether it is
// listed now. A name that is not listed leaves the list unchanged.
void LoginManager::deleteAccountNameFromInAppAccounts(const QString& name) {
  std::lock_guard<std::mutex> guard(accountListsMutex_);
  AccountPreferenceManager& prefs = AccountPreferenceManager::instance();
  QStringList list = prefs.getAppAccounts();
  if (list.isEmpty()) return;
  list.removeOne(name);
  prefs.setAppAccounts(noneWhenEmpty(list));
}

bool LoginManager::checkAccountNameIsInNeedCheckRemoteDeleteAccounts(const QString& name) const {
  if (name.isNull()) return false;
  const std::optional<QStringList> list = needCheckRemoteDeleteAccounts();
  return list && list->contains(name, Qt::CaseSensitive);
}

void LoginManager::addAccountNameToNeedCheckRemoteDeleteAccounts(const QString& name) {
  if (name.isNull()) return;
  std::lock_guard<std::mutex> guard(accountListsMutex_);
  AccountPreferenceManager& prefs = AccountPreferenceManager::instance();
  // No stored list counts as an empty one, so the first name added starts it.
  QStringList list = listOf(prefs.getNeedCheckRemoteDeleteAccounts()).value_or(QStringList());
  if (list.contains(name, Qt::CaseSensitive)) return;
  list.append(name);
  prefs.setNeedCheckRemoteDeleteAccounts(QVariant(list));
}

void LoginManager::deleteAccountNameFromNeedCheckRemoteDeleteAccounts(const QString& name) {
  std::lock_guard<std::mutex> guard(accountListsMutex_);
  AccountPreferenceManager& prefs = AccountPreferenceManager::instance();
  std::optional<QStringList> list = listOf(prefs.getNeedCheckRemoteDeleteAccounts());
  if (!list) return;
  list->removeOne(name);
  prefs.setNeedCheckRemoteDeleteAccounts(list->isEmpty() ? QVariant() : QVariant(*list));
}

quint64 LoginManager::inAppAccountAdditions(const QString& name) const {
  std::lock_guard<std::mutex> guard(accountListsMutex_);
  // Answers 0, without creating an entry, for a name that has not joined in this run, even when an
  // earlier run left it in the list.
  return inAppAdditions_.value(name);
}

QStringList LoginManager::allKnownAccounts() const {
  QStringList all;
  {
    // One lock spans both reads, so no list change falls between them.
    std::lock_guard<std::mutex> guard(accountListsMutex_);
    AccountPreferenceManager& prefs = AccountPreferenceManager::instance();
    all = prefs.getAppAccounts();
    all += listOf(prefs.getNeedCheckRemoteDeleteAccounts()).value_or(QStringList());
  }
  // Keeps the first occurrence of each name: "a", "b" joined with "b", "c" gives "a", "b", "c".
  all.removeDuplicates();
  return all;
}

// --- Application-wide values ---

QString LoginManager::getWebLoginDeviceId() const {
  return UserDefaults::standard().stringForKey(QString::fromLatin1(kWebLoginDeviceIdKey));
}

bool LoginManager::setWebLoginDeviceId(const QString& deviceId) {
  // Only a null id becomes an invalid value; an empty id that is not null is stored as text.
  UserDefaults::standard().setObject(deviceId.isNull() ? QVariant() : QVariant(deviceId),
                                     QString::fromLatin1(kWebLoginDeviceIdKey));
  return true;
}

bool LoginManager::getAutoLoginEnable() const {
  return UserDefaults::standard().boolForKey(QString::fromLatin1(kAutoLoginKey));
}

bool LoginManager::setAutoLoginEnable(bool enable) {
  UserDefaults::standard().setBool(enable, QString::fromLatin1(kAutoLoginKey));
  return true;
}

std::optional<QDateTime> LoginManager::serverUMEndDate() const {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    if (serverUMEndDate_) return serverUMEndDate_;
  }
  const QVariant stored = UserDefaults::standard().objectForKey(QString::fromLatin1(kServerUMEndDateKey));
  // The type is tested first because toDateTime() would also try to convert other types, such as
  // text. Anything but a valid stored date reads as none.
  if (stored.typeId() != QMetaType::QDateTime || !stored.toDateTime().isValid()) return std::nullopt;
  return stored.toDateTime();
}

void LoginManager::setServerUMEndDate(const std::optional<QDateTime>& date) {
  const QString key = QString::fromLatin1(kServerUMEndDateKey);
  // An invalid date is handled as none and so never gets into memory, whose value
  // serverUMEndDate() returns without testing its validity.
  if (!date || !date->isValid()) {
    UserDefaults::standard().removeObjectForKey(key);
    return;
  }
  {
    std::lock_guard<std::mutex> guard(mutex_);
    serverUMEndDate_ = date;
  }
  UserDefaults::standard().setObject(*date, key);
}

bool LoginManager::checkCurrentTimeIsServerUM() const {
  const std::optional<QDateTime> end = serverUMEndDate();
  // The end itself still counts: with an end of 12:00:00.000 this is true at that millisecond and
  // false one later. QDateTime compares instants, so the end date may be in another time zone than
  // UTC.
  return end && QDateTime::currentDateTimeUtc() <= *end;
}

QString LoginManager::getNewUUID() {
  // The text hashed is the UUID's 36 characters in upper case without braces. The hash only gives
  // the random value its form; two calls give different results.
  const QByteArray text = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toUtf8();
  return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha1).toHex());
}

QString LoginManager::getUUIDFromLoginKey(const QString& loginKey) {
  // Made up front so that an empty key, a key without a match and a match without a stored UUID
  // can all answer with it.
  const QString fresh = getNewUUID();
  if (loginKey.isEmpty()) return fresh;
  AccountPreferenceManager& prefs = AccountPreferenceManager::instance();
  // Walks a copy of the lists, so accountListsMutex_ is not held during the store reads below.
  // In-app accounts come first and win when two accounts share an e-mail address or phone number.
  for (const QString& account : instance().allKnownAccounts()) {
    bool matches = account == loginKey;
    if (!matches) {
      // Only the stored address is lower-cased; the key is compared as given, so an e-mail key
      // must arrive in lower case to match.
      const QString email = prefs.getEmailByAccountName(account).toLower();
      matches = !email.isEmpty() && email == loginKey;
    }
    if (!matches) {
      const QString phone = prefs.getPhoneByAccountName(account);
      matches = !phone.isEmpty() && phone == loginKey;
    }
    if (!matches) continue;
    const QString uuid = prefs.getUUIDByAccountName(account);
    // The first match ends the search even when it has no UUID stored; later accounts are not
    // tried.
    return uuid.isEmpty() ? fresh : uuid;
  }
  return fresh;
}

namespace {

// Kept inside a function, like the handlers below, so that it exists whenever it is first used,
// even by code running during static initialization.
std::mutex& redoMutex() {
  static std::mutex mutex;
  return mutex;
}
// Hands out a reference to the shared struct without locking, so callers must hold redoMutex() for
// as long as they use it.
LoginManager::ReconnectRedoHandlers& redoHandlers() {
  static LoginManager::ReconnectRedoHandlers handlers;
  return handlers;
}

}  // namespace

void LoginManager::setReconnectRedoHandlers(ReconnectRedoHandlers handlers) {
  std::lock_guard lock(redoMutex());
  // Replaces all three handlers at once: a member left empty here also removes what one of the
  // single setters below had registered.
  redoHandlers() = std::move(handlers);
}

void LoginManager::setReprocessPersistentMessagesHandler(std::function<void()> handler) {
  std::lock_guard lock(redoMutex());
  // Changes this one handler and leaves the other two. The old function object is destroyed while
  // the lock is held, so the destructors of what it captured must not call back into these
  // functions.
  redoHandlers().reprocessPersistentMessages = std::move(handler);
}

void LoginManager::setReprocessGroupMessagesHandler(std::function<void()> handler) {
  std::lock_guard lock(redoMutex());
  redoHandlers().reprocessGroupMessages = std::move(handler);
}

void LoginManager::setRedoMessageReceiveHandler(std::function<void(const QString& account)> handler) {
  std::lock_guard lock(redoMutex());
  redoHandlers().redoMessageReceive = std::move(handler);
}

LoginManager::ReconnectRedoHandlers LoginManager::reconnectRedoHandlers() {
  std::lock_guard lock(redoMutex());
  // Returns a copy, so the caller can run the handlers without the lock and a handler may itself
  // register or remove one. A handler removed after the copy was taken can therefore still run
  // from it.
  return redoHandlers();
}
