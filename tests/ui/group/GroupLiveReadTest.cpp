// Read marking of the shown rows: every record counts as read, and a received read-to-delete
// message starts its countdown on the network clock the first time, stored and scheduled.
#include "GroupLiveTestSupport.h"

namespace grouptest {
namespace {

class GroupLiveRead : public GroupLiveTest {
 protected:
  GroupChatPtr burning(const QString& sender, int n, qint64 lifetime, std::optional<double> dueDate = std::nullopt) {
    GroupChatPtr chat = addMessage(sender, n);
    chat->readToDeleteTime = lifetime;
    chat->dueDate = dueDate;
    chat->update();
    return chat;
  }
  GroupChatPtr shown(const GroupChat& record) const {
    for (const auto& row : view->rows)
      if (row->tag && row->tag->chatId() == record.chatId()) return std::dynamic_pointer_cast<GroupChat>(row->tag);
    return nullptr;
  }
  std::vector<qint64> scheduled() {
    std::vector<qint64> ids;
    for (const auto& record : duedates->taken()) ids.push_back(record->chatId().value_or(-1));
    std::sort(ids.begin(), ids.end());
    return ids;
  }
};

TEST_F(GroupLiveRead, ReadToDeleteMessagesOfOthersStartTheirCountdownOnce) {
  addGroup();
  const double clock = platform::NetworkClock::sharedNetworkClock().now();
  const GroupChatPtr plain = burning(QStringLiteral("alice"), 0, 0);
  const GroupChatPtr fresh = burning(QStringLiteral("alice"), 1, 30);
  const GroupChatPtr own = burning(accountName, 2, 30);
  const GroupChatPtr dueSooner = burning(QStringLiteral("bob"), 3, 600, clock + 60);
  const GroupChatPtr dueLater = burning(QStringLiteral("bob"), 4, 600, clock + 100000);
  makeView();
  loadView();
  ASSERT_EQ(view->rows.size(), 5u);
  // As shown before the group was marked read.
  for (const auto& row : view->rows) row->tag->readCount = 0;

  const double before = platform::NetworkClock::sharedNetworkClock().now();
  view->setUIModelToRead();
  const double after = platform::NetworkClock::sharedNetworkClock().now();
  for (const auto& record : {plain, fresh, own, dueSooner, dueLater}) EXPECT_EQ(shown(*record)->readCount, 1);
  EXPECT_FALSE(shown(*plain)->burnTime);
  EXPECT_FALSE(shown(*own)->burnTime);
  EXPECT_FALSE(shown(*own)->dueDate);
  const GroupChatPtr started = shown(*fresh);
  ASSERT_TRUE(started->burnTime);
  EXPECT_GE(*started->burnTime, before + 30);
  EXPECT_LE(*started->burnTime, after + 30);
  EXPECT_EQ(started->dueDate, started->burnTime);
  EXPECT_EQ(shown(*dueSooner)->dueDate, clock + 60);
  ASSERT_TRUE(shown(*dueLater)->burnTime);
  EXPECT_EQ(shown(*dueLater)->dueDate, shown(*dueLater)->burnTime);

  const std::vector<qint64> expected{*fresh->chatId(), *dueSooner->chatId(), *dueLater->chatId()};
  ASSERT_TRUE(testsupport::spinUntil([&] { return scheduled().size() == 3; }));
  EXPECT_EQ(scheduled(), expected);
  // Stored before scheduling: the database has the times the rows show.
  const GroupChatPtr stored = GroupChat::readByGlobalID(*fresh->global_id, 1);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->burnTime, started->burnTime);
  EXPECT_EQ(stored->dueDate, started->dueDate);

  // Marking again never restarts a countdown.
  const double firstBurn = *started->burnTime;
  // Time moves on, so that a restarted countdown would end later.
  testsupport::spinFor(20);
  view->setUIModelToRead();
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(*shown(*fresh)->burnTime, firstBurn);
  EXPECT_EQ(scheduled(), expected);
}

}  // namespace
}  // namespace grouptest
