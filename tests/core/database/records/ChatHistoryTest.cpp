/*
 * Stores chat rows with chosen local times, server times, rooms and visibility, then checks which
 * of them the history export and the pin list return and in what order. Query results are turned
 * into lists of ids, so one comparison covers both the selection and the order.
 */
#include <gtest/gtest.h>

#include "ChatTestSupport.h"
#include "MessageRows.h"

namespace {

class ChatHistoryTest : public chattest::ChatTest {
 protected:
  // Returns the id of the new row, or -1 when the record has none after storing.
  qint64 add(double time, std::optional<double> serverTime, int room = 7, int show = 1, int kind = Chat::kTypeText) {
    const ChatPtr chat = messagerows::chat(room)
                             .sender(accountName)
                             .kind(kind)
                             .show(show)
                             .time(time)
                             .serverTime(serverTime)
                             .text(QStringLiteral("{\"msg\":\"m\"}"))
                             .store();
    return chat->chatId().value_or(-1);
  }

  static QList<qint64> ids(const QList<ChatPtr>& rows) {
    QList<qint64> list;
    for (const ChatPtr& row : rows) list.append(row->chatId().value_or(-1));
    return list;
  }
};

TEST_F(ChatHistoryTest, DateBoundsSelectTheExportedRows) {
  const qint64 before = add(900, 2000);
  const qint64 atFirst = add(1000, 1600);
  const qint64 inside = add(1500, std::nullopt);
  const qint64 atSecond = add(2000, 1500);
  const qint64 after = add(2500, 1000);
  add(1500, 1700, 7, 0);  // hidden
  add(1500, 1700, 8);     // another room

  struct Case {
    std::optional<double> first, second;
    QList<qint64> expected;  // by server time, rows without one first
  };
  // Both bounds are inclusive and compare the local time, while the order follows the server time:
  // 1000 to 2000 keeps the rows timed 1000, 1500 and 2000. A second date without a first one is
  // ignored, so 1200 alone still returns the row timed 2500.
  const Case cases[] = {
      {1000, 2000, {inside, atSecond, atFirst}},
      // Only a first date: everything from it on.
      {1000, std::nullopt, {inside, after, atSecond, atFirst}},
      {std::nullopt, 1200, {inside, after, atSecond, atFirst, before}},
      {std::nullopt, std::nullopt, {inside, after, atSecond, atFirst, before}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ids(Chat::fetchAllChatHistoryWithRoomID(7, c.first, c.second)), c.expected)
        << c.first.value_or(-1) << " " << c.second.value_or(-1);
  }
}

TEST_F(ChatHistoryTest, PinListHoldsTheRoomsShownPinsNewestFirst) {
  // Both pins share the local time 1000, so the server times 1200 and 1100 have to decide the
  // order.
  const qint64 older = add(1000, 1100, 7, 1, Chat::kTypePin);
  const qint64 newer = add(1000, 1200, 7, 1, Chat::kTypePin);
  add(1000, 1300, 7, 0, Chat::kTypePin);
  add(1000, 1400, 8, 1, Chat::kTypePin);
  add(1000, 1500, 7, 1, Chat::kTypeText);

  EXPECT_EQ(ids(Chat::listPinMessageWithChatRoomID(7)), (QList<qint64>{newer, older}));
  EXPECT_TRUE(Chat::listPinMessageWithChatRoomID(9).isEmpty());
}

}  // namespace
