// The global search's lists, filtering and message search over a signed-in account's database.
#include <gtest/gtest.h>

#include <QJsonArray>

#include "ChatRoomActionsTestSupport.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/search/GlobalSearchModel.h"

namespace {

using namespace globalsearch;

class GlobalSearchModelTest : public chatlisttest::ChatListActionsTest {
 protected:
  void addTag(int tagId, const QString& name, const QList<std::pair<qint64, int>>& members) {
    insert(QStringLiteral("INSERT INTO Tag (tag_id, tag_name, member_count, status) VALUES (?, ?, ?, 1)"),
           {tagId, name, members.size()});
    for (const auto& [userId, type] : members)
      insert(QStringLiteral("INSERT INTO TagContact (tag_id, user_name, user_id, contact_type, status) VALUES (?, "
                            "'', ?, ?, 1)"),
             {tagId, userId, type});
  }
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
  text(chat, {999, 4, 4, QStringLiteral(R"({"msg":"mango in a room that is gone"})")});
  text(QStringLiteral("INSERT INTO GroupMessage (group_id, msg_type, show, time, server_time, read_count, status, "
                      "owner, msg) VALUES (61, 0, 1, 5, 5, 1, 2, 'x', ?)"),
       {QStringLiteral(R"({"msg":"mango for all"})")});

  const QList<Result> rooms = searchChatHistory(QStringLiteral("mango"));
  ASSERT_EQ(rooms.size(), 3);
  EXPECT_EQ(names(rooms), (QStringList{"amy", "Mango club", "Zoe"}));
  ASSERT_EQ(rooms[2].room->searchMessageList().size(), 2);
  // Newest first.
  EXPECT_DOUBLE_EQ(*rooms[2].room->searchMessageList()[0]->server_time, 2);
  EXPECT_EQ(rooms[1].group->searchMessageList().size(), 1);
}

}  // namespace
