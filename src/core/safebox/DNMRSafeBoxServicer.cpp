// DNMRSafeBoxServicer: making and registering it, availability, start and stop, wiping after a
// refused key, the key check, the observed notifications and the hooks.
#include "core/safebox/DNMRSafeBoxServicer.h"

#include <utility>

#include "core/api/HttpHelper.h"
#include "core/crypto/HashKey.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabasePool.h"
#include "core/database/DatabaseQueue.h"
#include "core/engine/BVSocketServicer.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "core/safebox/DNMRSafeBoxServicerTexts.h"
#include "core/safebox/SafeBoxKeyBackup.h"
#include "core/safebox/SafeBoxTexts.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "platform/Format.h"
#include "platform/Numbers.h"

namespace ss = safeboxservicer;

namespace {

// Reads the account's key from its database through the read-only pool. The result is null when
// there is no pool or no key. The block writes to a local by reference, so it has to finish before
// inDatabase() returns.
HashKeyPtr readKey(const QString& accountName) {
  HashKeyPtr key;
  if (const auto pool = DataBaseManager::instance().getReadOnlyDBPoolWithAccountName(accountName))
    pool->inDatabase([&key](database::Connection& db) { key = HashKey::getSafeboxHashKeyWithDataBase(db); });
  return key;
}

}  // namespace

void DNMRSafeBoxServicerUploadJob::cancelRequests() {
  // A request that does not exist is null and is skipped.
  for (const auto& task : {subTask_GetFileExpire, subTask_FileToKeep, subTask_UploadKeep})
    if (task) task->cancel();
}

// Ties the class into the engine: the factory lets the engine make servicers by name, and the hook
// passes download wishes for an account to its servicer.
void DNMRSafeBoxServicer::install() {
  DNMRIMSystem::defaultIMSystem().registerServicerFactory(QString::fromLatin1(DNMRIMSystem::kSafeBoxServicer),
                                                          [] { return DNMRSafeBoxServicer::create(); });
  SafeBoxMessage::setDownloadHook([](const QString& accountName, const SafeBoxMessagePtr& item) {
    const Ptr servicer = forAccount(accountName);
    if (!servicer || !item) {
      DLogInfo(safeboxtexts::kNoServicerLog, "download");
      return;
    }
    // The job gets its own copy, apart from the item the caller goes on using.
    servicer->addDownloadJobWithMessage(item->copy());
  });
}

DNMRSafeBoxServicer::Ptr DNMRSafeBoxServicer::create() {
  Ptr servicer(new DNMRSafeBoxServicer());
  // Observers are registered here and not in the constructor: weak_from_this() is empty until a
  // shared pointer owns the object, and every handler would then find nothing to call.
  servicer->registerObservers();
  platform::NotificationCenter::defaultCenter().post(foundation::kKeepSetupNotification);
  return servicer;
}

// Null when the engine has no servicer for the account or holds one of another class.
DNMRSafeBoxServicer::Ptr DNMRSafeBoxServicer::forAccount(const QString& accountName) {
  return std::dynamic_pointer_cast<DNMRSafeBoxServicer>(
      DNMRIMSystem::defaultIMSystem().getSafeBoxServicerWithAccountName(accountName));
}

DNMRSafeBoxServicer::DNMRSafeBoxServicer() : work_(platform::DispatchQueue::create(ss::kQueueLabel)) {}

DNMRSafeBoxServicer::~DNMRSafeBoxServicer() {
  printLog(QString::fromLatin1(ss::kDeallocLog));
  // Requests still out would only be dropped on arrival.
  if (!uploadJobs_.isEmpty()) uploadJobs_.first()->cancelRequests();
  if (!downloadJobs_.isEmpty() && downloadJobs_.first()->subTask_GetKeep)
    downloadJobs_.first()->subTask_GetKeep->cancel();
  // A notification already on its way finds the weak pointer expired and does nothing.
  for (const auto token : observers_) platform::NotificationCenter::defaultCenter().removeObserver(token);
}

// The handlers hold the servicer weakly. A strong pointer in the notification center would keep it
// alive, and the destructor that removes the observers would never run.
void DNMRSafeBoxServicer::registerObservers() {
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  const std::weak_ptr<DNMRSafeBoxServicer> weak = weak_from_this();
  const auto observe = [&](const QString& name, void (DNMRSafeBoxServicer::*handler)(const platform::Notification&)) {
    observers_ << center.addObserver(name, {}, platform::DispatchQueue::main(),
                                     [weak, handler](const platform::Notification& n) {
                                       if (const Ptr self = weak.lock()) ((*self).*handler)(n);
                                     });
  };
  observe(foundation::kKeepAddUploadNotification, &DNMRSafeBoxServicer::onNotification_AddUpload);
  observe(foundation::kKeepRemoveUploadNotification, &DNMRSafeBoxServicer::onNotification_RemoveUpload);
  observe(foundation::kKeepSyncNotification, &DNMRSafeBoxServicer::onNotification_Sync);
  observe(foundation::kMQTTConnectStatusNotification, &DNMRSafeBoxServicer::onNotification_Connect);
}

