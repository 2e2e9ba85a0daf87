#pragma once
// A chat view's search panel: made on first use under the chat header, 240 high and following
// every height the panel asks for, with the chat view answering as its owner (hide, a "No Search
// Results" notice, scrolling to the chosen message). Kept for the chat view's life; closing only
// hides it. GUI thread only.
#include <memory>

class BaseMessageViewController;
class ChatRoom;
class ChatRoomSearchViewController;
class GroupInfo;
class QWidget;

namespace chatsearchpanel {

inline constexpr int kPanelHeight = 240;

// Opens the panel on the room (a group, or else the one-to-one room) below `headerView`;
// showMember lists the members first.
void showSearchView(BaseMessageViewController& base, const std::shared_ptr<GroupInfo>& group,
                    const std::shared_ptr<ChatRoom>& room, QWidget* headerView, bool showMember);
void hideSearchView(BaseMessageViewController& base);
// Esc while the panel shows: true when the panel took the press (it cleared, or hid itself).
bool closeByESC(BaseMessageViewController& base);

// Registers the panel with the one-to-one and group chat views (their search button, Ctrl+F,
// Ctrl+2 and Esc). Once, at start, on the GUI thread.
void install();

}  // namespace chatsearchpanel
