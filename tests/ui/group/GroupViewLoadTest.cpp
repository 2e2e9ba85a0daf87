// Loading the group chat: the newest page, the first unread message, the window around a record,
// paging both ways, and the own unfinished rows of anonymous groups.
#include <QJsonDocument>
#include <QJsonObject>

#include "../chat/NewestPageCases.h"
#include "GroupViewTestSupport.h"

namespace grouptest {
namespace {

// The expected numbers rest on two facts: message n from addMessages has global id 1000 + n and
// lies n minutes after kFirstTime, and a page reads 25 records.
class GroupViewLoadTest : public GroupViewTest {};

TEST_F(GroupViewLoadTest, FirstLoadTakesTheNewestPageAndDecidesOlderPagesFromTheRecords) {
  for (const newestpagecases::Case& c : newestpagecases::cases()) {
    // Skips the cases that hold no expectation for groups. This tests for presence; the value
    // itself is the expected haveMoreOldMessage, so a case that expects false still runs.
    if (!c.group) continue;
    SCOPED_TRACE(c.stored);
    // Each case needs a fresh fixture, so it is torn down and set up by hand. The pairs stay
    // balanced: the framework's own SetUp precedes the first TearDown here, and its own TearDown
    // follows the last SetUp.
    TearDown();
    SetUp();
    addGroup();
    addMessages(c.stored);
    makeView();
    loadView();
    EXPECT_EQ(view->rows.size(), static_cast<size_t>(c.rows));
    EXPECT_EQ(view->haveMoreOldMessage, *c.group);
    EXPECT_FALSE(view->haveMoreNewMessage);
    EXPECT_EQ(view->automaticallyScrollsToRow, c.rows - 1);
    EXPECT_EQ(rowIds().back(), 1000 + c.stored - 1);
    ASSERT_TRUE(view->firstNormalChat && view->lastNormalChat);
    // The oldest row follows from the counts: 40 stored and 25 rows would give 1000 + 40 - 25 =
    // 1015.
    EXPECT_EQ(view->firstNormalChat->global_id, 1000 + c.stored - c.rows);
  }
}

TEST_F(GroupViewLoadTest, ARecordThatMakesNoRowDoesNotHideOlderMessages) {
  addGroup();
  addMessages(40);
  // A voice message without its file makes no row; the page still holds 25 records.
  GroupChatPtr voice = messagerows::group<GroupChat>(static_cast<int>(kGroupId))
                           .sender(QStringLiteral("bob"))
                           .kind(3)
                           .text(QStringLiteral("{}"))
                           .readCount(1)
                           .time(kFirstTime + 60.0 * 45)
                           .serverTime(kFirstTime + 60.0 * 45)
                           .globalId(5000)
                           .build();
  ASSERT_TRUE(voice->create());
  makeView();
  loadView();
  // The voice record at minute 45 is newer than the last text at minute 39, so the newest page
  // holds it and 24 texts. Judged by its 24 rows the page would look short and older messages
  // would seem to be exhausted; judged by its 25 records it is full.
  EXPECT_EQ(view->rows.size(), 24u);
  EXPECT_TRUE(view->haveMoreOldMessage);
}

TEST_F(GroupViewLoadTest, AnUnreadGroupOpensAtItsOldestUnreadMessage) {
  addGroup();
  addMessages(60);
  // Minute 70 leaves a gap after 1059, so this message has id 1070 although its place in the group
  // is the 61st.
  addMessage(QStringLiteral("alice"), 70, QStringLiteral("first unread"), 0);
  addMessage(QStringLiteral("bob"), 71, QStringLiteral("second unread"), 0);
  makeView();
  loadView();
  // Only the target is found: no rows yet.
  EXPECT_TRUE(view->rows.isEmpty());
  ASSERT_TRUE(view->firstUnreadChat);
  EXPECT_EQ(view->firstUnreadChat->global_id, 1070);

  // Called before showView, as a showing is what sends the read time.
  quietReadCalls();
  showView();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !view->rows.isEmpty(); }));
  EXPECT_FALSE(view->firstUnreadChat);
  // 25 up to and including the target, and the newer ones after it.
  EXPECT_EQ(view->rows.size(), 26u);
  EXPECT_TRUE(view->haveMoreOldMessage);
  EXPECT_FALSE(view->haveMoreNewMessage);
  const auto ids = rowIds();
  const auto at = std::find(ids.begin(), ids.end(), 1070) - ids.begin();
  ASSERT_LT(at, static_cast<long>(ids.size()));
  EXPECT_TRUE(view->rows[at]->showUnreadLabel);
  // The row before the target exists because 24 older ones were loaded ahead of it.
  EXPECT_FALSE(view->rows[at - 1]->showUnreadLabel);
}