// On the main queue the work runs before this returns; from elsewhere it is queued, and is lost if
// the servicer goes away first.
void DNMRSafeBoxServicer::onMain(std::function<void(DNMRSafeBoxServicer&)> work) {
  if (platform::DispatchQueue::main()->isCurrent()) {
    work(*this);
    return;
  }
  const std::weak_ptr<DNMRSafeBoxServicer> weak = weak_from_this();
  platform::DispatchQueue::main()->async([weak, work = std::move(work)] {
    if (const Ptr self = weak.lock()) work(*self);
  });
}

// Runs `work` on the servicer's queue and then, on the main queue, either `done` or `dropped`.
// `done` is called only if no stop came in between: with epoch_ 4 at the call and 5 on return, the
// result is stale and `dropped` runs. If the servicer is gone before the work begins, none of the
// three runs.
void DNMRSafeBoxServicer::offMain(std::function<void()> work, std::function<void(DNMRSafeBoxServicer&)> done,
                                  std::function<void()> dropped) {
  const std::weak_ptr<DNMRSafeBoxServicer> weak = weak_from_this();
  // stopOnMain() changes the counter on the main queue, so the value is taken at the call, before
  // the hop.
  const quint64 epoch = epoch_;
  work_->async([weak, epoch, work = std::move(work), done = std::move(done), dropped = std::move(dropped)] {
    if (weak.expired()) return;
    work();
    platform::DispatchQueue::main()->async([weak, epoch, done, dropped] {
      const Ptr self = weak.lock();
      if (self && self->epoch_ == epoch) {
        if (done) done(*self);
      } else if (dropped) {
        // This can run after the servicer is gone, which is why `dropped` gets no servicer.
        dropped();
      }
    });
  });
}

QString DNMRSafeBoxServicer::userIdText() const {
  return QString::number(user_id());
}

void DNMRSafeBoxServicer::setEmail(const QString& email) {
  // The lock guards the text against a getter on another thread; email() returns a copy made under
  // the same lock.
  std::lock_guard lock(emailMutex_);
  email_ = email;
}

QString DNMRSafeBoxServicer::email() const {
  std::lock_guard lock(emailMutex_);
  return email_;
}

void DNMRSafeBoxServicer::printLog(const QString& text) const {
  DLogDebug(ss::kLogLine, userName(), text);
}

// True only for the servicer of the logged-in account. The first test keeps two empty names from
// counting as a match.
bool DNMRSafeBoxServicer::needUIUpdate() const {
  return !userName().isEmpty() && userName() == LoginManager::instance().loginAccountName();
}

void DNMRSafeBoxServicer::callReload() {
  if (onSafeboxReload_) onSafeboxReload_();
}

// --- Availability, start and stop ---

void DNMRSafeBoxServicer::setIsAvailable(bool available) {
  // Only a change has an effect. Turning on sets the flag before launching, since the launch
  // checks it; turning off leaves the flag to terminateSchedule().
  if (isAvailable_.load() == available) return;
  printLog(platform::stringWithFormat(ss::kSetAvailableLog, available ? 1 : 0));
  if (available) {
    isAvailable_ = true;
    launchUploadAndDownloadSchedule();
  } else {
    terminateSchedule();
  }
}

void DNMRSafeBoxServicer::launchUploadAndDownloadSchedule() {
  if (!isAvailable()) {
    printLog(QString::fromLatin1(ss::kLaunchBothSkipLog));
    return;
  }
  printLog(QString::fromLatin1(ss::kLaunchBothLog));
  const std::weak_ptr<DNMRSafeBoxServicer> weak = weak_from_this();
  platform::DispatchQueue::main()->async([weak] {
    const Ptr self = weak.lock();
    // Checked again, because a stop may have come between the request and this turn of the main
    // queue.
    if (!self || !self->isAvailable()) return;
    self->launchUploadSchedule();
    self->launchDownloadSchedule();
  });
}

