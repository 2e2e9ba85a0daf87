/*
 * Supplies the chat base's message information with the read-info panel, by replacing one entry in
 * a copy of the preview services and setting the table back.
 */
#include "app/ReadInfoWiring.h"

#include "core/groups/GroupInfo.h"
#include "core/rooms/ChatRoom.h"
#include "ui/chat/BaseMessagePreview.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/readinfo/MessageInfoPresenter.h"
#include "ui/readinfo/MessageInfoViewController.h"

namespace app {

void installReadInfoServices() {
  chatpreview::Services services = chatpreview::services();
  services.showMessageInfo = [](BaseMessageViewController& base, const std::shared_ptr<MessageProtocol>& record,
                                std::optional<qint64> globalId, bool isGroup,
                                const chatpreview::MessageInfoRoom& room) -> QWidget* {
    // Both branches are cast to the common base because the conditional needs one type. A group
    // wins over a chat room, and with neither the result is null.
    const std::shared_ptr<DNMRModelProtocol> roomInfo =
        room.group ? std::static_pointer_cast<DNMRModelProtocol>(room.group)
                   : std::static_pointer_cast<DNMRModelProtocol>(room.chatRoom);
    return readinfo::showMessageInfo(&base, record, globalId, isGroup, roomInfo);
  };
  chatpreview::setServices(std::move(services));
}

}  // namespace app
