// The session manager's sign-in results, account switch, logout and unlinking, and the hooks
// through which the subsystems below it reach the session.
#include <QJsonValue>

#include "core/api/DomainConfig.h"
#include "core/api/calls/AccountCalls.h"
#include "core/database/DataBaseManager.h"
#include "core/engine/BVSocketServicer.h"
#include "core/foundation/DNMRLogManager.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "core/services/KeyExchangeManager.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/Numbers.h"

namespace {

// A reply's text entry; null when missing or not a text (a null text removes the stored value).
QString textOf(const QJsonValue& value) {
  return value.isString() ? value.toString() : QString();
}

const char* yesNo(bool value) {
  return value ? "YES" : "NO";
}

// The queue is made once, on first use, and shared from then on, so unlink jobs queued from
// separate replies end up in the same line.
const platform::DispatchQueue::Ptr& unlinkQueue() {
  static const platform::DispatchQueue::Ptr queue =
      platform::DispatchQueue::create(QString::fromLatin1(LoginManager::kUnlinkQueueLabel));
  return queue;
}

}  // namespace

// --- Sign-in results ---

void LoginManager::setLoginParmsByResponse(const QJsonObject& response, const QString& uuid, bool haveUUIDChange) {
  DLogInfo("%s ", "setLoginParmsByResponse");
  const QString account = textOf(response.value(QStringLiteral("user_name")));
  // Every value below is stored under the account name, so a reply without one changes nothing at
  // all.
  if (account.isEmpty()) {
    DLogWarn("sign-in reply names no account");
    return;
  }
  AccountPreferenceManager& prefs = AccountPreferenceManager::instance();
  prefs.setToken(textOf(response.value(QStringLiteral("token"))), account);
  prefs.setUUID(uuid, account);
  // An id that is missing or not a usable integer is stored as -1, the value checkIsClear() later
  // treats as no user id. A competence in the same state falls back to 0.
  prefs.setAccountID(platform::checkedInt64(response.value(QStringLiteral("id"))).value_or(-1), account);
  prefs.setCompetence(platform::checkedInt64(response.value(QStringLiteral("competence"))).value_or(0), account);
  // Passed on as a variant instead of a bool, so a reply without the entry hands over an invalid
  // variant and not a plain false.
  prefs.setHavePassword(response.value(QStringLiteral("password")).toVariant(), account);
  prefs.setPhone(textOf(response.value(QStringLiteral("phone"))), account);
  prefs.setEmail(textOf(response.value(QStringLiteral("email"))), account);
  prefs.setDisplayName(textOf(response.value(QStringLiteral("nickname"))), account);
  prefs.setPhotoKey(textOf(response.value(QStringLiteral("photo_key"))), account);
  // The display-name and avatar times are zeroed by the reset below.
  prefs.setApnsTokenUpdate(0, account);
  prefs.setPushKitTokenUpdate(0, account);
  resetAccountParameters(account, haveUUIDChange);
  addAccountNameToInAppAccounts(account);
}

// Stores a web sign-in and returns true only when the token, the UUID, the key reset and the
// account list were all taken. Unlike setLoginParmsByResponse(), it reads "userName" and "userId",
// and it leaves phone, email, nickname, avatar key and competence as they were stored before.
bool LoginManager::setWebLoginParmsByData(const QJsonObject& data, const QString& uuid, bool haveUUIDChange) {
  const QString account = textOf(data.value(QStringLiteral("userName")));
  if (account.isEmpty()) {
    DLogWarn("sign-in claims name no account");
    return false;
  }
  AccountPreferenceManager& prefs = AccountPreferenceManager::instance();
  // A keychain that refuses the token stops here: the account must not join the in-app accounts
  // with nothing to sign in with at the next start.
  if (!prefs.setToken(textOf(data.value(QStringLiteral("token"))), account) || !prefs.setUUID(uuid, account)) {
    DLogError("sign-in of %@: the keychain did not take the token", account);
    return false;
  }
  prefs.setAccountID(platform::checkedInt64(data.value(QStringLiteral("userId"))).value_or(-1), account);
  prefs.setApnsTokenUpdate(0, account);
  prefs.setPushKitTokenUpdate(0, account);
  // The reset comes before the account joins the list, so an account whose old keys could not be
  // cleared is not added by this sign-in.
  const bool keysReset = resetAccountParameters(account, haveUUIDChange);
  if (keysReset) addAccountNameToInAppAccounts(account);
  // The list is read back to learn whether the account really got into it. An account that was
  // listed before this sign-in also passes this test, but only if its keys were reset.
  if (!keysReset || !checkAccountNameIsInAppAccounts(account)) {
    DLogError("sign-in of %@: the keychain did not take the account's keys or the account list", account);
    return false;
  }
  return true;
}