void DNMRSafeBoxServicer::launchSchedule() {
  // Announced again now that the engine holds it (create() announces before that): the main
  // window finds it, and a Keep press that waited for it is asked of it.
  platform::NotificationCenter::defaultCenter().post(foundation::kKeepSetupNotification);
  const std::weak_ptr<DNMRSafeBoxServicer> weak = weak_from_this();
  const QString account = userName();
  // The database is read on the work queue and the key handed over on the main queue, where the
  // state it belongs to is changed.
  work_->async([weak, account] {
    if (weak.expired()) return;
    const HashKeyPtr key = readKey(account);
    platform::DispatchQueue::main()->async([weak, key] {
      const Ptr self = weak.lock();
      if (!self) return;
      self->printLog(platform::stringWithFormat(ss::kHaveKeyLog, key ? 1 : 0));
      // The key and its flag are set before the list is asked for and uploads are checked, as both
      // calls follow from this start.
      self->safeboxKey_ = key;
      self->keyRead_ = true;
      self->retriedUndecryptable_ = false;
      // Stays set for a reconnect to see: onNotification_Connect() starts again if the service is
      // not yet available.
      self->awaitingKeyCheck_ = true;
      // The exchange uses up the wish to show the password prompt, so a later start passes false
      // unless it is set again.
      self->getKeepList(true, std::exchange(self->showNeedPasswordAtStart_, false));
      // Uploads that waited for the key.
      self->checkAndUpload();
    });
  });
}

void DNMRSafeBoxServicer::terminateSchedule() {
  printLog(QString::fromLatin1(ss::kTerminateLog));
  // The flag falls at once on the caller's thread, so checks made elsewhere see the stop before
  // the main queue has carried it out.
  isAvailable_ = false;
  onMain([](DNMRSafeBoxServicer& self) {
    // Without this a reconnect would start a service that was switched off.
    self.awaitingKeyCheck_ = false;
    self.stopOnMain();
  });
}

// To be called on the main queue. Unlike terminateSchedule() it leaves awaitingKeyCheck_ as it is,
// so a check still due can be made on the next connection.
void DNMRSafeBoxServicer::makeUnavailable() {
  if (isAvailable()) printLog(platform::stringWithFormat(ss::kSetAvailableLog, 0));
  isAvailable_ = false;
  stopOnMain();
}

void DNMRSafeBoxServicer::stopOnMain() {
  // Raised first, so that results of offMain() work begun earlier no longer reach their `done`.
  ++epoch_;
  // Drops the key from memory only; the stored one stays for the next launchSchedule(), and
  // wrongKey() is what deletes it.
  safeboxKey_.reset();
  terminateUploadSchedule();
  terminateDownloadSchedule();
}

// --- Refused key ---

void DNMRSafeBoxServicer::wrongKey() {
  const QString account = userName();
  afterKeepID_.reset();
  const std::weak_ptr<DNMRSafeBoxServicer> weak = weak_from_this();
  // Not tied to a run: a stop that follows must not keep the wipe from finishing.
  work_->async([weak, account] {
    // The key, the uploaded items and the upload tries are cleared in one block on the database
    // queue. An item with a keep_key is deleted, one with an empty keep_key stays.
    if (const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account)) {
      queue->inDatabase([](database::Connection& db) {
        if (const HashKeyPtr key = HashKey::getSafeboxHashKeyWithDataBase(db)) key->deleteWithDB(db);
        // Only what the server holds: items made here and never uploaded wait for the next key.
        for (const SafeBoxMessagePtr& item : SafeBoxMessage::loadAllSafeBoxItemWithType({}, QString(), db))
          if (!item->keep_key.isEmpty()) item->deleteWithDB(db);
        // A try under the dropped key is no try under the next one: those items go up anew.
        SafeBoxMessage::forgetUploadKeysWithDB(db);
      });
    }
    platform::DispatchQueue::main()->async([weak] {
      // The reload comes after the wipe, so a view that reads the table again no longer finds the
      // deleted items.
      if (const Ptr self = weak.lock()) self->callReload();
    });
  });
}

// --- Key check ---

bool DNMRSafeBoxServicer::haveSafeboxKey() {
  // Reads the database on the caller's thread and asks for the logged-in account, not for the one
  // of a servicer.
  return readKey(LoginManager::instance().loginAccountName()) != nullptr;
}

void DNMRSafeBoxServicer::haveSafeboxKey(std::function<void(bool)> answer) {
  // The account is fixed at the call, so a change of login during the read does not alter whose
  // key is looked up. The answer comes on the main queue.
  const QString account = LoginManager::instance().loginAccountName();
  platform::DispatchQueue::global()->async([account, answer = std::move(answer)] {
    const bool have = readKey(account) != nullptr;
    platform::DispatchQueue::main()->async([answer, have] {
      if (answer) answer(have);
    });
  });
}

