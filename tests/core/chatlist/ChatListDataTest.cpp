// The chat list's rows per filter, their order, unread counts, expiry marks and the filter-entry
// rules, on a real account database.
#include <gtest/gtest.h>

#include "ChatListTestSupport.h"
#include "core/chatlist/ChatListData.h"
#include "core/rooms/ChatRoom.h"

using namespace chatlist;
using chatlisttest::GroupRow;
using chatlisttest::groupRow;
using chatlisttest::longDraft;
using chatlisttest::MessageRow;
using chatlisttest::roomOfType;
using chatlisttest::RoomRow;
using chatlisttest::unreadMessage;

namespace {

// Checks the chat list's row loading, sorting, unread counts, filter entries and expiry marks.
// Database tests insert rows through the fixture's helpers, build a snapshot for a filter index,
// load it and compare the rows as short strings that give kind and id, so both content and order
// are checked. The filter-index, sorting and scrolling tests build their entries and rows in
// memory instead. Filter entries and rows are held by shared pointer, so marking an entry or
// setting a mark through one list shows in others holding the same object.
class ChatListDataTest : public chatlisttest::ChatListTest {};

// --- "All" ---

class ChatListAllTest : public ChatListDataTest {
 protected:
  // Seeds one account with rows that differ in relation, favourite flag, visibility, draft and
  // time, so that the tests below can tell the sorting keys apart. The base set-up runs first
  // because the helpers and accountName are used straight after it. Changing one of the times can
  // reorder the expected lists of several tests.
  void SetUp() override {
    ChatListDataTest::SetUp();
    GroupRow invited;
    invited.name = QStringLiteral("invite");
    invited.relation = 0;
    invited.lastUpdateTime = 1630000000.0;
    addGroup(501, invited);

    fav = addPerson(QStringLiteral("fav"), {}, /*favorite=*/true);

    GroupRow alpha;
    alpha.name = QStringLiteral("alpha");
    alpha.favorite = true;
    alpha.lastUpdateTime = 1610000000.0;
    addGroup(502, alpha);
    // A favourite with a draft and no messages: listed once, among the favourites.
    GroupRow beta;
    beta.name = QStringLiteral("beta");
    beta.favorite = true;
    beta.show = 0;
    // The oldest update time among the favourite groups, paired with the only draft among the
    // favourites. It therefore leads the favourites while drafts count and drops to the end of
    // them when they do not.
    beta.lastUpdateTime = 1590000000.0;
    beta.inputText = longDraft();
    beta.draftServerTime = 1650000000.0;
    addGroup(505, beta);

    // Listed and holding a draft: listed once.
    GroupRow gamma;
    gamma.name = QStringLiteral("gamma");
    // The draft is older than the update, 1610000000 against 1620000000. With drafts the row still
    // sorts ahead of group 501, whose update at 1630000000 is newer but which has no draft;
    // without drafts it falls behind 501.
    gamma.lastUpdateTime = 1620000000.0;
    gamma.inputText = longDraft();
    gamma.draftServerTime = 1610000000.0;
    addGroup(503, gamma);
    // Exists only because of its draft.
    GroupRow delta;
    delta.name = QStringLiteral("delta");
    delta.show = 0;
    delta.inputText = longDraft();
    delta.draftServerTime = 1640000000.0;
    addGroup(504, delta);

    // Listed and holding a draft: listed once.
    RoomRow bobRow;
    // Together with the hidden room below, this gives two person rooms with drafts. The hidden one
    // has the newer draft, 1670000000 against 1660000000, and so must come first once sorted,
    // although it is loaded last.
    bobRow.lastUpdateTime = 1625000000.0;
    bobRow.inputText = longDraft();
    bobRow.draftServerTime = 1660000000.0;
    bob = addPerson(QStringLiteral("bob"), bobRow);
    // Exists only because of its draft.
    RoomRow doraRow;
    doraRow.show = 0;
    doraRow.inputText = longDraft();
    doraRow.draftServerTime = 1670000000.0;
    dora = addPerson(QStringLiteral("dora"), doraRow);
    // A short draft is no draft row.
    RoomRow shortRow;
    shortRow.show = 0;
    shortRow.inputText = QStringLiteral("{\"text\":\"hi\"}");
    addPerson(QStringLiteral("ed"), shortRow);
    // The account's own room is never listed.
    addPerson(accountName);
  }
  // Room ids handed back by addPerson, kept because the expected lists need them; the groups use
  // the fixed ids given above.
  qint64 fav = 0, bob = 0, dora = 0;
};

// getAllChats returns the rows before sorting, so this pins the order in which the sources are
// appended: the invitation, the favourite room, the favourite groups, the joined groups, the
// person rooms, then the draft-only groups and the draft-only rooms. Gamma, beta and bob would
// appear twice if the draft sources did not leave out chats that are already listed.
TEST_F(ChatListAllTest, ListsTheSevenSourcesInOrderWithDraftOnlyRowsOnce) {
  const QStringList raw = describe(getAllChats(accountName, {}));
  EXPECT_EQ(raw, (QStringList{g(501), r(fav), g(502), g(505), g(503), r(bob), g(504), r(dora)}));
}

// Within the favourites the one with a draft leads. The others follow by draft time: dora
// 1670000000, bob 1660000000, delta 1640000000, gamma 1610000000. The invitation has no draft and
// comes last, even though its update is newer than gamma's.
TEST_F(ChatListAllTest, SortsFavouritesThenDraftTimesThenUpdateTimes) {
  const QList<ChatListRow> rows = getChatRoomData(snapshot());
  EXPECT_EQ(describe(rows), (QStringList{g(505), g(502), r(fav), r(dora), r(bob), g(504), g(503), g(501)}));
}

// Dropping the draft sources removes delta and dora altogether, since nothing else lists them.
// What remains sorts by update time below the favourites: 501 at 1630000000, bob at 1625000000,
// gamma at 1620000000.
TEST_F(ChatListAllTest, WithoutDraftSyncNoDraftOnlyRowsAndDraftsDoNotOrder) {
  ChatListOptions options;
  options.disableDraftSync = true;
  EXPECT_EQ(describe(getAllChats(accountName, options)), (QStringList{g(501), r(fav), g(502), g(505), g(503), r(bob)}));
  EXPECT_EQ(describe(getChatRoomData(snapshot(std::nullopt, options))),
            (QStringList{g(502), r(fav), g(505), g(501), r(bob), g(503)}));
}

// Index 0 is the "All" entry itself and 99 lies past the end of the entries. Both must give the
// same rows as no index, so a stale index leads to the full list and not to an empty one.
TEST_F(ChatListAllTest, AnIndexOutsideTheEntriesOrTypeAllLoadsAll) {
  const QStringList all = describe(getChatRoomData(snapshot()));
  EXPECT_EQ(describe(getChatRoomData(snapshot(0))), all);
  EXPECT_EQ(describe(getChatRoomData(snapshot(99))), all);
}

TEST_F(ChatListDataTest, FavouriteRoomGetsBadgeAndTimeZeroAndSortsAfterLaterFavourites) {
  RoomRow noTime;
  // An invalid QVariant stores NULL as the last update. Loading has to turn that into 0.0, and the
  // messages added below must not supply a time of their own.
  noTime.lastUpdateTime = QVariant();
  const qint64 late = addPerson(QStringLiteral("late"), noTime, true);
  const qint64 early = addPerson(QStringLiteral("early"), {}, true);
  addMessage(late, unreadMessage());
  addMessage(late, unreadMessage());
  addMessage(late, unreadMessage(accountName));  // own: not unread for us

  QList<ChatRoomPtr> rooms;
  auto queue = DataBaseManager::instance().getDBQueueWithAccountName(accountName);
  // The rooms are read inside the queue's block and used right after it, which works because
  // inDatabase has run the block by the time it returns. The assertion stops the test if the block
  // could not be run.
  ASSERT_TRUE(queue->inDatabase([&](database::Connection& db) { rooms = getFavorContactChat(db, accountName); }));
  ASSERT_EQ(rooms.size(), 2);
  for (const ChatRoomPtr& room : rooms) {
    EXPECT_TRUE(room->favorite());
    ASSERT_TRUE(room->lastUpdateTime);
    if (*room->chatRoomId() == late) {
      EXPECT_EQ(*room->lastUpdateTime, 0.0);
      EXPECT_EQ(room->badge, 3);  // the room's unread rows, own included, as the room count has it
    }
  }
  QList<ChatListRow> rows;
  for (const ChatRoomPtr& room : rooms) rows.append(room);
  // The input order is whatever the query gave, so the result depends on sorting: the room with
  // time 0.0 goes below the favourite that has a real time.
  EXPECT_EQ(describe(sortChatRoom(rows, false)), (QStringList{r(early), r(late)}));
}

// --- Friend ---

TEST_F(ChatListDataTest, FriendFilterCreatesMissingFavouriteRoomsOnTheWriteQueue) {
  const qint64 amy = addPerson(QStringLiteral("amy"));
  addMessage(amy);
  const qint64 fav = addPerson(QStringLiteral("fav"), {}, true);
  // A favourite contact without a room. Loading the Friend filter is expected to insert one, so
  // this read has a write as a side effect.
  const qint64 newFavContact = addContact(QStringLiteral("newfav"), true);
  addPerson(accountName, {}, true);  // the account itself, even as favourite, is no friend row

  const QList<ChatListRow> rows = getAllFriendChat(accountName);
  // Has to run after the load, because the room does not exist before it. The new id is then
  // looked for among the returned rows, which shows that the room is both stored and listed in the
  // same call.
  const QVariant created =
      value(QStringLiteral("SELECT id FROM ChatRoom WHERE contact_id = ? AND type = 0"), {newFavContact});
  ASSERT_TRUE(created.isValid()) << "the favourite contact's room was not created";
  const QStringList listed = describe(rows);
  // Three rows are amy, fav and the new favourite's room; the account's own favourite room would
  // make it four. The relative order of the two favourites is left open, so they are checked with
  // contains.
  ASSERT_EQ(listed.size(), 3);
  EXPECT_EQ(listed.first(), r(amy));
  EXPECT_TRUE(listed.contains(r(fav)));
  EXPECT_TRUE(listed.contains(r(created.toLongLong())));
}

// --- Groups and secret chats ---

TEST_F(ChatListDataTest, GroupAndSecretFiltersSplitByGroupTypeWithInvitationsFirst) {
  // The five groups cover the combinations: plain joined (801), plain favourite (802), plain
  // invited (803), anonymous joined (804) and anonymous invited (805). Each filter puts its
  // invitation first, then the favourite, then the other joined groups.
  addGroup(801, groupRow(QStringLiteral("a")));
  addGroup(802, groupRow(QStringLiteral("b"), 1, 0, true));
  addGroup(803, groupRow(QStringLiteral("c"), 0));
  addGroup(804, groupRow(QStringLiteral("d"), 1, 1));
  addGroup(805, groupRow(QStringLiteral("e"), 0, 1));

  EXPECT_EQ(describe(getGroupChats(accountName, 0)), (QStringList{g(803), g(802), g(801)}));
  EXPECT_EQ(describe(getGroupChats(accountName, 1)), (QStringList{g(805), g(804)}));
  // The invited anonymous group is under "All" and "Secret Chat" only.
  const QStringList all = describe(getChatRoomData(snapshot()));
  EXPECT_TRUE(all.contains(g(805)));
  EXPECT_FALSE(describe(getChatRoomData(snapshot(2))).contains(g(805)));
  EXPECT_TRUE(describe(getChatRoomData(snapshot(3))).contains(g(805)));
}

// --- A custom tag ---

TEST_F(ChatListDataTest, TagFilterListsJoinedGroupsThenPersonRoomsWithBadgesAndExpiry) {
  // Builds a tag whose members take the different paths: a person with a room, a person without
  // even a contact, a joined group, an invited group and a member of another kind. The last
  // argument of addTagMember tells them apart, 1 for a person and 2 for a group.
  const qint64 bob = addPerson(QStringLiteral("bob"));
  addMessage(bob, unreadMessage());
  addMessage(bob, unreadMessage());
  addMessage(bob, expiredOwnMessage());
  addGroup(601, groupRow(QStringLiteral("joined")));
  addGroupMessage(601, unreadMessage());
  addGroup(602, groupRow(QStringLiteral("invited"), 0));
  addTag(7, QStringLiteral("work"));
  addTagMember(7, QStringLiteral("bob"), 11, 1);
  addTagMember(7, QStringLiteral("carol"), 12, 1);  // no contact, no room yet
  addTagMember(7, QStringLiteral("joined"), 601, 2);
  addTagMember(7, QStringLiteral("invited"), 602, 2);
  addTagMember(7, QStringLiteral("@bot"), 13, 0);  // other member kinds are skipped

  // The four fixed entries occupy positions 0 to 3, so the single tag sits at 4. The type is
  // asserted first, since a shifted list would otherwise hand a fixed entry to getChatByTag.
  const ChatListFilterSnapshot s = snapshot(4);
  const TagModelPtr entry = currentTagEntry(s.tags, s.tagIndex);
  ASSERT_TRUE(entry);
  ASSERT_EQ(entry->type, TagModel::kTypeTag);
  const QList<ChatListRow> rows = getChatByTag(*entry, accountName);

  const QVariant carol =
      value(QStringLiteral("SELECT ChatRoom.id FROM ChatRoom, Contact WHERE ChatRoom.contact_id = "
                           "Contact.id AND Contact.account_name = 'carol' AND ChatRoom.type = 0"));
  ASSERT_TRUE(carol.isValid()) << "the member's room was not created";
  // Groups come before persons although bob was added to the tag first. The invited group is left
  // out despite its membership, and carol's contact and room were created by the load. Bob's badge
  // stays 2 because his expired own message is not counted as unread, though it does set the
  // expiry mark.
  EXPECT_EQ(describe(rows), (QStringList{g(601), r(bob), r(carol.toLongLong())}));
  EXPECT_EQ(rowGroup(rows.at(0))->badge, 1);
  EXPECT_EQ(rowRoom(rows.at(1))->badge, 2);
  EXPECT_TRUE(rowRoom(rows.at(1))->haveExpiredMessages);
  EXPECT_EQ(rowRoom(rows.at(2))->badge, 0);
  EXPECT_FALSE(rowRoom(rows.at(2))->haveExpiredMessages);
}

// --- Unread counts ---

TEST_F(ChatListDataTest, UnreadCountsFollowTheEntryType) {
  // Gives each source a different amount so that a wrong sum can be traced: two peer messages and
  // one own in bob's room, one album item, three plain group messages, four anonymous group
  // messages and one announcement.
  const qint64 bob = addPerson(QStringLiteral("bob"));
  addMessage(bob, unreadMessage());
  addMessage(bob, unreadMessage());
  addMessage(bob, unreadMessage(accountName));  // own: not counted in totals
  exec(QStringLiteral("INSERT INTO AlbumMedia (album_id, album_index, msg_type, show, owner, read_count, chatroom_id, "
                      "is_group, status, tr_time, server_time, album_msg) VALUES ('a1', 0, 2, 1, 'peer', 0, ?, 0, 3, "
                      "1700000000, 1700000000, '{}')"),
       {bob});
  addGroup(601, groupRow(QStringLiteral("plain")));
  for (int i = 0; i < 3; ++i) addGroupMessage(601, unreadMessage());
  addGroup(701, groupRow(QStringLiteral("anon"), 1, 1));
  for (int i = 0; i < 4; ++i) addGroupMessage(701, unreadMessage());
  const qint64 news = addPerson(QStringLiteral("news"), roomOfType(2));
  exec(QStringLiteral("INSERT INTO Announce (status, read_count, subject, content, owner, chat_room_id, start_date, "
                      "announce_type, announce_id, msg_type) VALUES (0, 0, 's', 'c', 'sys', ?, 1700000000, 1, 5, 0)"),
       {news});
  addTag(7, QStringLiteral("work"));
  addTagMember(7, QStringLiteral("bob"), 11, 1);
  addTagMember(7, QStringLiteral("plain"), 601, 2);
  addTagMember(7, QStringLiteral("nobody"), 12, 1);  // no room: adds 0

  QList<TagModelPtr> entries = buildTagEntries(accountName, {});
  getTagUnreadCount(entries, accountName);
  ASSERT_EQ(entries.size(), 5);
  // Keying by type works here because there is a single tag; with a second one the later count
  // would overwrite the earlier.
  QMap<int, qint64> byType;
  for (const TagModelPtr& e : entries) byType[e->type] = e->unreadCount;
  // This comes to 11. Bob's own unread message is left out here and in the friend total of 3, but
  // it is counted in the tag total below, which is 7: bob's three messages, his album item and the
  // plain group's three messages.
  EXPECT_EQ(byType[TagModel::kTypeAll], 2 + 7 + 1 + 1);  // rooms, joined groups, announcement, album
  EXPECT_EQ(byType[TagModel::kTypeFriends], 2 + 1);
  EXPECT_EQ(byType[TagModel::kTypeGroups], 7);  // every joined group's messages
  EXPECT_EQ(byType[TagModel::kTypeSecretChats], 4);
  // The per-room table counts every unread row of the room (own ones too) and its album items.
  EXPECT_EQ(byType[TagModel::kTypeTag], 3 + 1 + 3);
}

// --- Filter entries and the current filter ---

TagModelPtr entryOf(int type, int tagId = -1, bool selected = false) {
  // With the default tagId of -1 the entry has no tag object, as for the fixed filters. Ids from 0
  // up get a tag with a name made from the id.
  auto e = std::make_shared<TagModel>();
  e->type = type;
  e->isSelected = selected;
  if (tagId >= 0) {
    e->tag = std::make_shared<Tag>();
    e->tag->tag_id = tagId;
    e->tag->tag_name = QStringLiteral("tag%1").arg(tagId);
  }
  return e;
}

// Mirrors the usual layout: four fixed entries at 0 to 3, then the tags in the given order from 4.
// selectedFixed counts from 1 so that 0 can mean none; selectedTag is a tag id, not a position.
QList<TagModelPtr> entriesWithTags(const QList<int>& tagIds, int selectedTag = -1, int selectedFixed = 0) {
  QList<TagModelPtr> list{entryOf(TagModel::kTypeAll), entryOf(TagModel::kTypeFriends), entryOf(TagModel::kTypeGroups),
                          entryOf(TagModel::kTypeSecretChats)};
  if (selectedFixed > 0) list.at(selectedFixed - 1)->isSelected = true;
  for (int id : tagIds) list.append(entryOf(TagModel::kTypeTag, id, id == selectedTag));
  return list;
}

TEST(ChatListTagIndex, KeepsTheCurrentFilterAcrossRebuilds) {
  struct Case {
    const char* name;
    QList<TagModelPtr> oldTags;
    QList<TagModelPtr> newTags;
    std::optional<int> oldIndex;
    std::optional<int> expected;
  };
  // In the first case tag 2 is selected at 5 and found again at 4, so the id decides and not the
  // old index. In the second, tag 2 is gone and index 5 is kept, which now points at tag 3. In the
  // third, the new list has five entries, so index 5 no longer exists and falls back to 0.
  const QList<Case> cases = {
      {"tag moves up when one before it goes", entriesWithTags({1, 2}, 2), entriesWithTags({2}), 5, 4},
      {"a tag that is gone keeps the index", entriesWithTags({1, 2, 3}, 2), entriesWithTags({1, 3, 4}), 5, 5},
      {"a kept index beyond the list becomes 0", entriesWithTags({1, 2}, 2), entriesWithTags({1}), 5, 0},
      {"fixed entries keep their fixed place", entriesWithTags({1}, -1, 2), entriesWithTags({}), 1, 1},
      {"secret chats", entriesWithTags({}, -1, 4), entriesWithTags({1}), 3, 3},
      {"nothing selected keeps the index", entriesWithTags({1}), entriesWithTags({1}), 2, 2},
      {"nothing selected and no index stays All", entriesWithTags({1}), entriesWithTags({1}), std::nullopt,
       std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(findTagIndex(c.oldTags, c.newTags, c.oldIndex), c.expected) << c.name;
}

// The chosen entry is a separate object from those in the list, so matching has to go by type, and
// for tags by tag id as well. Tag 2 is found at 5, while an unknown tag id or type gives no index.
TEST(ChatListTagIndex, ChosenEntryGivesItsPositionOrNothing) {
  const QList<TagModelPtr> tags = entriesWithTags({1, 2});
  EXPECT_EQ(tagIndexForChosenEntry(tags, *entryOf(TagModel::kTypeAll)), 0);
  EXPECT_EQ(tagIndexForChosenEntry(tags, *entryOf(TagModel::kTypeFriends)), 1);
  EXPECT_EQ(tagIndexForChosenEntry(tags, *entryOf(TagModel::kTypeGroups)), 2);
  EXPECT_EQ(tagIndexForChosenEntry(tags, *entryOf(TagModel::kTypeSecretChats)), 3);
  EXPECT_EQ(tagIndexForChosenEntry(tags, *entryOf(TagModel::kTypeTag, 2)), 5);
  EXPECT_EQ(tagIndexForChosenEntry(tags, *entryOf(TagModel::kTypeTag, 9)), std::nullopt);
  EXPECT_EQ(tagIndexForChosenEntry(tags, *entryOf(99)), std::nullopt);

  // The boundary lies between 1 and 2: no index, "All" and "Friend" need no new rows when the tag
  // list is reloaded, while the group filter and those after it do.
  EXPECT_FALSE(tagListReloadNeedsRows(std::nullopt));
  EXPECT_FALSE(tagListReloadNeedsRows(1));
  EXPECT_TRUE(tagListReloadNeedsRows(2));
  EXPECT_TRUE(tagListReloadNeedsRows(4));

  // Marks position 5 and clears the rest through the shared pointers, although the list itself is
  // const. Passing no index then selects the first entry and must also clear the mark just set.
  markSelectedTag(tags, 5);
  QList<bool> selected;
  for (const TagModelPtr& e : tags) selected << e->isSelected;
  EXPECT_EQ(selected, (QList<bool>{false, false, false, false, false, true}));
  markSelectedTag(tags, std::nullopt);
  EXPECT_TRUE(tags.first()->isSelected);
  EXPECT_FALSE(tags.last()->isSelected);
}

TEST_F(ChatListDataTest, EntriesWithoutSecretChatsPutTagsFromPositionThreeAndKeepTheChosenTag) {
  addTag(1, QStringLiteral("Zed"));
  addTag(2, QStringLiteral("alpha"));
  addTagMember(2, QStringLiteral("bob"), 11, 1);
  ChatListOptions noSB;
  noSB.disableSB = true;
  QList<TagModelPtr> entries = buildTagEntries(accountName, noSB);
  // Three fixed entries plus two tags. Positions after the group filter therefore depend on this
  // option, and code should look at the entry's type before it treats index 3 as secret chats.
  ASSERT_EQ(entries.size(), 5);
  EXPECT_EQ(entries.at(2)->type, TagModel::kTypeGroups);
  ASSERT_EQ(entries.at(3)->type, TagModel::kTypeTag);
  // A case-sensitive order would put "Zed" first, since capital letters sort before small ones.
  EXPECT_EQ(*entries.at(3)->tag->tag_id, 2);  // ordered by name without regard to case
  EXPECT_EQ(entries.at(3)->tagContacts.size(), 1);
  EXPECT_TRUE(entries.at(4)->tagContacts.isEmpty());
  // Freshly built entries carry no selection, so the caller has to mark one. findTagIndex below
  // relies on that mark in the old list; without it, index 4 would be kept and would point at
  // "beta".
  for (const TagModelPtr& e : entries) EXPECT_FALSE(e->isSelected);

  // "Zed" chosen at 4; a new tag sorting before it moves it to 5.
  markSelectedTag(entries, 4);
  addTag(3, QStringLiteral("beta"));
  const QList<TagModelPtr> rebuilt = buildTagEntries(accountName, noSB);
  const std::optional<int> index = findTagIndex(entries, rebuilt, 4);
  ASSERT_EQ(index, 5);
  EXPECT_EQ(*currentTagEntry(rebuilt, index)->tag->tag_id, 1);
}

// --- Expiry marks ---

TEST_F(ChatListDataTest, ExpiryTablesMarkExactlyTheListedRows) {
  // One room and one group hold an expired message, and one of each does not, so a mark on the
  // wrong row or a missing one shows up. The tables are keyed by the id as text.
  const qint64 bob = addPerson(QStringLiteral("bob"));
  addMessage(bob, expiredOwnMessage());
  const qint64 amy = addPerson(QStringLiteral("amy"));
  addMessage(amy);
  addGroup(601, groupRow(QStringLiteral("g")));
  addGroupMessage(601, expiredOwnMessage());
  addGroup(602, groupRow(QStringLiteral("h")));

  const std::optional<ExpiryTables> tables = getExpiredMessageData(accountName);
  ASSERT_TRUE(tables);
  EXPECT_EQ(tables->rooms.keys(), QStringList{QString::number(bob)});
  EXPECT_EQ(tables->groups.keys(), QStringList{QStringLiteral("601")});

  // Without tables the marks are left as the records set them.
  QList<ChatListRow> rows = getChatRoomData(snapshot());
  // Collects the marked rows from either kind and sorts their descriptions, so the checks below do
  // not depend on the list's order.
  const auto marks = [](const QList<ChatListRow>& list) {
    QStringList out;
    for (const ChatListRow& row : list) {
      const bool mark = rowRoom(row) ? rowRoom(row)->haveExpiredMessages : rowGroup(row)->haveExpiredMessages;
      if (mark) out << chatlisttest::ChatListTest::describe({row});
    }
    out.sort();
    return out;
  };
  // Puts a mark on amy's room that the tables do not support. Passing no tables must leave it
  // there, while passing the real tables must take it away again.
  for (const ChatListRow& row : rows)
    if (auto room = rowRoom(row)) room->haveExpiredMessages = true;  // stale marks
  updateExpiredMessage(rows, std::nullopt);
  EXPECT_TRUE(marks(rows).contains(r(amy)));

  updateExpiredMessage(rows, tables);
  EXPECT_EQ(marks(rows), (QStringList{g(601), r(bob)}));
  EXPECT_FALSE(applyExpiryMarks(rows, *tables));  // nothing left to change
  // Empty tables are not the same as no tables: they say that nothing has expired, so the existing
  // marks are cleared and the call reports a change.
  ExpiryTables none;
  EXPECT_TRUE(applyExpiryMarks(rows, none));
  EXPECT_TRUE(marks(rows).isEmpty());

  // A load with the tables in its snapshot marks its rows.
  ChatListFilterSnapshot s = snapshot();
  s.expiry = tables;
  EXPECT_EQ(marks(getChatRoomData(s)), (QStringList{g(601), r(bob)}));
}

// --- Order and the first unread row, in memory ---

ChatRoomPtr memRoom(qint64 id, bool favorite, std::optional<double> draft, std::optional<double> last,
                    qint64 badge = 0) {
  // A room's favourite flag is set on its contact, so the contact has to be created first.
  // memGroup below sets the flag on the group itself.
  auto room = std::make_shared<ChatRoom>();
  room->setID(id);
  room->ownContact = std::make_shared<Contact>();
  room->ownContact->favorite = favorite;
  room->draftServerTime = draft;
  room->lastUpdateTime = last;
  room->badge = badge;
  return room;
}

GroupInfoPtr memGroup(qint64 id, bool favorite, std::optional<double> draft, std::optional<double> last,
                      qint64 badge = 0) {
  auto group = std::make_shared<GroupInfo>();
  group->groupId = id;
  group->favorite = favorite;
  group->draftServerTime = draft;
  group->lastUpdateTime = last;
  group->badge = badge;
  return group;
}

TEST(ChatListSort, FavouriteThenDraftThenUpdateTimeWithMissingTimesLast) {
  // With drafts, the favourites give 6 (draft 20) before 3, then 4 leads the others by its draft,
  // and 5, 1, 7 and 2 follow by update time. With drafts left out, 3 passes 6, which has no update
  // time, and 4 drops behind 7 because its update time is 1. Rows 1 and 7 tie at 50, so the sort
  // has to be stable.
  const QList<ChatListRow> rows = {
      memRoom(1, false, std::nullopt, 50),            // plain
      memRoom(2, false, std::nullopt, std::nullopt),  // no time at all
      memGroup(3, true, std::nullopt, 10),            // favourite, old
      memRoom(4, false, 5, 1),                        // draft, any draft time beats no draft
      memGroup(5, false, std::nullopt, 60),           // plain, newer
      memRoom(6, true, 20, std::nullopt),             // favourite with draft
      memRoom(7, false, std::nullopt, 50),            // equal to 1: keeps its place after 1
  };
  EXPECT_EQ(chatlisttest::ChatListTest::describe(sortChatRoom(rows, false)),
            (QStringList{"r6", "g3", "r4", "g5", "r1", "r7", "r2"}));
  // Without draft sync the draft times do not count.
  EXPECT_EQ(chatlisttest::ChatListTest::describe(sortChatRoom(rows, true)),
            (QStringList{"g3", "r6", "g5", "r1", "r7", "r4", "r2"}));
}

// An empty list has no target, a list without badges scrolls to the top, and otherwise the first
// badge wins even if a later row has one too.
TEST(ChatListSort, ScrollToUnreadTargetsTheFirstRowWithABadge) {
  EXPECT_EQ(scrollToUnreadRow({}), std::nullopt);
  EXPECT_EQ(scrollToUnreadRow({memRoom(1, false, {}, 1), memGroup(2, false, {}, 1)}), 0);
  EXPECT_EQ(scrollToUnreadRow({memRoom(1, false, {}, 1), memGroup(2, false, {}, 1, 3), memRoom(3, false, {}, 1, 1)}),
            1);
  // Both rows have id 2, so the kind of chat must match as well as the id. The differing update
  // times, 1 and 9, must not matter.
  EXPECT_EQ(indexOfSameChat({memRoom(2, false, {}, 1), memGroup(2, false, {}, 1)}, memGroup(2, false, {}, 9)), 1);
}

}  // namespace

namespace {

// Runs the whole step that follows a rebuilt tag list: find the old filter in the new entries,
// mark it and decide whether the rows must be loaded again.
TEST(ChatListTagIndex, RebuildingReloadsRowsOnlyForGroupsSecretChatsAndTags) {
  struct Case {
    int selectedFixed;  // 1-based fixed entry, 0 none
    int selectedTag;
    bool reload;
  };
  const QList<Case> cases = {{1, -1, false}, {2, -1, false}, {3, -1, true}, {4, -1, true}, {0, 2, true}};
  for (const Case& c : cases) {
    const QList<TagModelPtr> oldTags = entriesWithTags({1, 2}, c.selectedTag, c.selectedFixed);
    const QList<TagModelPtr> fresh = entriesWithTags({2});
    // Turns the case into the old position: tag 2 sits at 5 behind tag 1, and a fixed entry's
    // 1-based number becomes its index. In the fresh list tag 2 moves to 4, so the index has to be
    // worked out anew.
    const std::optional<int> oldIndex = c.selectedTag >= 0 ? 5 : c.selectedFixed - 1;
    const TagListUpdate update = placeCurrentFilter(oldTags, oldIndex, fresh);
    EXPECT_EQ(update.reloadRows, c.reload) << c.selectedFixed << " " << c.selectedTag;
    ASSERT_TRUE(update.tagIndex);
    EXPECT_TRUE(update.tags.at(*update.tagIndex)->isSelected);
    // The fresh entries start without a selection, so the mark must come from placeCurrentFilter.
    // Counting shows that exactly one entry is selected, not merely that the right one is among
    // them.
    int selected = 0;
    for (const TagModelPtr& e : update.tags) selected += e->isSelected ? 1 : 0;
    EXPECT_EQ(selected, 1);
  }
}

}  // namespace