// Puts an account back to the state of a fresh sign-in while keeping its token, UUID and id. The
// result speaks only for the key pair: without a UUID change it is always true, and with one both
// keys must be taken. If the private key is refused, the public key is not tried.
bool LoginManager::resetAccountParameters(const QString& account, bool haveUUIDChange) {
  AccountPreferenceManager& prefs = AccountPreferenceManager::instance();
  prefs.setPhotoKeyLastUpdateTimeInterval(0, account);
  prefs.setDisplayNameLastUpdateTimeInterval(0, account);
  prefs.setKeepPrivateFromPhoneContact(false, account);
  prefs.setLastSysAnnounceID(-1, account);
  prefs.setLastPersonalAnnounceID(-1, account);
  prefs.setLastRemoteControlID(-1, account);
  prefs.setLastSysRemoteControlID(-1, account);
  // With this time at 0, accountIsReady() fails, so the engine is not started for the account
  // until a contact sync has set it again.
  prefs.setContactListUpdate(0, account);
  prefs.setMuteListUpdate(0, account);
  prefs.setDoNotSendReadedMemberListUpdate(0, account);
  prefs.setDoNotSendReadedEnable(-1, account);
  prefs.setGroupListUpdateTime(0, account);
  prefs.setDuedateUpdate(0, account);
  // Only a new UUID brings the notification choices back to their defaults; signing in again under
  // the same one keeps what the user set.
  if (haveUUIDChange) {
    prefs.setNotificationEnable(true, account);
    prefs.setNotificationSoundIndex(1, account);
    prefs.setInAppNotificationSoundEnable(true, account);
    prefs.setInAppNotificationVibrateEnable(true, account);
  }
  // The old device's key pair must not outlive its identity.
  const bool keysReset = !haveUUIDChange || (prefs.setDefaultPrikey(QStringLiteral(""), account) &&
                                             prefs.setDefaultPubkey(QStringLiteral(""), account));
  // While this is 0, a connect attempt skips checkDefaultKeyStatus() and the PQ key check, and
  // accountIsReady() stays false.
  prefs.setHashKeyUpdate(0, account);
  DNMRMediaFileManager::instance().createAccountMediaFileFolder(account);
  return keysReset;
}

// --- Own avatar ---

bool LoginManager::setLoginPhotoKey(const QString& photoKey) {
  return setLoginPhotoKey(photoKey, loginAccountName());
}

// The result says only whether the preference took the key. For an empty key the cached image is
// removed either way.
bool LoginManager::setLoginPhotoKey(const QString& photoKey, const QString& account) {
  const bool stored = AccountPreferenceManager::instance().setPhotoKey(photoKey, account);
  // No avatar any more: the cached own image must not be shown again.
  if (photoKey.isEmpty())
    DNMRMediaFileManager::instance().removeImageForKey(DNMRMediaFileManager::getProfilePhotoFileName());
  return stored;
}

// --- Switching ---

