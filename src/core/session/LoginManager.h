#pragma once
// The current account's session. For now this holds only what every record and the database
// manager need: the signed-in account's name (kept in memory, stored in the keychain when set and
// restored from it when the manager is made) and the device identity of that account. The
// sign-in work itself (login, token, status, socket state) joins this class later.
#include <QString>
#include <mutex>

class LoginManager {
 public:
  // Keychain account (service Keychain::getServiceName()) of the signed-in account's name.
  static constexpr const char* kLoginAccountKeychainAccount = "K_LOGIN_ACCOUNT_NAME";

  static LoginManager& instance();

  // The signed-in account's name; null or empty when nobody is signed in. No side effects; safe
  // from any thread.
  QString loginAccountName() const;
  // Keeps the name and stores it in the keychain (an empty or null name removes the item); false
  // when the keychain could not take the change (the name is kept in memory anyway).
  bool setLoginAccountName(const QString& name);

  // The device UUID kept for the signed-in account in the preference store; "" when none.
  QString loginUUID() const;
  // The signed-in account's login token (keychain "K_PREF_TOKEN" of the account); "" when none.
  QString token() const;
  // The signed-in account's numeric user id; -1 when none is stored.
  qint64 user_id() const;

  // Login status: 0 none, 1 the engine's new-message poll failed, 2 it succeeded, 3 no network.
  static constexpr const char* kLoginStatusChangeNotification = "D_NOTIFICATION_LOGIN_STATUS_CHANGE";
  quint64 loginStatus() const;
  // A change is logged with the status's name and posted as "D_NOTIFICATION_LOGIN_STATUS_CHANGE"
  // on the calling thread; the same value again does nothing.
  void setLoginStatus(quint64 status);
  // "ServerLoginStatusFailed", "ServerLoginStatusOK", "ServerLoginStatusNoNetwork", else
  // "ServerLoginStatusNone".
  static QString getServerLoginString(quint64 status);

  // --- Operations that reach the engine, the service and the interface. Defined in core/signin
  // (library dnmr_core_signin, above the engine); only code linked with it may call them. ---

  // The interface text for a failed request's code: -1009 no network, -1004 server unavailable,
  // -599 time-out, anything else the unknown-error text with the code.
  static QString getErrorMsgFromState(qint64 code);

 private:
  LoginManager();
  mutable std::mutex mutex_;
  QString loginAccountName_;
  quint64 loginStatus_ = 0;
};
