/*
 * Turns a search row into the record its right-click menu acts on, picks the entries that fit that
 * record and carries out the clicked one. Control runs from recordOfRow, which may answer later,
 * through the caller's completion to createMenu, which asks entriesOf for the list and wires a
 * handler to each entry but the separators. menuTitles reads the same list, so titles and menu
 * agree in order. Handlers keep their own copy of the record and reach the chat list's actions
 * through the view's menu host.
 */
#include "ui/search/SearchContextMenu.h"

#include <QMenu>
#include <QPointer>

#include "core/database/DataBaseManager.h"
#include "core/foundation/BundleEx.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "ui/chatlist/ChatListContextMenu.h"
#include "ui/chatlist/ChatListRoomOpen.h"
#include "ui/chatlist/EditChatListViewController.h"
#include "ui/foundation/OffGuiThread.h"
#include "ui/search/SearchViewController.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace searchmenu {

namespace {

using Menu = ChatListContextMenu;
// openContactInWindow asks for a room of one of these two types, and entriesOf offers creating a
// group only in a room of type 0.
constexpr qint64 kPersonRoomType = 0;
constexpr qint64 kBotRoomType = 3;

enum class Item {
  OpenInWindow,
  GroupSetting,
  ChatroomSetting,
  Favorite,
  MuteGroup,
  MuteRoom,
  CreateGroup,
  Leave,
  Delete,
  Separator
};

// The item decides which action runs, the key only which text shows; a separator's key is not
// read.
struct Entry {
  Item item;
  QString key;
};

// A record without a room ends after the open entry and its separator, which QMenu hides by
// default when it comes last. For a friend who is neither blocked nor an isSBAccount peer, in a
// room of type 0, the list is open, separator, room settings, create group, favourite, mute,
// separator, delete.
QList<Entry> entriesOf(const MenuRecord& record) {
  QList<Entry> entries{{Item::OpenInWindow, Menu::kOpenInWindowKey}, {Item::Separator, QString()}};
  if (!record.room) return entries;
  auto favorite = [](bool on) { return Entry{Item::Favorite, on ? Menu::kRemoveFavoriteKey : Menu::kAddFavoriteKey}; };
  // A group row is settled here and returns, so the code below deals only with a room and its
  // peer.
  if (const GroupInfoPtr group = chatlist::rowGroup(*record.room)) {
    entries << Entry{Item::GroupSetting, Menu::kGroupSettingsKey} << favorite(group->favorite)
            << Entry{Item::MuteGroup, group->mute ? Menu::kMuteOnKey : Menu::kMuteOffKey} << Entry{Item::Separator, {}}
            << Entry{Item::Leave, Menu::kLeaveKey} << Entry{Item::Delete, Menu::kDeleteChatKey};
    return entries;
  }
  const ChatRoomPtr room = chatlist::rowRoom(*record.room);
  const ContactPtr peer = room ? room->ownContact : nullptr;
  // The flags tested below are the peer's, so a room that has none keeps just the open entry.
  if (!room || !peer) return entries;
  // The order of the tests matters: an isSBAccount peer keeps settings and favourite even if it is
  // also blocked, while another blocked peer is left with deletion only.
  if (peer->isSBAccount()) {
    entries << Entry{Item::ChatroomSetting, Menu::kChatroomSettingsKey} << favorite(peer->favorite)
            << Entry{Item::Delete, Menu::kDeleteChatKey};
  } else if (peer->isBlock) {
    entries << Entry{Item::Delete, Menu::kDeleteChatKey};
  } else {
    entries << Entry{Item::ChatroomSetting, Menu::kChatroomSettingsKey};
    if (room->type == kPersonRoomType) entries << Entry{Item::CreateGroup, Menu::kCreateGroupKey};
    if (peer->isFriend) entries << favorite(peer->favorite);
    entries << Entry{Item::MuteRoom, peer->mute ? Menu::kMuteOnKey : Menu::kMuteOffKey} << Entry{Item::Separator, {}}
            << Entry{Item::Delete, Menu::kDeleteChatKey};
  }
  return entries;
}

// A contact opens in its own window through its one-to-one room, read or made off the GUI thread.
void openContactInWindow(SearchViewController& view, const ContactPtr& contact) {
  if (!contact || contact->accountName.isEmpty()) return;
  // The room arrives through a callback that may run after the view is gone, hence the guarded
  // pointer and the copied names.
  QPointer<SearchViewController> self(&view);
  const QString account = LoginManager::instance().loginAccountName();
  const QString name = contact->accountName;
  const qint64 type = contact->isBotAccount() ? kBotRoomType : kPersonRoomType;
  chatlist::openRoomOfAccountName(platform::DispatchQueue::global(), account, name, type,
                                  [self](const ChatRoomPtr& room) {
                                    if (self) self->openInNewWindow(chatlist::ChatListRow(room));
                                  });
}

}  // namespace

