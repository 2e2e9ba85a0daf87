// A member's burn receipt looks for the group's read-to-delete rows whose countdown has not
// started: it finds exactly those, and its work does not grow with the group's other rows.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "GroupChatQueriesSupport.h"

using database::Connection;
using groupqtest::networkNow;

namespace {

// Virtual machine steps of every statement the connection finishes, added up.
struct StepCounter {
  qint64 steps = 0;
  static int onTrace(unsigned type, void* context, void* statement, void*) {
    if (type == SQLITE_TRACE_PROFILE)
      static_cast<StepCounter*>(context)->steps +=
          sqlite3_stmt_status(static_cast<sqlite3_stmt*>(statement), SQLITE_STMTSTATUS_VM_STEP, 1);
    return 0;
  }
};

class GroupBurnWalkTest : public groupqtest::QueriesTest {
 protected:
  // The rows the receipt at `readTime` finds, and the steps that took.
  QSet<qint64> receipt(double readTime, qint64& steps) {
    QSet<qint64> found;
    inDB([&](Connection& db) {
      StepCounter counter;
      sqlite3_trace_v2(db.handle(), SQLITE_TRACE_PROFILE, &StepCounter::onTrace, &counter);
      found = idsOf(GroupChat::userUnreadBurnMsgByTime(readTime, kGroup, accountName, db));
      sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr);
      steps = counter.steps;
    });
    return found;
  }
};

TEST_F(GroupBurnWalkTest, AReceiptFindsOnlyItsPendingRowsHoweverLongTheGroup) {
  const double readTime = networkNow() - 60;
  struct Case {
    const char* name;
    std::function<void(GroupChat&)> setup;
    bool found;
  };
  const std::vector<Case> cases = {
      {"own, read-to-delete, before the receipt", [&](GroupChat& c) { c.readToDeleteTime = 10; }, true},
      {"own, read-to-delete, at the receipt",
       [&](GroupChat& c) {
         c.readToDeleteTime = 10;
         c.time = readTime;
       },
       true},
      {"own, read-to-delete, after the receipt",
       [&](GroupChat& c) {
         c.readToDeleteTime = 10;
         c.time = readTime + 30;
       },
       false},
      {"own, its countdown started",
       [&](GroupChat& c) {
         c.readToDeleteTime = 10;
         c.burnTime = readTime + 5;
       },
       false},
      {"own, hidden",
       [&](GroupChat& c) {
         c.readToDeleteTime = 10;
         c.show = 0;
       },
       false},
      {"a member's",
       [&](GroupChat& c) {
         c.sender = QStringLiteral("peer");
         c.readToDeleteTime = 10;
       },
       false},
      {"own, no read-to-delete time", [&](GroupChat&) {}, false},
      {"own, in another group",
       [&](GroupChat& c) {
         c.readToDeleteTime = 10;
         c.setGroupID(kOtherGroup);
       },
       false},
  };
  QSet<qint64> expected;
  for (const Case& c : cases) {
    const GroupChatPtr r = row([&](GroupChat& chat) {
      chat.time = readTime - 5;
      c.setup(chat);
    });
    if (c.found) expected.insert(idOf(r));
  }
  qint64 fewSteps = 0;
  EXPECT_EQ(receipt(readTime, fewSteps), expected);

  // A long history of the group, own and the members', none of it waiting for a countdown.
  inDB([&](Connection& db) {
    for (int i = 0; i < 3000; ++i) {
      ASSERT_TRUE(db.executeUpdate(
          QStringLiteral("INSERT INTO GroupMessage (group_id, owner, show, msg_type, status, time, server_time, "
                         "read_to_delete_second, burn_time) VALUES (?, ?, 1, 0, 2, ?, ?, ?, ?)"),
          {kGroup, i % 2 ? accountName : QStringLiteral("peer"), readTime - 100 - i, readTime - 100 - i, i % 3 ? 0 : 10,
           i % 3 ? QVariant() : QVariant(readTime)}));
    }
  });
  qint64 manySteps = 0;
  EXPECT_EQ(receipt(readTime, manySteps), expected);
  // A walk of the group's rows would take thousands of steps more.
  EXPECT_LT(manySteps, fewSteps + 200) << "few rows: " << fewSteps << " steps, with 3,000 more: " << manySteps;
}

}  // namespace
