// Conference-call notices of groups and call histories of one-to-one chats, decrypted and handed
// to the payload dispatch against the account's real database.
#include <gtest/gtest.h>

#include "MediaTestSupport.h"
#include "MessageRows.h"
#include "core/rooms/Contact.h"

namespace {

using namespace mediatest;

class CallPayloadTest : public MediaTest {
 protected:
  void SetUp() override {
    MediaTest::SetUp();
    if (HasFatalFailure()) return;
    setPeer(true, false);
  }
  void setPeer(bool isFriend, bool blocked) {
    const ContactPtr contact = Contact::readByAccountName(peer);
    ASSERT_TRUE(contact);
    contact->isFriend = isFriend;
    contact->isBlock = blocked;
    contact->updateFirendAndNewFriendAndConfirmDateAndStatusAndBlock();
    servicer->removeChatroomCache(room->chatRoomId());
  }
  static QJsonObject history(bool answered, qint64 durationMs, const QString& hangup) {
    return {{"roomId", "call-1"},
            {"callTime", 1700000000123LL},
            {"isCalleeAcceptCall", answered},
            {"duration", durationMs},
            {"hangup", hangup}};
  }
  static const QString callKey() { return QStringLiteral("call-1-1700000000123"); }
};

TEST_F(CallPayloadTest, DurationTexts) {
  const std::vector<std::pair<int, QString>> cases = {{-5, "00:00"},      {0, "00:00"},       {1, "00:01"},
                                                      {59, "00:59"},      {60, "01:00"},      {3599, "59:59"},
                                                      {3600, "01:00:00"}, {3725, "01:02:05"}, {360000, "100:00:00"}};
  for (const auto& [seconds, text] : cases)
    EXPECT_EQ(DNMRIMMessageReceiveServicer::getTimeStringByDuration(seconds), text) << seconds;
}

TEST_F(CallPayloadTest, HistoryBecomesTheCallRecordWithStatusByAnswerAndHangup) {
  struct Case {
    const char* name;
    bool own;
    bool answered;
    QString hangup;
    qint64 durationMs;
    int status;
    QString text;
  };
  const std::vector<Case> cases = {
      {"answered peer call", false, true, "carol", 3725000, 4, "01:02:05"},
      {"answered own call", true, true, "", 59999, 4, "00:59"},
      {"peer call nobody ended", false, false, "", 0, 2, "00:00"},
      {"peer call declined by the account", false, false, "me", 0, 1, "00:00"},
      {"peer call the caller ended", false, false, "carol", 0, 2, "00:00"},
      {"own call nobody ended", true, false, "", 0, 3, "00:00"},
      {"own call the account cancelled", true, false, "me", 0, 0, "00:00"},
      {"own call the peer declined", true, false, "carol", 0, 3, "00:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString hangup = c.hangup == "me" ? accountName : c.hangup;
    QJsonObject payload = history(c.answered, c.durationMs, hangup);
    payload["roomId"] = QStringLiteral("call-%1").arg(c.name);
    const ChatPtr row = receivedChat(35, c.own ? accountName : peer);
    row->readCount = c.own ? 0 : 1;
    inDB([&](Connection& db) { row->updateReadCountWithDB(db); });
    decoded(row, payload);
    const ChatPtr stored = Chat::readEvenHide(row->chatId());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->messageType, Chat::kTypeCall);
    EXPECT_EQ(stored->sendStatus, c.status);
    EXPECT_EQ(stored->text(), c.text);
    EXPECT_EQ(stored->show, 1);
    EXPECT_EQ(stored->hashContentKey, QStringLiteral("call-%1-1700000000123").arg(c.name));
    // Own calls are read; an answered peer call counts as unread again.
    EXPECT_EQ(stored->readCount, c.own ? 1 : (c.answered ? 0 : 1));
    EXPECT_EQ(ChatRoom::readByID(room->chatRoomId())->lastReceiveMessageId, *row->chatId());
  }
}

TEST_F(CallPayloadTest, HistoryCompletesTheCallEnginesRecordAndLeavesOneRow) {
  const ChatPtr record = messagerows::chat(static_cast<int>(*room->chatRoomId()))
                             .sender(accountName)
                             .kind(Chat::kTypeCall)
                             .hashContentKey(callKey())
                             .hashId(5)
                             .status(0)
                             .readCount(1)
                             .fromDevice(1)
                             .time(1690000000)
                             .text(QStringLiteral("calling"))
                             .build();
  ASSERT_TRUE(record->create());

  const ChatPtr row = receivedChat(35, accountName);
  decoded(row, history(true, 61000, peer));

  EXPECT_FALSE(Chat::readEvenHide(row->chatId()));
  const ChatPtr merged = Chat::readEvenHide(record->chatId());
  ASSERT_TRUE(merged);
  EXPECT_EQ(merged->sendStatus, 4);
  EXPECT_EQ(merged->text(), QStringLiteral("01:01"));
  EXPECT_EQ(merged->hashID.value_or(0), 0);  // no key id (read back as 0)
  EXPECT_EQ(merged->global_id, row->global_id);
  EXPECT_EQ(merged->server_time, row->server_time);
  EXPECT_EQ(merged->time, row->time);
}

TEST_F(CallPayloadTest, HistoryIsDeletedWhenUnusableOrFromAStranger) {
  struct Case {
    const char* name;
    bool isFriend;
    bool blocked;
    QJsonObject payload;
  };
  QJsonObject nullHangup = history(false, 0, "");
  nullHangup["hangup"] = QJsonValue::Null;
  QJsonObject noDuration = history(false, 0, "");
  noDuration.remove("duration");
  const std::vector<Case> cases = {
      {"not a friend", false, false, history(true, 1000, "")},
      {"blocked friend", true, true, history(true, 1000, "")},
      {"null hangup", true, false, nullHangup},
      {"no duration", true, false, noDuration},
      {"empty payload", true, false, QJsonObject()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setPeer(c.isFriend, c.blocked);
    const ChatPtr row = receivedChat(35);
    decoded(row, c.payload);
    EXPECT_FALSE(Chat::readEvenHide(row->chatId()));
    inDB([&](Connection& db) { EXPECT_FALSE(Chat::getCallHistory(callKey(), db)); });
  }
}

TEST_F(CallPayloadTest, ConferenceCallIsShownAndNotifiesOnlyAJoinOfAnotherUnreadMember) {
  struct Case {
    const char* name;
    QString sender;
    int attendance;
    int readCount;
    bool notified;
  };
  const std::vector<Case> cases = {
      {"member joined", "dave", 1, 0, true},
      {"member left", "dave", 2, 0, false},
      {"already read", "dave", 1, 1, false},
      {"own join", "", 1, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearRecords();
    const QString sender = c.sender.isEmpty() ? accountName : c.sender;
    const GroupChatPtr row = receivedGroupChat(130, sender);
    row->readCount = c.readCount;
    inDB([&](Connection& db) { row->updateReadCountWithDB(db); });
    const QJsonObject payload{{"conference_call_attendance", c.attendance}, {"room", "r1"}};
    decoded(row, payload);

    const GroupChatPtr stored = GroupChat::readEvenHide(row->chatId());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->show, 1);
    EXPECT_EQ(stored->sendStatus, sender == accountName ? 2 : 0);
    EXPECT_EQ(parsed(stored->text()), payload);
    servicer->removeGroupInfoCache(kGroupId);
    EXPECT_EQ(GroupInfo::readByGroupID(kGroupId)->lastReceiveMessageId, *row->chatId());
    const auto notes = notifications();
    ASSERT_EQ(notes.size(), c.notified ? 1u : 0u);
    if (c.notified) {
      EXPECT_EQ(notes[0].msgType, 130);
      EXPECT_EQ(notes[0].roomKey, GroupInfo::readByGroupID(kGroupId)->getServerChatroomFormat());
      EXPECT_EQ(notes[0].sender, sender);
      EXPECT_FALSE(notes[0].isPrivate);
    }
  }
}

TEST_F(CallPayloadTest, OwnDeviceConferenceEchoLeavesTheGroupsLastMessage) {
  const GroupChatPtr first = receivedGroupChat(130, QStringLiteral("dave"));
  decoded(first, QJsonObject{{"conference_call_attendance", 1}});
  const GroupChatPtr echo = receivedGroupChat(130, accountName);
  echo->fromDevice = 4;
  inDB([&](Connection& db) { EXPECT_TRUE(echo->updateWithDB(db)); });
  decoded(echo, QJsonObject{{"conference_call_attendance", 2}});
  EXPECT_EQ(GroupChat::readEvenHide(echo->chatId())->show, 1);
  EXPECT_EQ(GroupInfo::readByGroupID(kGroupId)->lastReceiveMessageId, *first->chatId());
}

TEST_F(CallPayloadTest, ConferenceCallWithoutAttendanceIsDeleted) {
  const GroupChatPtr row = receivedGroupChat(130, QStringLiteral("dave"));
  decoded(row, QJsonObject{{"room", "r1"}});
  EXPECT_FALSE(GroupChat::readEvenHide(row->chatId()));
}

}  // namespace
