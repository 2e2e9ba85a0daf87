#pragma once
// The session manager: which account is current, its login status, the accounts signed in on
// this computer and those still to be checked for remote deletion, this installation's device id.
//
// Where the class lives:
//   core/session/LoginManager.cpp          state, per-account accessors, the two account lists
//   core/signin/LoginManagerAccounts.cpp   sign-in results, switching, logout, unlinking, hooks
//   core/signin/LoginManagerInterface.cpp  interface services (error texts, notification
//                                          routing, feedback and group-photo uploads)
//   core/signin/LoginManagerConnect.cpp    the connection chain, retries, token and profile
//                                          refresh, socket, reachability, activation and wake
//   core/signin/LoginManagerKeySync.cpp    the phone's key archive, the default key pair check
// Only code linked with dnmr_core_signin may call the second group of declarations below.
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/Error.h"

namespace api {
class UploadTask;
struct FeedbackAttachment;
struct ReplyData;
struct HttpResponse;
}  // namespace api

class LoginManager {
 public:
  // Keychain account (service Keychain::getServiceName()) of the signed-in account's name.
  static constexpr const char* kLoginAccountKeychainAccount = "bG9naW5pZA=";
  // Where earlier versions kept it; read once, moved to the item above and removed.
  static constexpr const char* kOldLoginAccountKeychainAccount = "K_LOGIN_ACCOUNT_NAME";
  // User-defaults keys (application-wide).
  static constexpr const char* kWebLoginDeviceIdKey = "K_PREF_WEB_LOGIN_DEVICE_ID";
  static constexpr const char* kAutoLoginKey = "K_PREF_AUTO_LOGIN";
  static constexpr const char* kServerUMEndDateKey = "ServerUMEndDate";

  static LoginManager& instance();

  // The current account's name as stored in the keychain, moving a name left under the old
  // keychain account to the new one (the old item is removed). "" when none.
  static QString migrateStoredLoginAccountName();

  // The signed-in account's name; empty when nobody is signed in. Safe from any thread.
  QString loginAccountName() const;
  // Keeps the name and stores it in the keychain (the empty name removes the item, so nobody is
  // current after a restart); a non-empty name clears needLogout. A null name changes nothing and
  // answers false. False too when the keychain could not take the change (the name is kept in
  // memory anyway).
  bool setLoginAccountName(const QString& name);

  // A logout is pending; checkNeedLogout() then posts "userLogout".
  bool needLogout() const { return needLogout_.load(); }
  void setNeedLogout(bool value) { needLogout_.store(value); }
  // Plain flags no operation of the class consults.
  bool permissionLogout() const { return permissionLogout_.load(); }
  void setPermissionLogout(bool value) { permissionLogout_.store(value); }
  bool keepPrivateFromPhoneContacts() const { return keepPrivateFromPhoneContacts_.load(); }
  void setKeepPrivateFromPhoneContacts(bool value) { keepPrivateFromPhoneContacts_.store(value); }
  // A newer application version is offered (setter among the interface services).
  bool haveNewVersionInStore() const { return haveNewVersionInStore_.load(); }

  // --- The two account lists: the in-app accounts (signed in on this computer, in order of
  // first sign-in; keychain) and the accounts unlinked with their data kept, still to be checked
  // for remote deletion (user defaults). Every read-change-write of a list holds one lock, so
  // changes from different threads never lose each other. A list reads as none when empty. ---
  std::optional<QStringList> inAppAccounts() const;
  void setInAppAccounts(const std::optional<QStringList>& accounts);
  std::optional<QStringList> needCheckRemoteDeleteAccounts() const;
  void setNeedCheckRemoteDeleteAccounts(const std::optional<QStringList>& accounts);
  // Exact, case-sensitive comparison; false for a null name.
  bool checkAccountNameIsInAppAccounts(const QString& name) const;
  // The edition test of the newer call generation: true in the staging deployment, whatever the
  // account (defined with the sign-in operations, which reach the deployment settings).
  static bool isAccountInWhiteList(const QString& accountName);
  void addAccountNameToInAppAccounts(const QString& name);
  // Removes the first equal name; an emptied list is stored as none.
  void deleteAccountNameFromInAppAccounts(const QString& name);
  bool checkAccountNameIsInNeedCheckRemoteDeleteAccounts(const QString& name) const;
  void addAccountNameToNeedCheckRemoteDeleteAccounts(const QString& name);
  void deleteAccountNameFromNeedCheckRemoteDeleteAccounts(const QString& name);
  // Both lists joined, duplicates dropped, in-app accounts first.
  QStringList allKnownAccounts() const;
  // How often the name joined the in-app accounts in this run (memory only): a sign-in after the
  // account was removed from them changes it, which is how the database tells an account that
  // signed in again from one whose data was deleted and that is gone.
  quint64 inAppAccountAdditions(const QString& name) const;