void recordOfRow(SearchViewController& view, int index, RecordCompletion done) {
  if (index < 0 || index >= view.rows().size()) return done(std::nullopt);
  // This refers into the view's own list, which a table reload replaces, so the ids are copied out
  // before any work leaves this thread. A nonzero message id is tested before the result's kind
  // because in message mode each row carries the result of the whole room.
  const SearchViewController::Row& row = view.rows().at(index);
  if (row.messageId) {
    // The message's room, read afresh off the GUI thread.
    const std::optional<qint64> roomId =
        row.result.room ? std::optional<qint64>(row.result.room->chatRoomId()) : std::nullopt;
    // Taken only when the result has no room, so at most one of the two ids is set.
    const std::optional<qint64> groupId =
        !roomId && row.result.group ? std::optional<qint64>(row.result.group->groupId) : std::nullopt;
    if (!roomId && !groupId) return done(std::nullopt);
    QPointer<SearchViewController> self(&view);
    foundation::runOffGuiThread(
        [roomId, groupId] {
          // Stays empty when the room or group can't be read; the completion then gets nullopt and
          // the view shows no menu.
          std::optional<MenuRecord> record;
          if (roomId) {
            if (ChatRoomPtr room = ChatRoom::readByID(*roomId))
              record = MenuRecord{chatlist::ChatListRow(room), nullptr};
          } else if (GroupInfoPtr info = GroupInfo::readByGroupID(*groupId)) {
            record = MenuRecord{chatlist::ChatListRow(info), nullptr};
          }
          return record;
        },
        [self, done = std::move(done)](const std::optional<MenuRecord>& record) {
          if (self) done(record);
        });
    return;
  }
  if (row.header) return done(std::nullopt);
  using Kind = globalsearch::Result::Kind;
  switch (row.result.kind) {
    case Kind::Contact:
      return done(MenuRecord{std::nullopt, row.result.contact});
    case Kind::Group:
      return done(MenuRecord{chatlist::ChatListRow(row.result.group), nullptr});
    case Kind::Room:
      return done(MenuRecord{chatlist::ChatListRow(row.result.room), nullptr});
    case Kind::SearchById:
      return done(MenuRecord{});  // the ID row: only the entries every row's menu starts with
  }
  done(std::nullopt);
}

QStringList menuTitles(const MenuRecord& record) {
  QStringList titles;
  for (const Entry& entry : entriesOf(record))
    titles << (entry.item == Item::Separator ? QStringLiteral("-") : foundation::localized(entry.key));
  return titles;
}

QMenu* createMenu(SearchViewController& view, const MenuRecord& record, QWidget* parent) {
  auto* menu = new QMenu(parent);
  QPointer<SearchViewController> self(&view);
  for (const Entry& entry : entriesOf(record)) {
    if (entry.item == Item::Separator) {
      menu->addSeparator();
      continue;
    }
    QAction* action = menu->addAction(foundation::localized(entry.key));
    const Item item = entry.item;
    // The record is captured by value because the caller's reference may end long before the
    // click. With the view as context object, Qt drops the connection when the view is destroyed.
    QObject::connect(action, &QAction::triggered, &view, [self, record, item] {
      if (!self) return;
      if (item == Item::OpenInWindow) {
        if (record.contact)
          openContactInWindow(*self, record.contact);
        else if (record.room)
          self->openInNewWindow(*record.room);
        return;
      }
      // The remaining actions take a chat list row, which a contact record lacks.
      if (!record.room) return;
      ChatListContextMenu* actions = ChatListContextMenu::forHost(self->menuHost());
      const chatlist::ChatListRow& row = *record.room;
      switch (item) {
        case Item::GroupSetting:
          actions->openGroupSetting(row);
          break;
        case Item::ChatroomSetting:
          actions->openChatroomSetting(row);
          break;
        case Item::Favorite:
          actions->updateFavorite(row);
          break;
        case Item::MuteGroup:
          actions->muteGroup(row);
          break;
        case Item::MuteRoom:
          actions->muteChatRoom(row);
          break;
        case Item::CreateGroup:
          actions->cretaGroup(row);
          break;
        case Item::Leave:
          actions->leaveGroup(row);
          break;
        case Item::Delete:
          actions->deleteChats(row);
          break;
        // Opening returned above and separators were never connected, so neither reaches the
        // switch.
        default:
          break;
      }
    });
  }
  return menu;
}

}  // namespace searchmenu
