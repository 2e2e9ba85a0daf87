#include "ui/group/GroupPins.h"

#include "core/foundation/Log.h"
#include "core/groupsending/GroupIMManager.h"
#include "ui/group/GroupIMViewController.h"

namespace {

GroupPins::Calls defaultCalls() {
  GroupPins::Calls calls;
  // The manager stores and sends on its own queues.
  calls.sendPin = [](const QString& text, qint64 groupId, const QJsonObject& pinInfo) {
    GroupIMManager::instance().sendMessagePinInfo(text, groupId, pinInfo);
  };
  return calls;
}

GroupPins::Calls& currentCalls() {
  static GroupPins::Calls calls = defaultCalls();
  return calls;
}

}  // namespace

void GroupPins::setCallsForTesting(Calls calls) {
  const Calls defaults = defaultCalls();
  if (!calls.sendPin) calls.sendPin = defaults.sendPin;
  currentCalls() = std::move(calls);
}

GroupPins::Calls GroupPins::calls() {
  return currentCalls();
}

GroupPins::GroupPins(GroupIMViewController& view) : ChatPinList<GroupChat>(view), vc_(view) {}

void GroupPins::loadPinMessage() {
  if (!vc_.roomInfo_ || !vc_.roomInfo_->groupId) return;
  const int groupId = static_cast<int>(*vc_.roomInfo_->groupId);
  readPins([groupId] { return GroupChat::listPinMessageWithGroupID(groupId); });
}

void GroupPins::addPinChat(const GroupChatPtr& pin) {
  ChatPinList<GroupChat>::addPinChat(pin);
}

void GroupPins::relayoutView() {
  // The bar grows over the conversation's top: a reader at the newest message stays there.
  const bool atBottom = vc_.currentIsbottom();
  vc_.viewDidLayout();
  if (atBottom) vc_.tableViewScrollToBottom();
}

void GroupPins::pinMessageByObject(const IMMessageUIModelPtr& model) {
  const MessagePtr record = pinnableRecord(model);
  if (!record || !vc_.roomInfo_ || !vc_.roomInfo_->groupId) return;
  calls().sendPin(record->getMessageString(), *vc_.roomInfo_->groupId, pinInfoOf(*record));
}
