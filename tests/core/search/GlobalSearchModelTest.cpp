// The global search's lists, filtering and message search over a signed-in account's database.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <algorithm>

#include "ChatRoomActionsTestSupport.h"
#include "core/database/records/Chat.h"
#include "core/database/records/MessageSearchHits.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupChatSearchHits.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/search/GlobalSearchModel.h"

namespace {

using namespace globalsearch;

// Covers both halves of the global search. Lists::load() reads what the account has stored, and
// filter() matches a text against those loaded lists and deals the hits into sections, so a test
// stores its rows before it loads. searchChatHistory() looks through the messages and answers one
// Result per room or group, holding message ids that readMessages() turns into records. names()
// flattens either answer into strings to compare. A derived fixture adds a large stock of messages
// for checking order and early stops.
class GlobalSearchModelTest : public chatlisttest::ChatListActionsTest {
 protected:
  // Each pair is a member's id and its contact_type. The ids have to match those given to
  // addContact() or addGroup(): the test below tags contacts 22 and 24 and group 32.
  void addTag(int tagId, const QString& name, const QList<std::pair<qint64, int>>& members) {
    insert(QStringLiteral("INSERT INTO Tag (tag_id, tag_name, member_count, status) VALUES (?, ?, ?, 1)"),
           {tagId, name, members.size()});
    for (const auto& [userId, type] : members)
      insert(QStringLiteral("INSERT INTO TagContact (tag_id, user_name, user_id, contact_type, status) VALUES (?, "
                            "'', ?, ?, 1)"),
             {tagId, userId, type});
  }
  // Gives the results' labels in list order, with "#id" for the entry that offers a search by id.
  // The ifs are independent, so a result carrying none of these adds no string.
  static QStringList names(const QList<Result>& results) {
    QStringList out;
    for (const Result& r : results) {
      if (r.kind == Result::Kind::SearchById) out << QStringLiteral("#id");
      if (r.contact) out << r.contact->accountName;
      if (r.group) out << r.group->groupName;
      if (r.room) out << r.room->searchKey;
    }
    return out;
  }
};

TEST_F(GlobalSearchModelTest, ContactsMatchByNameTagAndAccountNameOnce) {
  addContact(QStringLiteral("bob"), QStringLiteral("Bobby"), QString(), 21);
  addContact(QStringLiteral("carol"), QStringLiteral("Carol"), QString(), 22);
  addContact(QStringLiteral("bobcat"), QStringLiteral("Bob Cat"), QString(), 23);
  addContact(QStringLiteral("@helpbot"), QStringLiteral("Help Bot"), QString(), 24);
  addGroup(31, QStringLiteral("Family chat"), QJsonArray{member(QStringLiteral("alice"), 11, 1)});
  addGroup(32, QStringLiteral("Secret cats"), QJsonArray{member(QStringLiteral("alice"), 11, 1)}, 1, 1);
  // Carol, the bot and the secret group bear the tag; "Family chat" does not, so it can be found
  // by its own name alone.
  addTag(7, QStringLiteral("Family"), {{22, 1}, {24, 0}, {32, 2}});

  const Lists lists = Lists::load();
  ASSERT_EQ(lists.tags.size(), 1);

  // "fam": Carol by her tag, the group by its name, the secret chat by its tag; the bot, although
  // tagged, is never found by a tag.
  Sections s = filter(lists, QStringLiteral("fam"));
  EXPECT_EQ(names(s[kContacts]), (QStringList{"#id", "carol"}));
  EXPECT_EQ(names(s[kGroups]), QStringList{"Family chat"});
  EXPECT_EQ(names(s[kSecretChats]), QStringList{"Secret cats"});
  EXPECT_TRUE(s[kBots].isEmpty());
  EXPECT_TRUE(s[kChats].isEmpty());

  // Display and account name both match: listed once.
  s = filter(lists, QStringLiteral("BOB"));
  QStringList found = names(s[kContacts]);
  ASSERT_EQ(found.size(), 3);
  EXPECT_EQ(found.takeFirst(), QStringLiteral("#id"));
  found.sort();
  EXPECT_EQ(found, (QStringList{"bob", "bobcat"}));
  s = filter(lists, QStringLiteral("help"));
  EXPECT_EQ(names(s[kBots]), QStringList{"@helpbot"});
  EXPECT_EQ(names(s[kContacts]), QStringList{"#id"});
}

TEST_F(GlobalSearchModelTest, AccountNameMatchesNeedTwoCharacters) {
  // "Someone" has no "z", so a hit can come from the account name alone: "z" is one character and
  // finds nothing, "ze" is two and finds "zed".
  addContact(QStringLiteral("zed"), QStringLiteral("Someone"), QString(), 41);
  const Lists lists = Lists::load();
  EXPECT_EQ(names(filter(lists, QStringLiteral("z"))[kContacts]), QStringList{"#id"});
  EXPECT_EQ(names(filter(lists, QStringLiteral("ze"))[kContacts]), (QStringList{"#id", "zed"}));
  EXPECT_TRUE(filter(lists, QString())[kContacts].isEmpty());
}

TEST_F(GlobalSearchModelTest, NotFriendRoomsAreStrangersAndBlockedFriendsWithMessages) {
  const qint64 stranger = addContact(QStringLiteral("dave"), QStringLiteral("Dave"), QString(), 51, false);
  const qint64 blocked = addContact(QStringLiteral("erin"), QStringLiteral("Dave's sister"), QString(), 52, true, true);
  const qint64 friendly = addContact(QStringLiteral("frank"), QStringLiteral("Dave's friend"), QString(), 53);
  // All three names hold "dave" and all three rooms get a message, so the friend and blocked
  // arguments decide: the first is no friend, the second is blocked, and the third, a plain
  // friend, stays out. That makes 2.
  for (qint64 contact : {stranger, blocked, friendly}) addMessage(addRoom(contact), QStringLiteral("x"), 1);
  const Lists lists = Lists::load();
  const Sections s = filter(lists, QStringLiteral("dave"));
  EXPECT_EQ(s[kNotFriends].size(), 2);
}

// Names and messages match in any case of every script: Cyrillic, Greek, the German sharp s in
// both cases and spelt out, the Turkish dotless and dotted I.
TEST_F(GlobalSearchModelTest, NamesAndMessagesMatchInAnyCaseOfEveryScript) {
  const qint64 anna = addRoom(addContact(QStringLiteral("anna"), QStringLiteral("Анна Straße")));
  addContact(QStringLiteral("odysseus"), QStringLiteral("ΟΔΥΣΣΕΥΣ"), QString(), 41);
  addContact(QStringLiteral("ayse"), QStringLiteral("Ayşe Işık"), QString(), 42);
  addGroup(71, QStringLiteral("Клуб GROẞ"), QJsonArray{member(QStringLiteral("alice"), 11, 1)});
  insert(QStringLiteral("INSERT INTO Message (chat_room_id, msg_type, show, time, server_time, read_count, status, "
                        "owner, msg) VALUES (?, 0, 1, 1, 1, 1, 2, 'x', ?)"),
         {anna, QStringLiteral(R"({"msg":"Привет из Греции"})")});
  insert(QStringLiteral("INSERT INTO GroupMessage (group_id, msg_type, show, time, server_time, read_count, status, "
                        "owner, msg) VALUES (71, 0, 1, 2, 2, 1, 2, 'x', ?)"),
         {QStringLiteral(R"({"msg":"ПРИВЕТ всем"})")});
  const Lists lists = Lists::load();
  // Matching has to do more than lower each letter: "STRASSE" meets "Straße" because sharp s folds
  // to "ss", "οδυσσευς" ends in a final sigma where the name has a capital one, and "IŞIK" has to
  // meet the dotless ı of "Işık".
  const struct {
    const char* text;
    QStringList contacts;
    QStringList groups;
  } cases[] = {
      {"АННА", {"#id", "anna"}, {}},    {"STRASSE", {"#id", "anna"}, {}}, {"οδυσσευς", {"#id", "odysseus"}, {}},
      {"IŞIK", {"#id", "ayse"}, {}},    {"клуб", {"#id"}, {"Клуб GROẞ"}}, {"gross", {"#id"}, {"Клуб GROẞ"}},
      {"groß", {"#id"}, {"Клуб GROẞ"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Sections s = filter(lists, QString::fromUtf8(c.text));
    EXPECT_EQ(names(s[kContacts]), c.contacts);
    EXPECT_EQ(names(s[kGroups]), c.groups);
  }
  for (const char* text : {"привет", "ПРИВЕТ"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(names(searchChatHistory(QString::fromUtf8(text))), (QStringList{"Анна Straße", "Клуб GROẞ"}));
  }
}

TEST_F(GlobalSearchModelTest, MessageSearchGroupsMessagesByRoomSortedByName) {
  const qint64 zoe = addRoom(addContact(QStringLiteral("zoe"), QStringLiteral("Zoe")));
  const qint64 amy = addRoom(addContact(QStringLiteral("amy"), QStringLiteral("amy")));
  addGroup(61, QStringLiteral("Mango club"), QJsonArray{member(QStringLiteral("alice"), 11, 1)});
  auto text = [&](const QString& sql, const QVariantList& args) { insert(sql, args); };
  const QString chat = QStringLiteral(
      "INSERT INTO Message (chat_room_id, msg_type, show, time, server_time, read_count, status, owner, msg) VALUES "
      "(?, "
      "0, 1, ?, ?, 1, 2, 'x', ?)");
  text(chat, {zoe, 1, 1, QStringLiteral(R"({"msg":"ripe mango"})")});
  text(chat, {zoe, 2, 2, QStringLiteral(R"({"msg":"MANGO again"})")});
  text(chat, {amy, 3, 3, QStringLiteral(R"({"msg":"a mango"})")});
  // Room 999 was not added, so its hit has no room to show and is dropped: the messages name four
  // rooms and groups, and three come back.
  text(chat, {999, 4, 4, QStringLiteral(R"({"msg":"mango in a room that is gone"})")});
  text(QStringLiteral("INSERT INTO GroupMessage (group_id, msg_type, show, time, server_time, read_count, status, "
                      "owner, msg) VALUES (61, 0, 1, 5, 5, 1, 2, 'x', ?)"),
       {QStringLiteral(R"({"msg":"mango for all"})")});

  const QList<Result> rooms = searchChatHistory(QStringLiteral("mango"));
  ASSERT_EQ(rooms.size(), 3);
  // Sorted without regard to case; by character code the lower-case "amy" would come after "Zoe".
  EXPECT_EQ(names(rooms), (QStringList{"amy", "Mango club", "Zoe"}));
  ASSERT_EQ(rooms[2].messageIds.size(), 2);
  // Newest first.
  const auto newest = readMessages(false, {rooms[2].messageIds[0]});
  ASSERT_EQ(newest.size(), 1);
  EXPECT_DOUBLE_EQ(*newest[0]->server_time, 2);
  EXPECT_EQ(rooms[1].messageIds.size(), 1);
}

// An answer naming more rooms than one statement reads, groups beside them, and a room and a
// group that are gone: each found room and group once, as its own read reads it, with its
// messages newest first; the gone ones left out.
TEST_F(GlobalSearchModelTest, AnAnswerOfManyRoomsAndGroupsReadsEachAsItsOwnReadDoes) {
  constexpr int kRooms = 130;
  const QString chat = QStringLiteral(
      "INSERT INTO Message (chat_room_id, msg_type, show, time, server_time, read_count, status, owner, msg) VALUES "
      "(?, 0, 1, ?, ?, ?, 2, 'x', ?)");
  const QString groupChat = QStringLiteral(
      "INSERT INTO GroupMessage (group_id, msg_type, show, time, server_time, read_count, status, owner, msg) VALUES "
      "(?, 0, 1, ?, ?, 0, 2, 'x', ?)");
  // Expected message ids by room, built with prepend() because each room's messages are inserted
  // oldest first.
  QHash<qint64, QList<qint64>> newestFirst;
  for (int i = 0; i < kRooms; ++i) {
    // Three zero-padded digits keep text order equal to number order; unpadded, "Peer 10" would
    // sort before "Peer 2" and the expected list built below would not fit.
    const qint64 room =
        addRoom(addContact(QStringLiteral("p%1").arg(i), QStringLiteral("Peer %1").arg(i, 3, 10, QChar('0'))));
    newestFirst[room].prepend(insert(chat, {room, i, i, i % 2, QStringLiteral(R"({"msg":"kiwi one"})")}));
    // Every tenth room, 13 in all, gets a second hit. Its time of 500 + i lies after the first
    // one's i: room 10 has 10 and 510, so the later id leads.
    if (i % 10 == 0)
      newestFirst[room].prepend(insert(chat, {room, 500 + i, 500 + i, 1, QStringLiteral(R"({"msg":"KIWI two"})")}));
  }
  addGroup(61, QStringLiteral("Kiwi club"), QJsonArray{member(QStringLiteral("alice"), 11, 1)});
  addGroup(62, QStringLiteral("Orchard"), QJsonArray{member(QStringLiteral("alice"), 11, 1)});
  // Groups 61 and 62 exist, 998 does not. The rows have read_count 0, and the found groups are
  // expected to show a badge of 1.
  for (qint64 group : {61, 62, 998}) insert(groupChat, {group, 900, 900, QStringLiteral(R"({"msg":"kiwi for all"})")});
  insert(chat, {9999, 901, 901, 1, QStringLiteral(R"({"msg":"kiwi in a room that is gone"})")});

  const QList<Result> found = searchChatHistory(QStringLiteral("kiwi"));
  ASSERT_EQ(found.size(), kRooms + 2);
  QStringList expected{"Kiwi club", "Orchard"};
  for (int i = 0; i < kRooms; ++i) expected << QStringLiteral("Peer %1").arg(i, 3, 10, QChar('0'));
  QStringList shown = names(found);
  EXPECT_EQ(shown, expected);
  for (const Result& r : found) {
    if (r.group) {
      SCOPED_TRACE(r.group->groupName.toStdString());
      // The group read singly is the yardstick: the search must fill every field the dictionary
      // shows, not just the name.
      const GroupInfoPtr one = GroupInfo::readByGroupID(r.group->groupId);
      ASSERT_TRUE(one);
      EXPECT_EQ(r.group->toDictionary(), one->toDictionary());
      EXPECT_EQ(r.group->badge, 1);
      EXPECT_EQ(r.messageIds.size(), 1);
      continue;
    }
    ASSERT_TRUE(r.room && r.room->ownContact);
    SCOPED_TRACE(r.room->searchKey.toStdString());
    const ChatRoomPtr one = ChatRoom::readByID(r.room->chatRoomId());
    ASSERT_TRUE(one && one->ownContact);
    EXPECT_EQ(r.room->toDictionary(), one->toDictionary());
    EXPECT_EQ(r.room->ownContact->toDictionary(), one->ownContact->toDictionary());
    EXPECT_EQ(r.room->badge, one->badge);
    EXPECT_EQ(r.messageIds, newestFirst.value(*r.room->chatRoomId()));
  }
}

// Thousands of one-to-one messages, two of each three holding the word (server times shared by
// pairs, some missing), and a group's few.
class CommonWordTest : public GlobalSearchModelTest {
 protected:
  // One-to-one rows whose number divides by 3 hold "kiwi", so 3000 - 3000 / 3 = 2000 match
  // "mango"; the group's 300 rows all do.
  static constexpr int kChats = 3000;
  static constexpr int kGroupChats = 300;
  void SetUp() override {
    GlobalSearchModelTest::SetUp();
    // A fatal assertion in the base SetUp() leaves just that function, so it is asked for here
    // before rows are added.
    if (HasFatalFailure()) return;
    room = addRoom(addContact(QStringLiteral("zoe"), QStringLiteral("Zoe")));
    addGroup(61, QStringLiteral("Mango club"), QJsonArray{member(QStringLiteral("alice"), 11, 1)});
    // Row i has local time i and server time i / 2 in whole numbers, or none if 7 divides i. Rows
    // 10 and 11 thus share server time 5, and row 14, lacking one, sorts by its local 14, level
    // with row 29, whose 29 / 2 is 14. The values are bound in the order of the text: the row
    // count, then the room.
    insert(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) INSERT INTO "
                          "Message (chat_room_id, msg_type, show, time, server_time, read_count, status, owner, msg) "
                          "SELECT ?, 0, 1, i, CASE i % 7 WHEN 0 THEN NULL ELSE i / 2 END, 1, 2, 'x', '{\"msg\":\"' || "
                          "(CASE i % 3 WHEN 0 THEN 'kiwi ' "
                          "ELSE 'Mango ' END) || i || '\"}' FROM n"),
           {kChats, room});
    insert(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) INSERT INTO "
                          "GroupMessage (group_id, msg_type, show, time, server_time, read_count, status, owner, msg) "
                          "SELECT 61, 0, 1, i, i, 1, 2, 'x', '{\"msg\":\"mango ' || i || '\"}' FROM n"),
           {kGroupChats});
  }
  template <typename List>
  static QList<qint64> idsOf(const List& records) {
    QList<qint64> ids;
    for (const auto& record : records) ids << record->chatId().value_or(0);
    return ids;
  }
  qint64 room = 0;
};

