#pragma once
// The engine registry: for every signed-in account one servicer of each kind, made, given the
// account's credentials and started in a fixed order, re-tokened after a token refresh and
// stopped at sign-out or account switch. Everything else reaches an account's servicers only
// through here, by account name. It also holds the process-wide cache of broadcast uploads.
//
// Kinds are named by their class names. A kind is made by the factory its subsystem registers
// (registerServicerFactory); a kind without one is not started and its getter answers null.
// The table is guarded by a lock, so getters are safe from any queue while the sign-in flow
// starts, re-tokens or clears an account; servicers are started and stopped outside the lock.
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "core/engine/DNMRIMServicerProtocol.h"

class DNMRIMWebServicer;
class BroadcastChat;
namespace engine {
class MessageBoxReceiver;
}

class DNMRIMSystem {
 public:
  static constexpr const char* kSocketServicer = "BVSocketServicer";
  static constexpr const char* kDownloadFileServicer = "DNMRIMDownloadFileServicer";
  static constexpr const char* kMessageReceiveServicer = "DNMRIMMessageReceiveServicer";
  static constexpr const char* kRetainMessageServicer = "DNMRIMRetainMessageServicer";
  static constexpr const char* kSafeBoxServicer = "DNMRSafeBoxServicer";
  static constexpr const char* kTagServicer = "DNMRTagServicer";
  static constexpr const char* kPostServicer = "DNMRPostServicer";
  static constexpr const char* kIMWebServicer = "DNMRIMWebServicer";
  static constexpr const char* kStickerServicer = "DNMRStickerServicer";

  using Factory = std::function<DNMRIMServicerPtr()>;
  using ServicerTable = QHash<QString, DNMRIMServicerPtr>;
  using BroadcastCache = QHash<QString, std::shared_ptr<BroadcastChat>>;

  static DNMRIMSystem& defaultIMSystem();

  // How a kind is made; registered by the kind's subsystem when it starts (an empty factory
  // removes it). The web servicer's factory is the registry's own.
  void registerServicerFactory(const QString& className, Factory factory);

  // Sets the broadcast cache to a new empty one.
  void start();
  // Makes, configures, registers and starts the account's servicers. An account that is still
  // running is stopped first, so two servicers of one kind never run for one account.
  void startWithAccountName(const QString& accountName);
  // Stops every servicer of the account and removes its table.
  void clearWithAccountName(const QString& accountName);
  // Stops the signed-in account's sticker servicer, clears every account, drops the cache.
  void clear();
  // Gives every servicer of the account the new token; restarts the socket servicer.
  void updateTokenWithAccountName(const QString& accountName, const QString& token);

  // The servicer of that kind for the account; null when the account or kind is absent.
  DNMRIMServicerPtr getServicer(const QString& className, const QString& accountName) const;
  std::shared_ptr<DNMRIMWebServicer> getIMWebServicerWithAccountName(const QString& accountName) const;
  std::shared_ptr<engine::MessageBoxReceiver> getMessageReceiveServicerWithAccountName(
      const QString& accountName) const;
  DNMRIMServicerPtr getSocketServicer(const QString& accountName) const;
  DNMRIMServicerPtr getDownloadFileServicerWithAccountName(const QString& accountName) const;
  DNMRIMServicerPtr getRetainMessageServicerWithAccountName(const QString& accountName) const;
  DNMRIMServicerPtr getSafeBoxServicerWithAccountName(const QString& accountName) const;
  DNMRIMServicerPtr getTagServicerWithAccountName(const QString& accountName) const;
  DNMRIMServicerPtr getPostServicerWithAccountName(const QString& accountName) const;
  DNMRIMServicerPtr getStickerServicerWithAccountName(const QString& accountName) const;
  // The sticker servicer of the signed-in account.
  DNMRIMServicerPtr stickerServicer() const;

  // Account names that have a table, in no particular order.
  QStringList accountNames() const;

  // The broadcast cache; nullopt between clear() and the next start().
  std::optional<BroadcastCache> broadcastCache() const;
  void setBroadcastCache(std::optional<BroadcastCache> cache);
  // Entries by a broadcast row's upload key; adding or removing without a cache does nothing.
  void broadcastCacheAdd(const QString& uploadKey, std::shared_ptr<BroadcastChat> row);
  void broadcastCacheRemove(const QString& uploadKey);
  bool broadcastCacheContains(const QString& uploadKey) const;

  DNMRIMSystem(const DNMRIMSystem&) = delete;
  DNMRIMSystem& operator=(const DNMRIMSystem&) = delete;

 private:
  DNMRIMSystem();
  DNMRIMServicerPtr make(const QString& className) const;
  void enter(const QString& accountName, const QString& className, const DNMRIMServicerPtr& servicer);
  std::optional<ServicerTable> takeTable(const QString& accountName);

  mutable std::mutex mutex_;
  QHash<QString, ServicerTable> servicers_;
  QHash<QString, Factory> factories_;
  std::optional<BroadcastCache> broadcastCache_;
};
