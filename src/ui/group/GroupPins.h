#pragma once
// The pinned messages of the group chat view: the pins read at load and arriving live, the bar
// above the conversation (folded or listing them all), closing pins on this device, and pinning
// a message. Owned by the view; GUI thread only.
#include <memory>

#include "core/groups/GroupChat.h"
#include "ui/cells/IMMessageUIModel.h"

class GroupIMViewController;

class GroupPins {
 public:
  explicit GroupPins(GroupIMViewController& view) : vc_(view) {}

  void loadPinMessage();
  void addPinChat(const GroupChatPtr& pin);
  // true: on the main queue after the current work; false: at once.
  void pinTableViewReloadDispatchToMainQueue(bool dispatchToMainQueue);
  void pinMessageByObject(const IMMessageUIModelPtr& model);

 private:
  GroupIMViewController& vc_;
};
