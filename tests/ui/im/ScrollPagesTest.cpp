// Older and newer pages: their flags and rows, the date label of the row they meet, one load at a
// time, stale answers, and paging back through a long history by scrolling the table.
#include <QElapsedTimer>

#include "../chat/TopInsetCases.h"
#include "ScrollTestSupport.h"
#include "ui/chat/ChatRowWindow.h"

namespace {

using imtest::IMScrollTest;

class ScrollPages : public IMScrollTest {};

TEST_F(ScrollPages, AnOlderPageAddsWhatLiesBeyondItsAnchorAndTellsWhetherMoreExist) {
  struct Case {
    int older;  // stored beyond the newest page
    int added;
    bool moreOld;
  };
  // 0: the anchor is the oldest message and comes back alone.
  for (const Case& c : {Case{0, 0, false}, Case{24, 24, true}, Case{23, 23, false}}) {
    SCOPED_TRACE(c.older);
    inDB([](database::Connection& db) { db.executeUpdate(QStringLiteral("DELETE FROM Message"), {}); });
    const QList<qint64> ids = addHistory(c.older + IMViewController::kPageSize);
    IMViewController& vc = loadedView();
    ASSERT_EQ(vc.messages.size(), IMViewController::kPageSize);
    ASSERT_TRUE(vc.haveMoreOldMessage);
    vc.loadMoreData(IMViewController::kOlderPage);
    EXPECT_TRUE(vc.loadingMore);
    ASSERT_TRUE(pageApplied(vc));
    EXPECT_EQ(vc.messages.size(), IMViewController::kPageSize + c.added);
    EXPECT_EQ(vc.haveMoreOldMessage, c.moreOld);
    EXPECT_EQ(rowIds(vc.messages), ids.mid(c.older - c.added));
    EXPECT_EQ(vc.tableView()->numberOfRows(), vc.messages.size());
    EXPECT_EQ(vc.firstNormalChat->chatId(), ids[c.older - c.added]);
  }
}

TEST_F(ScrollPages, NewerPagesAppendUntilTheNewestAndThenTheOwnUnfinishedMessages) {
  const QList<qint64> ids = addHistory(70);
  roomtest::Msg own;
  own.room = roomId;
  own.owner = accountName;
  own.status = 1;
  own.fromDevice = 1;
  own.time = platform::NetworkClock::sharedNetworkClock().now() - 10;  // still being sent
  const qint64 sending = addMessage(own);

  IMViewController& vc = loadedView();
  bool around = false;
  vc.loadDataFromChat(storedChat(ids[10]), [&] { around = true; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return around; }));
  ASSERT_EQ(vc.lastNormalChat->chatId(), ids[34]);
  ASSERT_TRUE(vc.haveMoreNewMessage);

  vc.loadMoreData(IMViewController::kNewerPage);
  ASSERT_TRUE(pageApplied(vc));
  EXPECT_TRUE(vc.haveMoreNewMessage);
  EXPECT_EQ(rowIds(vc.messages), ids.mid(0, 59));
  EXPECT_EQ(vc.lastNormalChat->chatId(), ids[58]);

  vc.loadMoreData(IMViewController::kNewerPage);
  ASSERT_TRUE(pageApplied(vc));
  EXPECT_FALSE(vc.haveMoreNewMessage);
  EXPECT_EQ(rowIds(vc.messages), ids + QList<qint64>{sending});
  EXPECT_EQ(vc.tableView()->numberOfRows(), vc.messages.size());

  // At the end: the anchor alone comes back and the flag stays off.
  vc.haveMoreNewMessage = true;
  vc.loadMoreData(IMViewController::kNewerPage);
  ASSERT_TRUE(pageApplied(vc));
  EXPECT_FALSE(vc.haveMoreNewMessage);
  EXPECT_EQ(vc.messages.size(), 71);
}

