// Default public keys of contacts: the blocking server request and the per-account cache.
#include "core/api/calls/KeyCalls.h"
#include "core/engine/IMManager.h"
#include "core/engine/IMManagerKeys.h"
#include "core/foundation/Log.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/DispatchQueue.h"
#include "platform/NetworkClock.h"

using namespace engine::hub;

QString IMManager::getDefaultPublicKeyFromAccountName(const QString& accountName) {
  return getDefaultPublicKeyFromAccountName(accountName, std::nullopt);
}

QString IMManager::getDefaultPublicKeyFromAccountName(const QString& accountName, std::optional<double> askTime) {
  LoginManager& login = LoginManager::instance();
  return getDefaultPublicKeyFromAccountName(accountName, askTime, login.loginAccountName(), login.token());
}

QString IMManager::getDefaultPublicKeyFromAccountName(const QString& accountName, std::optional<double>,
                                                      const QString& checkAccountName,
                                                      const QString& checkAccountToken) {
  // The request holds its caller until the server answered; the interface must never wait so.
  if (platform::DispatchQueue::main()->isCurrent()) {
    DLogError("getDefaultPublicKeyFromAccountName refused on the main thread");
    return QString();
  }

  auto result = std::make_shared<QString>();
  // One request at a time, on the key queue; the call returns only after its completion ran.
  keyProcessQueue_->sync([&] {
    const qint64 userId = AccountPreferenceManager::instance().getAccountID(checkAccountName);
    api::KeyCalls::instance().getDefaultKey(
        accountName, userId, checkAccountToken,
        [this, result, accountName](const api::ReplyData& data, const api::HttpResponse&,
                                    const std::optional<platform::Error>& error) {
          if (error || !data.isObject()) return;
          const QJsonObject reply = data.object();
          if (reply.value(kReplyStatus).toInt() != 1 || !reply.contains(kReplyData)) return;
          const QJsonValue key = reply.value(kReplyData).toObject().value(kReplyDefaultKey);
          if (!key.isString()) return;
          *result = key.toString();
          const double now = platform::NetworkClock::sharedNetworkClock().networkDate();
          std::lock_guard lock(keyCacheMutex_);
          contactPublicKeyCache_.insert(accountName, ContactPublicKey{*result, now});
        });
  });
  if (result->isNull()) DLogDebug("getDefaultPublicKeyFromAccountName: no default key for %@", accountName);
  return *result;
}

void IMManager::setDefaultPublicKeyCacheFromAccountName(const QString& accountName, const QString& key, double time) {
  keyProcessQueue_->async([this, accountName, key, time] {
    std::lock_guard lock(keyCacheMutex_);
    const auto found = contactPublicKeyCache_.constFind(accountName);
    // A newer entry stays; an equal time replaces it.
    if (found != contactPublicKeyCache_.constEnd() && found->lastupdate_time > time) return;
    contactPublicKeyCache_.insert(accountName, ContactPublicKey{key, time});
  });
}

void IMManager::clearDefaultPublicKeyCacheFromAccountName(const QString& accountName) {
  keyProcessQueue_->async([this, accountName] {
    std::lock_guard lock(keyCacheMutex_);
    contactPublicKeyCache_.remove(accountName);
  });
}

std::optional<IMManager::ContactPublicKey> IMManager::contactPublicKeyCache(const QString& accountName) {
  // Lets the changes queued so far run first; from the key queue itself it reads at once.
  if (!keyProcessQueue_->isCurrent()) keyProcessQueue_->sync([] {});
  std::lock_guard lock(keyCacheMutex_);
  const auto found = contactPublicKeyCache_.constFind(accountName);
  if (found == contactPublicKeyCache_.constEnd()) return std::nullopt;
  return *found;
}
