#include "core/engine/DNMRIMWebServicer.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>
#include <QTimer>

#include "core/api/RemoteSettingManager.h"
#include "core/engine/MessageEcho.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "core/session/LoginManager.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/PowerEvents.h"

namespace {

std::mutex& areaFactoriesMutex() {
  static std::mutex mutex;
  return mutex;
}

QHash<int, DNMRIMWebServicer::AreaFactory>& areaFactories() {
  static QHash<int, DNMRIMWebServicer::AreaFactory> factories;
  return factories;
}

}  // namespace

void DNMRIMWebServicer::registerAreaFactory(AreaKind kind, AreaFactory factory) {
  std::lock_guard lock(areaFactoriesMutex());
  if (factory) {
    areaFactories().insert(static_cast<int>(kind), std::move(factory));
  } else {
    areaFactories().remove(static_cast<int>(kind));
  }
}

DNMRIMWebServicer::DNMRIMWebServicer()
    : checkMessageProcessQueue_(platform::DispatchQueue::create(QString::fromLatin1(kCheckMessageProcessQueueLabel))) {
  QHash<int, AreaFactory> factories;
  {
    std::lock_guard lock(areaFactoriesMutex());
    factories = areaFactories();
  }
  for (auto it = factories.cbegin(); it != factories.cend(); ++it) {
    if (auto made = it.value()(*this)) areas_.insert(it.key(), std::move(made));
  }
}

DNMRIMWebServicer::~DNMRIMWebServicer() {
  unobserve();
  std::lock_guard lock(readTimerMutex_);
  if (readTimer_) readTimer_->deleteLater();  // it lives on the main thread
  readTimer_ = nullptr;
}

std::shared_ptr<DNMRIMWebServicer> DNMRIMWebServicer::runningServicer(const std::weak_ptr<DNMRIMWebServicer>& weak) {
  auto self = weak.lock();
  if (!self || self->state() != kStateTerminated) return self;
  DLogDebug("[%@] web servicer terminated, reply dropped", self->userName());
  return nullptr;
}

std::shared_ptr<DNMRIMWebServicerArea> DNMRIMWebServicer::area(AreaKind kind) const {
  return areas_.value(static_cast<int>(kind));
}

void DNMRIMWebServicer::callArea(AreaKind kind, const std::function<void(DNMRIMWebServicerArea&)>& call) const {
  if (const auto a = area(kind)) call(*a);
}

void DNMRIMWebServicer::launchSchedule() {
  // A terminated servicer is never started again.
  int expected = kStateCreated;
  if (!state_.compare_exchange_strong(expected, kStateRunning)) return;
  launchMessageSchedule();
  loadSyncReadCache();
  // The read area loads its receipt caches and asks for the read state of other devices.
  callArea(AreaKind::Read, [](DNMRIMWebServicerArea& a) { a.launchSchedule(); });
  startReadTimer();
  callArea(AreaKind::SyncDelete, [](DNMRIMWebServicerArea& a) { a.launchSchedule(); });
  callArea(AreaKind::Draft, [](DNMRIMWebServicerArea& a) { a.launchSchedule(); });
  observe();
}

void DNMRIMWebServicer::terminateSchedule() {
  state_.store(kStateTerminated);
  terminateMessageSchedule();
  endReadTimer();
  callArea(AreaKind::SyncDelete, [](DNMRIMWebServicerArea& a) { a.terminateSchedule(); });
  callArea(AreaKind::Draft, [](DNMRIMWebServicerArea& a) { a.terminateSchedule(); });
  unobserve();
}

void DNMRIMWebServicer::launchMessageSchedule() {
  std::weak_ptr<DNMRIMWebServicer> weak = weak_from_this();
  checkMessageProcessQueue_->async([weak] {
    const auto self = weak.lock();
    if (!self) return;
    self->launchSendingMessageSchedule();
    self->launchGettingMessageSchedule();
    self->deleteExpiredProcessSeqID();
  });
}

void DNMRIMWebServicer::terminateMessageSchedule() {
  std::weak_ptr<DNMRIMWebServicer> weak = weak_from_this();
  checkMessageProcessQueue_->async([weak] {
    const auto self = weak.lock();
    if (!self) return;
    self->terminateSendingMessageSchedule();
    self->terminateGettingMessageSchedule();
  });
}

void DNMRIMWebServicer::observe() {
  auto& center = platform::NotificationCenter::defaultCenter();
  std::weak_ptr<DNMRIMWebServicer> weak = weak_from_this();
  const auto on = [weak](void (DNMRIMWebServicer::*handler)(const platform::Notification&)) {
    return [weak, handler](const platform::Notification& n) {
      if (const auto self = weak.lock()) ((*self).*handler)(n);
    };
  };
  QList<platform::NotificationCenter::ObserverToken> tokens;
  tokens << center.addObserver(foundation::kApplicationDidBecomeActiveNotification, {}, nullptr,
                               on(&DNMRIMWebServicer::receiveAppDidBecomeActive));
  tokens << center.addObserver(QString::fromLatin1(platform::PowerEvents::kDidWakeNotification), {}, nullptr,
                               on(&DNMRIMWebServicer::receiveWakeNote));
  tokens << center.addObserver(foundation::kReceiveMessageBoxNotification, {}, nullptr,
                               on(&DNMRIMWebServicer::receiveKeyMQTTMessageMessageBoxNotification));
  std::lock_guard lock(observersMutex_);
  observers_ << tokens;
}

void DNMRIMWebServicer::unobserve() {
  QList<platform::NotificationCenter::ObserverToken> tokens;
  {
    std::lock_guard lock(observersMutex_);
    tokens.swap(observers_);
  }
  for (const auto token : tokens) platform::NotificationCenter::defaultCenter().removeObserver(token);
}

