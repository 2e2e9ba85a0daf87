/*
 * Keeps one user's sticker lists, histories and keyword packages in memory and in local storage.
 * Changes to the lists run as tasks on one queue: a task copies the current list, edits the copy
 * and hands it to a setter, which writes it, swaps the member under listMutex_ and posts a
 * notification. Getters take the same mutex and return copies of the lists, though the sets inside
 * are shared. preProcess() loads what is stored, launchSchedule() then turns to the server, and
 * terminateSchedule() ends observing and marks the servicer as finished.
 */
#include "core/stickers/DNMRStickerServicer.h"

#include "core/engine/DNMRIMSystem.h"
#include "core/foundation/Log.h"
#include "core/session/LoginManager.h"
#include "core/stickers/StickerKeys.h"
#include "platform/NotificationCenter.h"

void DNMRStickerServicer::install() {
  DNMRIMSystem::defaultIMSystem().registerServicerFactory(QString::fromLatin1(DNMRIMSystem::kStickerServicer),
                                                          [] { return std::make_shared<DNMRStickerServicer>(); });
}

// The cast gives null when the system holds no sticker servicer or one of another class, so
// callers need to test the result.
DNMRStickerServicer::Ptr DNMRStickerServicer::current() {
  return std::dynamic_pointer_cast<DNMRStickerServicer>(DNMRIMSystem::defaultIMSystem().stickerServicer());
}

// Both histories start as empty objects, so a reader that comes before preProcess() has run gets
// no null pointer.
DNMRStickerServicer::DNMRStickerServicer()
    : queue_(platform::DispatchQueue::create(QString::fromLatin1(stickers::kServicerQueueLabel))),
      history_(std::make_shared<StickerSet>()),
      giphyHistory_(std::make_shared<GiphyHistorySet>()) {
  history_->type = stickers::kHistoryType;
}

DNMRStickerServicer::~DNMRStickerServicer() {
  // Observers are removed here as well, for a servicer that is destroyed without
  // terminateSchedule().
  stopObserving();
  DLogDebug("TRACE_Servicer_Dealloc %s", "~DNMRStickerServicer");
}

QString DNMRStickerServicer::notificationKeyStickerSetsUpdate() {
  return stickers::kStickerSetsUpdateNotification;
}
QString DNMRStickerServicer::notificationKeyHistoryUpdate() {
  return stickers::kHistoryUpdateNotification;
}
QString DNMRStickerServicer::notificationKeyGiphyHistoryUpdate() {
  return stickers::kGiphyHistoryUpdateNotification;
}

QString DNMRStickerServicer::notificationKeyStickerSetDownloadUpdate() {
  return stickers::kSetDownloadUpdateNotification;
}

// --- Life cycle ---

void DNMRStickerServicer::preProcess() {
  // File work: on the servicer's queue, where every later operation queues behind it.
  onQueue([](DNMRStickerServicer& self) {
    {
      std::lock_guard lock(self.listMutex_);
      // The flag is set by the first successful setStickerSets(), so a repeated call does not
      // replace newer lists with the stored ones. The inner block ends the lock before the setters
      // below take the mutex themselves.
      if (self.shopListHeld_) return;
    }
    self.setStickerSets(self.localStickerSets());
    self.setOwnStickerSets(self.localOwnStickerSets());
    self.setHistory(self.localHistory());
    self.setGiphyHistory(self.localGiphyHistory());
    self.setDownloadedStickers(self.localDownloadedStickers());
    self.setKeywordPackages(localKeywordPackages());
    self.setSelfCustomStickerSets(self.localSelfCustomStickers());
    self.deleteErrorStickersSet();
    self.deleteErrorOwnStickersSet();
    self.deleteExpiredStickerInHistory();
    self.deleteExpiredDownloadedSticker();
    // terminateSchedule() may have run on another thread while the files were read; the stopped
    // state must then stay.
    if (!self.terminated_.load()) self.state_.store(kStateReady);
  });
}

void DNMRStickerServicer::launchSchedule() {
  onQueue([](DNMRStickerServicer& self) {
    if (self.terminated_.load()) return;
    // The task may run some time after it was posted, so it compares the accounts at that moment:
    // keywords and shop are asked for only while this servicer's user is the one logged in.
    if (LoginManager::instance().loginAccountName() == self.userName()) {
      self.getKeywordFromServer();
      self.shopRefreshIfDue();
    }
    // Called after preProcess(), this task runs behind the loading one, so an empty list means
    // that local storage had nothing to offer.
    if (self.selfCustomStickerSets().isEmpty()) self.loadSelfCustomStickersFromServer();
  });
  // Runs at once on the caller's thread and does not wait for the queue.
  observeCustomStickerUpdates();
}

