#include "core/session/LoginManager.h"

#include "core/foundation/Log.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/Keychain.h"
#include "platform/NotificationCenter.h"

using platform::Keychain;

LoginManager& LoginManager::instance() {
  static LoginManager manager;
  return manager;
}

LoginManager::LoginManager() {
  // The session of the previous run, if one was left signed in.
  const Keychain::ReadResult stored =
      Keychain::readPassword(Keychain::getServiceName(), QString::fromLatin1(kLoginAccountKeychainAccount));
  if (stored.status == Keychain::Status::Found) loginAccountName_ = QString::fromUtf8(stored.secret);
}

QString LoginManager::loginAccountName() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return loginAccountName_;
}

bool LoginManager::setLoginAccountName(const QString& name) {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    loginAccountName_ = name;
  }
  const QString account = QString::fromLatin1(kLoginAccountKeychainAccount);
  if (name.isEmpty())
    return Keychain::deletePassword(Keychain::getServiceName(), account) != Keychain::Status::Unavailable;
  return Keychain::savePassword(Keychain::getServiceName(), account, name.toUtf8());
}

QString LoginManager::loginUUID() const {
  return AccountPreferenceManager::instance().getUUIDByAccountName(loginAccountName());
}

QString LoginManager::token() const {
  const QString account = loginAccountName();
  if (account.isEmpty()) return QStringLiteral("");
  return AccountPreferenceManager::instance().getAccountKeyChainPassword(
      QString::fromLatin1(AccountPreferenceManager::kToken), account);
}

qint64 LoginManager::user_id() const {
  const QString account = loginAccountName();
  return account.isEmpty() ? -1 : AccountPreferenceManager::instance().getAccountID(account);
}

quint64 LoginManager::loginStatus() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return loginStatus_;
}

void LoginManager::setLoginStatus(quint64 status) {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    if (loginStatus_ == status) return;
    loginStatus_ = status;
  }
  DLogInfo("loginStatus update %@", getServerLoginString(status));
  platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(kLoginStatusChangeNotification));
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
