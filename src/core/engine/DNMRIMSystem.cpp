#include "core/engine/DNMRIMSystem.h"

#include "core/engine/BVSocketServicer.h"
#include "core/engine/DNMRIMWebServicer.h"
#include "core/engine/MessageBoxReceiver.h"
#include "core/foundation/Log.h"
#include "core/groups/BroadcastChat.h"
#include "core/services/ContactServerSync.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"

namespace {

QString name(const char* className) {
  return QString::fromLatin1(className);
}

// The kinds that get all four credentials and start before they are entered, in start order.
const char* const kFirstKinds[] = {DNMRIMSystem::kSocketServicer, DNMRIMSystem::kDownloadFileServicer,
                                   DNMRIMSystem::kMessageReceiveServicer, DNMRIMSystem::kRetainMessageServicer};

void stopAll(const DNMRIMSystem::ServicerTable& table) {
  // Key order of a snapshot, as the table lists them.
  QStringList keys = table.keys();
  keys.sort();
  for (const QString& key : keys) {
    if (const auto& servicer = table.value(key)) servicer->terminateSchedule();
  }
}

}  // namespace

DNMRIMSystem& DNMRIMSystem::defaultIMSystem() {
  static DNMRIMSystem* system = new DNMRIMSystem();  // lives for the whole process
  return *system;
}

DNMRIMSystem::DNMRIMSystem() {
  factories_.insert(name(kIMWebServicer), [] { return std::make_shared<DNMRIMWebServicer>(); });
  factories_.insert(name(kSocketServicer), [] { return std::make_shared<BVSocketServicer>(); });
  // Broadcast rows ask whether a send of theirs is still under way.
  BroadcastChat::setBroadcastCacheCheck(
      [](const QString& uploadKey) { return DNMRIMSystem::defaultIMSystem().broadcastCacheContains(uploadKey); });
}

void DNMRIMSystem::registerServicerFactory(const QString& className, Factory factory) {
  std::lock_guard lock(mutex_);
  if (factory) {
    factories_.insert(className, std::move(factory));
  } else {
    factories_.remove(className);
  }
}

DNMRIMServicerPtr DNMRIMSystem::make(const QString& className) const {
  Factory factory;
  {
    std::lock_guard lock(mutex_);
    factory = factories_.value(className);
  }
  return factory ? factory() : nullptr;
}

void DNMRIMSystem::enter(const QString& accountName, const QString& className, const DNMRIMServicerPtr& servicer) {
  std::lock_guard lock(mutex_);
  const auto table = servicers_.find(accountName);
  if (table != servicers_.end()) table->insert(className, servicer);
}

std::optional<DNMRIMSystem::ServicerTable> DNMRIMSystem::takeTable(const QString& accountName) {
  std::lock_guard lock(mutex_);
  const auto it = servicers_.find(accountName);
  if (it == servicers_.end()) return std::nullopt;
  ServicerTable table = it.value();
  servicers_.erase(it);
  return table;
}

void DNMRIMSystem::start() {
  // The contact records ask the sync's answers from here on.
  ContactServerSync::registerRecordHooks();
  // Service calls that may travel over the account's web socket find it here.
  api::tunnel::setSocketServicerLookup([](const QString& account) {
    return std::dynamic_pointer_cast<api::SocketTunnel>(DNMRIMSystem::defaultIMSystem().getSocketServicer(account));
  });
  std::lock_guard lock(mutex_);
  broadcastCache_ = BroadcastCache();
}

void DNMRIMSystem::startWithAccountName(const QString& accountName) {
  if (accountName.isEmpty()) {
    DLogWarn("%s fail accountName nil", "startWithAccountName");
    return;
  }
  // A table still running for the account is stopped rather than left running unreachable.
  if (const auto old = takeTable(accountName)) stopAll(*old);
  {
    std::lock_guard lock(mutex_);
    servicers_.insert(accountName, ServicerTable());
  }

  auto& prefs = AccountPreferenceManager::instance();
  const QString token = prefs.getTokenByAccountName(accountName);
  const qint64 userId = prefs.getAccountID(accountName);
  const QString uuid = prefs.getUUIDByAccountName(accountName);
  const auto configure = [&](const DNMRIMServicerPtr& servicer, bool withUuid) {
    servicer->setUserName(accountName);
    servicer->setToken(token);
    servicer->setUser_id(userId);
    if (withUuid) servicer->setUuid(uuid);
  };

  // Every servicer is made and entered before any starts: the first report of one (the socket's
  // connect drives the reconnect pass, which sends through the web servicer) finds the others.
  QList<DNMRIMServicerPtr> starting;  // in the order they start
  const auto add = [&](const char* kind, const DNMRIMServicerPtr& servicer) {
    enter(accountName, name(kind), servicer);
    starting << servicer;
  };
  for (const char* kind : kFirstKinds) {
    if (const auto servicer = make(name(kind))) {
      configure(servicer, true);
      add(kind, servicer);
    }
  }

  // The safe box is entered at once but starts last.
  const auto safeBox = make(name(kSafeBoxServicer));
  if (safeBox) {
    configure(safeBox, false);
    if (auto* email = dynamic_cast<engine::ServicerEmailSetting*>(safeBox.get())) {
      email->setEmail(prefs.getEmailByAccountName(LoginManager::instance().loginAccountName()));
    }
    enter(accountName, name(kSafeBoxServicer), safeBox);
  }

  for (const char* kind : {kTagServicer, kPostServicer}) {
    if (const auto servicer = make(name(kind))) {
      configure(servicer, false);
      add(kind, servicer);
    }
  }

  if (const auto web = make(name(kIMWebServicer))) {
    configure(web, true);
    add(kIMWebServicer, web);
  }

  // Stickers are the signed-in account's, whichever account is started.
  const auto sticker = make(name(kStickerServicer));
  if (sticker) {
    const QString loginName = LoginManager::instance().loginAccountName();
    sticker->setUserName(loginName);
    sticker->setToken(LoginManager::instance().token());
    sticker->setUser_id(prefs.getAccountID(loginName));
    add(kStickerServicer, sticker);
  }

  for (const DNMRIMServicerPtr& servicer : starting) {
    auto* pre = servicer == sticker ? dynamic_cast<engine::ServicerPreProcessing*>(servicer.get()) : nullptr;
    if (pre) pre->preProcess();
    servicer->launchSchedule();
  }
  if (safeBox) safeBox->launchSchedule();
}

