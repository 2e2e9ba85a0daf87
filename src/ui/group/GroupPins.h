#pragma once
// The pinned messages of the group chat view: the pins read at load and arriving live, the bar
// above the conversation (folded or listing them all, ui/chat/ChatPinBar.h), closing pins on this
// device, and pinning a message. Owned by the view; GUI thread only.
#include <QJsonObject>
#include <functional>
#include <memory>

#include "core/groups/GroupChat.h"
#include "ui/cells/IMMessageUIModel.h"
#include "ui/chat/ChatPinBar.h"

class GroupIMViewController;

class GroupPins : public ChatPinList<GroupChat> {
 public:
  explicit GroupPins(GroupIMViewController& view);

  // The group's shown pins, newest first; beyond five, each is hidden for good.
  void loadPinMessage();
  // A new pin joins the list (once); the caller reloads the bar.
  void addPinChat(const GroupChatPtr& pin);
  // The message menu's Pin: a pin message naming the row's message by its server id goes to the
  // group. A message without a server id is logged and nothing is sent.
  void pinMessageByObject(const IMMessageUIModelPtr& model);

  // What pinning asks of the group sending manager; tests record it.
  struct Calls {
    std::function<void(const QString& text, qint64 groupId, const QJsonObject& pinInfo)> sendPin;
  };
  static void setCallsForTesting(Calls calls);
  static Calls calls();

 protected:
  void relayoutView() override;

 private:
  GroupIMViewController& vc_;
};