bool LoginManager::switchAccount(const QString& account) {
  // Only a null name is turned away here; a name that is empty but not null is left to the account
  // list check below.
  if (account.isNull()) return false;
  DLogInfo("Switch %@", account);
  // Checked before disconnecting, so a request for an unknown account leaves the running session
  // untouched.
  if (!checkAccountNameIsInAppAccounts(account)) {
    DLogWarn("Switch account fail, %@ is not in app accounts", account);
    return false;
  }
  // Must come before the name changes. It ends the old connection chain and sets it idle;
  // otherwise connectToServer() below could merely join an attempt already under way, and the old
  // account's engine would still be running.
  disconnectServer();
  const QString previous = loginAccountName();
  if (!setLoginAccountName(account)) {
    // Current in memory only, the account would be gone at the next start: keep the previous one.
    DLogError("Switch account fail, the keychain did not take %@", account);
    setLoginAccountName(previous);
    // The connection was already dropped above, so a failed switch has to bring the previous
    // account's back. With no previous account there is nothing to reconnect.
    if (!previous.isEmpty()) connectToServer();
    return false;
  }
  // Both flags are set before the notification is posted, so an observer that looks at them finds
  // them raised.
  DataBaseManager::instance().setChatRoomDataUpdate(true);
  DataBaseManager::instance().setContactDataUpdate(true);
  connectToServer();
  platform::NotificationCenter::defaultCenter().post(foundation::kChatlistDataUpdateNotification);
  return true;
}

// --- Logout ---

void LoginManager::logoutAndClearToken() {
  // Raised before anything else, so that a token refusal arriving during the logout finds it set
  // in apiReceiveTokenFail() and does not end the session a second time.
  needLogout_.store(true);
  disconnectServer();
  clearToken();
  checkNeedLogout();
}

// Differs from clearTokenNotLogout() only in raising the flag. Nothing is announced until
// checkNeedLogout() is called.
void LoginManager::clearToken() {
  clearTokenNotLogout();
  needLogout_.store(true);
}

void LoginManager::clearTokenNotLogout() {
  clearTokenNotLogout(loginAccountName());
}

// Removes what the sign-in gave but keeps the UUID, the account id, the key pair and the place in
// the account lists, so local data can still be found and unlinked afterwards.
void LoginManager::clearTokenNotLogout(const QString& account) {
  if (account.isEmpty()) return;
  AccountPreferenceManager& prefs = AccountPreferenceManager::instance();
  prefs.setToken(QStringLiteral(""), account);
  prefs.setLoginExpriedDate(QDateTime(), account);
  prefs.setLoginVerifyCode(QStringLiteral(""), account);
  prefs.setCompetence(0, account);
  prefs.setPhotoKeyLastUpdateTimeInterval(0, account);
  prefs.setDisplayNameLastUpdateTimeInterval(0, account);
}

void LoginManager::checkNeedLogout(const QString& reason) {
  // The flag is read and not lowered, so each further call while it is up posts another
  // notification.
  if (!needLogout_.load()) return;
  QVariantMap info{{QStringLiteral("needlogout"), 1}};
  if (!reason.isEmpty()) info.insert(QString::fromLatin1(kLogoutReasonKey), reason);
  // Posted from the main queue with its own copy of the info, so callers on other threads do not
  // run the observers themselves and must not expect them to have finished on return.
  platform::DispatchQueue::main()->async([info] {
    platform::NotificationCenter::defaultCenter().post(foundation::kUserLogoutNotification, QVariant(), info);
  });
}

void LoginManager::talkServerLogoutCompletion(const std::function<void()>& /*completion*/) {
  const QString account = loginAccountName();
  DLogInfo("LOGOUT %s accoutName: %@", "talkServerLogoutCompletion", account);
  // The token is read now: callers may delete it right after this returns.
  const QString base64Token = QString::fromLatin1(token().toUtf8().toBase64());
  // The reply is only logged. The local logout goes on without waiting for it, so a server that
  // cannot be reached does not keep the user signed in.
  api::AccountCalls::instance().logoutDeviceBase64Token(
      base64Token, account, getWebLoginDeviceId(),
      [](const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
        const QString answer = error ? QStringLiteral("error %1").arg(error->code)
                                     : QStringLiteral("status %1").arg(api::replyStatus(data.json));
        DLogInfo("LOGOUT %s logoutDeviceBase64Token response: %@", "talkServerLogoutCompletion", answer);
      });
}

void LoginManager::logoutCurrentAccount(bool deleteLocalData) {
  // Taken before the logout, because the notification posted by logoutAndClearToken() may already
  // have changed the current account by the time brokenLinkAccount() needs the name.
  const QString account = loginAccountName();
  // The server must get the logout with the token before anything local is deleted, and the
  // engine must stop before the account's database file goes.
  talkServerLogoutCompletion();
  logoutAndClearToken();
  brokenLinkAccount(account, deleteLocalData);
}