void DNMRStickerServicer::terminateSchedule() {
  // Tasks already queued are not cancelled. The one from launchSchedule() reads this flag when its
  // turn comes and returns.
  terminated_.store(true);
  state_.store(kStateStopped);
  // A scheduled retry sees a newer generation and does nothing.
  retryGeneration_.fetch_add(1);
  stopObserving();
}

void DNMRStickerServicer::addObserverToken(quint64 token) {
  std::lock_guard lock(observerMutex_);
  observers_ << token;
}

void DNMRStickerServicer::stopObserving() {
  QList<quint64> tokens;
  {
    std::lock_guard lock(observerMutex_);
    // The swap empties the list under the lock, and the notification center is then called without
    // holding it. A second call, such as the destructor's after terminateSchedule(), finds no
    // tokens and does nothing.
    tokens.swap(observers_);
  }
  for (const quint64 token : tokens) platform::NotificationCenter::defaultCenter().removeObserver(token);
}

// The servicer has to be owned by a shared_ptr already, since weak_from_this() is empty before
// that and the task would be dropped. A waiting task does not keep the servicer alive; a running
// one does, through the pointer it locked, so `self` stays valid to its end.
void DNMRStickerServicer::onQueue(std::function<void(DNMRStickerServicer&)> task) {
  std::weak_ptr<DNMRStickerServicer> weak = weak_from_this();
  queue_->async([weak, task = std::move(task)] {
    if (const auto self = weak.lock()) task(*self);
  });
}

void DNMRStickerServicer::drainQueue() const {
  // Waiting on the queue from one of its own tasks would never end. From elsewhere, the empty task
  // runs behind all that was queued earlier, so its return means that work is done.
  if (queue_->isCurrent()) return;
  queue_->sync([] {});
}

// --- Lookups ---

StickerSetPtr DNMRStickerServicer::findStickerSetByID(qint64 stickerSetID) const {
  std::lock_guard lock(listMutex_);
  qsizetype i = stickers::indexOfSet(stickerSets_, stickerSetID);
  if (i >= 0) return stickerSets_[i];
  i = stickers::indexOfSet(ownStickerSets_, stickerSetID);
  return i >= 0 ? ownStickerSets_[i] : nullptr;
}

StickerSetPtr DNMRStickerServicer::getStickerSetByStickerSetID(qint64 stickerSetID) const {
  std::lock_guard lock(listMutex_);
  qsizetype i = stickers::indexOfSet(ownStickerSets_, stickerSetID);
  if (i >= 0) return ownStickerSets_[i];
  i = stickers::indexOfSet(stickerSets_, stickerSetID);
  return i >= 0 ? stickerSets_[i] : nullptr;
}

// Null stands for both an unknown set and a set without this sticker. Empty entries in the set are
// skipped.
StickerPtr DNMRStickerServicer::getStickerByStickerSetID(qint64 stickerSetID, const QString& stickerID) const {
  const StickerSetPtr set = getStickerSetByStickerSetID(stickerSetID);
  if (!set) return nullptr;
  for (const StickerPtr& sticker : set->stickers) {
    if (sticker && sticker->stickerID() == stickerID) return sticker;
  }
  return nullptr;
}

qsizetype DNMRStickerServicer::getIndexInStickerSetsArray(const StickerSetList& list, qint64 stickerSetID) {
  return stickers::indexOfSet(list, stickerSetID);
}

// The index belongs to a copy taken at this moment, and a later task may shift the positions. A
// task that needs an element should search the same copy it reads from, as retryStickerSetFiles()
// does.
qsizetype DNMRStickerServicer::getIndexInDownloadedStickersSets(qint64 stickerSetID) const {
  return stickers::indexOfSet(downloadedStickers(), stickerSetID);
}

// Shop ids come before own ids, and an id held in both lists appears twice.
QList<qint64> DNMRStickerServicer::getAllStickerSetID() const {
  std::lock_guard lock(listMutex_);
  QList<qint64> ids;
  for (const StickerSetPtr& set : stickerSets_) ids << set->stickerSetID;
  for (const StickerSetPtr& set : ownStickerSets_) ids << set->stickerSetID;
  return ids;
}

bool DNMRStickerServicer::haveNewSticker() const {
  std::lock_guard lock(listMutex_);
  for (const StickerSetList* list : {&stickerSets_, &ownStickerSets_}) {
    for (const StickerSetPtr& set : *list) {
      if (set->isNew) return true;
    }
  }
  return false;
}