TEST_F(CommonWordTest, TheAnswerHoldsTheRecordSearchsMatchesAsIdsInItsOrder) {
  const QList<Result> rooms = searchChatHistory(QStringLiteral("mango"));
  ASSERT_EQ(rooms.size(), 2);
  ASSERT_TRUE(rooms[0].group);
  ASSERT_TRUE(rooms[1].room);
  // The same rows and order as the records' search: newest server time (else local time) first,
  // ties by local time.
  const QList<qint64> chats = idsOf(Chat::searchTextMessage(QStringLiteral("mango")));
  EXPECT_EQ(chats.size(), kChats - kChats / 3);
  EXPECT_EQ(rooms[1].messageIds, chats);
  EXPECT_EQ(rooms[0].messageIds, idsOf(GroupChat::searchTextMessage(QStringLiteral("mango"))));
  EXPECT_EQ(rooms[0].messageIds.size(), kGroupChats);

  // A few shown rows read their records back, from their own table.
  const QList<qint64> shown = rooms[1].messageIds.mid(100, 3);
  const auto records = readMessages(false, shown);
  QList<qint64> read = idsOf(records);
  // readMessages() is held to the set of records here, not to their order, so both sides are
  // sorted.
  std::sort(read.begin(), read.end());
  QList<qint64> wanted = shown;
  std::sort(wanted.begin(), wanted.end());
  EXPECT_EQ(read, wanted);
  for (const auto& record : records) EXPECT_TRUE(record->text().contains(QStringLiteral("Mango")));
  const auto group = readMessages(true, {rooms[0].messageIds.first()});
  ASSERT_EQ(group.size(), 1);
  // Group row i has both times i, so the newest is 300. The group's texts write "mango" in small
  // letters and the chats' begin with a capital, so the text also tells which table was read.
  EXPECT_TRUE(group[0]->text().contains(QStringLiteral("mango 300")));
  EXPECT_TRUE(readMessages(false, {-5}).isEmpty());
}