void DNMRIMSystem::clearWithAccountName(const QString& accountName) {
  if (const auto table = takeTable(accountName)) stopAll(*table);
}

void DNMRIMSystem::clear() {
  if (const auto sticker = stickerServicer()) sticker->terminateSchedule();
  for (const QString& account : accountNames()) clearWithAccountName(account);
  std::lock_guard lock(mutex_);
  broadcastCache_.reset();
}

void DNMRIMSystem::updateTokenWithAccountName(const QString& accountName, const QString& token) {
  ServicerTable table;
  {
    std::lock_guard lock(mutex_);
    const auto it = servicers_.constFind(accountName);
    if (it == servicers_.constEnd()) return;
    table = it.value();
  }
  QStringList keys = table.keys();
  keys.sort();
  for (const QString& key : keys) {
    const auto& servicer = table.value(key);
    if (!servicer) continue;
    servicer->setToken(token);
    if (key == name(kSocketServicer)) {
      // The socket reconnects with the new token; the others use it from their next request.
      servicer->terminateSchedule();
      servicer->launchSchedule();
    }
  }
}

DNMRIMServicerPtr DNMRIMSystem::getServicer(const QString& className, const QString& accountName) const {
  std::lock_guard lock(mutex_);
  const auto it = servicers_.constFind(accountName);
  if (it == servicers_.constEnd()) return nullptr;
  return it->value(className);
}

std::shared_ptr<DNMRIMWebServicer> DNMRIMSystem::getIMWebServicerWithAccountName(const QString& accountName) const {
  return std::dynamic_pointer_cast<DNMRIMWebServicer>(getServicer(name(kIMWebServicer), accountName));
}

std::shared_ptr<engine::MessageBoxReceiver> DNMRIMSystem::getMessageReceiveServicerWithAccountName(
    const QString& accountName) const {
  return std::dynamic_pointer_cast<engine::MessageBoxReceiver>(getServicer(name(kMessageReceiveServicer), accountName));
}

DNMRIMServicerPtr DNMRIMSystem::getSocketServicer(const QString& accountName) const {
  return getServicer(name(kSocketServicer), accountName);
}
DNMRIMServicerPtr DNMRIMSystem::getDownloadFileServicerWithAccountName(const QString& accountName) const {
  return getServicer(name(kDownloadFileServicer), accountName);
}
DNMRIMServicerPtr DNMRIMSystem::getRetainMessageServicerWithAccountName(const QString& accountName) const {
  return getServicer(name(kRetainMessageServicer), accountName);
}
DNMRIMServicerPtr DNMRIMSystem::getSafeBoxServicerWithAccountName(const QString& accountName) const {
  return getServicer(name(kSafeBoxServicer), accountName);
}
DNMRIMServicerPtr DNMRIMSystem::getTagServicerWithAccountName(const QString& accountName) const {
  return getServicer(name(kTagServicer), accountName);
}
DNMRIMServicerPtr DNMRIMSystem::getPostServicerWithAccountName(const QString& accountName) const {
  return getServicer(name(kPostServicer), accountName);
}
DNMRIMServicerPtr DNMRIMSystem::getStickerServicerWithAccountName(const QString& accountName) const {
  return getServicer(name(kStickerServicer), accountName);
}

DNMRIMServicerPtr DNMRIMSystem::stickerServicer() const {
  return getStickerServicerWithAccountName(LoginManager::instance().loginAccountName());
}

QStringList DNMRIMSystem::accountNames() const {
  std::lock_guard lock(mutex_);
  return servicers_.keys();
}

std::optional<DNMRIMSystem::BroadcastCache> DNMRIMSystem::broadcastCache() const {
  std::lock_guard lock(mutex_);
  return broadcastCache_;
}

void DNMRIMSystem::setBroadcastCache(std::optional<BroadcastCache> cache) {
  std::lock_guard lock(mutex_);
  broadcastCache_ = std::move(cache);
}

void DNMRIMSystem::broadcastCacheAdd(const QString& uploadKey, std::shared_ptr<BroadcastChat> row) {
  std::lock_guard lock(mutex_);
  if (broadcastCache_) broadcastCache_->insert(uploadKey, std::move(row));
}

void DNMRIMSystem::broadcastCacheRemove(const QString& uploadKey) {
  std::lock_guard lock(mutex_);
  if (broadcastCache_) broadcastCache_->remove(uploadKey);
}

bool DNMRIMSystem::broadcastCacheContains(const QString& uploadKey) const {
  std::lock_guard lock(mutex_);
  return broadcastCache_ && broadcastCache_->contains(uploadKey);
}
