// Scrolling the group chat: pages fetched at the very ends once shown, the go-down button, the
// date tip over the first visible row and jumps to loaded and unloaded messages.
#include "../chat/GoDownButtonCases.h"
#include "../chat/TopInsetCases.h"
#include "GroupViewTestSupport.h"
#include "core/foundation/MiscUtil.h"
#include "ui/chat/ChatRowWindow.h"
#include "ui/chat/IMDateTipView.h"
#include "ui/chat/IMTableView.h"
#include "ui/foundation/LayerView.h"
#include "ui/foundation/StyleUtil.h"

namespace grouptest {
namespace {

class GroupViewScrollTest : public GroupViewTest {};

TEST_F(GroupViewScrollTest, ReachingTheTopLoadsAnOlderPageAndKeepsTheReadingPlace) {
  addGroup();
  addMessages(100);
  makeView();
  showView();
  ASSERT_EQ(view->rows.size(), 25u);
  const qint64 previousFirst = rowIds().front();
  view->tableView()->scrollToBeginningOfDocument();
  // The size is waited for along with the flag, as loadingMore may still be off before the page
  // has started.
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->rows.size() == 49u && !view->loadingMore; }));
  // The page's own scrolling started no further page.
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(view->rows.size(), 49u);
  const int shown = view->tableView()->rowAtPoint(view->tableView()->visibleRect().topLeft());
  ASSERT_GE(shown, 0);
  // The older page puts 24 rows above 1075, the former first row. Had the scroll position not been
  // moved with them, the top would show 1051 instead.
  EXPECT_LE(std::abs(rowIds()[shown] - previousFirst), 1);
}

TEST_F(GroupViewScrollTest, TheGoDownButtonShowsAwayFromTheBottomAndBringsTheNewestBack) {
  addGroup();
  addMessages(40);
  makeView();
  showView();
  ASSERT_TRUE(view->goDownButton());
  view->tableViewScrollToBottom();
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(view->currentIsbottom());
  view->updateGoDownButton();
  EXPECT_TRUE(view->goDownButton()->isHidden());
  godownbuttoncases::expectShownHalfASecondAfterScrolling(
      *view, [&] { view->tableView()->scrollToPoint(view->tableView()->documentHeight() / 3); });
  EXPECT_TRUE(view->rect().contains(view->goDownButton()->geometry()));
  EXPECT_LT(view->goDownButton()->geometry().bottom(), view->toolbarContentView->geometry().top());
  view->goDownButton()->click();
  // Checked without spinning: the newest messages are already loaded, so the click just has to
  // scroll. The next test covers the case where a page must be read first.
  EXPECT_TRUE(view->currentIsbottom());
  EXPECT_TRUE(view->goDownButton()->isHidden());
}

TEST_F(GroupViewScrollTest, GoingDownFromAnOldWindowReplacesItWithTheNewestPage) {
  addGroup();
  addMessages(100);
  makeView();
  showView();
  view->scrollToChat(GroupChat::readByGlobalID(1005, 1), true);
  // haveMoreNewMessage is off after the first load, so its turning on shows that the window around
  // 1005 has replaced the newest page. It holds 1000 to 1005 and the 24 that follow.
  ASSERT_TRUE(testsupport::spinUntil([&] { return !view->pageReadPending() && view->haveMoreNewMessage; }));
  EXPECT_EQ(view->rows.size(), 6u + 24u);
  view->onGoDownButton();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !view->pageReadPending() && !view->haveMoreNewMessage; }));
  // 25 rows and not 55: the old window is dropped, since joining it to the newest page would leave
  // a hole between 1029 and 1075.
  EXPECT_EQ(view->rows.size(), 25u);
  EXPECT_EQ(rowIds().back(), 1099);
}

// The held rows are consecutive messages, in order.
void expectConsecutive(const std::vector<qint64>& ids) {
  // Starting at 1 lets empty and single-row lists pass. The ASSERT ends this helper alone; the
  // calling test goes on.
  for (size_t i = 1; i < ids.size(); ++i) ASSERT_EQ(ids[i], ids[i - 1] + 1) << "row " << i;
}

