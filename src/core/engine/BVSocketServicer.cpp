#include "core/engine/BVSocketServicer.h"

#include <QDateTime>

#include "core/api/AccountSysAPI.h"
#include "core/api/ApiUrl.h"
#include "core/api/DomainConfig.h"
#include "core/api/HttpHelper.h"
#include "core/api/RemoteSettingManager.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/DNMRIMWebServicer.h"
#include "core/engine/IMManager.h"
#include "core/engine/VideoConversionStopper.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "core/session/LoginManager.h"
#include "core/shell/FeatureControl.h"
#include "platform/NetworkClock.h"
#include "platform/PowerEvents.h"

namespace {

std::mutex hooksMutex;
BVSocketServicer::Clock systemClock;
BVSocketServicer::Clock networkClock;
int reconnectDelayMs = 2000;

}  // namespace

void BVSocketServicer::setClocksForTesting(Clock system, Clock network) {
  std::lock_guard lock(hooksMutex);
  systemClock = std::move(system);
  networkClock = std::move(network);
}

void BVSocketServicer::setReconnectDelayForTesting(int milliseconds) {
  std::lock_guard lock(hooksMutex);
  reconnectDelayMs = milliseconds;
}

double BVSocketServicer::systemNow() const {
  {
    std::lock_guard lock(hooksMutex);
    if (systemClock) return systemClock();
  }
  return QDateTime::currentMSecsSinceEpoch() / 1000.0;
}

double BVSocketServicer::networkNow() const {
  {
    std::lock_guard lock(hooksMutex);
    if (networkClock) return networkClock();
  }
  return platform::NetworkClock::sharedNetworkClock().now();
}

BVSocketServicer::BVSocketServicer()
    : internalQueue_(platform::DispatchQueue::create(QStringLiteral("DNMR.Manager.MQTT.Con"))) {}

BVSocketServicer::~BVSocketServicer() {
  unobserve();
}

std::shared_ptr<DNMRWebSocket> BVSocketServicer::MQTTSocket() const {
  std::lock_guard lock(socketMutex_);
  return socket_;
}

// --- Servicer life ---

void BVSocketServicer::launchSchedule() {
  observe();
  if (userName() != LoginManager::instance().loginAccountName()) return;
  addConfig(userName(), token(), uuid(), user_id());
}

void BVSocketServicer::terminateSchedule() {
  unobserve();
  clearConfig();
}

void BVSocketServicer::observe() {
  auto& center = platform::NotificationCenter::defaultCenter();
  std::weak_ptr<BVSocketServicer> weak = weak_from_this();
  const auto on = [weak](void (BVSocketServicer::*handler)(const platform::Notification&)) {
    return [weak, handler](const platform::Notification& n) {
      if (const auto self = weak.lock()) ((*self).*handler)(n);
    };
  };
  QList<platform::NotificationCenter::ObserverToken> tokens;
  tokens << center.addObserver(QString::fromLatin1(platform::PowerEvents::kWillSleepNotification), {}, nullptr,
                               on(&BVSocketServicer::willSleepNotify));
  tokens << center.addObserver(QString::fromLatin1(platform::PowerEvents::kDidWakeNotification), {}, nullptr,
                               on(&BVSocketServicer::didWakeNotify));
  tokens << center.addObserver(QString::fromLatin1(platform::PowerEvents::kWillPowerOffNotification), {}, nullptr,
                               on(&BVSocketServicer::willPowerOffNotify));
  tokens << center.addObserver(foundation::kApplicationDidBecomeActiveNotification, {}, nullptr,
                               on(&BVSocketServicer::receiveAppDidBecomeActive));
  std::lock_guard lock(observersMutex_);
  observers_ << tokens;
}

void BVSocketServicer::unobserve() {
  QList<platform::NotificationCenter::ObserverToken> tokens;
  {
    std::lock_guard lock(observersMutex_);
    tokens.swap(observers_);
  }
  for (const auto token : tokens) platform::NotificationCenter::defaultCenter().removeObserver(token);
}

// --- Session ---

