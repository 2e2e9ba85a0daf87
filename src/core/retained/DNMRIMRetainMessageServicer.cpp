// DNMRIMRetainMessageServicer: state, start and stop, installation and the later areas' hooks.
#include "core/retained/DNMRIMRetainMessageServicer.h"

#include <QStringList>

#include "core/engine/DNMRIMSystem.h"
#include "core/engine/IMManagerKeys.h"
#include "core/foundation/Log.h"
#include "core/groups/GroupInfo.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "platform/NetworkClock.h"
#include "platform/NotificationCenter.h"

namespace {

struct LaterAreasHolder {
  std::mutex mutex;
  DNMRIMRetainMessageServicer::LaterAreas areas;
};

LaterAreasHolder& laterAreasHolder() {
  static LaterAreasHolder holder;
  return holder;
}

DNMRIMRetainMessageServicer::LaterAreas laterAreas() {
  auto& holder = laterAreasHolder();
  std::lock_guard lock(holder.mutex);
  return holder.areas;
}

}  // namespace

void DNMRIMRetainMessageServicer::install() {
  DNMRIMSystem::defaultIMSystem().registerServicerFactory(
      QString::fromLatin1(DNMRIMSystem::kRetainMessageServicer),
      [] { return std::make_shared<DNMRIMRetainMessageServicer>(); });
}

DNMRIMRetainMessageServicer::Ptr DNMRIMRetainMessageServicer::forAccount(const QString& accountName) {
  if (accountName.isEmpty()) return nullptr;
  return std::dynamic_pointer_cast<DNMRIMRetainMessageServicer>(
      DNMRIMSystem::defaultIMSystem().getRetainMessageServicerWithAccountName(accountName));
}

void DNMRIMRetainMessageServicer::setLaterAreas(LaterAreas areas) {
  auto& holder = laterAreasHolder();
  std::lock_guard lock(holder.mutex);
  holder.areas = std::move(areas);
}

DNMRIMRetainMessageServicer::~DNMRIMRetainMessageServicer() {
  DLogDebug("TRACE_Servicer_Dealloc %s", "DNMRIMRetainMessageServicer");
}

void DNMRIMRetainMessageServicer::launchSchedule() {
  {
    std::lock_guard lock(stateMutex_);
    state_ = 1;
  }
  std::weak_ptr<DNMRIMRetainMessageServicer> weak = weak_from_this();
  platform::DispatchQueue::global()->async([weak] {
    if (const auto self = weak.lock()) self->getAllTopicRetainMessage();
  });
}

void DNMRIMRetainMessageServicer::terminateSchedule() {
  std::lock_guard lock(stateMutex_);
  state_ = 2;
}

int DNMRIMRetainMessageServicer::state() const {
  std::lock_guard lock(stateMutex_);
  return state_;
}

void DNMRIMRetainMessageServicer::getAllTopicRetainMessage() {
  groupTopic_syncGroup();
  const LaterAreas areas = laterAreas();
  if (areas.remoteControl_getPersonalRemoteControl) areas.remoteControl_getPersonalRemoteControl(*this);
  if (areas.getMyBoardsFromServer) areas.getMyBoardsFromServer(*this);
  std::lock_guard lock(stateMutex_);
  lastExecuteGetAnnounceAndRemoteControlTime_ = platform::NetworkClock::sharedNetworkClock().networkDate();
}

std::optional<double> DNMRIMRetainMessageServicer::lastExecuteGetAnnounceAndRemoteControlTime() const {
  std::lock_guard lock(stateMutex_);
  return lastExecuteGetAnnounceAndRemoteControlTime_;
}

bool DNMRIMRetainMessageServicer::needUIUpdate() const {
  const QString name = userName();
  return !name.isEmpty() && name == LoginManager::instance().loginAccountName();
}

void DNMRIMRetainMessageServicer::getProfileFromServerByName(const QString& accountName) {
  Q_UNUSED(accountName);
  DLogDebug("%s: profile fetches are not handled yet", "getProfileFromServerByName");
}

void DNMRIMRetainMessageServicer::getChatRoomInfoAndUpdateByObject(const GroupInfoPtr& group) {
  getChatRoomInfoAndUpdateByObject(group, Done());
}

void DNMRIMRetainMessageServicer::getChatRoomMemberListAndUpdateByObject(const GroupInfoPtr& group) {
  getChatRoomMemberListAndUpdateByObject(group, std::nullopt, Done());
}

void DNMRIMRetainMessageServicer::postRoomChanged(const GroupInfoPtr& group) const {
  if (!group || !needUIUpdate()) return;
  const QVariantMap userInfo{{engine::hub::kChatKey, QVariant::fromValue(group)},
                             {engine::hub::kTypeKey, kRoomChangedUpdateType}};
  platform::DispatchQueue::main()->async([userInfo] {
    platform::NotificationCenter::defaultCenter().post(engine::hub::kMessageUpdatedImmediateNotification, QVariant(),
                                                       userInfo);
  });
}
