// The hot keys of a chat in a window of its own, read once for every kind of chat view.
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/ChatShortcuts.h"

void BaseMessageViewController::onShortCutPressed(const platform::Notification& notification) {
  chatshortcuts::handle(this, notification,
                        {[this] { openChatroomSearchByHotKey(); }, [this] { openChatroomSearchMemberByHotKey(); },
                         [this] { openKanbanByHotKey(); }, [this] { openScreenShotByHotKey(); },
                         [this] { openEditLastTextHotKey(); }, [this] { return checkShouldCloseChatRoomByESC(); }});
}
