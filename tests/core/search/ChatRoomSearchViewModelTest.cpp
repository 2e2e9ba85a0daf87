// A conversation's message search and member lists against the signed-in account's database.
#include <gtest/gtest.h>

#include <tuple>

#include "ChatRoomTestSupport.h"
#include "MessageRows.h"
#include "TestSupport.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/search/ChatRoomSearchViewModel.h"
#include "core/session/LoginManager.h"

namespace {

// Drives one search model against rows in the test database and counts its two callbacks. A
// message search answers later, so search() starts it, spins until nothing is pending and then
// asks for each shown row until its record is there; member lists are checked straight after the
// call. Except where the missing conversation is the point, a test sets model.chatRoom or
// model.group before it searches.
class ChatRoomSearchViewModelTest : public roomtest::ChatRoomTest {
 protected:
  void SetUp() override {
    roomtest::ChatRoomTest::SetUp();
    model.dataSourceNeedReload = [this] { ++reloads; };
    model.notFound = [this] { ++notFounds; };
  }

  // Room 1 with texts, a picture, a file and a voice message of two senders.
  void fillRoom() {
    room = addRoom(addContact(QStringLiteral("peer")), 0);
    // Times rise down the table, so newest first reads it from the bottom up. Four payloads hold
    // "lunch" in varying case, one of them under file_name instead of msg; the empty QVariant
    // stores a message without a global id.
    const struct {
      int kind;
      const char* owner;
      double time;
      const char* payload;
      QVariant globalId;
    } rows[] = {
        {0, "peer", 100, R"({"msg":"lunch at noon"})", 11},
        {2, "peer", 200, R"({"msg":"Lunch photo","key":"k"})", 12},
        {8, "me", 300, R"({"file_name":"lunch-menu.pdf"})", QVariant()},
        {3, "peer", 400, R"({"msg":"lunch voice"})", 14},
        {0, "me", 500, R"({"msg":"no food"})", 15},
    };
    for (const auto& r : rows) {
      roomtest::Msg m;
      m.room = room;
      m.kind = r.kind;
      m.owner = QString::fromUtf8(r.owner);
      m.serverTime = r.time;
      m.time = r.time;
      m.globalId = r.globalId;
      m.text = QString::fromUtf8(r.payload);
      addMessage(m);
    }
    model.chatRoom = ChatRoom::readByID(room);
    ASSERT_TRUE(model.chatRoom);
  }

  // Searches and waits for the answer, then shows every row and waits for their records.
  void search(const QString& text) {
    model.doSearchMessageWithText(text);
    ASSERT_TRUE(testsupport::spinUntil([&] { return !model.searchPending(); }));
    ASSERT_TRUE(testsupport::spinUntil([&] {
      // Stays true for an empty list, so a search without hits ends the wait at once.
      bool all = true;
      // shownRow() stands left of &&, so each pass asks for every row; with "all" on the left, the
      // first row still without a record would keep the later ones from being asked for in that
      // pass.
      for (qsizetype i = 0; i < model.dataSource.size(); ++i) all = model.shownRow(i)->oriChatObject && all;
      return all;
    }));
  }

  QStringList results() const {
    QStringList texts;
    for (const auto& row : model.dataSource) texts << row->resultText;
    return texts;
  }

