// DNMRIMRetainMessageServicer: state, start and stop, installation, the later areas' hooks, the
// remote-control check at socket connect, the kanban list's model and its refresh on activation.
#include "core/retained/DNMRIMRetainMessageServicer.h"

#include <QStringList>

#include "core/api/RemoteSettingManager.h"
#include "core/database/MessageHooks.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/IMManagerKeys.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/foundation/NotificationNames.h"
#include "core/groups/GroupInfo.h"
#include "core/retained/RetainServicerSupport.h"
#include "core/rooms/Announce.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "platform/NetworkClock.h"
#include "platform/NotificationCenter.h"

namespace {

// One set of hooks serves the servicers of all accounts, which is why each hook is passed the
// servicer it works for. Users copy a hook out under the mutex and call it after unlocking.
struct LaterAreasHolder {
  std::mutex mutex;
  DNMRIMRetainMessageServicer::LaterAreas areas;
  DNMRIMRetainMessageServicer::BoardMeModelMaker boardMeModelMaker;
};

LaterAreasHolder& laterAreasHolder() {
  static LaterAreasHolder holder;
  return holder;
}

// Minutes between two remote-control fetches at socket connect, seconds between two kanban
// refreshes on activation.
constexpr qint64 kRemoteControlCheckMinutes = 10;
// Both limits are compared with "<", so a difference of exactly 30 seconds, or of 10 minutes
// above, already allows the next fetch.
constexpr qint64 kBoardRefreshSeconds = 30;

}  // namespace

// The factory uses make_shared because launchSchedule() calls weak_from_this(), which yields an
// empty pointer for an object no shared_ptr owns.
void DNMRIMRetainMessageServicer::install() {
  DNMRIMSystem::defaultIMSystem().registerServicerFactory(
      QString::fromLatin1(DNMRIMSystem::kRetainMessageServicer),
      [] { return std::make_shared<DNMRIMRetainMessageServicer>(); });
  // Names in notices of an account come from that account's servicer, while it runs.
  Announce::setRetainedDisplayNameSource([](const QString& accountName, const QString& name) -> std::optional<QString> {
    // The servicer is looked up at each call, so this source keeps none alive. An empty optional
    // says that no servicer answered, which differs from an empty name.
    const Ptr servicer = forAccount(accountName);
    if (!servicer) return std::nullopt;
    return servicer->getDisplayNameFromAccountName(name);
  });
}

// The cast gives null when the account's servicer is of another class. The returned pointer shares
// ownership, so the servicer lives at least as long as the caller holds it.
DNMRIMRetainMessageServicer::Ptr DNMRIMRetainMessageServicer::forAccount(const QString& accountName) {
  if (accountName.isEmpty()) return nullptr;
  return std::dynamic_pointer_cast<DNMRIMRetainMessageServicer>(
      DNMRIMSystem::defaultIMSystem().getRetainMessageServicerWithAccountName(accountName));
}

// Replaces both hooks at once. To add one, start from laterAreas(), or the other is lost.
void DNMRIMRetainMessageServicer::setLaterAreas(LaterAreas areas) {
  auto& holder = laterAreasHolder();
  std::lock_guard lock(holder.mutex);
  holder.areas = std::move(areas);
}

// Returns a copy, so hooks run without the mutex and may register hooks themselves.
DNMRIMRetainMessageServicer::LaterAreas DNMRIMRetainMessageServicer::laterAreas() {
  auto& holder = laterAreasHolder();
  std::lock_guard lock(holder.mutex);
  return holder.areas;
}

void DNMRIMRetainMessageServicer::setBoardMeModelMaker(BoardMeModelMaker maker) {
  auto& holder = laterAreasHolder();
  std::lock_guard lock(holder.mutex);
  holder.boardMeModelMaker = std::move(maker);
}

std::shared_ptr<BoardMeModel> DNMRIMRetainMessageServicer::boardMeModel() const {
  std::lock_guard lock(stateMutex_);
  return boardMeModel_;
}

void DNMRIMRetainMessageServicer::remoteControl_getPersonalRemoteControl() {
  const LaterAreas areas = laterAreas();
  if (areas.remoteControl_getPersonalRemoteControl) areas.remoteControl_getPersonalRemoteControl(*this);
}

