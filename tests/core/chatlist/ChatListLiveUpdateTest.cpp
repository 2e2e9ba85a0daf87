// How the chat list follows the message hub: in-place refresh of the top row, full reloads, the
// remembered chat and the re-sort after changed messages.
#include <gtest/gtest.h>

#include "ChatListTestSupport.h"
#include "core/chatlist/ChatListData.h"
#include "core/chatlist/ChatListLiveUpdate.h"
#include "core/engine/IMManager.h"
#include "core/engine/IMManagerKeys.h"
#include "core/foundation/NotificationNames.h"
#include "core/groups/BroadcastChat.h"
#include "core/groups/GroupChat.h"
#include "core/rooms/Announce.h"
#include "platform/NotificationCenter.h"

using namespace chatlist;
using Action = LiveUpdateDecision::Action;

namespace {

// The default time of 100 matters only where rows are sorted. Tests that match a chat can build a
// new object with the same id, because chats are compared by kind and number, not by pointer.
ChatRoomPtr room(qint64 id, double lastUpdate = 100) {
  auto r = std::make_shared<ChatRoom>();
  r->setID(id);
  r->ownContact = std::make_shared<Contact>();
  r->lastUpdateTime = lastUpdate;
  return r;
}

GroupInfoPtr group(qint64 id, double lastUpdate = 100) {
  auto g = std::make_shared<GroupInfo>();
  g->groupId = id;
  g->lastUpdateTime = lastUpdate;
  return g;
}

// The payloads as the hub builds them.
QVariantMap roomInfo(const QVariant& room) {
  return {{engine::hub::kRoomKey, room}, {engine::hub::kChatsKey, QVariantList{}}};
}
// Without a chat the key is left out altogether, so "type 3 without a chat" is tested as an absent
// key and not as a null pointer under kChatKey. The chat goes in as a
// std::shared_ptr<MessageProtocol>, whichever message class is behind it.
QVariantMap immediate(const QVariant& type, const std::shared_ptr<MessageProtocol>& chat = nullptr) {
  QVariantMap info{{engine::hub::kTypeKey, type}};
  if (chat) info.insert(engine::hub::kChatKey, QVariant::fromValue(chat));
  return info;
}
std::shared_ptr<MessageProtocol> oneToOne(std::optional<int> roomId) {
  auto chat = std::make_shared<Chat>();
  chat->chatroomId = roomId;
  return chat;
}
// The kind matters for type 1 updates: 0 stands for an ordinary message there, while 102 and 103
// are group notices that force a reload.
std::shared_ptr<MessageProtocol> groupMessage(std::optional<int> groupId, int kind = 0) {
  auto chat = std::make_shared<GroupChat>();
  chat->setGroupID(groupId);
  chat->messageType = kind;
  return chat;
}

// The rows start in descending order of time (300, 200, 100), the order a re-sort must give back.
// Room 1 and group 1 share a number, so code that compares ids without the kind of chat fails
// here.
class ChatListLiveUpdateTest : public ::testing::Test {
 protected:
  // Room 1 at the top, then group 1 (same number, other kind), then room 2.
  QList<ChatListRow> list{room(1, 300), group(1, 200), room(2, 100)};
  // Keeps the remembered chat from one call to the next within a test, so the order of the calls
  // is part of what a test checks.
  ChatListLiveUpdate live;