// Ends the session without touching the token; a caller that wants it gone clears it afterwards,
// as apiReceiveTokenFail() does.
void LoginManager::serverLogout(const QString& account, const QString& reason) {
  DLogInfo("%s", "serverLogout");
  needLogout_.store(true);
  disconnectServer();
  // The check answers before it returns, so the account is unlinked before the logout is
  // announced. As it answers with the kept state, the unlink is not forced: the data stays and the
  // account moves to the accounts awaiting a remote deletion check.
  accountRemoteDeleteCheck(
      account, [this, account](qint64 code) { brokenLinkAccount(account, code == kRemoteDeleteStateDeleted); });
  checkNeedLogout(reason);
}

// Turns refused requests into a single logout. If three requests of the current account fail
// together, the first exchange gets false and goes on, and the other two get true and return.
void LoginManager::apiReceiveTokenFail(const QVariantMap& userInfo) {
  const QString account = userInfo.value(QStringLiteral("accountName")).toString();
  const QString current = loginAccountName();
  // A late refusal for an account that has since been switched away from must not end the session
  // of the one now current.
  if (account.isEmpty() || account != current) return;
  // The poll, its pages and the socket may all be refused at once; the session ends once.
  if (needLogout_.exchange(true)) return;
  serverLogout(current, QString::fromLatin1(kLogoutReasonTokenRefused));
  // The refused token goes with the session: kept, the next start would sign in with it and be
  // logged out again at once. Named, as the logout just posted may already have ended the sign-in.
  clearTokenNotLogout(current);
}

void LoginManager::accountRemoteDeleteCheck(const QString& account,
                                            const std::function<void(qint64 code)>& completion) {
  DLogInfo("%s account %@ uuid is %@", "accountRemoteDeleteCheck", account,
           AccountPreferenceManager::instance().getUUIDByAccountName(account));
  if (completion) completion(kRemoteDeleteStateKept);
}

// --- Unlinking ---

void LoginManager::brokenLinkAccount(const QString& account, bool needForceDelete) {
  if (account.isNull()) return;
  DLogInfo("%s accountName %@ forcedelete %@", "brokenLinkAccount", account,
           QString::fromLatin1(yesNo(needForceDelete)));
  // An account in neither list has already been dealt with, which makes repeated calls harmless.
  // For example, an unforced call moves an account to the second list, a later forced call still
  // finds it there and wipes it, and a third returns here.
  if (!checkAccountNameIsInAppAccounts(account) && !checkAccountNameIsInNeedCheckRemoteDeleteAccounts(account)) return;
  if (needForceDelete) {
    AccountPreferenceManager::instance().deleteAccountPreference(account);
    DNMRMediaFileManager::instance().deleteAccountMediaFileFolder(account);
    DataBaseManager::instance().deleteDBByAccountName(account);
    // The lists are changed only after the deletions, so a wipe that is cut short leaves the
    // account listed and a later call can get past the check above.
    deleteAccountNameFromNeedCheckRemoteDeleteAccounts(account);
  } else {
    // Added here before it leaves the in-app list below, so the account's remaining data does not
    // pass through a moment when neither list names it.
    addAccountNameToNeedCheckRemoteDeleteAccounts(account);
  }
  deleteAccountNameFromInAppAccounts(account);
}

void LoginManager::brokenLinkAllInAppsAccountsNeedForceDelete(bool needForceDelete) {
  DLogInfo("%s", "brokenLinkAllInAppsAccountsNeedForceDelete");
  // The loop walks its own copy of the names, since brokenLinkAccount() changes the stored list on
  // the way.
  for (const QString& account : inAppAccounts().value_or(QStringList())) brokenLinkAccount(account, needForceDelete);
  // Read only after the first loop, so in an unforced run it can already hold the accounts that
  // loop has just moved.
  for (const QString& account : needCheckRemoteDeleteAccounts().value_or(QStringList()))
    brokenLinkAccount(account, needForceDelete);
  setLoginAccountName(QStringLiteral(""));
}