TEST_F(CommonWordTest, AnOvertakenSearchStopsAtTheNextBatch) {
  struct Case {
    const char* what;
    int asksBeforeStop;  // the stop check says "stop" from this ask on (1: at once)
    qint64 rowsRead;
  };
  // The stop check is asked once before the first batch and again after each one, so a stop at ask
  // n leaves n - 1 batches read: ask 4 gives three.
  const Case cases[] = {
      {"overtaken before it began", 1, 0},
      {"overtaken during its first batch", 2, messagesearch::kBatchRows},
      {"overtaken during its third batch", 4, 3 * messagesearch::kBatchRows},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int asks = 0;
    auto stop = [&] { return ++asks >= c.asksBeforeStop; };
    const messagesearch::Hits hits = messagesearch::searchChatHits(QStringLiteral("mango"), stop);
    EXPECT_TRUE(hits.stopped);
    EXPECT_EQ(hits.rowsRead, c.rowsRead);
    EXPECT_LT(hits.hits.size(), kChats - kChats / 3);
    // The lambda counts in this variable, so it has to start over for the second search. Stopped,
    // that one gives no list at all, where the search above returns Hits marked as stopped.
    asks = 0;
    EXPECT_FALSE(searchChatHistory(QStringLiteral("mango"), stop));
  }
  // The group table's search stops the same way.
  int asks = 0;
  const messagesearch::Hits group =
      messagesearch::searchGroupChatHits(QStringLiteral("mango"), [&] { return ++asks >= 2; });
  EXPECT_TRUE(group.stopped);
  EXPECT_EQ(group.rowsRead, messagesearch::kBatchRows);
  // Never overtaken: every candidate is read.
  const messagesearch::Hits all = messagesearch::searchChatHits(QStringLiteral("mango"), [] { return false; });
  EXPECT_FALSE(all.stopped);
  // A lower bound, since rows may be read that turn out not to match; the number of hits is exact
  // at 2000.
  EXPECT_GE(all.rowsRead, kChats - kChats / 3);
  EXPECT_EQ(all.hits.size(), kChats - kChats / 3);
}

}  // namespace
