#include "core/api/RemoteSettingManager.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStringDecoder>

#include "core/api/AccountSysAPI.h"
#include "core/api/ApiUrl.h"
#include "core/api/DomainConfig.h"
#include "core/api/DomainController.h"
#include "core/api/HttpHelper.h"
#include "core/api/UrlSession.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/foundation/NotificationNames.h"
#include "platform/Deployment.h"
#include "platform/DispatchQueue.h"
#include "platform/Error.h"
#include "platform/Numbers.h"
#include "platform/UserDefaults.h"

namespace api {

namespace {

const QString kFallbackHostsKey = QStringLiteral("remoteSettingFallbackHosts");
const QString kProdApiDomainList = QStringLiteral("prod_api_domain_list");
// The platform's default request time-out, used by the fallback fetch.
constexpr int kFallbackTimeoutMs = 60000;

std::mutex& emojiStarterMutex() {
  static std::mutex mutex;
  return mutex;
}

std::function<void()>& emojiStarter() {
  static std::function<void()> starter;
  return starter;
}

// Base64 text (characters outside the alphabet ignored) to UTF-8 text; empty when it does not decode.
std::optional<QString> decodeFallbackBody(const QByteArray& body) {
  QByteArray filtered;
  filtered.reserve(body.size());
  for (const char c : body) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' || c == '=')
      filtered.append(c);
  }
  if (filtered.isEmpty() || filtered.size() % 4 != 0) return std::nullopt;
  const auto decoded = QByteArray::fromBase64Encoding(filtered, QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return std::nullopt;
  QStringDecoder utf8(QStringDecoder::Utf8);
  const QString text = utf8(*decoded);
  if (utf8.hasError()) return std::nullopt;
  return text;
}

}  // namespace

RemoteSettingManager& RemoteSettingManager::instance() {
  static const std::shared_ptr<RemoteSettingManager> manager = create();
  return *manager;
}

std::shared_ptr<RemoteSettingManager> RemoteSettingManager::create() {
  std::shared_ptr<RemoteSettingManager> manager(new RemoteSettingManager());
  const std::weak_ptr<RemoteSettingManager> weak = manager;
  manager->observer_ = platform::NotificationCenter::defaultCenter().addObserver(
      foundation::kApplicationDidBecomeActiveNotification, QVariant(), nullptr,
      [weak](const platform::Notification& notification) {
        if (const auto self = weak.lock()) self->receiveAppDidBecomeActive(notification);
      });
  return manager;
}

RemoteSettingManager::RemoteSettingManager() = default;

RemoteSettingManager::~RemoteSettingManager() {
  if (observer_ != 0) platform::NotificationCenter::defaultCenter().removeObserver(observer_);
}

QString RemoteSettingManager::getDevice() {
  return QStringLiteral("ios");
}

bool RemoteSettingManager::needUpdate() const {
  std::lock_guard lock(mutex_);
  return needUpdate_;
}

void RemoteSettingManager::setNeedUpdate(bool value) {
  std::lock_guard lock(mutex_);
  needUpdate_ = value;
}

std::optional<double> RemoteSettingManager::lastUpdateTime() const {
  std::lock_guard lock(mutex_);
  return lastUpdateTime_;
}

void RemoteSettingManager::setLastUpdateTime(std::optional<double> value) {
  std::lock_guard lock(mutex_);
  lastUpdateTime_ = value;
}

QStringList RemoteSettingManager::failedDomains() const {
  std::lock_guard lock(mutex_);
  return failedDomains_;
}

void RemoteSettingManager::setClock(std::function<double()> clock) {
  std::lock_guard lock(mutex_);
  clock_ = std::move(clock);
}

double RemoteSettingManager::now() const {
  std::function<double()> clock;
  {
    std::lock_guard lock(mutex_);
    clock = clock_;
  }
  if (clock) return clock();
  return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

void RemoteSettingManager::setEmojiDownloadStarter(std::function<void()> starter) {
  std::lock_guard lock(emojiStarterMutex());
  emojiStarter() = std::move(starter);
}

QStringList RemoteSettingManager::fallbackDomains() {
  QStringList hosts;
  for (const QVariant& host : platform::Deployment::objectForKey(kFallbackHostsKey).toList()) {
    if (host.typeId() == QMetaType::QString) hosts.append(host.toString());
  }
  return hosts;
}

QStringList RemoteSettingManager::remoteSettingDomains() {
  {
    std::lock_guard lock(mutex_);
    if (remoteSettingDomains_) return *remoteSettingDomains_;
  }
  // Built outside the lock: the domain configuration may be made here and reads the cache.
  QStringList domains = DomainConfig::instance().apiDomains();
  const QJsonValue defaults = getLocalFunctionConfigByKey(kProdApiDomainList);
  for (const QJsonValue& host : defaults.toArray()) {
    if (host.isString()) domains.append(host.toString());
  }
  std::lock_guard lock(mutex_);
  if (!remoteSettingDomains_) remoteSettingDomains_ = domains;
  return *remoteSettingDomains_;
}

std::shared_ptr<DomainController> RemoteSettingManager::remoteSettingDomainController() {
  const QStringList domains = remoteSettingDomains();
  std::lock_guard lock(mutex_);
  if (!remoteSettingDomainController_) {
    remoteSettingDomainController_ =
        DomainController::initWithName(QStringLiteral("RemoteSettingDomain"), kDomainControllerRemoteSetting, domains);
  }
  return remoteSettingDomainController_;
}

bool RemoteSettingManager::checkNeedUpdateByUpdateTime() {
  const auto last = lastUpdateTime();
  if (!last) return false;
  return MiscUtil::minBetweenDate(*last, now()) > 60;
}

void RemoteSettingManager::receiveAppDidBecomeActive(const platform::Notification&) {
  if (needUpdate() || checkNeedUpdateByUpdateTime()) updateRemoteSetting();
}

void RemoteSettingManager::updateRemoteSetting() {
  const auto controller = remoteSettingDomainController();
  const QString host = controller->currentDomain();
  if (host.isEmpty()) return;
  const qsizetype listSize = controller->apiDomains().size();
  bool fetch;
  {
    std::lock_guard lock(mutex_);
    fetch = failedDomains_.size() < listSize;
  }
  if (fetch) {
    fetchFrom(host);
  } else {
    getRemoteSettingFromAlibaba();
  }
}

void RemoteSettingManager::fetchFrom(const QString& host) {
  const QString url = url::httpsUrl(host, QStringLiteral("/brisvane/setting/1/") + getDevice());
  const std::weak_ptr<RemoteSettingManager> weak = weak_from_this();
  const auto task = HttpHelper::createDataTaskWithMethod(
      kHttpGet, url, AccountSysAPI::getDefaultHeaders(), QVariant(), kContentJson,
      [weak, host, url](const ReplyData& data, const HttpResponse&, const std::optional<platform::Error>& error) {
        const auto self = weak.lock();
        if (!self) return;
        self->handleFetchReply(host, url, data.json, error ? std::optional<qint64>(error->code) : std::nullopt);
      });
  task->resume();
}

void RemoteSettingManager::handleFetchReply(const QString& host, const QString& url, const QJsonValue& reply,
                                            const std::optional<qint64>& errorCode) {
  if (!errorCode && reply.isObject()) {
    const QJsonObject object = reply.toObject();
    const QJsonValue status = object.value(QStringLiteral("status"));
    if (status.isDouble() && status.toDouble() == 1) {
      const QJsonValue value = object.value(QStringLiteral("value"));
      if (value.isString()) {
        handleRemoteSettingValue(QString::fromUtf8(QByteArray::fromBase64(value.toString().toLatin1())));
      }
      return;
    }
  }
  const QJsonValue status = reply.toObject().value(QStringLiteral("status"));
  qint64 errorState = status.isDouble() || status.isString() ? platform::checkedInt64(status).value_or(0) : 0;
  if (errorCode) errorState = *errorCode;
  DLogWarn("updateRemoteSetting %@ failed errorState: %ld", url, errorState);
  {
    std::lock_guard lock(mutex_);
    // A host that already failed once in this process ends the chain.
    if (failedDomains_.contains(host)) return;
    failedDomains_.append(host);
  }
  remoteSettingDomainController()->switchApiDomainWithInvalidDomain(host);
  updateRemoteSetting();
}

void RemoteSettingManager::handleRemoteSettingValue(const QString& text) {
  const QJsonDocument document = MiscUtil::receiveJson(text);
  if (!document.isObject()) return;
  const QJsonObject settings = document.object();
  const QJsonValue device = settings.value(QStringLiteral("device"));
  if (!device.isString() || device.toString() != getDevice()) return;
  const QJsonValue functionConfig = settings.value(QStringLiteral("function_config"));
  if (!functionConfig.isObject()) return;
  const QJsonValue version = settings.value(QStringLiteral("version"));
  DLogInfo("Update New functionConfig version:%@ functionConfig:%@",
           version.isDouble() ? QString::number(version.toInteger()) : version.toString(),
           MiscUtil::dictionaryToString(functionConfig.toObject()));
  const QJsonObject config = functionConfig.toObject();
  {
    std::lock_guard lock(mutex_);
    needUpdate_ = false;
  }
  setRemoteFunctionConfig(config);
  const double appliedAt = now();
  setLastUpdateTime(appliedAt);
  DomainConfig::instance().updateWebDomain();
  const QJsonValue emojiVersion = config.value(QStringLiteral("emoji_version"));
  if (emojiVersion.isDouble() &&
      emojiVersion.toDouble() >
          static_cast<double>(platform::UserDefaults::standard().integerForKey(kEmojiJSONInfoVersionKey))) {
    std::function<void()> starter;
    {
      std::lock_guard lock(emojiStarterMutex());
      starter = emojiStarter();
    }
    if (starter) {
      starter();
    } else {
      DLogWarn("emoji catalogue download not available");
    }
  }
}

void RemoteSettingManager::getRemoteSettingFromAlibaba() {
  fetchRemoteSettingFromAlibabaByDomains(fallbackDomains(), 0);
}

void RemoteSettingManager::fetchRemoteSettingFromAlibabaByDomains(const QStringList& domains, int currentIndex) {
  if (currentIndex < 0 || currentIndex >= domains.size()) return;
  const QString host = domains.at(currentIndex);
  const QString url = url::httpsUrl(host, QStringLiteral("/?device=") + getDevice());
  const std::weak_ptr<RemoteSettingManager> weak = weak_from_this();
  UrlSession::shared().perform([weak, domains, currentIndex, host, url](QNetworkAccessManager& manager) {
    QNetworkRequest request = UrlSession::makeRequest(QUrl(url));
    request.setTransferTimeout(kFallbackTimeoutMs);
    QNetworkReply* reply = manager.get(request);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, weak, domains, currentIndex, host] {
      reply->deleteLater();
      const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
      const QString errorText = reply->errorString();
      const QByteArray body = answered ? reply->readAll() : QByteArray();
      platform::DispatchQueue::global()->async([weak, domains, currentIndex, host, answered, errorText, body] {
        const auto self = weak.lock();
        if (!self) return;
        if (!answered) {
          DLogWarn("fetchRemoteSettingFromAlibabaByDomains %@ error: %@", host, errorText);
        } else if (const auto text = decodeFallbackBody(body)) {
          DLogInfo("fetchRemoteSettingFromAlibabaByDomains success");
          self->handleRemoteSettingValue(*text);
          return;
        } else {
          DLogWarn("alibaba no web content");
        }
        self->fetchRemoteSettingFromAlibabaByDomains(domains, currentIndex + 1);
      });
    });
  });
}

}  // namespace api

namespace api {

[[gnu::init_priority(101)]] const QString kEmojiJSONInfoVersionKey = QStringLiteral("EmojiJSONInfoVersion");

}  // namespace api
