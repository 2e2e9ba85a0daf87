#pragma once
// What the one-to-one chat view's reactions take from later work: the read and reaction
// information panel of a message (message information). Registered once at start on the GUI
// thread (`IMViewReactions::setServices`); until set, a click on a photo's reaction summary is
// logged and opens nothing.
#include <functional>
#include <memory>
#include <optional>

class ChatRoom;
class IMViewController;
class MessageProtocol;

namespace imreactions {

struct Services {
  // May the message's information panel open (until set: no).
  std::function<bool(IMViewController&, const std::shared_ptr<MessageProtocol>& message)> canInfoMessage;
  // Opens the panel for the message, its global id, whether the chat is a group, and the room.
  std::function<void(IMViewController&, const std::shared_ptr<MessageProtocol>& message, std::optional<qint64> globalId,
                     bool isGroup, const std::shared_ptr<ChatRoom>& room)>
      showMessageInfo;
};

}  // namespace imreactions