TEST_F(ScrollPages, ThePreviousFirstRowShowsItsDateOnlyWhenTheOlderPageEndsOnAnotherDay) {
  struct Case {
    const char* name;
    int olderDaysAgo;
    double olderHour;  // hours after noon of that day
    bool label;
  };
  const Case cases[] = {{"earlier day", 3, 0, true}, {"same day, earlier hour", 1, -2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    inDB([](database::Connection& db) { db.executeUpdate(QStringLiteral("DELETE FROM Message"), {}); });
    addHistory(5, imtest::localNoon(c.olderDaysAgo, c.olderHour * 3600), 1000);
    addHistory(IMViewController::kPageSize, imtest::localNoon(1), 2000);
    IMViewController& vc = loadedView();
    const IMMessageUIModelPtr previousFirst = vc.messages.first();
    previousFirst->showDateLabel = !c.label;
    vc.loadMoreData(IMViewController::kOlderPage);
    ASSERT_TRUE(pageApplied(vc));
    ASSERT_EQ(vc.messages.size(), 30);
    EXPECT_EQ(vc.messages[5], previousFirst);
    EXPECT_EQ(previousFirst->showDateLabel, c.label);
  }
}

TEST_F(ScrollPages, ANewerPagesFirstRowShowsItsDateOnlyWhenItFollowsAnotherDay) {
  struct Case {
    const char* name;
    int laterDaysAgo;
    double laterHour;  // hours after noon of that day
    bool label;
  };
  const Case cases[] = {{"next day", 2, 0, true}, {"same day, later hour", 3, 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    inDB([](database::Connection& db) { db.executeUpdate(QStringLiteral("DELETE FROM Message"), {}); });
    const QList<qint64> earlier = addHistory(30, imtest::localNoon(3), 1000);
    IMViewController& vc = loadedView();
    ASSERT_EQ(rowIds(vc.messages).last(), earlier.last());
    // Newer messages stored beyond the held rows, as when the newest rows were let go.
    const QList<qint64> later = addHistory(30, imtest::localNoon(c.laterDaysAgo, c.laterHour * 3600), 2000);
    vc.haveMoreNewMessage = true;
    vc.lastNormalChat = std::dynamic_pointer_cast<Chat>(vc.messages.last()->tag);
    vc.loadMoreData(IMViewController::kNewerPage);
    ASSERT_TRUE(pageApplied(vc));
    const QList<qint64> ids = rowIds(vc.messages);
    const qsizetype first = ids.indexOf(later.first());
    ASSERT_GT(first, 0);
    EXPECT_EQ(ids[first - 1], earlier.last());
    EXPECT_EQ(vc.messages[first]->showDateLabel, c.label);
  }
}

TEST_F(ScrollPages, ScrollingWhileAPageLoadsStartsNoSecondLoad) {
  showHistory(80);
  IMViewController& vc = *view;
  const quint64 before = IMViewScrollTestAccess::reads(vc);
  // No event runs between these moves: the first page's answer cannot have come back.
  scrollTo(vc, 0);
  EXPECT_TRUE(vc.loadingMore);
  scrollTo(vc, 40);
  scrollTo(vc, 0);
  EXPECT_EQ(IMViewScrollTestAccess::reads(vc), before + 1);
  ASSERT_TRUE(pageApplied(vc));
  EXPECT_EQ(vc.messages.size(), 49);
}

TEST_F(ScrollPages, APageAnswerIsDroppedWhenTheViewReloadsMeanwhile) {
  const QList<qint64> ids = addHistory(60);
  IMViewController& vc = loadedView();
  vc.loadMoreData(IMViewController::kOlderPage);
  vc.loadData();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !vc.pageReadPending(); }));
  ASSERT_TRUE(testsupport::drain());
  EXPECT_FALSE(vc.loadingMore);
  EXPECT_EQ(rowIds(vc.messages), ids.mid(35));
  EXPECT_TRUE(vc.haveMoreOldMessage);
  // Paging goes on from the reloaded page.
  vc.loadMoreData(IMViewController::kOlderPage);
  ASSERT_TRUE(pageApplied(vc));
  EXPECT_EQ(rowIds(vc.messages), ids.mid(11));
}

TEST_F(ScrollPages, NoPagingBeforeTheViewHasAppeared) {
  addHistory(60);
  IMViewController& vc = loadedView();
  const quint64 before = IMViewScrollTestAccess::reads(vc);
  vc.myBoundsChangeNotificationHandler();
  EXPECT_FALSE(vc.loadingMore);
  EXPECT_EQ(IMViewScrollTestAccess::reads(vc), before);
}