TEST_F(GroupViewScrollTest, PagingToTheOldestAndBackHoldsABoundedRunOfRows) {
  const int total = 700;
  addGroup();
  addMessages(total);
  makeView();
  showView();
  IMTableView& table = *view->tableView();
  // One page above the limit on held rows is allowed. Without trimming, the count would climb
  // towards 700 and break this bound.
  const size_t most = chatrows::kMaxHeldRows + GroupIMViewController::kPageSize;
  const auto settle = [&] {
    return testsupport::spinUntil([&] { return !view->loadingMore && !view->pageReadPending(); });
  };
  int pages = 0;
  while (view->haveMoreOldMessage) {
    // Limits the loop, so a flag that never goes off fails the test and does not hang it.
    ASSERT_LT(++pages, total);
    table.scrollToBeginningOfDocument();
    ASSERT_TRUE(settle());
    ASSERT_LE(view->rows.size(), most);
    ASSERT_EQ(table.numberOfRows(), static_cast<int>(view->rows.size()));
    expectConsecutive(rowIds());
  }
  EXPECT_EQ(rowIds().front(), 1000);
  // The view opened at the newest message, so newer ones left to load mean that rows at the far
  // end were dropped on the way up.
  EXPECT_TRUE(view->haveMoreNewMessage);

  while (view->haveMoreNewMessage) {
    // pages carries on from the first loop, hence the doubled limit.
    ASSERT_LT(++pages, 2 * total);
    // A single scroll to the end may not start a page, so it is repeated up to four times and
    // stops as soon as one is being loaded.
    for (int tries = 0; tries < 4 && !view->loadingMore; ++tries) table.scrollToEndOfDocument();
    ASSERT_TRUE(settle());
    ASSERT_LE(view->rows.size(), most);
    ASSERT_EQ(table.numberOfRows(), static_cast<int>(view->rows.size()));
    expectConsecutive(rowIds());
  }
  EXPECT_EQ(rowIds().back(), 1000 + total - 1);
  EXPECT_TRUE(view->haveMoreOldMessage);
}

TEST_F(GroupViewScrollTest, JumpingToALoadedRowOnlyHighlightsAndCentresIt) {
  addGroup();
  addMessages(30);
  makeView();
  showView();
  const std::vector<qint64> before = rowIds();
  // The loaded rows are 1005 to 1029, so 1012 is among them and the jump needs no read. That is
  // why the result is checked at once.
  view->scrollToChat(GroupChat::readByGlobalID(1012, 1), true);
  EXPECT_FALSE(view->pageReadPending());
  EXPECT_EQ(rowIds(), before);
  ASSERT_TRUE(view->yellowBGChat);
  EXPECT_EQ(view->yellowBGChat->global_id, 1012);
  const int middle = view->tableView()->rowAtPoint(view->tableView()->visibleRect().center());
  ASSERT_GE(middle, 0);
  EXPECT_LE(std::abs(rowIds()[middle] - 1012), 1);
}

TEST_F(GroupViewScrollTest, TheDateTipShowsTheDateOfTheTopRow) {
  addGroup();
  addMessages(30);
  makeView();
  showView();
  // Fully up, the first row's own day pill lies under the tip: the tip gives way to it.
  view->tableView()->scrollToBeginningOfDocument();
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(view->dateTipView()->isHidden());
  view->tableView()->scrollToPoint(200);
  ASSERT_TRUE(testsupport::drain());
  ASSERT_FALSE(view->dateTipView()->isHidden());
  const int top = view->tableView()->topVisibleRow();
  ASSERT_GE(top, 0);
  EXPECT_EQ(view->dateTipView()->text(), StyleUtil::normalrizeDateString(view->rows[top]->date));
  // Without rows the tip is left as it is.
  view->rows.clear();
  view->showDateTipViewByFirstRow(0);
  EXPECT_FALSE(view->dateTipView()->isHidden());
  EXPECT_EQ(view->getLastCellHeight(), 0);
  EXPECT_FALSE(view->setShowUnreadLabel());
}

TEST_F(GroupViewScrollTest, TheFirstRowSitsBelowTheDateTipsBand) {
  addGroup();
  addMessages(2);
  makeView();
  showView();
  topinsetcases::expectFirstRowBelowTheTop(*view, QStringLiteral("GroupView-firstRowBelowDateTip"));

  // A long one, its oldest messages three days before its newest, has the room only when
  // scrolled fully up; the tip there names the first row's day, not the day it came from.
  for (int n = 2; n < 20; ++n) addMessage(QStringLiteral("alice"), n);
  // Message numbers count minutes, so three days are 3 * 24 * 60 = 4320 of them. The second batch
  // of 20 therefore starts 4320 minutes after the first message.
  constexpr int kThreeDays = 3 * 24 * 60;
  for (int n = kThreeDays; n < kThreeDays + 20; ++n) addMessage(QStringLiteral("bob"), n);
  makeView();
  showView();
  const IMTableView& longTable = *view->tableView();
  EXPECT_LT(longTable.rectOfRow(0).top() - longTable.visibleRect().top(), 0);
  view->tableView()->scrollToBeginningOfDocument();
  // The 40 messages do not fit in the first page of 25. Until the remaining 15 are loaded, the
  // front row is not the group's oldest message.
  ASSERT_TRUE(testsupport::spinUntil([&] { return !view->haveMoreOldMessage && !view->loadingMore; }));
  // Going to the bottom first puts the newest day in the tip. The jump back up then has to change
  // it, so a tip left with its old text is caught.
  view->tableViewScrollToBottom();
  ASSERT_FALSE(view->dateTipView()->isHidden());
  ASSERT_EQ(view->dateTipView()->text(), StyleUtil::normalrizeDateString(view->rows.back()->date));
  view->tableView()->scrollToBeginningOfDocument();
  EXPECT_EQ(topinsetcases::firstRowFromTop(longTable), topinsetcases::kInset);
  EXPECT_EQ(view->dateTipView()->text(), StyleUtil::normalrizeDateString(view->rows.front()->date));
}

}  // namespace
}  // namespace grouptest