// Covers a servicer that was never terminated. After terminateSchedule() the token list is already
// empty and this call does nothing.
DNMRIMRetainMessageServicer::~DNMRIMRetainMessageServicer() {
  stopObserving();
  DLogDebug("TRACE_Servicer_Dealloc %s", "DNMRIMRetainMessageServicer");
}

void DNMRIMRetainMessageServicer::launchSchedule() {
  {
    std::lock_guard lock(stateMutex_);
    // Set before anything is queued, so work starting on another thread already finds the launched
    // state.
    state_ = kStateLaunched;
  }
  if (needUIUpdate()) {
    BoardMeModelMaker maker;
    {
      auto& holder = laterAreasHolder();
      std::lock_guard lock(holder.mutex);
      maker = holder.boardMeModelMaker;
    }
    if (maker) {
      // The maker gets this servicer and may call state() or boardMeModel(), which lock
      // stateMutex_. That mutex is not recursive, so it is taken only afterwards, to store the
      // model.
      std::shared_ptr<BoardMeModel> model = maker(*this);
      std::lock_guard lock(stateMutex_);
      boardMeModel_ = std::move(model);
    }
  }
  // The queued fetch and both observers hold the servicer weakly, so neither keeps it alive.
  std::weak_ptr<DNMRIMRetainMessageServicer> weak = weak_from_this();
  platform::DispatchQueue::global()->async([weak] {
    if (const auto self = retained::runningServicer(weak)) self->getAllTopicRetainMessage();
  });
  auto& center = platform::NotificationCenter::defaultCenter();
  const quint64 boards = center.addObserver(foundation::kBoardDataUpdateNotification, QVariant(), nullptr,
                                            [weak](const platform::Notification&) {
                                              if (const auto self = weak.lock()) self->onBoardDataUpdate();
                                            });
  const quint64 active = center.addObserver(foundation::kApplicationDidBecomeActiveNotification, QVariant(), nullptr,
                                            [weak](const platform::Notification&) {
                                              if (const auto self = weak.lock()) self->appDidBecomeActive();
                                            });
  std::lock_guard lock(stateMutex_);
  // The observers check only that the servicer exists, not its state; removing these tokens is
  // what ends them on termination.
  observers_ << boards << active;
}

void DNMRIMRetainMessageServicer::terminateSchedule() {
  // Takes over the servicer's reference, which is released at the end of the method. If it is the
  // last one, the model is destroyed without stateMutex_ held.
  std::shared_ptr<BoardMeModel> model;
  {
    std::lock_guard lock(stateMutex_);
    state_ = kStateTerminated;
    // The account may be logged out: its kanban list answers nobody any more.
    model.swap(boardMeModel_);
  }
  stopObserving();
}

void DNMRIMRetainMessageServicer::stopObserving() {
  QList<quint64> tokens;
  {
    std::lock_guard lock(stateMutex_);
    // The swap empties the member, so a second call removes nothing twice. Removal happens outside
    // the lock because observers take stateMutex_ themselves, as appDidBecomeActive() does.
    tokens.swap(observers_);
  }
  for (const quint64 token : tokens) platform::NotificationCenter::defaultCenter().removeObserver(token);
}

void DNMRIMRetainMessageServicer::setClock(Clock clock) {
  std::lock_guard lock(stateMutex_);
  clock_ = std::move(clock);
}

// Locks stateMutex_, so it must not be called with that mutex held; callers fetch the time before
// they lock. The clock is copied and runs unlocked.
double DNMRIMRetainMessageServicer::now() const {
  Clock clock;
  {
    std::lock_guard lock(stateMutex_);
    clock = clock_;
  }
  return clock ? clock() : platform::NetworkClock::sharedNetworkClock().networkDate();
}

int DNMRIMRetainMessageServicer::state() const {
  std::lock_guard lock(stateMutex_);
  return state_;
}

void DNMRIMRetainMessageServicer::getAllTopicRetainMessage() {
  groupTopic_syncGroup();
  remoteControl_getPersonalRemoteControl();
  if (const LaterAreas areas = laterAreas(); areas.getMyBoardsFromServer) areas.getMyBoardsFromServer(*this);
  const double stamp = now();
  std::lock_guard lock(stateMutex_);
  // Counts the start-up fetch against the 10 minutes, so a socket connect soon after does not
  // repeat it. The kanban time is left alone: the first activation still fetches the list.
  lastExecuteGetAnnounceAndRemoteControlTime_ = stamp;
}