  // --- Application-wide values ---
  // The device id the server gave this installation; "" when none. A null id removes it.
  QString getWebLoginDeviceId() const;
  bool setWebLoginDeviceId(const QString& deviceId);
  // Automatic login; false when never set.
  bool getAutoLoginEnable() const;
  bool setAutoLoginEnable(bool enable);
  // End of a server-announced period: the value set in this run, else the stored one. Setting
  // none removes the stored value and keeps the one of this run.
  std::optional<QDateTime> serverUMEndDate() const;
  void setServerUMEndDate(const std::optional<QDateTime>& date);
  // True when an end date is set and now is not later than it.
  bool checkCurrentTimeIsServerUM() const;

  // Lower-case hex SHA-1 of a fresh UUID's text: 40 characters.
  static QString getNewUUID();
  // The device UUID stored for the known account a login key (account name, e-mail address or
  // phone number) designates; a fresh getNewUUID() when none matches or it has none stored.
  static QString getUUIDFromLoginKey(const QString& loginKey);

  // The device UUID kept for the signed-in account in the preference store; "" when none.
  QString loginUUID() const;
  // The signed-in account's login token (keychain "K_PREF_TOKEN" of the account); "" when none.
  QString token() const;
  // The signed-in account's numeric user id; -1 when none is stored.
  qint64 user_id() const;
  // The current account's values in the preference store (defaults as the store answers them).
  bool setLoginUUID(const QString& uuid);
  qint64 loginCompetence() const;
  bool setLoginCompetence(qint64 competence);
  QString loginPhotoKey() const;
  QString loginPhotoKeyByAccountName(const QString& account) const;
  // Stores the avatar key; the empty key also drops the cached own image. Defined in core/signin
  // (it reaches the media file manager's image cache).
  bool setLoginPhotoKey(const QString& photoKey);
  bool setLoginPhotoKey(const QString& photoKey, const QString& account);
  QString loginDisplayName() const;
  bool setLoginDisplayName(const QString& name);
  QString loginAccountEmail() const;
  bool setLoginAccountEmail(const QString& email);
  QString loginStatusMessage() const;
  bool setLoginStatusMessage(const QString& message);
  // The key archive's password (a secret: never log it).
  QString loginVerifyCode() const;
  bool setLoginVerifyCode(const QString& code);
  QDateTime loginExpireDate() const;  // invalid when unset
  bool setLoginExpireDate(const QDateTime& date);
  double userPhotoUpdated() const;
  bool setUserPhotoUpdated(double time);
  double userNicknameUpdated() const;
  bool setUserNicknameUpdated(double time);
  qint64 isExpireToken() const;
  bool setIsExpireToken(qint64 value);

  // Login status: 0 none, 1 the engine's new-message poll failed, 2 it succeeded, 3 no network.
  quint64 loginStatus() const;
  // A change is logged with the status's name and posted as "D_NOTIFICATION_LOGIN_STATUS_CHANGE"
  // on the calling thread; the same value again does nothing.
  void setLoginStatus(quint64 status);
  // "ServerLoginStatusFailed", "ServerLoginStatusOK", "ServerLoginStatusNoNetwork", else
  // "ServerLoginStatusNone".
  static QString getServerLoginString(quint64 status);