TEST_F(GroupViewLoadTest, PagesOlderAndNewerMoveTheWindowEnds) {
  addGroup();
  addMessages(100);
  makeView();
  loadView();
  ASSERT_EQ(view->rows.size(), 25u);
  // Older: 24 new rows (the anchor is dropped), the previous first row follows them.
  view->loadMoreData(GroupIMViewController::kOlderPage);
  EXPECT_TRUE(view->loadingMore);
  // loadingMore stays on from the call until the page has been applied, so its going off marks the
  // moment the rows may be checked.
  ASSERT_TRUE(testsupport::spinUntil([&] { return !view->loadingMore; }));
  EXPECT_EQ(view->rows.size(), 49u);
  EXPECT_EQ(rowIds().front(), 1000 + 100 - 49);
  EXPECT_EQ(view->firstNormalChat->global_id, 1000 + 100 - 49);
  EXPECT_TRUE(view->haveMoreOldMessage);

  // A window around an old record, then newer pages up to the newest.
  GroupChatPtr old = GroupChat::readByGlobalID(1010, 1);
  ASSERT_TRUE(old);
  bool done = false;
  view->loadDataFromChat(old, [&] { done = true; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return done; }));
  // Ids 1000 to 1010 are the 11 up to and including the target, fewer than a page, so the oldest
  // end is reached. The newer side reads 25 from the target on, which adds 24 more: 1011 to 1034.
  EXPECT_EQ(view->rows.size(), 11u + 25u - 1u);
  EXPECT_FALSE(view->haveMoreOldMessage);
  EXPECT_TRUE(view->haveMoreNewMessage);
  EXPECT_EQ(rowIds()[view->automaticallyScrollsToRow], 1010);
  int pages = 0;
  // The rows grow from 35 to 59, 83 and then 100. The third page finds the anchor and 17 others,
  // short of 25, which ends the paging. The limit of 10 stops the loop if the flag should stay on.
  while (view->haveMoreNewMessage && pages < 10) {
    view->loadMoreData(GroupIMViewController::kNewerPage);
    ASSERT_TRUE(testsupport::spinUntil([&] { return !view->loadingMore; }));
    ++pages;
  }
  EXPECT_EQ(view->rows.size(), 100u);
  EXPECT_EQ(rowIds().back(), 1099);
  EXPECT_EQ(view->lastNormalChat->global_id, 1099);
  // Nothing beyond the ends: a page there sets its flag off and leaves the rows.
  view->haveMoreNewMessage = true;
  view->loadMoreData(GroupIMViewController::kNewerPage);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !view->loadingMore; }));
  EXPECT_FALSE(view->haveMoreNewMessage);
  EXPECT_EQ(view->rows.size(), 100u);
}

TEST_F(GroupViewLoadTest, PagingWithoutAnAnchorOnlyResetsTheGuard) {
  addGroup(0, -1);
  makeView();
  loadView();
  // Switched on by hand, so that finding it off shows loadMoreData reset it. The group has no
  // messages, hence no row to page from, and the reset is checked without waiting.
  view->loadingMore = true;
  view->loadMoreData(GroupIMViewController::kOlderPage);
  EXPECT_FALSE(view->loadingMore);
  EXPECT_TRUE(view->rows.isEmpty());
}

TEST_F(GroupViewLoadTest, OwnUnfinishedRowsOfAnAnonymousGroupAreFoundByTheAnonymousName) {
  addGroup(1);
  addMessages(5);
  addMessage(QStringLiteral("me-anon"), 6, QStringLiteral("sent as me"));
  // Sending now, and failed long ago; both own under the anonymous name.
  const double now = platform::NetworkClock::sharedNetworkClock().now();
  for (const auto& [text, time] :
       {std::pair{QStringLiteral("sending"), now - 5}, std::pair{QStringLiteral("failed"), now - 4000}}) {
    GroupChatPtr chat =
        messagerows::group<GroupChat>(static_cast<int>(kGroupId))
            .sender(QStringLiteral("me-anon"))
            .kind(0)
            .text(QJsonDocument(QJsonObject{{QStringLiteral("msg"), text}}).toJson(QJsonDocument::Compact))
            .status(0)
            .fromDevice(1)
            .readCount(1)
            .time(time)
            .build();
    // Stored without a global id or a server time. The collection of texts further down recognises
    // the unfinished rows by the missing global id.
    chat->global_id.reset();
    chat->server_time.reset();
    ASSERT_TRUE(chat->create());
  }
  makeView();
  loadView();
  EXPECT_EQ(view->senderId(), QStringLiteral("me-anon"));
  GroupChatPtr anchor = GroupChat::readByGlobalID(1002, 1);
  ASSERT_TRUE(anchor);
  bool done = false;
  // The window is opened around an old message, far from the times of the unfinished rows, and
  // must still hold both of them.
  view->loadDataFromChat(anchor, [&] { done = true; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return done; }));
  QStringList texts;
  for (const auto& row : view->rows)
    if (row->tag && !row->tag->global_id) texts << row->tag->getMessageString();
  EXPECT_TRUE(texts.contains(QStringLiteral("sending"))) << texts.join(u',').toStdString();
  EXPECT_TRUE(texts.contains(QStringLiteral("failed"))) << texts.join(u',').toStdString();
  for (const auto& row : view->rows) {
    if (row->tag && row->tag->sender == QStringLiteral("me-anon")) {
      // Covers the delivered message as well as the unfinished ones: in an anonymous group
      // ownership goes by the anonymous name.
      EXPECT_TRUE(row->isOutgoing);
    }
  }
}

}  // namespace
}  // namespace grouptest
