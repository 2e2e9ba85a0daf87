#pragma once
// Settings the service delivers without a new release: host lists and a few feature values.
// The refresh fetches the settings document from the service API hosts (or, when they all fail,
// from fallback hosts), checks it is meant for this client family, caches its "function_config"
// object and rebuilds the domain configuration. The store side answers key lookups on the cache.
//
// Where the code lives: the refresh, its hosts, fail-over, clock and emoji hook in
// RemoteSettingManager.cpp; the store (the cache file and the built-in default document) in
// RemoteSettingStore.cpp.
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/NotificationCenter.h"

namespace api {

class DomainController;

// User-defaults key of the installed emoji catalogue's version.
extern const QString kEmojiJSONInfoVersionKey;

class RemoteSettingManager : public std::enable_shared_from_this<RemoteSettingManager> {
 public:
  // The process's manager, made on first use (any thread).
  static RemoteSettingManager& instance();
  // A separate manager with its own fetch list and failed set (tests).
  static std::shared_ptr<RemoteSettingManager> create();
  ~RemoteSettingManager();

  // --- Refresh ---
  // One refresh: fetch from the current fetch host, fail over through the list, then the
  // fallback hosts.
  void updateRemoteSetting();
  // Refreshes when one is owed or the last applied document is more than 60 minutes old.
  void receiveAppDidBecomeActive(const platform::Notification& notification);
  bool checkNeedUpdateByUpdateTime();
  // Validates a settings document and applies it.
  void handleRemoteSettingValue(const QString& text);
  static QString getDevice();
  void getRemoteSettingFromAlibaba();
  void fetchRemoteSettingFromAlibabaByDomains(const QStringList& domains, int currentIndex);

  bool needUpdate() const;
  void setNeedUpdate(bool value);
  // Seconds since 1970 of the last applied document; empty until one was applied.
  std::optional<double> lastUpdateTime() const;
  void setLastUpdateTime(std::optional<double> value);
  QStringList failedDomains() const;
  // The fetch list, fixed on first use.
  QStringList remoteSettingDomains();
  std::shared_ptr<DomainController> remoteSettingDomainController();
  // The fallback hosts (deployment setting "remoteSettingFallbackHosts").
  static QStringList fallbackDomains();

  // --- Store ---
  // Path of the cache file.
  static QString getRemoteSettingCachePath();
  // The cached "function_config"; an empty object when there is no readable cache file.
  QJsonObject remoteFunctionConfig();
  // The cached value of a key; undefined when missing.
  QJsonValue getRemoteFunctionConfigByKey(const QString& key);
  // Replaces the cache file as a whole (a binary property list, so every text is kept exactly,
  // control characters and lone surrogates included); a value a property list cannot hold (a
  // null) fails and keeps the previous file. Answers whether it was written. Cache files of the
  // XML form written before are read too.
  bool setRemoteFunctionConfig(const QJsonObject& config);
  // The built-in default document (production only), or a null text.
  static QString localRemoteBase64String();
  // The default's "function_config"; empty outside production.
  QJsonObject localFunctionConfig();
  QJsonValue getLocalFunctionConfigByKey(const QString& key);

  // --- Seams ---
  // Time source (seconds since 1970); the system clock unless replaced.
  void setClock(std::function<double()> clock);
  // Starts an emoji catalogue download; registered by the emoji catalogue when it starts.
  static void setEmojiDownloadStarter(std::function<void()> starter);

 private:
  RemoteSettingManager();
  void fetchFrom(const QString& host);
  void handleFetchReply(const QString& host, const QString& url, const QJsonValue& reply,
                        const std::optional<qint64>& errorCode);
  double now() const;

  mutable std::mutex mutex_;
  platform::NotificationCenter::ObserverToken observer_ = 0;
  bool needUpdate_ = false;
  std::optional<double> lastUpdateTime_;
  QStringList failedDomains_;
  std::optional<QStringList> remoteSettingDomains_;
  std::shared_ptr<DomainController> remoteSettingDomainController_;
  std::optional<QJsonObject> localFunctionConfig_;
  std::function<double()> clock_;
};

}  // namespace api
