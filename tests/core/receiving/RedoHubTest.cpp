// Rows a retry pass decodes reach the message hub once the pass's unit of work committed. A flush
// of the hub while the unit is open (its timer fires every 0.5 s, whenever it likes) would announce
// the rows to the chat list, whose read-only reads cannot see the unit yet: the room's row would
// stay without its last message, and no later notice would mend it. Here the hub is flushed inside
// the unit, as each decoded row's desktop notification is scheduled.
#include <gtest/gtest.h>

#include "DecodeTestSupport.h"
#include "HubAnnouncements.h"
#include "core/groups/GroupInfo.h"

namespace {

using decodetest::LocalDecodeTest;
using decodetest::textPayload;
using hubtest::Announced;
using hubtest::flushHubNow;

constexpr qint64 kKeyId = 41;
constexpr qint64 kGroupId = 88;

enum class Pass { WholeAccount, Room, Groups };

void PrintTo(Pass pass, std::ostream* os) {
  *os << (pass == Pass::WholeAccount ? "WholeAccount" : pass == Pass::Room ? "Room" : "Groups");
}

class RedoHubTest : public LocalDecodeTest, public testing::WithParamInterface<Pass> {
 protected:
  void SetUp() override {
    LocalDecodeTest::SetUp();
    if (HasFatalFailure()) return;
    key = HashKey::createRandomAESKeyString();
    rows.storeKey(HashKey::kRoleDecode, kKeyId, key);
    // Rows an earlier test left with the hub go before this one watches it.
    flushHubNow();
    // Each decoded unread row schedules its desktop notification inside the pass's unit.
    receiving::ReceiveNotifications::setScheduler(
        [](const receiving::ReceivedMessageNotification&, database::Connection&) { flushHubNow(); });
  }
  void TearDown() override {
    receiving::ReceiveNotifications::setScheduler({});
    LocalDecodeTest::TearDown();
  }

  // Two rows waiting for their key; the id of the later one, the chat's last message once decoded.
  qint64 twoWaitingRows() {
    const QString hck = decodetest::contentKey();
    if (GetParam() != Pass::Groups) {
      rows.received(2, HashKey::encodeStr(textPayload("first"), key, hck, 2), kKeyId, hck);
      return rows.received(2, HashKey::encodeStr(textPayload("second"), key, hck, 2), kKeyId, hck)
          ->chatId()
          .value_or(0);
    }
    const GroupInfoPtr group = decodetest::makeGroup(kGroupId);
    decodetest::addGroupKey(group, 1, HashKey::createRandomAESKeyString());
    const QString groupKey = servicer->decode_getGroupEncryptKey(group, 1);
    qint64 last = 0;
    for (const char* text : {"first", "second"}) {
      last = decodetest::receivedGroupRow(kGroupId, rows.peer(), 9,
                                          HashKey::encodeStr(textPayload(text), groupKey, hck, 2), hck, 1,
                                          rows.nextGlobalId++)
                 ->chatId()
                 .value_or(0);
    }
    return last;
  }
  void runPass() {
    switch (GetParam()) {
      case Pass::WholeAccount:
        servicer->redo1v1Message();
        break;
      case Pass::Room:
        servicer->redo_decodeMessageWithRoomID(rows.room->chatRoomId());
        break;
      case Pass::Groups:
        servicer->redoGroupMessage();
        break;
    }
  }

  QString key;
};

TEST_P(RedoHubTest, DecodedRowsAreAnnouncedOnceThePassCommittedWithTheChatsLastMessage) {
  const qint64 last = twoWaitingRows();
  ASSERT_GT(last, 0);
  const Announced announced;
  runPass();
  EXPECT_TRUE(announced.lastIds().isEmpty()) << "announced while the pass's unit was open";
  flushHubNow();
  EXPECT_EQ(announced.lastIds(), QList<qint64>{last});
}

INSTANTIATE_TEST_SUITE_P(Passes, RedoHubTest, testing::Values(Pass::WholeAccount, Pass::Room, Pass::Groups),
                         [](const testing::TestParamInfo<Pass>& info) { return testing::PrintToString(info.param); });

}  // namespace