StickerSetList DNMRStickerServicer::stickerSets() const {
  std::lock_guard lock(listMutex_);
  return stickerSets_;
}
StickerSetList DNMRStickerServicer::ownStickerSets() const {
  std::lock_guard lock(listMutex_);
  return ownStickerSets_;
}
StickerSetList DNMRStickerServicer::downloadedStickers() const {
  std::lock_guard lock(listMutex_);
  return downloadedStickers_;
}
QList<StickerPtr> DNMRStickerServicer::selfCustomStickerSets() const {
  std::lock_guard lock(listMutex_);
  return selfCustomStickerSets_;
}
StickerSetPtr DNMRStickerServicer::history() const {
  std::lock_guard lock(listMutex_);
  return history_;
}
GiphyHistorySetPtr DNMRStickerServicer::giphyHistory() const {
  std::lock_guard lock(listMutex_);
  return giphyHistory_;
}
QMap<QString, StickerKeywordPackagePtr> DNMRStickerServicer::keywordPackages() const {
  std::lock_guard lock(listMutex_);
  return keywordPackages_;
}

// --- Assignments (queue only): written first; a failed write keeps the list in memory as it was ---

void DNMRStickerServicer::post(const QString& notification) const {
  platform::NotificationCenter::defaultCenter().post(notification);
}

void DNMRStickerServicer::setStickerSets(const StickerSetList& sets) {
  if (!writeStickerSets(sets)) return;
  {
    std::lock_guard lock(listMutex_);
    stickerSets_ = sets;
    shopListHeld_ = true;
  }
  // Posted after the lock is released, so an observer that runs at once can call the getters,
  // which take the same mutex.
  post(stickers::kStickerSetsUpdateNotification);
}

void DNMRStickerServicer::setOwnStickerSets(const StickerSetList& sets) {
  if (!writeOwnStickerSets(sets)) return;
  {
    std::lock_guard lock(listMutex_);
    ownStickerSets_ = sets;
  }
  post(stickers::kStickerSetsUpdateNotification);
}

void DNMRStickerServicer::setDownloadedStickers(const StickerSetList& sets) {
  if (!writeDownloadedStickers(sets)) return;
  {
    std::lock_guard lock(listMutex_);
    downloadedStickers_ = sets;
  }
  post(stickers::kStickerSetsUpdateNotification);
}

void DNMRStickerServicer::setHistory(const StickerSetPtr& history) {
  // Null becomes an empty history, so history() does not return null afterwards. The type is set
  // before writing, so the stored and the held copy agree; a set passed in is changed by this and
  // shared from then on.
  const StickerSetPtr held = history ? history : std::make_shared<StickerSet>();
  held->type = stickers::kHistoryType;
  if (!writeHistory(held)) return;
  {
    std::lock_guard lock(listMutex_);
    history_ = held;
  }
  post(stickers::kHistoryUpdateNotification);
}

void DNMRStickerServicer::setGiphyHistory(const GiphyHistorySetPtr& history) {
  // As with the sticker history, null clears the list but leaves an object for the readers.
  const GiphyHistorySetPtr held = history ? history : std::make_shared<GiphyHistorySet>();
  if (!writeGiphyHistory(held)) return;
  {
    std::lock_guard lock(listMutex_);
    giphyHistory_ = held;
  }
  post(stickers::kGiphyHistoryUpdateNotification);
}

// --- Changes (posted from the GUI thread) ---

void DNMRStickerServicer::downloadSticker(qint64 stickerSetID) {
  onQueue([stickerSetID](DNMRStickerServicer& self) {
    // The set comes from the shop or own lists, so an id in neither is ignored before anything is
    // recorded or written.
    const StickerSetPtr set = self.findStickerSetByID(stickerSetID);
    if (!set) return;
    StickerSetList list = self.downloadedStickers();
    // Added again: the set moves to the front rather than showing two tabs.
    list.removeIf([stickerSetID](const StickerSetPtr& held) { return held->stickerSetID == stickerSetID; });
    list.prepend(set);
    self.recordDownloadStickerSetToServer(stickerSetID);
    self.setDownloadedStickers(list);
    self.downloadStickerSetFiles(set);
  });
}

void DNMRStickerServicer::retryStickerSetFiles(qint64 stickerSetID) {
  onQueue([stickerSetID](DNMRStickerServicer& self) {
    const StickerSetList list = self.downloadedStickers();
    const qsizetype index = getIndexInStickerSetsArray(list, stickerSetID);
    // The set is looked up when the task runs: one removed since the request is no longer in the
    // list, and its files are not fetched again.
    if (index >= 0) self.downloadStickerSetFiles(list.at(index));
  });
}