void DNMRIMWebServicer::draft_handleDraftWSEvent(const QJsonValue& event) {
  callArea(AreaKind::Draft, [&](DNMRIMWebServicerArea& a) { a.handleDraftWSEvent(event); });
}

void DNMRIMWebServicer::receiveAppDidBecomeActive(const platform::Notification& notification) {
  if (state() != kStateRunning) return;
  callArea(AreaKind::Read, [&](DNMRIMWebServicerArea& a) { a.receiveAppDidBecomeActive(notification); });
  message_receiveAppDidBecomeActive(notification);
  callArea(AreaKind::SyncDelete, [&](DNMRIMWebServicerArea& a) { a.receiveAppDidBecomeActive(notification); });
  callArea(AreaKind::Draft, [&](DNMRIMWebServicerArea& a) { a.receiveAppDidBecomeActive(notification); });
}

void DNMRIMWebServicer::receiveWakeNote(const platform::Notification& notification) {
  if (state() != kStateRunning) return;
  // Drafts are not refreshed on waking.
  callArea(AreaKind::Read, [&](DNMRIMWebServicerArea& a) { a.receiveAppDidBecomeActive(notification); });
  message_receiveAppDidBecomeActive(notification);
  callArea(AreaKind::SyncDelete, [&](DNMRIMWebServicerArea& a) { a.receiveAppDidBecomeActive(notification); });
}

void DNMRIMWebServicer::receiveKeyMQTTMessageMessageBoxNotification(const platform::Notification& notification) {
  if (state() != kStateRunning) return;
  // Another account's message box is not ours to fetch.
  if (notification.object.typeId() == QMetaType::QString && notification.object.toString() != userName()) return;
  message_receiveKeyMQTTMessageMessageBoxNotification(notification);
}

void DNMRIMWebServicer::startReadTimer() {
  std::weak_ptr<DNMRIMWebServicer> weak = weak_from_this();
  platform::DispatchQueue::main()->async([weak] {
    const auto self = weak.lock();
    if (!self || self->state() == kStateTerminated) return;
    std::lock_guard lock(self->readTimerMutex_);
    if (self->readTimer_) return;
    auto* timer = new QTimer();
    timer->setInterval(1000);
    QObject::connect(timer, &QTimer::timeout, [weak] {
      const auto servicer = weak.lock();
      if (!servicer || servicer->state() != kStateRunning) return;
      servicer->callArea(AreaKind::Read, [](DNMRIMWebServicerArea& a) { a.readTimerAction(); });
    });
    timer->start();
    self->readTimer_ = timer;
  });
}

void DNMRIMWebServicer::endReadTimer() {
  QTimer* timer = nullptr;
  {
    std::lock_guard lock(readTimerMutex_);
    std::swap(timer, readTimer_);
  }
  if (!timer) return;
  // Stopped and destroyed on the thread it lives on; its action checks the state meanwhile.
  QMetaObject::invokeMethod(timer, [timer] {
    timer->stop();
    timer->deleteLater();
  });
}

bool DNMRIMWebServicer::isReadTimerRunning() const {
  std::lock_guard lock(readTimerMutex_);
  return readTimer_ != nullptr;
}

bool DNMRIMWebServicer::needUIUpdate() const {
  const QString login = LoginManager::instance().loginAccountName();
  return !login.isEmpty() && userName() == login;
}

QVariantMap DNMRIMWebServicer::syncReadCache() const {
  std::lock_guard lock(syncReadMutex_);
  return syncReadCache_;
}

void DNMRIMWebServicer::setSyncReadCache(const QVariantMap& cache) {
  std::lock_guard lock(syncReadMutex_);
  syncReadCache_ = cache;
}

bool DNMRIMWebServicer::checkSyncMessageRead(std::optional<double> moment, const QString& topic) const {
  if (!moment || topic.isEmpty()) return false;
  const QVariant read = syncReadCache().value(topic);
  bool ok = false;
  const double readTime = read.toDouble(&ok);
  return ok && read.typeId() != QMetaType::QString && readTime > *moment;
}

void DNMRIMWebServicer::loadSyncReadCache() {
  QVariantMap cache;
  const QString path = DNMRMediaFileManager::getSyncReadCachePathWithName(userName());
  QFile file(path);
  if (!path.isEmpty() && file.open(QIODevice::ReadOnly)) {
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    if (doc.isObject()) cache = doc.object().toVariantMap();
  }
  setSyncReadCache(cache);
}

bool DNMRIMWebServicer::setSyncReadCacheToDisk() {
  const QByteArray bytes = QJsonDocument(QJsonObject::fromVariantMap(syncReadCache())).toJson(QJsonDocument::Compact);
  const QString path = DNMRMediaFileManager::getSyncReadCachePathWithName(userName());
  QSaveFile file(path);
  if (path.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    DLogWarn("write SyncRead Cache to disk fail");
    return false;
  }
  return true;
}

QString DNMRIMWebServicer::createEchoWithChatId(const QVariant& id) {
  return engine::createEchoWithChatId(id);
}
QString DNMRIMWebServicer::createEchoWithGroupChatId(const QVariant& id) {
  return engine::createEchoWithGroupChatId(id);
}
QString DNMRIMWebServicer::createEchoWithAlbumMedia(const QVariant& id) {
  return engine::createEchoWithAlbumMedia(id);
}

void DNMRIMWebServicer::setClock(std::function<double()> clock) {
  std::lock_guard lock(fetchMutex_);
  clock_ = std::move(clock);
}

double DNMRIMWebServicer::now() const {
  std::function<double()> clock;
  {
    std::lock_guard lock(fetchMutex_);
    clock = clock_;
  }
  return clock ? clock() : QDateTime::currentMSecsSinceEpoch() / 1000.0;
}