void BVSocketServicer::addConfig(const QString& name, const QString& sessionToken, const QString& deviceUuid,
                                 qint64 userId) {
  if (isConfigSetuped()) clearConfig();
  const QUrl url(api::url::wssUrl(api::DomainConfig::instance().accountSystemDomain(), QStringLiteral("/ws/api")));
  api::HeaderMap headers = api::AccountSysAPI::getDefaultHeaders();
  headers.insert(QStringLiteral("user"), QString::number(userId));
  headers.insert(QStringLiteral("authorization"), api::HttpHelper::getAuthorizationStringWithToken(sessionToken));
  headers.insert(QStringLiteral("uuid"), deviceUuid);
  const auto socket = DNMRWebSocket::initWithURL(url, headers);
  socket->setDelegate(shared_from_this());
  socket->setIsRabbitMQClient(true);
  socket->setTimeout(5);
  {
    std::lock_guard lock(socketMutex_);
    socket_ = socket;
  }
  isConfigSetuped_ = true;
  sessionStatusCode_ = kStatusNotConnected;
  DLogInfo("%@ - socket configured for %@", name, url.host());
  mqttClientConnect();
}

void BVSocketServicer::mqttClientConnect() {
  std::weak_ptr<BVSocketServicer> weak = weak_from_this();
  internalQueue_->async([weak] {
    const auto self = weak.lock();
    if (!self) return;
    if (!self->isConfigSetuped()) {
      DLogInfo("%s - config not setup", "mqttClientConnect");
      return;
    }
    if (const auto socket = self->MQTTSocket()) socket->connect();
  });
}

void BVSocketServicer::clearConfig() {
  isConfigSetuped_ = false;
  std::shared_ptr<DNMRWebSocket> socket;
  {
    std::lock_guard lock(socketMutex_);
    socket = socket_;
  }
  if (socket) {
    socket->disconnect();
    socket->stopReconnectCheck();
    socket->setDelegate(nullptr);
  }
  {
    std::lock_guard lock(socketMutex_);
    if (socket_ == socket) socket_.reset();
  }
  sessionStatusCode_ = kStatusNotConfigured;
  postStatus(3, QStringLiteral("mqtt client didDisconnect"));
}

void BVSocketServicer::disconnect() {
  const auto socket = MQTTSocket();
  if (!socket || sessionStatusCode() == kStatusNotConnected) return;
  socket->disconnect();
  DLogInfo("%s - mqtt clear session client disconnect", "disconnect");
}

void BVSocketServicer::reconnect() {
  if (!isConfigSetuped()) {
    DLogInfo("%s - config not setup", "reconnect");
    return;
  }
  const auto socket = MQTTSocket();
  const double lastWork = socketLastWorkTime();
  const double idle = lastWork < 0 ? 0 : systemNow() - lastWork;
  if (sessionStatusCode() == kStatusNotConnected || idle > kIdleRebuildSeconds) {
    DLogInfo("%s - MQTT clear and conect again (%f)", "reconnect", idle);
    if (socket) socket->disconnect();
    int delay = 0;
    {
      std::lock_guard lock(hooksMutex);
      delay = reconnectDelayMs;
    }
    std::weak_ptr<BVSocketServicer> weak = weak_from_this();
    internalQueue_->after(std::chrono::milliseconds(delay), [weak] {
      if (const auto self = weak.lock()) self->mqttClientConnect();
    });
    return;
  }
  if (sessionStatusCode() == kStatusNotConfigured && socket) {
    mqttClientConnect();
    return;
  }
  DLogInfo("%s - do nothing", "reconnect");
}

bool BVSocketServicer::canUseWSSocket() const {
  if (FeatureControl::instance().disableWSSocket()) return false;
  const double failed = lastFailTime_.load();
  if (failed >= 0) {
    const auto whole = [](double seconds) { return static_cast<qint64>(std::floor(seconds)); };
    if (whole(systemNow()) - whole(failed) < kSendFailPauseSeconds) return false;
  }
  return sessionStatusCode() == kStatusConnected;
}

void BVSocketServicer::postStatus(quint64 code, const QString& description) {
  platform::NotificationCenter::defaultCenter().post(
      foundation::kMQTTConnectStatusNotification, QVariant(),
      {{QString::fromLatin1(kStatusCodeKey), code}, {QString::fromLatin1(kStatusDescKey), description}});
}

// --- System events ---