  // --- Operations that reach the engine, the service and the interface. Defined in core/signin
  // (library dnmr_core_signin, above the engine); only code linked with it may call them. ---

  // --- Sign-in results, switching, logout ---
  // "reason" of a "userLogout" that ended the session because the service refused the token.
  static constexpr const char* kLogoutReasonKey = "reason";
  static constexpr const char* kLogoutReasonTokenRefused = "tokenRefused";
  // Remote-delete state answered by accountRemoteDeleteCheck(): 601 deleted, 602 not deleted.
  static constexpr qint64 kRemoteDeleteStateDeleted = 601;
  static constexpr qint64 kRemoteDeleteStateKept = 602;

  // Store a sign-in reply (password login) or the token claims (QR login) for the account they
  // name, reset its bookkeeping and add it to the in-app accounts. It is not made current here.
  // The claims' form answers false when the keychain refused the token, the device UUID, the
  // key reset or the account list (it stops at the first refusal), or when they name no account.
  void setLoginParmsByResponse(const QJsonObject& response, const QString& uuid, bool haveUUIDChange);
  bool setWebLoginParmsByData(const QJsonObject& data, const QString& uuid, bool haveUUIDChange);
  // Zeroes the account's sync bookkeeping (and its notification settings and default key pair
  // when the device UUID changed), then makes its media folders. False when the keychain refused
  // the key pair's reset.
  bool resetAccountParameters(const QString& account, bool haveUUIDChange);
  // Makes an in-app account current and connects; false (nothing changed) for any other name,
  // and when the keychain does not take the name (the previous account stays current).
  bool switchAccount(const QString& account);
  // Local logout: the token is cleared, "userLogout" posted; the account stays current.
  void logoutAndClearToken();
  // Forget the current account's session values, marking a logout / leaving the mark alone.
  void clearToken();
  void clearTokenNotLogout();
  // The same for a named account, whichever is signed in by then.
  void clearTokenNotLogout(const QString& account);
  // Posts "userLogout" on the main queue when a logout is pending, with the reason when given.
  void checkNeedLogout(const QString& reason = {});
  // Tells the server this device logs out, with the current token as it is at this call. The
  // answer is only logged; the completion is kept for the callers' form and never called.
  void talkServerLogoutCompletion(const std::function<void()>& completion = {});
  // The logout the main window and the idle check ask for: the server logout goes out first,
  // while the token is still stored, then the current account is unlinked (deleting its local
  // data when asked) and logged out locally.
  void logoutCurrentAccount(bool deleteLocalData);
  // Logout demanded by the server: disconnect, unlink as the remote-delete state says (its data
  // kept), post "userLogout" (with the reason when given). The token is not cleared.
  void serverLogout(const QString& account, const QString& reason = {});
  // Observer of "D_NOTIFICATION_API_RECEIVE_TOKEN_FAIL": a server logout of the current account
  // with reason kLogoutReasonTokenRefused, once: refusals that arrive after it are ignored. The
  // refused token is cleared as a logout clears it (clearTokenNotLogout), so that the next start
  // shows the login window.
  void apiReceiveTokenFail(const QVariantMap& userInfo);
  // Answers 602 (not deleted) at once; asks no server.
  void accountRemoteDeleteCheck(const QString& account, const std::function<void(qint64 code)>& completion);
  // Removes a known account from the in-app accounts; with force its preferences, keychain items,
  // media folders and database file are deleted, else it waits on the remote-delete check list.
  // Blocks on the keychain and the account's files.
  void brokenLinkAccount(const QString& account, bool needForceDelete);
  // Unlinks every in-app account, then every account on the check list; nobody is current after.
  void brokenLinkAllInAppsAccountsNeedForceDelete(bool needForceDelete);
  // Deletes the media folders and database file of every in-app account and resets it.
  void deleteAllAccountDBMediaFileAndResetParameters();
  // Asks the server, for every known account, whether this device was cleared.
  void inAppAccountsRemoteDeleteCheck();
  // The answer is logged on the main queue; a cleared account is unlinked with its data deleted
  // on the unlink queue, never on the GUI thread.
  void checkIsClear(const QString& account);
  // Registers the session with the subsystems below it: the log archive's account name, the key
  // check's server logout, the web socket's device logout and removal, the token-failure
  // observer. Call once at start; again replaces the same registrations.
  static void registerSessionHooks();

