#pragma once
// What the message menu of the one-to-one chat view alone takes from work built later: forwarding
// and multi-copy, and the read and reaction panel (the entries every chat view hands to later work
// are ChatMessageMenu.h's hooks). Registered once at start on the GUI thread with
// IMViewMessageMenu::setServices; an action left unset is logged and does nothing.
#include <QList>
#include <functional>
#include <memory>
#include <optional>

class IMViewController;
class MessageProtocol;
class ChatRoom;

struct ChatMessageSubject;

namespace immenu {

using MenuModel = ChatMessageSubject;

using Action = std::function<void(IMViewController&, const MenuModel&)>;

struct Services {
  // Forwarding the message, and copying several messages at once.
  Action forwardMessage;
  Action multiCopyMessage;
  // The read and reaction panel of the record with its global id.
  std::function<void(IMViewController&, const std::shared_ptr<MessageProtocol>& record, std::optional<qint64> globalId,
                     bool isGroup, const std::shared_ptr<ChatRoom>& room)>
      showMessageInfo;
};

}  // namespace immenu