void DNMRIMRetainMessageServicer::checkAnnounceAndRemoteControl() {
  const double current = now();
  {
    std::lock_guard lock(stateMutex_);
    // Test and update share one lock, so of two simultaneous calls only one gets through. With a
    // last fetch at 1000, a call at 1599 is 9 whole minutes later and returns; one at 1600 goes
    // on.
    if (lastExecuteGetAnnounceAndRemoteControlTime_ &&
        MiscUtil::minBetweenDate(*lastExecuteGetAnnounceAndRemoteControlTime_, current) < kRemoteControlCheckMinutes)
      return;
    // Stored before the fetch starts, so the limit counts attempts, whether or not they succeed.
    lastExecuteGetAnnounceAndRemoteControlTime_ = current;
  }
  // Called from the socket's own thread: the fetch's own work leaves it at once.
  remoteControl_getPersonalRemoteControl();
}

void DNMRIMRetainMessageServicer::appDidBecomeActive() {
  const double current = now();
  {
    std::lock_guard lock(stateMutex_);
    if (lastExecuteGetBoard_ && MiscUtil::secondsBetweenDate(*lastExecuteGetBoard_, current) < kBoardRefreshSeconds)
      return;
    // Stored before the hook is looked up, so an activation without a hook also uses up its 30
    // seconds.
    lastExecuteGetBoard_ = current;
  }
  const LaterAreas areas = laterAreas();
  if (!areas.getMyBoardsFromServer) return;
  // Activation is posted on the GUI thread; the kanban fetch runs off it.
  std::weak_ptr<DNMRIMRetainMessageServicer> weak = weak_from_this();
  // The hook is copied into the block, so a later setLaterAreas() does not affect a queued fetch.
  // The servicer is checked again when the block runs, since it may have ended meanwhile.
  platform::DispatchQueue::global()->async([weak, hook = areas.getMyBoardsFromServer] {
    if (const auto self = retained::runningServicer(weak)) hook(*self);
  });
}

std::optional<double> DNMRIMRetainMessageServicer::lastExecuteGetBoard() const {
  std::lock_guard lock(stateMutex_);
  return lastExecuteGetBoard_;
}

void DNMRIMRetainMessageServicer::onBoardDataUpdate() {
  if (needUIUpdate()) MessageHooks::postMessageReadUpdate();
}

std::optional<double> DNMRIMRetainMessageServicer::lastExecuteGetAnnounceAndRemoteControlTime() const {
  std::lock_guard lock(stateMutex_);
  return lastExecuteGetAnnounceAndRemoteControlTime_;
}

// The test for an empty name matters when nobody is signed in: two empty names would otherwise
// count as a match.
bool DNMRIMRetainMessageServicer::needUIUpdate() const {
  const QString name = userName();
  return !name.isEmpty() && name == LoginManager::instance().loginAccountName();
}

void DNMRIMRetainMessageServicer::getChatRoomInfoAndUpdateByObject(const GroupInfoPtr& group) {
  getChatRoomInfoAndUpdateByObject(group, Done());
}

// Passes no modification time, so this reload has none to store with the members.
void DNMRIMRetainMessageServicer::getChatRoomMemberListAndUpdateByObject(const GroupInfoPtr& group) {
  getChatRoomMemberListAndUpdateByObject(group, std::nullopt, Done());
}

void DNMRIMRetainMessageServicer::postRoomChanged(const GroupInfoPtr& group) const {
  if (!group || !needUIUpdate()) return;
  const QVariantMap userInfo{{engine::hub::kChatKey, QVariant::fromValue(group)},
                             {engine::hub::kTypeKey, kRoomChangedUpdateType}};
  // The block captures the data and not the servicer, which may be gone by the time it runs. The
  // group stays alive through the shared pointer in userInfo.
  platform::DispatchQueue::main()->async([userInfo] {
    platform::NotificationCenter::defaultCenter().post(foundation::kMessageUpdatedImmediateNotification, QVariant(),
                                                       userInfo);
  });
}