  ChatRoomSearchViewModel model;
  qint64 room = 0;
  int reloads = 0;
  int notFounds = 0;
};

// The hits at 300, 200 and 100 come in that order. The voice message at 400 holds the word too and
// would stand first if it were searched.
TEST_F(ChatRoomSearchViewModelTest, FindsTextPictureAndFileNewestFirstButNeverVoice) {
  fillRoom();
  search(QStringLiteral("LUNCH"));
  ASSERT_EQ(model.dataSource.size(), 3) << results().join(QStringLiteral(" | ")).toStdString();
  // The file and picture rows carry a prefix ending in a bracket before the name or caption, whose
  // wording the test leaves open. A plain text stands alone.
  EXPECT_TRUE(model.dataSource[0]->resultText.endsWith(QStringLiteral("]lunch-menu.pdf")));
  EXPECT_TRUE(model.dataSource[1]->resultText.endsWith(QStringLiteral("]Lunch photo")));
  EXPECT_EQ(model.dataSource[2]->resultText, QStringLiteral("lunch at noon"));
  // The file has no global id: 0.
  EXPECT_EQ(model.dataSource[0]->oriChatGlobalId, 0);
  EXPECT_EQ(model.dataSource[2]->oriChatGlobalId, 11);
  EXPECT_EQ(model.dataSource[2]->accountName, QStringLiteral("peer"));
  EXPECT_EQ(model.dataSource[2]->searchText, QStringLiteral("LUNCH"));
  ASSERT_TRUE(model.dataSource[2]->date);
  EXPECT_DOUBLE_EQ(*model.dataSource[2]->date, 100);
  EXPECT_TRUE(model.dataSource[2]->oriChatObject);
  // Reading the rows' records after the answer adds no further reload.
  EXPECT_EQ(reloads, 1);
  EXPECT_EQ(notFounds, 0);
}

TEST_F(ChatRoomSearchViewModelTest, SenderFilterAndEmptyQueries) {
  fillRoom();
  search(QString(""));
  EXPECT_TRUE(model.dataSource.isEmpty());
  EXPECT_EQ(notFounds, 1);

  // With a sender an empty query lists that sender's searchable messages, newest first.
  model.searchSender = QStringLiteral("me");
  search(QString(""));
  EXPECT_EQ(results().size(), 2);
  EXPECT_EQ(model.dataSource[0]->resultText, QStringLiteral("no food"));

  search(QStringLiteral("lunch"));
  ASSERT_EQ(model.dataSource.size(), 1);
  EXPECT_EQ(model.dataSource[0]->accountName, QStringLiteral("me"));
  // Still the count from the first search, as the two since then found rows.
  EXPECT_EQ(notFounds, 1);
}

// Neither chatRoom nor group is set, and the result is checked right after the call, without a
// wait. With an empty list both callbacks run; with a row already there, the row stays and
// notFound is not called again.
TEST_F(ChatRoomSearchViewModelTest, WithoutAConversationTheRowsStay) {
  model.doSearchMessageWithText(QStringLiteral("x"));
  EXPECT_EQ(reloads, 1);
  EXPECT_EQ(notFounds, 1);
  model.dataSource.append(std::make_shared<ChatRoomSearchDataModel>());
  model.doSearchMessageWithText(QStringLiteral("x"));
  EXPECT_EQ(model.dataSource.size(), 1);
  EXPECT_EQ(notFounds, 1);
}

TEST_F(ChatRoomSearchViewModelTest, AGroupsRowsAreNamedFromItsMemberListNewestFirst) {
  constexpr int kGroup = 77;
  // Three texts hold "apple"; "pear", from the same sender as "apple pie", shows that the filter
  // by sender still needs the word.
  for (const auto& [sender, time, text] : {std::tuple{"peer", 100.0, "apple pie"}, std::tuple{"pat", 200.0, "Apple"},
                                           std::tuple{"peer", 300.0, "pear"}, std::tuple{"pat", 400.0, "apples"}}) {
    messagerows::group(kGroup)
        .sender(QString::fromUtf8(sender))
        .serverTime(time)
        .text(QStringLiteral(R"({"msg":"%1"})").arg(QString::fromUtf8(text)))
        .store();
  }
  // Built by hand: the id ties it to the stored messages, and the member list JSON maps account
  // names to the display names expected below.
  model.group = std::make_shared<GroupInfo>();
  model.group->groupId = kGroup;
  model.group->memberList =
      QStringLiteral(R"([{"userName":"peer","displayName":"Peter"},{"userName":"pat","displayName":"Pat"}])");

  search(QStringLiteral("APPLE"));
  EXPECT_EQ(results(), (QStringList{QStringLiteral("apples"), QStringLiteral("Apple"), QStringLiteral("apple pie")}));
  ASSERT_EQ(model.dataSource.size(), 3);
  EXPECT_EQ(model.dataSource[0]->displayName, QStringLiteral("Pat"));
  EXPECT_EQ(model.dataSource[2]->displayName, QStringLiteral("Peter"));
  EXPECT_EQ(model.dataSource[2]->accountName, QStringLiteral("peer"));
  EXPECT_EQ(reloads, 1);

  model.searchSender = QStringLiteral("peer");
  search(QStringLiteral("apple"));
  EXPECT_EQ(results(), QStringList{QStringLiteral("apple pie")});
  search(QStringLiteral("plum"));
  EXPECT_TRUE(model.dataSource.isEmpty());
  EXPECT_EQ(notFounds, 1);
}

TEST_F(ChatRoomSearchViewModelTest, OneToOneMembersOwnRowFirstAndPeerByPublicIdOnce) {
  auto chatRoom = std::make_shared<ChatRoom>();
  auto peer = std::make_shared<Contact>();
  peer->accountName = QStringLiteral("peer");
  peer->setSearchKey(QStringLiteral("Annika"));
  peer->customID = QStringLiteral("ann.k");
  chatRoom->ownContact = peer;
  model.chatRoom = chatRoom;

  LoginManager::instance().setLoginDisplayName(QStringLiteral("Me Myself"));
  model.getMemberDataModels();
  ASSERT_EQ(model.dataSource.size(), 2);
  EXPECT_TRUE(model.dataSource[0]->isSelf);
  EXPECT_EQ(model.dataSource[0]->accountName, accountName);
  EXPECT_EQ(model.dataSource[1]->displayName, QStringLiteral("Annika"));
  EXPECT_FALSE(model.dataSource[1]->isChatResult);
  // A member row has no message behind it and carries -1, distinct from the 0 of a message without
  // a global id.
  EXPECT_EQ(model.dataSource[1]->oriChatGlobalId, -1);

  // Name and public ID both match: listed once. Only the public ID: still found.
  model.doSearchMemberWithText(QStringLiteral("ANN"));
  ASSERT_EQ(model.dataSource.size(), 1);
  EXPECT_EQ(model.dataSource[0]->accountName, QStringLiteral("peer"));
  // Neither "Annika" nor "peer" holds ".k", so the hit rests on "ann.k".
  model.doSearchMemberWithText(QStringLiteral(".k"));
  EXPECT_EQ(model.dataSource.size(), 1);
  model.doSearchMemberWithText(QString(""));
  EXPECT_TRUE(model.dataSource.isEmpty());
  EXPECT_EQ(notFounds, 0);

  // Without a display name only the peer remains.
  LoginManager::instance().setLoginDisplayName(QString(""));
  model.getMemberDataModels();
  ASSERT_EQ(model.dataSource.size(), 1);
  EXPECT_FALSE(model.dataSource[0]->isSelf);
}

TEST_F(ChatRoomSearchViewModelTest, GroupMembersInOrderWithTheOwnAccountMarked) {
  auto group = std::make_shared<GroupInfo>();
  QList<ContactPtr> members;
  for (const QString& name : {QStringLiteral("Anna"), accountName, QStringLiteral("Jonathan"), QStringLiteral("Bo")}) {
    auto member = std::make_shared<Contact>();
    // The own account name is kept as it is, so that it still equals the signed-in one; the others
    // are lowered to differ from the names they show.
    member->accountName = name == accountName ? name : name.toLower();
    member->setSearchKey(name == accountName ? QStringLiteral("Self") : name);
    members << member;
  }
  group->memberContactArray = members;
  model.group = group;

  model.getMemberDataModels();
  ASSERT_EQ(model.dataSource.size(), 4);
  // The own row keeps its place in the member array, second here, where the one-to-one list puts
  // it first.
  EXPECT_TRUE(model.dataSource[1]->isSelf);
  EXPECT_FALSE(model.dataSource[0]->isSelf);

  model.doSearchMemberWithText(QStringLiteral("AN"));
  // "AN" matches at the start of "Anna" and inside "Jonathan"; "Self" and "Bo" lack it. The hits
  // keep the array's order.
  ASSERT_EQ(model.dataSource.size(), 2);
  EXPECT_EQ(model.dataSource[0]->displayName, QStringLiteral("Anna"));
  EXPECT_EQ(model.dataSource[1]->displayName, QStringLiteral("Jonathan"));
  EXPECT_EQ(model.dataSource[1]->searchText, QStringLiteral("AN"));
}

}  // namespace
