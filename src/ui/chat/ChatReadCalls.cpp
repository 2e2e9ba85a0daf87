// The engine calls read marking makes by default, and the one set of them the chat views share.
#include "ui/chat/ChatReadCalls.h"

#include <mutex>

#include "core/engine/DNMRIMSystem.h"
#include "core/engine/DNMRIMWebServicer.h"
#include "core/engine/ReceivingSeams.h"
#include "core/groupsending/GroupIMManager.h"
#include "core/sending/PersistentIMManager.h"
#include "core/session/LoginManager.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/ChatDraft.h"

namespace {

QString loginAccount() {
  return LoginManager::instance().loginAccountName();
}

// Null when the account has no servicer or when its servicer does not offer these requests;
// callers then skip the call silently.
std::shared_ptr<engine::RetainedMessageRequests> retainedRequests() {
  return std::dynamic_pointer_cast<engine::RetainedMessageRequests>(
      DNMRIMSystem::defaultIMSystem().getRetainMessageServicerWithAccountName(loginAccount()));
}

// The calls look up the account name and servicers when they run, not when the set is built, so a
// shared set follows a change of login.
chatread::ReadCalls defaultReadCalls() {
  chatread::ReadCalls calls;
  calls.sendReadTimeToGroup = [](const GroupInfoPtr& group) { GroupIMManager::instance().sendReadTimeToGroup(group); };
  calls.checkGroupRead = [](qint64 groupId, bool anonymous) {
    if (const auto web = DNMRIMSystem::defaultIMSystem().getIMWebServicerWithAccountName(loginAccount()))
      web->checkGroupRead(groupId, anonymous);
  };
  calls.getChatRoomInfoAndUpdate = [](const GroupInfoPtr& group) {
    if (const auto requests = retainedRequests()) requests->getChatRoomInfoAndUpdateByObject(group);
  };
  calls.getChatRoomMemberListAndUpdate = [](const GroupInfoPtr& group) {
    if (const auto requests = retainedRequests()) requests->getChatRoomMemberListAndUpdateByObject(group);
  };
  calls.syncDraft = [](const QString& topic, const QString& text, qint64 groupId) {
    chatdraft::sync(topic, text, loginAccount(), true, groupId);
  };
  calls.sendReadTimeToSender = [](const QString& peer) { PersistentIMManager::instance().sendReadTimeToSender(peer); };
  calls.batchUpdateTTLWithTopic = [](const QString& topic, const QList<ChatPtr>& rows) {
    PersistentIMManager::instance().batchUpdateTTLWithTopic(topic, rows);
  };
  calls.checkUserRead = [](const QString& peer) {
    if (const auto web = DNMRIMSystem::defaultIMSystem().getIMWebServicerWithAccountName(loginAccount()))
      web->checkUserRead(peer);
  };
  calls.updateUserProfileRetainTopicMessage = [](const QString& peer) {
    PersistentIMManager::instance().updateUserProfileRetainTopicMessage(peer);
  };
  return calls;
}

std::mutex& readCallsMutex() {
  static std::mutex mutex;
  return mutex;
}

// Starts with the defaults, built on first use. The reference is to be used only while
// readCallsMutex() is held, as both functions below do.
chatread::ReadCalls& readCallsSlot() {
  static chatread::ReadCalls calls = defaultReadCalls();
  return calls;
}

// An empty std::function tests false, so a call that was given stays and only a gap is filled.
template <typename Call>
void fill(Call& call, const Call& fallback) {
  if (!call) call = fallback;
}

// Lets callers run each call without testing it, as running an empty std::function throws. A field
// added to ReadCalls needs a line both here and in defaultReadCalls(). For example, a set holding
// only checkUserRead keeps that one and gets the other eight from the defaults.
chatread::ReadCalls withDefaults(chatread::ReadCalls calls) {
  const chatread::ReadCalls defaults = defaultReadCalls();
  fill(calls.sendReadTimeToGroup, defaults.sendReadTimeToGroup);
  fill(calls.checkGroupRead, defaults.checkGroupRead);
  fill(calls.getChatRoomInfoAndUpdate, defaults.getChatRoomInfoAndUpdate);
  fill(calls.getChatRoomMemberListAndUpdate, defaults.getChatRoomMemberListAndUpdate);
  fill(calls.syncDraft, defaults.syncDraft);
  fill(calls.sendReadTimeToSender, defaults.sendReadTimeToSender);
  fill(calls.batchUpdateTTLWithTopic, defaults.batchUpdateTTLWithTopic);
  fill(calls.checkUserRead, defaults.checkUserRead);
  fill(calls.updateUserProfileRetainTopicMessage, defaults.updateUserProfileRetainTopicMessage);
  return calls;
}

}  // namespace

void ChatViewStatics::setReadCallsForTesting(ReadCalls calls) {
  // Filled before the lock is taken, so the mutex covers nothing but the assignment.
  calls = withDefaults(std::move(calls));
  std::lock_guard lock(readCallsMutex());
  readCallsSlot() = std::move(calls);
}

// Returns a copy made under the lock. The caller runs its calls without holding the mutex, and a
// set put in place meanwhile affects only later copies.
BaseMessageViewController::ReadCalls ChatViewStatics::readCalls() {
  std::lock_guard lock(readCallsMutex());
  return readCallsSlot();
}
