// The conversation model's live decisions: where a new or received record goes, and what a
// changed record does to its rows.
#include "ConversationTestSupport.h"
#include "core/conversation/LiveDecisions.h"

namespace {

using conversation::Arrival;
using conversation::Change;
using conversation::Paging;
using namespace conversationtest;

TEST(ConversationLive, ANewOrReceivedRecordGoesInReplacesItsRowOrWaitsForItsPage) {
  struct Case {
    bool newerHeld;  // no newer rows are left to read
    bool rowHeld;
    double time;  // the record's time; the newest held record's is 1000
    Arrival asNew;
    Arrival asReceived;
  };
  const QList<Case> cases = {
      {true, false, 2000, Arrival::Insert, Arrival::Insert},
      {true, true, 2000, Arrival::Replace, Arrival::Replace},
      // Newer rows are still to be read: a new record always waits; a received one only when it
      // comes after the newest held record (an older one belongs among the held rows).
      {false, false, 2000, Arrival::WaitForPage, Arrival::WaitForPage},
      {false, false, 500, Arrival::WaitForPage, Arrival::Insert},
      {false, false, 1000, Arrival::WaitForPage, Arrival::Insert},
      {false, true, 2000, Arrival::WaitForPage, Arrival::Replace},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.newerHeld << c.rowHeld << " " << c.time);
    Paging paging;
    paging.haveMoreNew = !c.newerHeld;
    paging.last = record(1, 1000);
    const ChatPtr incoming = record(2, c.time);
    EXPECT_EQ(conversation::arrivalOfNew(paging, c.rowHeld), c.asNew);
    EXPECT_EQ(conversation::arrivalOfReceived(paging, *incoming, c.rowHeld), c.asReceived);
  }
}

TEST(ConversationLive, ARecordComesAfterByServerTimeElseItsOwnTime) {
  const ChatPtr last = record(1, 1000);
  ChatPtr later = record(2, 900);
  later->server_time = 1100;  // the server's time decides
  EXPECT_TRUE(conversation::comesAfter(*later, last.get()));
  ChatPtr unsent = record(3, 1200);
  unsent->server_time.reset();
  EXPECT_TRUE(conversation::comesAfter(*unsent, last.get()));
  unsent->time = 800;
  EXPECT_FALSE(conversation::comesAfter(*unsent, last.get()));
  EXPECT_FALSE(conversation::comesAfter(*later, nullptr));
  // Without any held record nothing waits.
  Paging paging;
  paging.haveMoreNew = true;
  EXPECT_EQ(conversation::arrivalOfReceived(paging, *later, false), Arrival::Insert);
}

TEST(ConversationLive, AChangedRecordIsRefreshedRebuiltOrRemovedByItsState) {
  struct Case {
    const char* name;
    std::function<void(Chat&)> change;
    Change expected;
  };
  const QList<Case> cases = {
      {"sent", [](Chat&) {}, Change::Refresh},
      {"hidden row", [](Chat& c) { c.show = 0; }, Change::Remove},
      // Hidden wins over every other state.
      {"hidden expired", [](Chat& c) { c.show = 0, c.messageType = MessageProtocol::kTypeRemovedByTimer; },
       Change::Remove},
      {"expired", [](Chat& c) { c.messageType = MessageProtocol::kTypeRemovedByTimer; }, Change::Expired},
      {"undecoded", [](Chat& c) { c.sendStatus = -2; }, Change::Undecoded},
      {"edited", [](Chat& c) { c.edited = 1; }, Change::Edited},
      {"removed by sender", [](Chat& c) { c.messageType = MessageProtocol::kTypeHidden; }, Change::Hidden},
      {"edited then removed", [](Chat& c) { c.edited = 1, c.messageType = MessageProtocol::kTypeHidden; },
       Change::Edited},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ChatPtr chat = record(1, 1000);
    c.change(*chat);
    EXPECT_EQ(conversation::changeOf(*chat), c.expected);
  }
}

TEST(ConversationLive, ARefreshedRowMovesOnlyWhenSendingStartedOrEnded) {
  const ChatPtr sent = record(1, 1000);
  ChatPtr sending = record(1, 1000);
  sending->global_id.reset();
  sending->fromDevice = 1;
  sending->sendStatus = 1;
  ASSERT_TRUE(sending->checkIsSending());
  ASSERT_FALSE(sent->checkIsSending());
  EXPECT_TRUE(conversation::movesOnChange(*sending, *sent));
  EXPECT_TRUE(conversation::movesOnChange(*sent, *sending));
  EXPECT_FALSE(conversation::movesOnChange(*sent, *record(1, 2000)));
}

}  // namespace
