// Rooms' last messages held back for a unit of work: written once, they leave what one write per
// message leaves, and whatever reads or writes rooms on the unit's handle meanwhile sees them.
#include <gtest/gtest.h>

// Message rows are written with designated initializers naming only the columns a case cares about.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <vector>

#include "ChatRoomTestSupport.h"
#include "core/rooms/ChatRoomLastMessages.h"

using database::Connection;

namespace {

constexpr double kStoredTime = 1700000100.0;

class LastMessageHoldTest : public roomtest::ChatRoomTest {};

// One message weighed by one of two copies of the room.
struct Step {
  int copy;
  QVariant serverTime;
  double time;
};

// What the row and the two copies hold afterwards.
struct State {
  qint64 lastMessageId;
  QVariant lastUpdateTime;
  std::vector<qint64> copyIds;
  std::vector<std::optional<double>> copyTimes;
  std::vector<bool> copyTrustsItsTime;
  bool operator==(const State&) const = default;
};

}  // namespace

TEST_F(LastMessageHoldTest, HeldWritesLeaveWhatOneWritePerMessageLeaves) {
  const qint64 room = addRoom(addContact(QStringLiteral("holdpeer")), 0);
  const qint64 stored = addMessage({.room = room, .serverTime = kStoredTime, .time = 1700000050.0});
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"newer, then older, then the same time",
       {{0, 1700000200.0, 1.0}, {0, 1700000150.0, 2.0}, {0, 1700000200.0, 1.0}}},
      {"older than the stored one first",
       {{0, 1700000099.0, 1.0}, {0, kStoredTime, 1700000049.0}, {0, kStoredTime, 1700000051.0}}},
      {"without server times", {{0, QVariant(), 1700000101.0}, {0, QVariant(), 1700000090.0}}},
      {"a stale copy after another moved it on",
       {{0, 1700000200.0, 1.0},
        {1, 1700000400.0, 1.0},
        {0, 1700000300.0, 1.0},
        {0, 1700000500.0, 1.0},
        {1, 1700000450.0, 1.0}}},
  };
  for (const Case& c : cases) {
    std::vector<ChatPtr> messages;
    for (const Step& step : c.steps)
      messages.push_back(Chat::read(addMessage({.room = room, .serverTime = step.serverTime, .time = step.time})));
    const auto run = [&](bool held) {
      inDB([&](Connection& db) {
        ASSERT_TRUE(
            db.executeUpdate(QStringLiteral("UPDATE ChatRoom SET last_msg_id = ?, last_update_time = ? WHERE id = ?"),
                             {stored, kStoredTime, room}));
      });
      const std::vector<ChatRoomPtr> copies{ChatRoom::simpleReadByID(room), ChatRoom::simpleReadByID(room)};
      inDB([&](Connection& db) {
        std::optional<rooms::LastMessageHold> hold;
        if (held) hold.emplace(db);
        for (size_t i = 0; i < c.steps.size(); ++i) copies[c.steps[i].copy]->updateLastMessageID(messages[i], db);
      });
      State state{roomColumn(room, "last_msg_id").toLongLong(), roomColumn(room, "last_update_time"), {}, {}, {}};
      for (const ChatRoomPtr& copy : copies) {
        state.copyIds.push_back(copy->lastReceiveMessageId);
        state.copyTimes.push_back(copy->lastUpdateTime);
        state.copyTrustsItsTime.push_back(copy->canUseTimeCheck);
      }
      return state;
    };
    const State perMessage = run(false);
    const State held = run(true);
    EXPECT_EQ(held, perMessage) << c.name;
  }
}

TEST_F(LastMessageHoldTest, ReadsAndDeletionsInTheUnitSeeTheHeldMessage) {
  const qint64 room = addRoom(addContact(QStringLiteral("holdreader")), 0);
  const qint64 previous = addMessage({.room = room, .serverTime = kStoredTime});
  const qint64 newest = addMessage({.room = room, .serverTime = kStoredTime + 100});
  inDB([&](Connection& db) {
    ASSERT_TRUE(db.executeUpdate(QStringLiteral("UPDATE ChatRoom SET last_msg_id = ? WHERE id = ?"), {previous, room}));
  });
  inDB([&](Connection& db) {
    const rooms::LastMessageHold hold(db);
    const ChatRoomPtr copy = ChatRoom::simpleReadByID(room, db);
    copy->updateLastMessageID(Chat::read(newest, db), db);
    const ChatRoomPtr reread = ChatRoom::simpleReadByID(room, db);
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->lastReceiveMessageId, newest) << "a read in the unit missed the held message";
    // Deleting the room's last message moves it back to the one before, as it finds it stored.
    Chat::read(newest, db)->deleteWithDB(db);
  });
  EXPECT_EQ(roomColumn(room, "last_msg_id").toLongLong(), previous);
}