void DNMRStickerServicer::deleteSticker(qint64 stickerSetID) {
  onQueue([stickerSetID](DNMRStickerServicer& self) {
    StickerSetList list = self.downloadedStickers();
    if (self.findStickerSetByID(stickerSetID)) {
      list.removeIf([stickerSetID](const StickerSetPtr& held) { return held->stickerSetID == stickerSetID; });
      // A removed set's fetch is forgotten: answers still on their way are not counted.
      bool forgotten = false;
      {
        std::lock_guard lock(self.downloadMutex_);
        forgotten = self.setDownloads_.remove(stickerSetID) > 0;
      }
      // Posted outside downloadMutex_, and only when a fetch was really on record.
      if (forgotten) self.postDownloadUpdate(stickerSetID);
    }
    self.setDownloadedStickers(list);
  });
}

void DNMRStickerServicer::moveStickerSetFrom(qsizetype from, qsizetype to) {
  onQueue([from, to](DNMRStickerServicer& self) {
    StickerSetList list = self.downloadedStickers();
    // `from` must name an element, while `to` is a gap counted before the move and may equal the
    // size, which means behind the last set.
    if (from < 0 || from >= list.size() || to < 0 || to > list.size()) {
      DLogWarn("stickerServicer moveStickerSetFrom refused (%ld to %ld of %ld)", static_cast<long>(from),
               static_cast<long>(to), static_cast<long>(list.size()));
      return;
    }
    const StickerSetPtr moving = list[from];
    // Inserting first keeps `to` valid when moving back: A B C from 0 to 2 becomes A B A C, then B
    // A C. Moving forward, removal comes first: from 2 to 0 gives A B, then C A B. Equal positions
    // leave the order as it was.
    if (from < to) {
      list.insert(to, moving);
      list.removeAt(from);
    } else {
      list.removeAt(from);
      list.insert(to, moving);
    }
    self.setDownloadedStickers(list);
  });
}

void DNMRStickerServicer::setStickerSetByID(qint64 stickerSetID, bool) {
  // The lookup takes and releases listMutex_ itself, so the lock for the change is taken only
  // afterwards; the shared pointer keeps the set alive in between.
  if (const StickerSetPtr set = findStickerSetByID(stickerSetID)) {
    std::lock_guard lock(listMutex_);
    set->isNew = false;
  }
}

// The marks are changed in the shared set objects, so lists handed out earlier show the change
// too. Nothing is written or posted here.
void DNMRStickerServicer::removeAllStickerSetsReddot() {
  std::lock_guard lock(listMutex_);
  for (const StickerSetList* list : {&stickerSets_, &ownStickerSets_}) {
    for (const StickerSetPtr& set : *list) set->isNew = false;
  }
}

void DNMRStickerServicer::checkAndUpdateHistoryWithSticker(const StickerPtr& sticker) {
  if (!sticker) return;
  onQueue([sticker](DNMRStickerServicer& self) {
    const StickerSetPtr held = self.history();
    QList<StickerPtr> list = held ? held->stickers : QList<StickerPtr>();
    // A sticker used again moves to the front instead of appearing twice: A B C with B used
    // becomes B A C.
    list.removeIf([&sticker](const StickerPtr& s) { return Sticker::isEqual(s, sticker); });
    list.prepend(sticker);
    // A list within the limit grows by at most one per call, so dropping the last, oldest entry is
    // enough.
    if (list.size() > stickers::kHistoryLimit) list.removeLast();
    // A new set is built because readers may still hold the one history() returned, and because a
    // failed write must leave it unchanged.
    auto next = std::make_shared<StickerSet>();
    next->stickers = list;
    self.setHistory(next);
  });
}

void DNMRStickerServicer::checkAndUpdateGiphyHistoryWithGiphyInfo(const GiphyInfoPtr& giphyInfo) {
  if (!giphyInfo) return;
  onQueue([giphyInfo](DNMRStickerServicer& self) {
    const GiphyHistorySetPtr held = self.giphyHistory();
    QList<GiphyInfoPtr> list = held ? held->giphyInfos : QList<GiphyInfoPtr>();
    // Equality is decided by GiphyInfo::isEqual, not by pointer, so a separate object for the same
    // entry replaces the older one.
    list.removeIf([&giphyInfo](const GiphyInfoPtr& g) { return GiphyInfo::isEqual(g, giphyInfo); });
    list.prepend(giphyInfo);
    if (list.size() > stickers::kHistoryLimit) list.removeLast();
    // Built anew for the same reason as the sticker history: the held object may be in use by a
    // reader while this task runs.
    auto next = std::make_shared<GiphyHistorySet>();
    next->giphyInfos = list;
    self.setGiphyHistory(next);
  });
}
