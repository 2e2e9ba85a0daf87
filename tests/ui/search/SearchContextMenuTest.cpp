// The global search's row menus: which entries each kind of conversation offers.
#include <gtest/gtest.h>

#include "core/foundation/BundleEx.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "ui/search/SearchContextMenu.h"

namespace {

// Builds each conversation in memory and compares the whole title list menuTitles() gives for it,
// order and "-" entries included, with the expected one. Titles go through the same localization
// keys on the expected side, so the test holds in whatever language is loaded.
QString t(const char* key) {
  return foundation::localized(QString::fromUtf8(key));
}

// The four flags are adjacent bools, so a swapped pair still compiles: keep the order friend,
// blocked, favorite, mute.
ChatRoomPtr roomWith(const QString& account, qint64 type, bool isFriend, bool blocked, bool favorite, bool mute) {
  auto peer = std::make_shared<Contact>();
  peer->accountName = account;
  peer->isFriend = isFriend;
  peer->isBlock = blocked;
  peer->favorite = favorite;
  peer->mute = mute;
  auto room = std::make_shared<ChatRoom>();
  room->type = type;
  room->ownContact = peer;
  return room;
}

// Blocking outweighs friendship: "mal" is a friend too, yet keeps only the open and delete
// entries.
TEST(SearchContextMenu, EntriesByConversation) {
  const QString open = t("Open in seperate window");
  auto group = std::make_shared<GroupInfo>();
  group->favorite = true;
  // A set mute flag selects item_mute_turn_on, as for this group and the stranger; the unmuted
  // friend and bot room expect item_mute_turn_off.
  group->mute = true;
  // A record holds an optional list row and a contact; only the last case leaves the row empty and
  // fills the contact.
  struct Case {
    const char* name;
    searchmenu::MenuRecord record;
    QStringList titles;
  } cases[] = {
      {"group",
       {chatlist::ChatListRow(group), nullptr},
       {open, "-", t("Group Settings"), t("Remove From Favorite"), t("item_mute_turn_on"), "-", t("Leave"),
        t("item_delete_chat")}},
      {"friend",
       {chatlist::ChatListRow(roomWith("bob", 0, true, false, false, false)), nullptr},
       {open, "-", t("Chatroom Settings"), t("item_create_a_group"), t("Add To Favorite"), t("item_mute_turn_off"), "-",
        t("item_delete_chat")}},
      // A bot room (type 3) offers no group; a stranger no favourite.
      {"bot room",
       {chatlist::ChatListRow(roomWith("@bot", 3, true, false, true, false)), nullptr},
       {open, "-", t("Chatroom Settings"), t("Remove From Favorite"), t("item_mute_turn_off"), "-",
        t("item_delete_chat")}},
      {"stranger",
       {chatlist::ChatListRow(roomWith("eve", 0, false, false, false, true)), nullptr},
       {open, "-", t("Chatroom Settings"), t("item_create_a_group"), t("item_mute_turn_on"), "-",
        t("item_delete_chat")}},
      {"blocked",
       {chatlist::ChatListRow(roomWith("mal", 0, true, true, false, false)), nullptr},
       {open, "-", t("item_delete_chat")}},
      // The personal hideout always has a favourite entry and never a mute one.
      {"hideout",
       {chatlist::ChatListRow(roomWith("#me", 0, false, false, false, false)), nullptr},
       {open, "-", t("Chatroom Settings"), t("Add To Favorite"), t("item_delete_chat")}},
      {"contact", {std::nullopt, std::make_shared<Contact>()}, {open, "-"}},
  };
  // EXPECT lets the remaining cases run after a mismatch, and the name tells which one failed.
  for (const Case& c : cases) EXPECT_EQ(searchmenu::menuTitles(c.record), c.titles) << c.name;
}

}  // namespace