void DNMRSafeBoxServicer::checkAndShowEnterSafeBoxPassword(bool showNeedPassword) {
  const std::weak_ptr<DNMRSafeBoxServicer> weak = weak_from_this();
  safeboxbackup::getKeepBackupKey(userIdText(), token(), [weak, showNeedPassword](const safeboxbackup::Backup& backup) {
    const Ptr self = weak.lock();
    if (!self) return;
    // No local key and a key without an id look the same to the check: both give no value.
    const std::optional<qint64> localId = self->safeboxKey_ ? self->safeboxKey_->hashId : std::nullopt;
    switch (safeboxbackup::checkBackup(backup, localId, showNeedPassword)) {
      case safeboxbackup::KeyCheck::NeedPassword:
        if (self->onSafeboxNeedPassword_) self->onSafeboxNeedPassword_(backup.reply.toVariantMap());
        break;
      case safeboxbackup::KeyCheck::NeedSync: {
        // Has to be read before makeUnavailable(), which resets the key. The stored data is wiped
        // only if a key was loaded here.
        const bool hadKey = self->safeboxKey_ != nullptr;
        self->makeUnavailable();
        if (hadKey) self->wrongKey();
        if (self->onSafeboxNeedSync_) self->onSafeboxNeedSync_();
        break;
      }
      case safeboxbackup::KeyCheck::Nothing:
      case safeboxbackup::KeyCheck::NoPrompt:
      case safeboxbackup::KeyCheck::NoHashId:
        break;
    }
  });
}

void DNMRSafeBoxServicer::syncEnable(bool enable) {
  setIsAvailable(enable);
  if (enable) {
    launchSchedule();
  } else {
    // Needed although setIsAvailable(false) also stops: that call returns early when the service
    // is already unavailable, and a pending key check would then survive.
    terminateSchedule();
  }
}

// --- Notifications (delivered on the GUI thread) ---

void DNMRSafeBoxServicer::onNotification_AddUpload(const platform::Notification& n) {
  // Each servicer observes the same names, so it picks out its own account here.
  if (n.userInfo.value(foundation::kNotifyAccountNameKey).toString() != userName()) return;
  const auto item = n.userInfo.value(safeboxtexts::kUserInfoMsg).value<SafeBoxMessagePtr>();
  // A missing or differently typed entry gives a null pointer and is ignored.
  if (!item) return;
  printLog(platform::stringWithFormat(ss::kAddUploadNotifLog, QString::number(item->identifier.value_or(0)),
                                      QString::number(item->messageType.value_or(0))));
  addUploadJobWithMessage(item->copy(), true);
}

void DNMRSafeBoxServicer::onNotification_RemoveUpload(const platform::Notification& n) {
  if (n.userInfo.value(foundation::kNotifyAccountNameKey).toString() != userName()) return;
  const auto item = n.userInfo.value(safeboxtexts::kUserInfoMsg).value<SafeBoxMessagePtr>();
  if (!item) return;
  printLog(platform::stringWithFormat(ss::kRemoveUploadNotifLog, QString::number(item->identifier.value_or(0)),
                                      QString::number(item->messageType.value_or(0))));
  removeUploadJobWithMessage(item->copy());
}

void DNMRSafeBoxServicer::onNotification_Sync(const platform::Notification& n) {
  if (n.userInfo.value(foundation::kKeepSyncAccountNameKey).toString() != userName()) return;
  const bool enable = n.userInfo.value(safeboxtexts::kUserInfoSyncEnable).toBool();
  printLog(platform::stringWithFormat(ss::kSyncNotifLog, enable ? QStringLiteral("1") : QStringLiteral("0")));
  syncEnable(enable);
}

void DNMRSafeBoxServicer::onNotification_Connect(const platform::Notification& n) {
  const auto code = platform::checkedInt64(n.userInfo.value(QString::fromLatin1(BVSocketServicer::kStatusCodeKey)));
  // Of the connection states only "connected" counts. An available service then restarts both
  // schedules, and one still waiting for its key check starts over unless a list request is
  // running. One switched off by terminateSchedule() stays off.
  if (code != qint64(BVSocketServicer::kStatusConnected)) return;
  if (isAvailable()) {
    // Uploads that failed while the service was away stopped after their tries, and downloads
    // wait out long delays: both schedules start afresh from the table.
    printLog(QString::fromLatin1(ss::kConnectedLog));
    launchUploadAndDownloadSchedule();
  } else if (awaitingKeyCheck_ && !isGettingKeepList_) {
    // The start's keep list never got through: the key check is made now.
    printLog(QString::fromLatin1(ss::kConnectedLog));
    launchSchedule();
  }
}