  // --- Interface services ---
  // The interface text for a failed request's code: -1009 no network, -1004 server unavailable,
  // -599 time-out, anything else the unknown-error text with the code.
  static QString getErrorMsgFromState(qint64 code);
  // Routes a clicked desktop notification ({"sender", "type"}) to its chat through
  // "localNotificationProcess", posted on the main queue once the contact and room exist, or the
  // group is found (each read or made off the main thread).
  void viewcontrollerActionFromNotificationData(const QVariantMap& data);
  // Sends the feedback form as the current account. The completion gets the error's code, the
  // HTTP status of a refused upload, or the reply's "status" with the reply.
  using FeedbackCompletion = std::function<void(qint64 code, const std::optional<QJsonObject>& reply)>;
  std::shared_ptr<api::UploadTask> sendFeedbackToServer(const QString& subject, const QString& comment,
                                                        const QList<api::FeedbackAttachment>& attachments,
                                                        const std::function<void(qint64, qint64)>& progress,
                                                        FeedbackCompletion completion);
  // Uploads a group photo as the current account; the completion is the upload call's own.
  using UploadCompletion = std::function<void(const api::ReplyData& data, const api::HttpResponse& response,
                                              const std::optional<platform::Error>& error)>;
  void uploadChatRoomPhoto(const QByteArray& data, bool isAsync, qint64 chatRoomID, UploadCompletion completion);
  // A change posts "D_NOTIFICATION_UPDATE_TABBAR_APPICON_BADGE" on the calling thread first.
  void setHaveNewVersionInStore(bool value);

  // --- Connecting and staying connected ---
  // Queue label of the connection sequence.
  static constexpr const char* kConnectionQueueLabel = "DNMR.Manager.Login.Con";
  // Queue label of the wipes of devices the service cleared.
  static constexpr const char* kUnlinkQueueLabel = "DNMR.Manager.Login.Unlink";
  // User-defaults key of the last v5 profile refresh ("%@": the account), network-clock seconds.
  static constexpr const char* kProfileUpdateTimeKey = "ProfileUpdateTime_%@";

  // Observes the socket reports, reachability, activation and the machine's sleep and wake
  // (what the manager's making does in the system; it needs the engine, so it lives here). Call
  // once at start; again does nothing.
  static void observeSessionEvents();
  // Brings the current account's session up on the connection queue and returns at once. One
  // chain of attempts per process: a call while an attempt runs or a retry waits joins that
  // chain, so the engine is never started twice; disconnectServer() ends the chain.
  void connectToServer();
  // Stops every account's engine and the pending connection chain.
  void disconnectServer();
  // Socket state: 3 not configured, 0 disconnected, 2 connected, 4 failed.
  int mqttState() const { return mqttState_.load(); }
  static constexpr int kSocketConnected = 2;
  // Consecutive attempts that found the account not ready, 0 to 5.
  int failedTime() const { return failedTime_.load(); }
  // The last reachability answer.
  bool networkReachable() const { return networkReachable_.load(); }
  // The service, not the network, is what fails: the system reports the network reachable while
  // the web socket is not connected (refused, timed out or dropped).
  bool serviceUnreachable() const { return networkReachable() && mqttState() != kSocketConnected; }
  void setNetworkReachable(bool reachable) { networkReachable_.store(reachable); }
  // Observers (public so the application and tests can drive them).
  void mqttStatusNotif(const QVariantMap& userInfo);
  void onReachabilityChanged(bool reachable);
  void appDidBecomeActive();
  void receiveWakeNote(const QString& name);
  // Daily refreshes the shell calls at every activation.
  void checkNeedChangeToken();
  void checkNeedGetProfileV5();
  // Server refreshes of an account's values.
  void getUserProfile(const QString& accountName);
  void getUserProfileV5(const QString& accountName);
  void getBindingPhone(const QString& accountName);
  void refreshJWTToken(const QString& accountName);
  bool isTokenUpdating() const { return isTokenUpdating_.load(); }

