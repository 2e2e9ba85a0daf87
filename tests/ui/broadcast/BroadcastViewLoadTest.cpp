// The broadcast view's list: the page it loads, the order of its rows and their date lines.
#include "../chat/NewestPageCases.h"
#include "../chat/TopInsetCases.h"
#include "BroadcastViewTestSupport.h"
#include "ui/chat/ChatWallpaper.h"
#include "ui/chat/IMBackgroundView.h"
#include "ui/chat/IMTableView.h"
#include "ui/foundation/StyleUtil.h"

using namespace broadcasttest;

class BroadcastViewLoadTest : public BroadcastViewTest {};

TEST_F(BroadcastViewLoadTest, AnEmptyListHasNoRowsAndNoScrollTarget) {
  for (const newestpagecases::Case& c : newestpagecases::cases()) {
    if (!c.broadcast) continue;
    SCOPED_TRACE(c.stored);
    addTag();
    for (int n = 0; n < c.stored; ++n) addMessage(n);
    makeView();
    loadView();
    EXPECT_EQ(view->messages.size(), c.rows);
    EXPECT_EQ(view->automaticallyScrollsToRow, c.rows - 1);
  }
}

TEST_F(BroadcastViewLoadTest, TheNewestPageLoadsOldestFirstAndAFailedSendStaysBelowLaterOnes) {
  addTag();
  std::vector<qint64> sent;
  for (int n = 0; n < 20; ++n) sent.push_back(*addMessage(n)->chatId());
  // This device's text still at status 1, not in the send cache: it failed; it shows in the page
  // and sorts below the others.
  const qint64 failed = *addMessage(10, 0, {}, 1, -1)->chatId();
  makeView();
  loadView();
  const std::vector<qint64> expected = [&] {
    std::vector<qint64> ids(sent.end() - (BroadcastIMViewController::kPageSize - 1), sent.end());
    ids.push_back(failed);
    return ids;
  }();
  EXPECT_EQ(rowIds(), expected);
  EXPECT_EQ(view->automaticallyScrollsToRow, BroadcastIMViewController::kPageSize - 1);
}

TEST_F(BroadcastViewLoadTest, TheFirstRowSitsBelowTheDateTipsBand) {
  addTag();
  addMessage(0);
  addMessage(1);
  makeView();
  showView();
  topinsetcases::expectFirstRowBelowTheTop(*view, QStringLiteral("BroadcastView-firstRowBelowDateTip"));
}

// A list always shows its own built-in picture behind a clear table, through the chat views'
// one wallpaper.
TEST_F(BroadcastViewLoadTest, TheListShowsItsOwnWallpaperBehindAClearTable) {
  addTag();
  makeView();
  loadView();
  ChatWallpaper& wallpaper = view->wallpaper();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !wallpaper.backgroundView()->isHidden(); }));
  const QImage expected = StyleUtil::getImageByName(QStringLiteral("wallpaper_broadcast"));
  ASSERT_FALSE(expected.isNull());
  EXPECT_EQ(wallpaper.backgroundView()->image(), expected);
  EXPECT_EQ(view->tableView()->backgroundColor(), QColor(Qt::transparent));
}