  // The visit unpacks the row, so the payload carries the room or group pointer itself and not the
  // ChatListRow variant around it.
  LiveUpdateDecision incoming(const ChatListRow& row) {
    return live.messageIncoming(roomInfo(std::visit([](const auto& p) { return QVariant::fromValue(p); }, row)), list);
  }
};

// The first pass starts with nothing remembered, the second with room 1 remembered. Both must
// refresh in place: a remembered chat blocks only other chats, not itself.
TEST_F(ChatListLiveUpdateTest, TwoIncomingForTheTopChatRefreshRowZeroWithoutReload) {
  for (int i = 0; i < 2; ++i) {
    const LiveUpdateDecision d = incoming(room(1));
    EXPECT_EQ(d.action, Action::RefreshTopRow) << i;
    EXPECT_FALSE(d.needsFullReload());
    EXPECT_EQ(d.position, 0);
    ASSERT_TRUE(d.needsReread());
    EXPECT_TRUE(sameChat(d.row, list.first()));
    // Same chat but another object: re-reading can then fill the copy while the list goes on
    // showing its own row unchanged.
    EXPECT_NE(rowRoom(d.row), rowRoom(list.first())) << "the row to re-read must be a private copy";
    EXPECT_EQ(live.lastUpdateRoomid(), 1);
    // Type 0 marks a room and type 1 a group; the id alone would not tell room 1 from group 1.
    EXPECT_EQ(live.lastUpdateType(), 0);
  }
}

TEST_F(ChatListLiveUpdateTest, AnotherChatWhileOneIsRememberedReloadsEvenAtTheTop) {
  ASSERT_EQ(incoming(room(1)).action, Action::RefreshTopRow);
  // The order becomes room 2, room 1, group 1, so position can't be the reason for the reload
  // below; only the remembered room 1 can.
  list.move(2, 0);  // room 2 is now on top
  const LiveUpdateDecision d = incoming(room(2));
  EXPECT_EQ(d.action, Action::FullReload);
  EXPECT_FALSE(d.needsReread());
  // No id together with type -1 is the empty state. The reload has to restore it, or the next
  // message for room 2 would reload again instead of refreshing row 0.
  EXPECT_EQ(live.lastUpdateRoomid(), std::nullopt);
  EXPECT_EQ(live.lastUpdateType(), -1);
  // With the memory cleared, room 2 at the top refreshes in place again.
  EXPECT_EQ(incoming(room(2)).action, Action::RefreshTopRow);
}

// None of these calls leaves a chat remembered, so each one is judged on the list alone. A payload
// that names a chat, even an unlisted one, reloads; an empty payload or an invalid value does
// nothing.
TEST_F(ChatListLiveUpdateTest, ChatsBelowTheTopOrOfAnotherKindOrClassReload) {
  EXPECT_EQ(incoming(room(2)).action, Action::FullReload);
  EXPECT_EQ(incoming(group(1)).action, Action::FullReload);  // same number as the top room
  EXPECT_EQ(incoming(room(9)).action, Action::FullReload);   // not listed
  // The tag gets the top room's number, so the reload follows from its class and not from a
  // differing id.
  auto tag = std::make_shared<Tag>();
  tag->tag_id = 1;
  EXPECT_EQ(live.messageIncoming(roomInfo(QVariant::fromValue(tag)), list).action, Action::FullReload);
  EXPECT_EQ(live.messageIncoming({}, list).action, Action::None);
  EXPECT_EQ(live.messageIncoming(roomInfo(QVariant()), list).action, Action::None);
  EXPECT_EQ(live.lastUpdateRoomid(), std::nullopt);
}

TEST_F(ChatListLiveUpdateTest, ImmediateUpdatesByType) {
  struct Case {
    const char* name;
    QVariantMap info;
    Action action;
    // True only for type 2 on the top row, which refreshes first and reloads afterwards; for a
    // lower room the reload is the action itself and the flag stays false.
    bool reloadAfter = false;
  };
  // The announcement is stored under its own pointer type, which immediate() can't do because it
  // wraps everything as MessageProtocol.
  auto announce = std::make_shared<Announce>();
  QVariantMap announceInfo{{engine::hub::kTypeKey, 1}, {engine::hub::kChatKey, QVariant::fromValue(announce)}};
  // The type is looked at before the chat: type 3 reloads with no chat at all, and notice 103
  // reloads although group 5 isn't listed. The text "0" must be ignored even though QVariant could
  // convert it to the number 0, so the handler has to check the stored type, not just convert it.
  const QList<Case> cases = {
      {"type 0, the top room's message", immediate(0, oneToOne(1)), Action::RefreshTopRow},
      {"type 4, the top room's message", immediate(4, oneToOne(1)), Action::RefreshTopRow},
      {"type 3 without a chat", immediate(3), Action::FullReload},
      {"type 3, message of a lower room", immediate(3, oneToOne(2)), Action::FullReload},
      {"type 0, message without a room id", immediate(0, oneToOne(std::nullopt)), Action::None},
      {"type 0, group message without a group id", immediate(0, groupMessage(std::nullopt)), Action::None},
      {"type 1, an ordinary message", immediate(1, oneToOne(1)), Action::None},
      {"type 1, an ordinary group message", immediate(1, groupMessage(1, 0)), Action::None},
      {"type 1, group notice 102", immediate(1, groupMessage(1, 102)), Action::FullReload},
      {"type 1, group notice 103", immediate(1, groupMessage(5, 103)), Action::FullReload},
      {"type 1, an announcement", announceInfo, Action::FullReload},
      {"type 2, the top room's message", immediate(2, oneToOne(1)), Action::RefreshTopRow, true},
      {"type 2, message of a lower room", immediate(2, oneToOne(2)), Action::FullReload},
      {"an unknown type", immediate(7, oneToOne(1)), Action::None},
      {"a type that is no number", immediate(QStringLiteral("0"), oneToOne(1)), Action::None},
      {"no type", QVariantMap{}, Action::None},
  };
  for (const Case& c : cases) {
    // A new object for each case, so that the memory checked at the end comes from this case
    // alone.
    ChatListLiveUpdate fresh;
    const LiveUpdateDecision d = fresh.messageUpdatedImmediate(c.info, list);
    EXPECT_EQ(d.action, c.action) << c.name;
    EXPECT_EQ(d.reloadAfterRefresh, c.reloadAfter) << c.name;
    // A refresh remembers the chat unless a reload follows; every reload forgets it.
    const bool remembers = c.action == Action::RefreshTopRow && !c.reloadAfter;
    EXPECT_EQ(fresh.lastUpdateRoomid().has_value(), remembers) << c.name;
  }
}

// Group 1 is remembered as type 1 with id 1. The message for room 1 then carries the same number
// but type 0, and room 1 now sits at index 1, so it must reload.
TEST_F(ChatListLiveUpdateTest, GroupMessagesNameTheirGroup) {
  list.move(1, 0);  // group 1 on top
  EXPECT_EQ(live.messageUpdatedImmediate(immediate(0, groupMessage(1)), list).action, Action::RefreshTopRow);
  EXPECT_EQ(live.lastUpdateType(), 1);
  // The room with the same number is another chat.
  EXPECT_EQ(live.messageUpdatedImmediate(immediate(0, oneToOne(1)), list).action, Action::FullReload);
}

// A broadcast message carries its list's id where a group message carries the group's: it never
// refreshes (and so re-reads) the group of the same number.
TEST_F(ChatListLiveUpdateTest, BroadcastMessagesNeverNameTheGroupOfTheirNumber) {
  list.move(1, 0);  // group 1 on top
  auto broadcast = std::make_shared<BroadcastChat>();
  broadcast->setGroupID(1);
  // These types can refresh the top row for an ordinary message. With broadcast id 1 and group 1
  // on top, a comparison by number would give RefreshTopRow; the expected result is a reload with
  // no row to re-read.
  for (int type : {0, 3, 4}) {
    ChatListLiveUpdate fresh;
    const LiveUpdateDecision d = fresh.messageUpdatedImmediate(immediate(type, broadcast), list);
    EXPECT_EQ(d.action, Action::FullReload) << type;
    EXPECT_FALSE(d.needsReread()) << type;
    EXPECT_EQ(fresh.lastUpdateRoomid(), std::nullopt) << type;
  }
  // Without its list's id it ends the handling as a group message without one does.
  EXPECT_EQ(live.messageUpdatedImmediate(immediate(0, std::make_shared<BroadcastChat>()), list).action, Action::None);
}

// Unlike the other two handlers, this one looks for the chat in the whole list: room 2 is found at
// index 2 and re-read there. An unlisted chat still asks for a re-sort, but with nothing to
// re-read.
TEST_F(ChatListLiveUpdateTest, UpdateMultiRereadsAListedRowAndNeverAddsOne) {
  const LiveUpdateDecision listed = live.messageUpdateMulti(roomInfo(QVariant::fromValue(room(2))), list);
  EXPECT_EQ(listed.action, Action::ResortList);
  EXPECT_EQ(listed.position, 2);
  ASSERT_TRUE(listed.needsReread());
  EXPECT_TRUE(sameChat(listed.row, list.at(2)));

  const LiveUpdateDecision absent = live.messageUpdateMulti(roomInfo(QVariant::fromValue(room(9))), list);
  EXPECT_EQ(absent.action, Action::ResortList);
  EXPECT_FALSE(absent.needsReread());
  EXPECT_EQ(live.messageUpdateMulti({}, list).action, Action::None);

  // Re-sorting with nothing re-read keeps the rows; a fresher row moves up in place of its old one.
  QList<ChatListRow> shuffled{room(2, 100), room(1, 300), group(1, 200)};
  EXPECT_EQ(chatlisttest::ChatListTest::describe(ChatListLiveUpdate::resortAfterUpdate(shuffled, absent.row, false)),
            (QStringList{"r1", "g1", "r2"}));
  // Time 900 beats 300 and 200, so room 2 goes first. Its old row with time 100 must be gone, or
  // r2 would be listed twice.
  const QList<ChatListRow> resorted = ChatListLiveUpdate::resortAfterUpdate(list, room(2, 900), false);
  EXPECT_EQ(chatlisttest::ChatListTest::describe(resorted), (QStringList{"r2", "r1", "g1"}));
  // Room 9 would sort first with time 900, but it isn't in the list, so the size stays at 3.
  EXPECT_EQ(ChatListLiveUpdate::resortAfterUpdate(list, room(9, 900), false).size(), 3);
  EXPECT_EQ(live.lastUpdateRoomid(), std::nullopt);  // the update-multi path never remembers
}

// Three handled calls give six lines, each start directly followed by its own end. The last call
// has a type that is no number and must return before its start line is logged.
TEST_F(ChatListLiveUpdateTest, HandlersLogTheirStartAndEnd) {
  recordtest::LogCapture log;
  incoming(room(1));
  live.messageUpdatedImmediate(immediate(3), list);
  live.messageUpdateMulti(roomInfo(QVariant::fromValue(room(2))), list);
  live.messageUpdatedImmediate(immediate(QStringLiteral("x")), list);  // ignored: logs nothing
  const QStringList expected{kLogIncomingStart, kLogIncomingEnd, kLogImmediateStart,
                             kLogImmediateEnd,  kLogMultiStart,  kLogMultiEnd};
  QStringList seen;
  for (const QString& line : log.lines())
    if (line.startsWith(QStringLiteral("chat "))) seen << line;
  EXPECT_EQ(seen, expected);
}

// The payload the real hub posts is understood (its classes and keys).
class ChatListLiveUpdateHubTest : public chatlisttest::ChatListTest {};

TEST_F(ChatListLiveUpdateHubTest, TheHubsImmediateNotificationDrivesTheTopRowRule) {
  IMManager& hub = IMManager::instance();
  std::optional<QVariantMap> received;
  // The callback only keeps the payload; it is judged later against a list built for the purpose.
  // It writes to a local by reference, so the observer is removed as soon as the payload has
  // arrived.
  auto token = platform::NotificationCenter::defaultCenter().addObserver(
      foundation::kMessageUpdatedImmediateNotification, {}, nullptr,
      [&](const platform::Notification& n) { received = n.userInfo; });
  auto message = std::make_shared<GroupChat>();
  message->setGroupID(1);
  hub.postMessageUpdateNotification(message, 0);
  ASSERT_TRUE(testsupport::spinUntil([&] { return received.has_value(); }));
  platform::NotificationCenter::defaultCenter().removeObserver(token);

  // Group 1 is on top and room 1 below it. A refresh with type 1 shows that the hub's payload was
  // read as a group message; taken for room 1, it would have reloaded.
  QList<ChatListRow> list{group(1), room(1)};
  ChatListLiveUpdate live;
  EXPECT_EQ(live.messageUpdatedImmediate(*received, list).action, Action::RefreshTopRow);
  EXPECT_EQ(live.lastUpdateType(), 1);
}

// Re-reading a listed group gives a fresh copy from its row, and the copy takes its place.
TEST_F(ChatListLiveUpdateHubTest, RereadGroupReplacesTheListedRow) {
  // The stored group and the shown row are separate: the database has the name and the messages,
  // while the row in the list has only its id, a time and the stale badge of 7. The re-read must
  // take its name and count from the database.
  addGroup(601, chatlisttest::groupRow(QStringLiteral("team")));
  QList<ChatListRow> shown{group(601, 5), room(3)};
  rowGroup(shown.first())->badge = 7;  // stale
  addGroupMessage(601, chatlisttest::unreadMessage());
  // Re-reading works on a copy, which is why the listed row still has badge 7 after the fresh one
  // shows 1.
  const ChatListRow fresh = ChatListLiveUpdate::rereadRow(copyRow(shown.first()));
  EXPECT_EQ(rowGroup(fresh)->groupName, QStringLiteral("team"));
  EXPECT_EQ(rowGroup(fresh)->badge, 1);
  EXPECT_EQ(rowGroup(shown.first())->badge, 7);
  // The result is the index of the replaced row, or -1 when the chat isn't listed. The fresh
  // object itself takes the place, as the pointer comparison below checks.
  EXPECT_EQ(ChatListLiveUpdate::applyRefreshedRow(shown, fresh), 0);
  EXPECT_EQ(rowGroup(shown.first()), rowGroup(fresh));
  QList<ChatListRow> other{room(3)};
  EXPECT_EQ(ChatListLiveUpdate::applyRefreshedRow(other, fresh), -1);
}

}  // namespace