void LoginManager::deleteAllAccountDBMediaFileAndResetParameters() {
  for (const QString& account : inAppAccounts().value_or(QStringList())) {
    DNMRMediaFileManager::instance().deleteAccountMediaFileFolder(account);
    DataBaseManager::instance().deleteDBByAccountName(account);
    // Must follow the deletion, as the reset creates the media folder anew. The accounts stay
    // listed with their tokens, but their update times are back at 0, so the next connect attempt
    // has to refresh them before the engine starts.
    resetAccountParameters(account, true);
  }
}

// --- Remote deletion ---

void LoginManager::inAppAccountsRemoteDeleteCheck() {
  for (const QString& account : allKnownAccounts()) checkIsClear(account);
}

void LoginManager::checkIsClear(const QString& account) {
  if (account.isEmpty()) return;
  const qint64 userId = AccountPreferenceManager::instance().getAccountID(account);
  const QString deviceId = getWebLoginDeviceId();
  // The question needs both a user id and a device id. Sign-in stores -1 when the reply had no
  // usable id, so such an account is skipped and keeps its data.
  if (userId == 0 || userId == -1 || deviceId.isEmpty()) {
    DLogWarn("checkIsClear fail %@ %@", userId, deviceId);
    return;
  }
  api::AccountCalls::instance().checkWebLoginDeviceIsClearDeviceId(
      deviceId, QVariant(userId),
      [account](const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
        // A failed request says nothing about the device, so the account is left alone.
        if (error) return;
        const QJsonObject reply = data.object();
        // Deleting data takes a clear yes: status 1 and a JSON true. A missing "isClear", a number
        // 1 or the text "true" all read as false here.
        const bool cleared = api::replyStatus(data.json) == 1 && reply.value(QStringLiteral("isClear")).toBool();
        platform::DispatchQueue::main()->async([account, cleared] {
          DLogInfo("checkIsClear %@ isClear %@", account, QString::fromLatin1(yesNo(cleared)));
        });
        // The wipe waits on the keychain and the account's files, which the GUI thread must not;
        // one at a time, as several accounts may be answered at once.
        if (cleared) unlinkQueue()->async([account] { instance().brokenLinkAccount(account, true); });
      });
}

// --- Hooks ---

void LoginManager::registerSessionHooks() {
  // Registers its observers once per process, so calling this method again does not double them.
  observeSessionEvents();
  DNMRLogManager::setAccountNameProvider([] { return instance().loginAccountName(); });
  KeyExchangeManager::setServerLogoutHandler([](const QString& account) { instance().serverLogout(account); });
  engine::SocketSessionActions actions;
  // The hooks look up the session manager when they are called, so the servicer needs no pointer
  // to it.
  actions.getWebLoginDeviceId = [] { return instance().getWebLoginDeviceId(); };
  actions.serverLogout = [](const QString& account) { instance().serverLogout(account); };
  actions.brokenLinkAccount = [](const QString& account, bool needForceDelete) {
    instance().brokenLinkAccount(account, needForceDelete);
  };
  BVSocketServicer::setSessionActions(std::move(actions));

  // The token outlives the call so that the next registration can find the observer of the last
  // one; the mutex keeps two registrations from both adding theirs.
  static std::mutex observerMutex;
  static std::optional<platform::NotificationCenter::ObserverToken> tokenFailObserver;
  std::lock_guard<std::mutex> guard(observerMutex);
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  // Without this, a second registration would leave two observers and run the handler twice for
  // each refused token.
  if (tokenFailObserver) center.removeObserver(*tokenFailObserver);
  tokenFailObserver =
      center.addObserver(foundation::kApiReceiveTokenFailNotification, QVariant(), nullptr,
                         [](const platform::Notification& note) { instance().apiReceiveTokenFail(note.userInfo); });
}

// The answer depends on the environment alone: on staging it is true for every account, elsewhere
// for none.
bool LoginManager::isAccountInWhiteList(const QString& /*accountName*/) {
  return api::DomainConfig::instance().getEnv() == api::kDomainEnvStaging;
}
