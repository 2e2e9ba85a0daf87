#pragma once
// What the message menu of the one-to-one chat view takes from work built later: forwarding and
// multi-copy, the safe box, custom stickers,
// reminders and the read and reaction panel. Registered once at start on the GUI thread with
// IMViewMessageMenu::setServices; a rule left unset answers "no" (its entry is not offered), an
// action left unset is logged and does nothing.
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

using Rule = std::function<bool(IMViewController&, const MenuModel&)>;
using Action = std::function<void(IMViewController&, const MenuModel&)>;

struct Services {
  // Forwarding the message, and copying several messages at once.
  Action forwardMessage;
  Action multiCopyMessage;
  // Keeping the message in the safe box.
  Rule canKeepMessage;
  Action keepMessageByChat;
  // Saving a sticker of the message as the user's own.
  Rule canSaveCustomSticker;
  Action onSaveCustomStickerMenu;
  // Reminders about the message, for the peer or for the user.
  Action remindOthers;
  Action remindMe;
  // The read and reaction panel of the record with its global id.
  std::function<void(IMViewController&, const std::shared_ptr<MessageProtocol>& record, std::optional<qint64> globalId,
                     bool isGroup, const std::shared_ptr<ChatRoom>& room)>
      showMessageInfo;
};

}  // namespace immenu