TEST_F(ScrollPages, ScrollingThroughTenThousandMessagesAndBackHoldsABoundedRunAndShowsEachOnceInOrder) {
  const int total = 10000;
  const QList<qint64> ids = showHistory(total);
  IMViewController& vc = *view;
  ASSERT_EQ(vc.messages.size(), IMViewController::kPageSize);
  QElapsedTimer clock;
  clock.start();
  int pages = 0;
  const auto onScreen = [&vc] {
    const auto [first, last] = chatrows::visibleRows(*vc.tableView());
    return rowIds(vc.messages.mid(first, last - first + 1));
  };
  // The rows held are the table's, at most the limit and a page, a run of the stored ones in order.
  const auto heldRun = [&] {
    const QList<qint64> held = rowIds(vc.messages);
    const qsizetype at = held.isEmpty() ? -1 : ids.indexOf(held.first());
    return held.size() <= chatrows::kMaxHeldRows + IMViewController::kPageSize &&
           vc.tableView()->numberOfRows() == held.size() && at >= 0 && held == ids.mid(at, held.size());
  };
  // No row that was on screen was let go.
  const auto holdsAll = [](const IMViewController& v, const QList<qint64>& shown) {
    const QList<qint64> held = rowIds(v.messages);
    return std::all_of(shown.begin(), shown.end(), [&](qint64 id) { return held.contains(id); });
  };

  // Back to the oldest message: every page keeps the reading place, and rows far below go.
  while (vc.haveMoreOldMessage) {
    ASSERT_LT(pages, total) << "paging does not end";
    const IMMessageUIModelPtr first = vc.messages.first();
    const int y = scrollY(vc);
    scrollTo(vc, 0);
    if (y != 0) {
      ASSERT_TRUE(vc.loadingMore);
    }
    const QList<qint64> shown = onScreen();
    ASSERT_TRUE(pageApplied(vc));
    ++pages;
    ASSERT_TRUE(heldRun()) << "page " << pages;
    // The user keeps the place: the row that was first stays at the top of the view.
    const int firstRow = static_cast<int>(vc.messages.indexOf(first));
    ASSERT_GE(firstRow, 0);
    if (firstRow > 0) {
      ASSERT_EQ(scrollY(vc), qRound(vc.tableView()->rectOfRow(firstRow).top())) << "page " << pages;
      ASSERT_TRUE(holdsAll(vc, shown)) << "page " << pages;
    }
  }
  EXPECT_EQ(rowIds(vc.messages), ids.mid(0, vc.messages.size()));
  EXPECT_LE(vc.messages.size(), chatrows::kMaxHeldRows + IMViewController::kPageSize);
  EXPECT_TRUE(vc.haveMoreNewMessage);

  // Forward to the newest again: newer pages come at the bottom, rows far above go, and the rows
  // on screen stay where they were.
  while (vc.haveMoreNewMessage) {
    ASSERT_LT(pages, 2 * total) << "paging does not end";
    const IMMessageUIModelPtr last = vc.messages.last();
    // Rows still at their estimated heights are measured as the jump brings them near, which
    // can leave the bottom a little further down: the user scrolls on to it.
    for (int tries = 0; tries < 4 && !vc.loadingMore; ++tries)
      scrollTo(vc, vc.tableView()->verticalScrollBar()->maximum());
    const double lastTopAtBottom =
        vc.tableView()->rectOfRow(static_cast<int>(vc.messages.size()) - 1).top() - scrollY(vc);
    ASSERT_TRUE(vc.loadingMore);
    const QList<qint64> shown = onScreen();
    ASSERT_TRUE(pageApplied(vc));
    ++pages;
    ASSERT_TRUE(heldRun()) << "page " << pages;
    const int lastRow = static_cast<int>(vc.messages.indexOf(last));
    ASSERT_GE(lastRow, 0);
    ASSERT_EQ(vc.tableView()->rectOfRow(lastRow).top() - scrollY(vc), lastTopAtBottom) << "page " << pages;
    ASSERT_TRUE(holdsAll(vc, shown)) << "page " << pages;
  }
  EXPECT_EQ(rowIds(vc.messages), ids.mid(total - vc.messages.size()));
  EXPECT_TRUE(vc.haveMoreOldMessage);
  EXPECT_LT(clock.elapsed(), 120000);
}

TEST_F(ScrollPages, TheFirstRowSitsBelowTheDateTipsBand) {
  showHistory(2);
  topinsetcases::expectFirstRowBelowTheTop(*view, QStringLiteral("IMView-firstRowBelowDateTip"));
}

}  // namespace
