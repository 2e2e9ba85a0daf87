// Groups' last messages held back for a unit of work (a fetched page): written once, they leave
// the rows one write per message leaves, whatever reads or writes the groups in between, and a
// unit that rolls back leaves the rows as the messages it kept.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "GroupInfoTestSupport.h"
#include "core/groups/GroupChat.h"
#include "core/rooms/ChatRoomLastMessages.h"

using database::Connection;
using namespace groupinfotest;

namespace {

constexpr qint64 kGroupA = 31;
constexpr qint64 kGroupB = 32;
constexpr double kStoredTime = 1700000100.0;

// What one step does to one copy of a group (copies 0 and 1 are of A, 2 of B).
enum class Act {
  Weigh,       // a received message that may become the last one
  Reread,      // the copy read again from the unit's handle
  WriteWhole,  // the copy's whole row written, as a control message does
};

struct Step {
  Act act;
  int copy;
  double time = 0;                        // the message's local time
  std::optional<double> serverTime = {};  // and its server time, when it has one
};

struct CopyState {
  std::optional<qint64> lastMessageId;
  std::optional<double> lastUpdateTime;
  bool trustsItsTime;
  std::optional<qint64> lastSendTime;
  bool operator==(const CopyState&) const = default;
};

struct State {
  QVariantMap rowA, rowB;
  std::vector<CopyState> copies;
  bool chatListFlag;
  bool operator==(const State&) const = default;
};

void PrintTo(const State& s, std::ostream* os) {
  *os << "A last " << s.rowA.value("last_msg_id").toString().toStdString() << " at "
      << s.rowA.value("last_update_time").toString().toStdString() << ", B last "
      << s.rowB.value("last_msg_id").toString().toStdString() << ", copies:";
  for (const CopyState& c : s.copies) *os << " " << c.lastMessageId.value_or(0);
}

class GroupLastMessageHoldTest : public GroupInfoTest {
 protected:
  qint64 addMessage(qint64 groupId, double time, std::optional<double> serverTime) {
    const qint64 id = storeMessage(groupId, 1, time);
    if (serverTime) exec(QStringLiteral("UPDATE GroupMessage SET server_time = ? WHERE id = ?"), {*serverTime, id});
    return id;
  }
  // Both groups stored afresh, each with one earlier message as its last.
  void resetGroups(qint64 storedA, qint64 storedB) {
    exec(QStringLiteral("DELETE FROM GroupInfo"));
    for (const qint64 id : {kGroupA, kGroupB}) {
      GroupInfoPtr g = group(id);
      g->lastReceiveMessageId = id == kGroupA ? storedA : storedB;
      g->lastUpdateTime = kStoredTime;
      store(g);
    }
  }
};

}  // namespace

