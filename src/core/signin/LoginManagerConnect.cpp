// The session manager's connection: bringing the current account's engine up once it is ready,
// the retry chain, socket and reachability reports, activation and the daily refreshes.
#include <QDateTime>
#include <QFile>
#include <QJsonObject>
#include <cmath>

#include "core/api/RemoteSettingManager.h"
#include "core/api/calls/AccountCalls.h"
#include "core/api/calls/MaintenanceCalls.h"
#include "core/api/calls/ProfileCalls.h"
#include "core/engine/BVSocketServicer.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/DNMRIMWebServicer.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "core/services/ContactServerSync.h"
#include "core/services/KeyExchangeManager.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/DispatchQueue.h"
#include "platform/NetworkClock.h"
#include "platform/NotificationCenter.h"
#include "platform/Numbers.h"
#include "platform/PowerEvents.h"
#include "platform/Reachability.h"
#include "platform/UserDefaults.h"

using platform::DispatchQueue;

namespace {

constexpr double kTokenRefreshSeconds = 86400;
constexpr double kProfileRefreshSeconds = 86400;
constexpr double kContactSyncSeconds = 43200;
constexpr int kMaxFailedTime = 5;  // the delay stops growing at 2^(5-1) units
// How long the socket may stay failed before the session shows the connection as unstable.
constexpr std::chrono::milliseconds kSocketDownGrace{2000};

// Counts the socket's connects and stops, so a late grace check sees whether one came since.
std::atomic<quint64>& socketReports() {
  static std::atomic<quint64> reports{0};
  return reports;
}

double wallClockNow() {
  return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

AccountPreferenceManager& prefs() {
  return AccountPreferenceManager::instance();
}

struct Hooks {
  std::mutex mutex;
  std::chrono::milliseconds retryUnit{1000};
  std::function<void(int)> retryObserver;
};

Hooks& hooks() {
  static Hooks h;
  return h;
}

QString profileUpdateTimeKey(const QString& account) {
  return QString::fromLatin1(LoginManager::kProfileUpdateTimeKey).replace(QStringLiteral("%@"), account);
}

// A reply entry, with JSON null counted as missing.
QJsonValue entry(const QJsonObject& reply, const char* key) {
  const QJsonValue value = reply.value(QLatin1String(key));
  return value.isNull() ? QJsonValue(QJsonValue::Undefined) : value;
}

// What a connect attempt waits for, as the log shows it (whether the keys are there, never them).
void logReadiness(const QString& account) {
  auto& p = prefs();
  DLogInfo("Contactupdate. %@", QString::number(p.getContactListUpdateByAccountName(account)));
  DLogInfo("RSAPub. hasValue? %@",
           p.getDefaultPubkeyByAccountName(account).isEmpty() ? QStringLiteral("NO") : QStringLiteral("YES"));
  DLogInfo("RSAPri. hasValue? %@",
           p.getDefaultPrikeyByAccountName(account).isEmpty() ? QStringLiteral("NO") : QStringLiteral("YES"));
  DLogInfo("hashKeyUpdated. %@", QString::number(p.getHashKeyUpdateByAccountName(account)));
}

}  // namespace

// One chain of connection attempts for the whole process: it always works for the account that
// is current when an attempt runs. Calls while it runs or waits join it; disconnectServer() ends
// it by moving to a new generation, which every later step of the old chain checks.
struct LoginManager::ConnectChain {
  enum class State { Idle, Running, Waiting };
  std::recursive_mutex mutex;  // also held while the engine starts or stops
  State state = State::Idle;
  quint64 generation = 0;
  DispatchQueue::Ptr queue = DispatchQueue::create(QString::fromLatin1(kConnectionQueueLabel));
};

LoginManager::ConnectChain& LoginManager::connectChain() {
  static ConnectChain chain;
  return chain;
}

void LoginManager::setRetryUnitForTesting(std::chrono::milliseconds unit) {
  std::lock_guard lock(hooks().mutex);
  hooks().retryUnit = unit;
}

void LoginManager::setRetryObserverForTesting(std::function<void(int)> observer) {
  std::lock_guard lock(hooks().mutex);
  hooks().retryObserver = std::move(observer);
}

void LoginManager::observeSessionEvents() {
  static std::once_flag once;
  std::call_once(once, [] {
    auto& center = platform::NotificationCenter::defaultCenter();
    LoginManager* self = &instance();
    center.addObserver(foundation::kMQTTConnectStatusNotification, {}, nullptr,
                       [self](const platform::Notification& n) { self->mqttStatusNotif(n.userInfo); });
    center.addObserver(platform::kNetworkReachabilityChangedNotification, {}, nullptr,
                       [self](const platform::Notification& n) {
                         self->onReachabilityChanged(n.userInfo.value(QStringLiteral("reachable")).toBool());
                       });
    center.addObserver(foundation::kApplicationDidBecomeActiveNotification, {}, nullptr,
                       [self](const platform::Notification&) { self->appDidBecomeActive(); });
    center.addObserver(QString::fromLatin1(platform::PowerEvents::kDidWakeNotification), {}, nullptr,
                       [self](const platform::Notification& n) { self->receiveWakeNote(n.name); });
    // The sleep, power-off and termination reports need nothing of the session: the socket
    // servicer reacts to them itself.
    self->setNetworkReachable(platform::Reachability::instance().isReachable());
  });
}

// --- The connection chain ---

void LoginManager::connectToServer() {
  ConnectChain& chain = connectChain();
  quint64 generation = 0;
  {
    std::lock_guard lock(chain.mutex);
    if (chain.state != ConnectChain::State::Idle) return;  // joins the running or waiting attempt
    chain.state = ConnectChain::State::Running;
    generation = chain.generation;
  }
  chain.queue->async([this, generation] { runConnectAttempt(generation); });
}

bool LoginManager::accountIsReady(const QString& account) {
  auto& p = prefs();
  return p.getContactListUpdateByAccountName(account) != 0 && !p.getDefaultPubkeyByAccountName(account).isEmpty() &&
         !p.getDefaultPrikeyByAccountName(account).isEmpty() && p.getHashKeyUpdateByAccountName(account) != 0;
}

void LoginManager::runConnectAttempt(quint64 generation) {
  ConnectChain& chain = connectChain();
  auto stillOurs = [&] { return chain.generation == generation; };
  {
    std::lock_guard lock(chain.mutex);
    if (!stillOurs()) return;
  }
  const QString account = loginAccountName();
  if (account.isEmpty() || prefs().getTokenByAccountName(account).isEmpty()) {
    DLogInfo("Be logout");
    std::lock_guard lock(chain.mutex);
    if (stillOurs()) chain.state = ConnectChain::State::Idle;
    return;
  }

  getUserProfileV5(account);
  getBindingPhone(account);
  ContactServerSync::cloudContactSync(account);
  checkSyncKey();
  if (prefs().getHashKeyUpdateByAccountName(account) != 0) {
    checkDefaultKeyStatus(account);
    KeyExchangeManager::instance()->checkPQKeyStatusWithCheckAccountName(account);
  }

  logReadiness(account);

  if (accountIsReady(account)) {
    {
      std::lock_guard lock(chain.mutex);
      // A disconnect while this attempt ran ends this chain without a start.
      if (!stillOurs()) return;
      // Another account became current without a disconnect: the chain goes on for it at once.
      if (loginAccountName() != account) {
        chain.queue->async([this, generation] { runConnectAttempt(generation); });
        return;
      }
      failedTime_.store(0);
      // The engine already running for this account since the last disconnect is left alone.
      auto& system = DNMRIMSystem::defaultIMSystem();
      if (!system.accountNames().contains(account)) {
        system.start();
        system.startWithAccountName(account);
      }
      chain.state = ConnectChain::State::Idle;
    }
    refreshJWTToken(account);
    DispatchQueue::main()->async(
        [] { platform::NotificationCenter::defaultCenter().post(foundation::kReloadProfileNotification); });
    return;
  }

  int failed = failedTime_.load();
  if (failed < kMaxFailedTime) failedTime_.store(++failed);
  const int units = 1 << (failed - 1);
  std::chrono::milliseconds unit;
  std::function<void(int)> observer;
  {
    std::lock_guard lock(hooks().mutex);
    unit = hooks().retryUnit;
    observer = hooks().retryObserver;
  }
  {
    std::lock_guard lock(chain.mutex);
    if (!stillOurs()) return;
    chain.state = ConnectChain::State::Waiting;
  }
  if (observer) observer(units);
  DispatchQueue::main()->after(unit * units, [this, generation] {
    ConnectChain& chain = connectChain();
    {
      std::lock_guard lock(chain.mutex);
      if (chain.generation != generation || chain.state != ConnectChain::State::Waiting) return;
      chain.state = ConnectChain::State::Running;
    }
    chain.queue->async([this, generation] { runConnectAttempt(generation); });
  });
}

void LoginManager::disconnectServer() {
  mqttState_.store(3);
  {
    ConnectChain& chain = connectChain();
    std::lock_guard lock(chain.mutex);
    ++chain.generation;
    chain.state = ConnectChain::State::Idle;
    DNMRIMSystem::defaultIMSystem().clear();
  }
  setLoginStatus(0);
}

// --- Socket, reachability and application events ---

void LoginManager::mqttStatusNotif(const QVariantMap& userInfo) {
  const int state = int(platform::checkedInt64(userInfo.value(QStringLiteral("status_code"))).value_or(0));
  const int previous = mqttState_.exchange(state);
  // Failures in a row keep the first one's grace check; a connect or a stop ends it.
  constexpr int kFailed = int(BVSocketServicer::kStatusFailed);
  const quint64 report = state == kFailed ? socketReports().load() : ++socketReports();
  if (state == kFailed) {
    // The live connection is the first to notice a service that went away; the message poll
    // only fails after many slow retries. A socket that is up again within the grace period
    // (a plain reconnect) shows nothing.
    DispatchQueue::main()->after(kSocketDownGrace, [this, report] {
      if (socketReports().load() != report || mqttState_.load() != kFailed) return;
      if (loginAccountName().isEmpty() || loginStatus() == 3) return;
      setLoginStatus(1);
    });
    return;
  }
  if (state != int(BVSocketServicer::kStatusConnected)) return;
  if (loginStatus() == 1) setLoginStatus(2);
  // Every new connection drives again what is unfinished, however soon after the last one: an
  // outage can be shorter than a minute. A repeated report of the same connection does not; the
  // socket's own reconnect delays keep a flapping service from starting a storm of passes.
  if (previous == state) return;
  const ReconnectRedoHandlers redo = reconnectRedoHandlers();
  if (redo.reprocessPersistentMessages) redo.reprocessPersistentMessages();
  if (redo.reprocessGroupMessages) redo.reprocessGroupMessages();
  if (redo.redoMessageReceive) redo.redoMessageReceive(loginAccountName());
}

void LoginManager::onReachabilityChanged(bool reachable) {
  // The flags as the system reports them: "reachable" is its second bit.
  DLogInfo("Reachability changed to %d. Flags = %x (NSNotification)", int(reachable), reachable ? 2 : 0);
  setNetworkReachable(reachable);
  if (!reachable) {
    setLoginStatus(3);
    return;
  }
  const QString account = loginAccountName();
  auto& system = DNMRIMSystem::defaultIMSystem();
  if (auto socket = std::dynamic_pointer_cast<BVSocketServicer>(system.getSocketServicer(account))) socket->reconnect();
  if (auto web = system.getIMWebServicerWithAccountName(account)) web->checkAndUpdateMessage();
}

void LoginManager::appDidBecomeActive() {
  const QString account = loginAccountName();
  if (account.isEmpty()) return;
  if (wallClockNow() > prefs().getCloudContactSyncTimeByAccountName(account) + kContactSyncSeconds)
    ContactServerSync::cloudContactSync(account);
}

void LoginManager::receiveWakeNote(const QString& name) {
  DLogInfo("receiveWakeNote: %@", name);
}

// --- Daily refreshes ---

void LoginManager::checkNeedChangeToken() {
  const QString account = loginAccountName();
  if (account.isEmpty()) return;
  const double last = prefs().getTokenLastUpdateTime(account);
  if (!(wallClockNow() - last > kTokenRefreshSeconds)) return;
  bool idle = false;
  if (!isTokenUpdating_.compare_exchange_strong(idle, true)) return;
  DLogInfo("checkNeedChangeToken needUpdate");
  api::MaintenanceCalls::instance().updateSubAccountToken(
      account, getWebLoginDeviceId(), prefs().getTokenByAccountName(account),
      [this, account](const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>&) {
        // Whatever the outcome, the next activation may try again; the flag drops once the new
        // token is in place.
        const QJsonValue token = data.isObject() ? data.object().value(QStringLiteral("token")) : QJsonValue();
        if (api::replyStatus(data.json) == 1 && token.isString() && !token.toString().isEmpty() &&
            prefs().setToken(token.toString(), account))
          DNMRIMSystem::defaultIMSystem().updateTokenWithAccountName(account, token.toString());
        isTokenUpdating_.store(false);
      });
}

void LoginManager::checkNeedGetProfileV5() {
  const QString account = loginAccountName();
  if (account.isEmpty()) return;
  const QVariant stored = platform::UserDefaults::standard().objectForKey(profileUpdateTimeKey(account));
  const double now = platform::NetworkClock::sharedNetworkClock().networkDate();
  if (stored.isValid() && !(now - stored.toDouble() > kProfileRefreshSeconds)) return;
  DLogInfo("Profile never get or update time is over 24 hours, refreshing profile data");
  getUserProfileV5(account);
}

void LoginManager::refreshJWTToken(const QString&) {}

// --- Server refreshes of an account's values ---

namespace {

// The fields both profile forms store; `reply` is the object carrying "userName".
void storeProfileBasics(const QString& account, const QJsonObject& reply) {
  auto& p = prefs();
  if (const auto id = platform::checkedInt64(entry(reply, "userId")); id) p.setAccountID(*id, account);
  const QJsonValue nickname = entry(reply, "nickname"), email = entry(reply, "email"),
                   country = entry(reply, "country"), bio = entry(reply, "bio");
  if (nickname.isString()) p.setDisplayName(nickname.toString(), account);
  if (email.isString()) p.setEmail(email.toString(), account);
  if (country.isString()) p.setCountry(country.toString(), account);
  p.setDisplayNameLastUpdateTimeInterval(std::floor(platform::NetworkClock::sharedNetworkClock().networkDate()),
                                         account);
  if (bio.isString()) p.setStatusMessage(bio.toString(), account);
  const QJsonValue photo = entry(reply, "photo");
  const QString oldPhoto = p.getPhotoKeyByAccountName(account);
  if (photo.isString() && !photo.toString().isEmpty() && photo.toString() != oldPhoto) {
    // The old avatar is neither shown from memory nor read from its file again.
    if (!oldPhoto.isEmpty()) {
      auto& media = DNMRMediaFileManager::instance();
      media.removeImageForKey(oldPhoto);
      const QString oldFile = DNMRMediaFileManager::getProfilePathByFileName(oldPhoto);
      if (!oldFile.isNull() && QFile::exists(oldFile)) media.deleteFileByPath(oldFile, {});
    }
    p.setPhotoKey(photo.toString(), account);
  }
  const QJsonValue bubble = entry(reply, "textBubbleColor");
  if (bubble.isDouble())
    if (const auto color = platform::checkedInt64(bubble); color) p.setBubbleColor(*color, account);
}

}  // namespace

void LoginManager::getUserProfileV5(const QString& accountName) {
  if (accountName.isEmpty()) return;
  const QString token = prefs().getTokenByAccountName(accountName);
  if (token.isEmpty()) return;
  DLogInfo("%s %@", __func__, QString::number(prefs().getAccountID(accountName)));
  api::ProfileCalls::instance().getProfileV5ByName(
      accountName, token,
      [accountName](const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
        if (error || !data.isObject()) return;
        const QJsonObject reply = data.object();
        if (entry(reply, "userName").toString() != accountName) return;
        auto& p = prefs();
        storeProfileBasics(accountName, reply);
        const QJsonValue phone = entry(reply, "phone");
        if (phone.isString()) p.setPhone(phone.toString(), accountName);
        const QJsonValue jwt = entry(reply, "jwt");
        if (jwt.isString()) p.API_setV5BackendJWTToken(jwt.toString(), accountName);
        p.setCanChangeID(entry(reply, "canChangeCustomId").toBool() ? 1 : 0, accountName);
        const QJsonValue customId = entry(reply, "customId");
        if (customId.isString())
          p.setCustomID(customId.toString(), accountName);
        else if (customId.isDouble())
          p.setCustomID(QString::number(platform::checkedInt64(customId).value_or(0)), accountName);
        else
          p.setCustomID(QString(), accountName);
        auto& defaults = platform::UserDefaults::standard();
        defaults.setObject(std::floor(platform::NetworkClock::sharedNetworkClock().networkDate()),
                           profileUpdateTimeKey(accountName));
        defaults.synchronize();
      });
}

void LoginManager::getUserProfile(const QString& accountName) {
  if (accountName.isEmpty()) return;
  const QString token = prefs().getTokenByAccountName(accountName);
  if (token.isEmpty()) return;
  DLogInfo("%s %@", __func__, QString::number(prefs().getAccountID(accountName)));
  api::ProfileCalls::instance().getProfileByName(
      accountName, token,
      [accountName](const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
        if (error || !data.isObject()) return;
        const QJsonObject reply = data.object().value(QStringLiteral("data")).toObject();
        if (entry(reply, "userName").toString() != accountName) return;
        storeProfileBasics(accountName, reply);
      });
}

void LoginManager::getBindingPhone(const QString& accountName) {
  if (accountName.isEmpty()) return;
  const QString token = prefs().getTokenByAccountName(accountName);
  if (token.isEmpty()) return;
  DLogInfo("%s %@", __func__, QString::number(prefs().getAccountID(accountName)));
  api::AccountCalls::instance().getBindingPhoneWithAccountName(
      accountName, token,
      [accountName](const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
        if (error || !data.isObject() || api::replyStatus(data.json) != 1) return;
        const QJsonObject reply = data.object();
        const QJsonValue phone = reply.value(QStringLiteral("phone"));
        if (phone.isString() && !phone.toString().isEmpty()) prefs().setPhone(phone.toString(), accountName);
        const QJsonValue recommend = reply.value(QStringLiteral("recommend_contact"));
        if (recommend.isDouble())
          prefs().setKeepPrivateFromPhoneContact(platform::checkedInt64(recommend).value_or(0) == 0, accountName);
      });
}
