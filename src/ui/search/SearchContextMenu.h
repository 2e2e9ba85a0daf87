#pragma once
// The right-click menu of the global search's rows: open in a window of its own, settings,
// favourite, mute, a group with the peer, leaving a group (handing it over first when the user
// owns it and others remain) and deleting the chat. The actions are the chat list's (the same
// service calls and records); actions that change data reload the search lists. GUI thread only.
#include <QList>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

#include "core/chatlist/ChatListRow.h"

class Contact;
class QMenu;
class QWidget;
class SearchViewController;

namespace searchmenu {

// What a row's menu acts on: a room or group, or a contact (bot or person); neither for the ID row.
struct MenuRecord {
  std::optional<chatlist::ChatListRow> room;
  std::shared_ptr<Contact> contact;
};

// The record of a table row, handed to `done`: in the message mode the message's room read afresh
// off the GUI thread (`done` then runs later on the main thread, and not at all once the view is
// gone); in the combined mode the row's result, at once. Headers give none.
using RecordCompletion = std::function<void(const std::optional<MenuRecord>&)>;
void recordOfRow(SearchViewController& view, int row, RecordCompletion done);

// The menu titles (localized) of a record, in order; "-" stands for a separator.
QStringList menuTitles(const MenuRecord& record);

// The record's menu (owned by the caller), its entries wired to the actions.
QMenu* createMenu(SearchViewController& view, const MenuRecord& record, QWidget* parent);

}  // namespace searchmenu