TEST_F(GroupLastMessageHoldTest, APageWritesTheRowsThatOneWritePerMessageWrites) {
  const qint64 storedA = addMessage(kGroupA, kStoredTime, std::nullopt);
  const qint64 storedB = addMessage(kGroupB, kStoredTime, std::nullopt);
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"newer, older, then the same time",
       {{Act::Weigh, 0, 1700000200.0}, {Act::Weigh, 0, 1700000150.0}, {Act::Weigh, 0, 1700000200.0}}},
      {"older than the stored one, then by server time",
       {{Act::Weigh, 0, 1700000050.0}, {Act::Weigh, 0, 1.0, 1700000300.0}, {Act::Weigh, 0, 1700000250.0}}},
      {"two groups interleaved",
       {{Act::Weigh, 0, 1700000200.0},
        {Act::Weigh, 2, 1700000210.0},
        {Act::Weigh, 0, 1700000220.0},
        {Act::Weigh, 2, 1700000190.0}}},
      {"a copy read again in the unit sees the newest",
       {{Act::Weigh, 0, 1700000200.0}, {Act::Reread, 1}, {Act::Weigh, 1, 1700000150.0}, {Act::Weigh, 0, 1700000300.0}}},
      {"a whole-row write in the unit comes after the messages before it",
       {{Act::Weigh, 0, 1700000200.0}, {Act::WriteWhole, 1}, {Act::Weigh, 2, 1700000200.0}}},
      {"a message after a whole-row write",
       {{Act::Weigh, 0, 1700000200.0}, {Act::WriteWhole, 1}, {Act::Weigh, 0, 1700000300.0}}},
  };
  for (const Case& c : cases) {
    std::vector<GroupChatPtr> messages;
    for (const Step& step : c.steps) {
      const qint64 groupId = step.copy == 2 ? kGroupB : kGroupA;
      GroupChatPtr chat;
      if (step.act == Act::Weigh) {
        const qint64 id = addMessage(groupId, step.time, step.serverTime);
        inDB([&](Connection& db) { chat = GroupChat::read(id, db); });
        ASSERT_TRUE(chat) << c.name;
      }
      messages.push_back(chat);
    }
    const auto run = [&](bool held) {
      resetGroups(storedA, storedB);
      clearReloadFlags();
      std::vector<GroupInfoPtr> copies;
      inDB([&](Connection& db) {
        for (const qint64 id : {kGroupA, kGroupA, kGroupB}) copies.push_back(GroupInfo::readByGroupID(id, db));
      });
      clearReloadFlags();
      inDB([&](Connection& db) {
        std::optional<rooms::LastMessageHold> hold;
        if (held) hold.emplace(db);
        for (size_t i = 0; i < c.steps.size(); ++i) {
          const Step& step = c.steps[i];
          GroupInfoPtr& copy = copies[step.copy];
          switch (step.act) {
            case Act::Weigh:
              copy->updateLastMessageID(messages[i], db);
              break;
            case Act::Reread:
              copy = GroupInfo::readByGroupID(copy->groupId, db);
              break;
            case Act::WriteWhole:
              ASSERT_TRUE(copy->updateWithDB(db));
              break;
          }
        }
      });
      State state{groupRow(kGroupA), groupRow(kGroupB), {}, ReloadFlags::now().chatList};
      for (const GroupInfoPtr& copy : copies)
        state.copies.push_back(
            {copy->lastReceiveMessageId, copy->lastUpdateTime, copy->canUseTimeCheck, copy->last_send_msg_time});
      return state;
    };
    const State perMessage = run(false);
    const State held = run(true);
    EXPECT_EQ(held, perMessage) << c.name;
  }
}

TEST_F(GroupLastMessageHoldTest, AUnitThatRollsBackLeavesTheRowAsItsStoredMessages) {
  const qint64 stored = addMessage(kGroupA, kStoredTime, std::nullopt);
  resetGroups(stored, stored);
  const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(accountName);
  ASSERT_TRUE(queue);
  qint64 added = 0;
  const bool committed = queue->inTransaction([&](Connection& db, bool& rollback) {
    const rooms::LastMessageHold hold(db);
    const GroupInfoPtr copy = GroupInfo::readByGroupID(kGroupA, db);
    ASSERT_TRUE(db.executeUpdate(
        QStringLiteral("INSERT INTO GroupMessage (group_id, show, time, msg_type, tr_id, read_count, owner, msg) "
                       "VALUES (?, 1, ?, 0, 5, 1, 'peer', '')"),
        {kGroupA, kStoredTime + 100}));
    added = db.lastInsertRowId();
    copy->updateLastMessageID(GroupChat::read(added, db), db);
    // The page's next row fails: nothing of the unit is kept.
    rollback = true;
  });
  EXPECT_FALSE(committed);
  inDB([&](Connection& db) { EXPECT_FALSE(GroupChat::read(added, db)) << "the rolled-back row was kept"; });
  const QVariantMap row = groupRow(kGroupA);
  EXPECT_EQ(row.value("last_msg_id").toLongLong(), stored) << "the group names a message that was never kept";
  EXPECT_EQ(row.value("last_update_time").toDouble(), kStoredTime);
}
