#include "app/ReadInfoWiring.h"

#include "core/rooms/ChatRoom.h"
#include "ui/cells/IMMessageUIModel.h"
#include "ui/im/IMViewCellClicks.h"
#include "ui/im/IMViewController.h"
#include "ui/im/IMViewMessageMenu.h"
#include "ui/im/IMViewReactions.h"
#include "ui/readinfo/MessageInfoPresenter.h"

namespace app {

namespace {

// The one-to-one view's panel: the view's room, never a group.
void showOver(IMViewController& vc, const std::shared_ptr<MessageProtocol>& record, std::optional<qint64> globalId,
              bool isGroup, const ChatRoomPtr& room) {
  readinfo::showMessageInfo(&vc, record, globalId, isGroup, room);
}

}  // namespace

void installReadInfoServices() {
  immenu::Services menu = IMViewMessageMenu::services();
  menu.showMessageInfo = showOver;
  IMViewMessageMenu::setServices(std::move(menu));

  imcellclicks::Services clicks = IMViewCellClicks::services();
  clicks.canInfoMessage = [](IMViewController&, const IMMessageUIModel& row) {
    return readinfo::canInfoMessage(row.tag);
  };
  clicks.showMessageInfo = [](IMViewController& vc, const std::shared_ptr<MessageProtocol>& record) {
    if (record) showOver(vc, record, record->global_id, false, vc.roomInfo);
  };
  IMViewCellClicks::setServices(std::move(clicks));

  imreactions::Services reactions = IMViewReactions::services();
  reactions.canInfoMessage = [](IMViewController&, const std::shared_ptr<MessageProtocol>& message) {
    return readinfo::canInfoMessage(message);
  };
  reactions.showMessageInfo = showOver;
  IMViewReactions::setServices(std::move(reactions));
}

}  // namespace app