namespace {
void stopConversions() {
  if (const auto handler = IMManager::instance().dataHandler()) handler->stopAllConverter();
}
}  // namespace

void BVSocketServicer::willSleepNotify(const platform::Notification&) {
  if (isConfigSetuped()) disconnect();
  stopConversions();
}

void BVSocketServicer::willPowerOffNotify(const platform::Notification&) {
  if (isConfigSetuped()) disconnect();
  stopConversions();
}

void BVSocketServicer::didWakeNotify(const platform::Notification&) {
  std::weak_ptr<BVSocketServicer> weak = weak_from_this();
  internalQueue_->async([weak] {
    const auto self = weak.lock();
    if (!self) return;
    DLogInfo("MQTT becomeActive status code %lu", self->sessionStatusCode());
    self->reconnect();
  });
}

void BVSocketServicer::receiveAppDidBecomeActive(const platform::Notification& notification) {
  didWakeNotify(notification);
}

// --- Socket delegate ---

bool BVSocketServicer::willReconnectingWithSocket(DNMRWebSocket&) {
  return true;
}

void BVSocketServicer::handleEventWithSocket(DNMRWebSocket& socket, const std::optional<platform::Error>& error) {
  if (MQTTSocket().get() == &socket) socketLastWorkTime_ = systemNow();
  if (socket.state() == DNMRWebSocket::kStateOpen) {
    onSocketConnected(socket);
  } else {
    onSocketDisconnected(socket, error);
  }
}

void BVSocketServicer::onSocketConnected(DNMRWebSocket&) {
  if (sessionStatusCode_.exchange(kStatusConnected) != kStatusConnected)
    postStatus(kStatusConnected, QStringLiteral("MQTT Connected"));
  // News of the message box pushed while no socket was open reached nobody: the box is checked
  // once the socket is open, so what came meanwhile is fetched now and not at the next push.
  if (const auto web = DNMRIMSystem::defaultIMSystem().getIMWebServicerWithAccountName(userName())) web->startFetch();
  const auto retained = std::dynamic_pointer_cast<engine::SocketRetainedMessages>(
      DNMRIMSystem::defaultIMSystem().getRetainMessageServicerWithAccountName(userName()));
  if (retained) retained->checkAnnounceAndRemoteControl();
}

void BVSocketServicer::onSocketDisconnected(DNMRWebSocket& socket, const std::optional<platform::Error>& error) {
  sessionStatusCode_ = kStatusNotConnected;
  postStatus(kStatusFailed, QStringLiteral("MQTT Fail Token not authorized"));
  // An upgrade refused with 401 means the service no longer knows the token: reconnecting cannot
  // help, so the session hears it as it does a refused call. Other refusals (5xx) are retried.
  if (error && error->domain == api::kHttpResponseStatusCodeError && error->code == 401 &&
      MQTTSocket().get() == &socket) {
    DLogWarn("[%@] the service refused the socket's token", userName());
    platform::NotificationCenter::defaultCenter().post(foundation::kApiReceiveTokenFailNotification, QVariant(),
                                                       QVariantMap{{QStringLiteral("accountName"), userName()}});
  }
}

void BVSocketServicer::sendDataFail(DNMRWebSocket&, const platform::Error& error) {
  lastFailTime_ = systemNow();
  DLogWarn("socket frame failed with code %ld; the tunnel pauses", error.code);
}

void BVSocketServicer::newMessageWithSocket(DNMRWebSocket& socket, const QString& data, const QString& topic) {
  // A frame its socket read before the servicer stopped (or replaced it) is dropped: the account
  // may be logged out and its data deleted. Tunnelled callers of that socket end in their time-out.
  if (MQTTSocket().get() != &socket) {
    DLogDebug("%@ - frame of a socket no longer in use dropped (%@)", userName(), topic);
    return;
  }
  socketLastWorkTime_ = systemNow();
  receiveMQTTMessagePayload(data, topic);
}

void BVSocketServicer::proxyDataWithSocket(DNMRWebSocket& socket, const QJsonObject& frame) {
  if (MQTTSocket().get() != &socket) {
    DLogDebug("%@ - frame of a socket no longer in use dropped (%@)", userName(), QStringLiteral("proxy-data"));
    return;
  }
  socketLastWorkTime_ = systemNow();
  receiveProxyData(frame);
}