  // The work a socket connect redoes, owned by subsystems built later (sending reprocessing,
  // the receive servicer's redo); each runs when set, in this order.
  struct ReconnectRedoHandlers {
    std::function<void()> reprocessPersistentMessages;  // one-to-one sending
    std::function<void()> reprocessGroupMessages;       // group sending
    std::function<void(const QString& account)> redoMessageReceive;
  };
  // Each subsystem fills its own handler; an empty function removes it. Any thread.
  static void setReconnectRedoHandlers(ReconnectRedoHandlers handlers);
  static void setReprocessPersistentMessagesHandler(std::function<void()> handler);
  static void setReprocessGroupMessagesHandler(std::function<void()> handler);
  static void setRedoMessageReceiveHandler(std::function<void(const QString& account)> handler);
  static ReconnectRedoHandlers reconnectRedoHandlers();
  // Tests: the length of one retry second (the delays are 1, 2, 4, 8, 16 of it), and an observer
  // of every retry scheduled (its delay in those units).
  static void setRetryUnitForTesting(std::chrono::milliseconds unit);
  static void setRetryObserverForTesting(std::function<void(int units)> observer);
  void resetFailedTimeForTesting() { failedTime_.store(0); }

  // --- Key sync ---
  // Imports the current account's key archive when its key-sync flag is 0 and no import runs.
  void checkSyncKey();
  // Fetches the archive the phone prepared and imports it.
  void syncKeyByAPI();
  // Refreshes the account's published default key and self-tests the pair; logs out on failure.
  // Waits for the server, so it runs on background queues only.
  void checkDefaultKeyStatus(const QString& accountName);
  // Whether the sign-in of an account needs the two-factor code (true) and an error text or
  // null; the completion runs on the main queue.
  void checkNeedShowVerify(const QString& accountName, qint64 userID, const QString& token,
                           std::function<void(bool needVerify, const QString& error)> completion);
  // A key sync is running.
  bool checkingSyncKey() const { return checkingSyncKey_.load(); }
  void setCheckingSyncKey(bool value) { checkingSyncKey_.store(value); }
  // Encrypts "1234" with the public key body and decrypts it with the private key body.
  static bool testRSAKeyPair(const QString& publicKey, const QString& privateKey);

 private:
  LoginManager();
  // Session state.
  mutable std::mutex mutex_;
  QString loginAccountName_;
  quint64 loginStatus_ = 0;
  std::atomic<bool> needLogout_{false};
  std::atomic<bool> permissionLogout_{false};
  std::atomic<bool> keepPrivateFromPhoneContacts_{false};
  std::atomic<bool> haveNewVersionInStore_{false};
  std::optional<QDateTime> serverUMEndDate_;  // under mutex_
  // Held across every read-change-write of the two account lists.
  mutable std::mutex accountListsMutex_;
  QHash<QString, quint64> inAppAdditions_;  // under accountListsMutex_

  // --- Connecting and staying connected (fields) ---
  struct ConnectChain;
  ConnectChain& connectChain();
  void runConnectAttempt(quint64 generation);
  bool accountIsReady(const QString& account);
  std::atomic<int> mqttState_{0};
  std::atomic<int> failedTime_{0};
  std::atomic<bool> networkReachable_{true};
  std::atomic<bool> isTokenUpdating_{false};

  // --- Key sync (fields) ---
  void importSyncDocument(const QString& account, const QString& document);
  void failKeySync(const QString& account, bool fetched);
  std::atomic<bool> checkingSyncKey_{false};
};
