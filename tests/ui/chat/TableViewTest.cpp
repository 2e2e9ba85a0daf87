// The message list's rows and cells: heights kept and asked again only for changed rows, cells
// only for the rows on screen, the visible content kept still when rows change above it, the
// centring of a row, the scroll signals and painting.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <numeric>
#include <set>

#include "TableTestSupport.h"
#include "TestSupport.h"

using namespace tabletest;

namespace {

double sumOfHeights(const std::vector<int>& ids) {
  double total = 0;
  for (const int id : ids) total += heightForId(id);
  return total;
}

// Every row in the visible rect has a cell showing it, and no other row has one.
void expectCellsExactlyForVisibleRows(TableFixture& f) {
  const IMTableRowRange range = f.table.rowsInRect(f.table.visibleRect());
  ASSERT_GT(range.length, 0);
  for (int row = range.location; row < range.location + range.length; ++row) {
    TestCell* cell = f.cellAt(row);
    ASSERT_NE(cell, nullptr) << "row " << row;
    EXPECT_EQ(cell->id, f.source.ids[row]);
    EXPECT_EQ(f.table.rowForView(cell), row);
    EXPECT_EQ(cell->frameSize(), QSizeF(f.table.viewport()->width(), f.table.rectOfRow(row).height()));
  }
  EXPECT_EQ(f.cellAt(range.location - 1), nullptr);
  EXPECT_EQ(f.cellAt(range.location + range.length), nullptr);
}

}  // namespace

TEST(TableViewTest, GeometryFollowsTheHeights) {
  TableFixture f(40);
  EXPECT_DOUBLE_EQ(f.table.documentHeight(), sumOfHeights(f.source.ids));
  const double top3 = heightForId(0) + heightForId(1) + heightForId(2);
  EXPECT_EQ(f.table.rectOfRow(3), QRectF(0, top3, f.table.viewport()->width(), heightForId(3)));
  EXPECT_TRUE(f.table.rectOfRow(40).isEmpty());
  EXPECT_TRUE(f.table.rectOfRow(-1).isEmpty());

  // Row edges: a row's top belongs to it, its bottom to the next row.
  EXPECT_EQ(f.table.rowAtPoint(QPointF(10, top3)), 3);
  EXPECT_EQ(f.table.rowAtPoint(QPointF(10, top3 - 0.5)), 2);
  EXPECT_EQ(f.table.rowAtPoint(QPointF(10, -1)), -1);
  EXPECT_EQ(f.table.rowAtPoint(QPointF(10, f.table.documentHeight())), -1);

  EXPECT_EQ(f.table.rowsInRect(QRectF(0, top3, 10, heightForId(3))), (IMTableRowRange{3, 1}));
  EXPECT_EQ(f.table.rowsInRect(QRectF(0, top3 - 1, 10, heightForId(3) + 2)), (IMTableRowRange{2, 3}));
  EXPECT_EQ(f.table.rowsInRect(QRectF(0, -100, 10, 50)), (IMTableRowRange{}));
  EXPECT_EQ(f.table.topVisibleRow(), 0);
}

TEST(TableViewTest, OnlyTheRowsOnScreenHaveCellsWhileScrollingThroughThousands) {
  TableFixture f(5000);
  const int madeAtStart = TestCell::made();
  expectCellsExactlyForVisibleRows(f);
  // 600 points of rows at least 30 high: at most 21 on screen, plus the spares of two kinds.
  const int bound = 21 + 2 * IMTableView::kSpareCellsPerKind;
  int most = 0;
  const int maximum = f.table.verticalScrollBar()->maximum();
  for (int y = 0; y <= maximum; y += 173) {
    f.table.scrollToPoint(y);
    most = std::max(most, f.table.liveCellCount());
  }
  f.table.scrollToEndOfDocument();
  expectCellsExactlyForVisibleRows(f);
  EXPECT_LE(most, bound);
  // Cells were reused, not made per row; the spares dropped are deleted once the loop runs.
  EXPECT_LE(TestCell::made() - madeAtStart, bound);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(TestCell::alive(), f.table.liveCellCount());
  for (int row = f.table.topVisibleRow(); f.cellAt(row); ++row) EXPECT_EQ(f.cellAt(row)->awakeCount, 1);
  // A jump back to the top binds the rows there again.
  f.table.scrollToBeginningOfDocument();
  expectCellsExactlyForVisibleRows(f);
  EXPECT_EQ(f.cellAt(0)->id, 0);
}

TEST(TableViewTest, HeightsAreAskedOnceAndAgainOnlyForChangedRows) {
  TableFixture f(3000);
  EXPECT_EQ(f.source.totalHeightAsks(), 3000);
  for (const auto& [id, count] : f.source.heightAsks) ASSERT_EQ(count, 1) << id;

  // Scrolling asks nothing.
  for (int y = 0; y < 20000; y += 500) f.table.scrollToPoint(y);
  EXPECT_EQ(f.source.totalHeightAsks(), 3000);

  // A height change: only those rows, and the offsets below follow.
  f.source.heightOverride[7] = 200;
  f.source.heightOverride[2500] = 10;
  const double before = f.table.documentHeight();
  f.table.noteHeightOfRowsWithIndexesChanged({7, 2500, 7});
  EXPECT_EQ(f.source.totalHeightAsks(), 3002);
  EXPECT_EQ(f.source.heightAsks[7], 2);
  EXPECT_EQ(f.source.heightAsks[2500], 2);
  EXPECT_DOUBLE_EQ(f.table.documentHeight(), before + (200 - heightForId(7)) + (10 - heightForId(2500)));
  EXPECT_DOUBLE_EQ(f.table.rectOfRow(8).top(), f.table.rectOfRow(7).top() + 200);

  // A rebind asks no height but binds the row's cell again.
  f.table.scrollToBeginningOfDocument();
  const int binds = f.source.binds;
  TestCell* cell = f.cellAt(1);
  cell->selection = QStringLiteral("old");
  f.table.reloadDataForRowIndexes({1});
  EXPECT_EQ(f.source.binds, binds + 1);
  EXPECT_EQ(f.source.totalHeightAsks(), 3002);
  ASSERT_NE(f.cellAt(1), nullptr);
  EXPECT_EQ(f.cellAt(1)->id, 1);
  EXPECT_TRUE(f.cellAt(1)->selection.isEmpty());  // reset before binding again

  // Inserting asks for the new rows only (in the new numbering); removing asks nothing.
  f.source.ids.insert(f.source.ids.begin() + 100, {9001, 9002});
  f.table.insertRowsAtIndexes({100, 101});
  EXPECT_EQ(f.source.totalHeightAsks(), 3004);
  EXPECT_EQ(f.source.heightAsks[9001], 1);
  EXPECT_EQ(f.table.numberOfRows(), 3002);
  EXPECT_DOUBLE_EQ(f.table.rectOfRow(100).height(), heightForId(9001));
  f.source.ids.erase(f.source.ids.begin() + 5);
  f.table.removeRowsAtIndexes({5});
  EXPECT_EQ(f.source.totalHeightAsks(), 3004);
  EXPECT_EQ(f.table.numberOfRows(), 3001);
  EXPECT_DOUBLE_EQ(f.table.documentHeight(), [&] {
    double total = 0;
    for (const int id : f.source.ids)
      total += f.source.heightOverride.count(id) ? f.source.heightOverride[id] : heightForId(id);
    return total;
  }());
}

TEST(TableViewTest, RowChangesAboveTheScreenKeepTheVisibleContentStill) {
  struct Case {
    const char* name;
    std::function<void(TableFixture&)> change;
    bool moves;  // the scroll value must change to keep the content still
  };
  const std::vector<Case> cases = {
      {"older page inserted at the top",
       [](TableFixture& f) {
         std::vector<int> rows;
         for (int i = 0; i < 50; ++i) {
           f.source.ids.insert(f.source.ids.begin() + i, 10000 + i);
           rows.push_back(i);
         }
         f.table.insertRowsAtIndexes(rows);
       },
       true},
      {"rows inserted below the screen",
       [](TableFixture& f) {
         f.source.ids.insert(f.source.ids.end(), {20000, 20001});
         f.table.insertRowsAtIndexes(
             {static_cast<int>(f.source.ids.size()) - 2, static_cast<int>(f.source.ids.size()) - 1});
       },
       false},
      {"rows removed above",
       [](TableFixture& f) {
         f.source.ids.erase(f.source.ids.begin() + 3, f.source.ids.begin() + 6);
         f.table.removeRowsAtIndexes({3, 4, 5});
       },
       true},
      {"a row above grows",
       [](TableFixture& f) {
         f.source.heightOverride[10] = 400;
         f.table.noteHeightOfRowsWithIndexesChanged({10});
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TableFixture f(500);
    f.table.scrollToPoint(9000.3);
    const int top = f.table.topVisibleRow();
    const int topId = f.source.ids[top];
    const double topInView = f.table.rectOfRow(top).top() - f.scrollY();
    const int y = f.scrollY();
    c.change(f);
    const int newTop = f.table.topVisibleRow();
    ASSERT_GE(newTop, 0);
    EXPECT_EQ(f.source.ids[newTop], topId);
    EXPECT_DOUBLE_EQ(f.table.rectOfRow(newTop).top() - f.scrollY(), topInView);
    EXPECT_EQ(f.scrollY() != y, c.moves);
    expectCellsExactlyForVisibleRows(f);
    for (int row = newTop; f.cellAt(row); ++row) EXPECT_EQ(f.cellAt(row)->id, f.source.ids[row]);
  }
}

// A page of older rows with estimated heights: none is measured while it is far, each is measured
// once as a scroll brings it within a screen, the rows on screen always stand at their measured
// heights and a scroll never shows them move; a scroll to a row measures them all.
TEST(TableViewTest, EstimatedRowsAreMeasuredAsTheyComeNearWhileTheScreenStaysStill) {
  auto withOlderPage = [](TableFixture& f) {
    f.source.estimatedFrom = 10000;
    f.table.scrollToEndOfDocument();
    std::vector<int> rows;
    for (int i = 0; i < 300; ++i) {
      f.source.ids.insert(f.source.ids.begin() + i, 10000 + i);
      rows.push_back(i);
    }
    const int topId = f.source.ids[f.table.topVisibleRow() + 300];
    const double topInView = f.table.rectOfRow(f.table.topVisibleRow()).top() - f.scrollY();
    f.table.insertRowsAtIndexes(rows);
    EXPECT_EQ(f.source.ids[f.table.topVisibleRow()], topId);
    EXPECT_DOUBLE_EQ(f.table.rectOfRow(f.table.topVisibleRow()).top() - f.scrollY(), topInView);
  };
  {
    TableFixture f(8);
    withOlderPage(f);
    int measured = 0;
    for (int id = 10000; id < 10300; ++id) measured += f.source.heightAsks[id];
    EXPECT_GT(measured, 0) << "the rows within a screen above are measured";
    EXPECT_LT(measured, 40) << "rows far above were measured at once";
    EXPECT_EQ(f.source.heightAsks[10000], 0);

    while (f.scrollY() > 0) {
      // What is on screen before a step is drawn after it where the step put it.
      const int row = f.table.topVisibleRow();
      const int id = f.source.ids[row];
      const double before = f.table.rectOfRow(row).top() - f.scrollY();
      const int step = std::min(400, f.scrollY());
      f.table.scrollToPoint(f.scrollY() - step);
      const auto at = std::find(f.source.ids.begin(), f.source.ids.end(), id);
      if (f.scrollY() > 0) {
        EXPECT_DOUBLE_EQ(f.table.rectOfRow(int(at - f.source.ids.begin())).top() - f.scrollY(), before + step)
            << "row id " << id;
      }
      const IMTableRowRange shown = f.table.rowsInRect(f.table.visibleRect());
      for (int r = shown.location; r < shown.location + shown.length; ++r) {
        EXPECT_EQ(f.source.heightAsks[f.source.ids[r]], 1) << "row id " << f.source.ids[r];
        EXPECT_DOUBLE_EQ(f.table.rectOfRow(r).height(), heightForId(f.source.ids[r]));
      }
      expectCellsExactlyForVisibleRows(f);
    }
    for (const auto& [id, asks] : f.source.heightAsks) EXPECT_LE(asks, 1) << "row id " << id;
    EXPECT_DOUBLE_EQ(f.table.documentHeight(), sumOfHeights(f.source.ids));
  }
  {
    // Rows never near, one of them removed: a scroll to a row measures the rest first.
    TableFixture f(8);
    withOlderPage(f);
    f.source.ids.erase(f.source.ids.begin() + 150);
    f.table.removeRowsAtIndexes({150});
    EXPECT_LT(f.table.documentHeight(), sumOfHeights(f.source.ids));
    f.table.scrollRowToVisible(5);
    EXPECT_DOUBLE_EQ(f.table.documentHeight(), sumOfHeights(f.source.ids));
    EXPECT_DOUBLE_EQ(f.table.rectOfRow(5).top(), sumOfHeights({f.source.ids.begin(), f.source.ids.begin() + 5}));
    EXPECT_DOUBLE_EQ(f.table.rectOfRow(5).top(), f.scrollY());
    expectCellsExactlyForVisibleRows(f);
  }
}

TEST(TableViewTest, PagingInAtTheTopWhileAtTheTopKeepsTheReadRowInPlace) {
  TableFixture f(30);
  QSignalSpy reachedTop(&f.table, &IMTableView::reachedTop);
  f.table.scrollToPoint(200);
  f.table.scrollToBeginningOfDocument();
  EXPECT_EQ(reachedTop.count(), 1);
  TestCell* first = f.cellAt(0);
  ASSERT_NE(first, nullptr);
  std::vector<int> rows;
  for (int i = 0; i < 20; ++i) {
    f.source.ids.insert(f.source.ids.begin(), 500 + i);
    rows.push_back(i);
  }
  f.table.insertRowsAtIndexes(rows);
  EXPECT_EQ(f.table.topVisibleRow(), 20);
  EXPECT_EQ(f.source.ids[20], 0);
  EXPECT_DOUBLE_EQ(f.table.rectOfRow(20).top(), f.scrollY());
  // The cell that showed the row moved with it.
  EXPECT_EQ(f.cellAt(20), first);
}

TEST(TableViewTest, RemovingTheTopRowGivesWayToTheNextAndDisagreementReloads) {
  TableFixture f(200);
  f.table.scrollToPoint(3000);
  const int top = f.table.topVisibleRow();
  const int nextId = f.source.ids[top + 1];
  f.source.ids.erase(f.source.ids.begin() + top);
  f.table.removeRowsAtIndexes({top, 100000, -4});
  EXPECT_EQ(f.source.ids[f.table.topVisibleRow()], nextId);
  EXPECT_DOUBLE_EQ(f.table.rectOfRow(f.table.topVisibleRow()).top(), f.scrollY());
  expectCellsExactlyForVisibleRows(f);

  // A data source that already dropped more rows than it reports: the list starts again from it.
  f.source.ids.resize(50);
  f.table.removeRowsAtIndexes({0});
  EXPECT_EQ(f.table.numberOfRows(), 50);
  EXPECT_DOUBLE_EQ(f.table.documentHeight(), sumOfHeights(f.source.ids));
  expectCellsExactlyForVisibleRows(f);
}

TEST(TableViewTest, CentringARow) {
  TableFixture f(300);
  const int visible = f.table.viewport()->height();
  const int maximum = f.table.verticalScrollBar()->maximum();
  struct Case {
    qint64 row;
    int startY;
    std::function<int()> expected;
  };
  const QRectF mid = f.table.rectOfRow(150);
  const std::vector<Case> cases = {
      {0, 5000, [] { return 0; }},
      {1, 5000, [] { return 0; }},  // its middle is above the view's middle: stays at the top
      {299, 0, [&] { return maximum; }},
      {298, 0, [&] { return maximum; }},
      {150, 0, [&] { return static_cast<int>(std::lround(mid.top() + (mid.height() - visible) / 2.0)); }},
      {300, 1234, [] { return 1234; }},  // the row count itself: nothing
      {-1, 1234, [] { return 1234; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    f.table.scrollToPoint(c.startY);
    f.table.scrollRowToVisibleMiddle(c.row);
    EXPECT_EQ(f.scrollY(), c.expected());
  }
  // The centred row's middle meets the view's middle.
  f.table.scrollRowToVisibleMiddle(150);
  EXPECT_NEAR(mid.center().y() - f.scrollY(), visible / 2.0, 0.5);

  // A document shorter than the view stays at its top.
  TableFixture small(3);
  small.table.scrollRowToVisibleMiddle(2);
  EXPECT_EQ(small.scrollY(), 0);
}

TEST(TableViewTest, ScrollingARowIntoViewMovesTheLeast) {
  TableFixture f(300);
  f.table.scrollToPoint(5000);
  const int y = f.scrollY();
  const int inside = f.table.topVisibleRow() + 2;
  f.table.scrollRowToVisible(inside);
  EXPECT_EQ(f.scrollY(), y);
  f.table.scrollRowToVisible(10);
  EXPECT_DOUBLE_EQ(f.scrollY(), f.table.rectOfRow(10).top());
  f.table.scrollRowToVisible(200);
  EXPECT_DOUBLE_EQ(f.scrollY() + f.table.viewport()->height(), f.table.rectOfRow(200).bottom());
}

TEST(TableViewTest, ScrollSignalsReportTheTopRowAndBothEnds) {
  TableFixture f(300);
  QSignalSpy bounds(&f.table, &IMTableView::boundsChanged);
  QSignalSpy rowsChanged(&f.table, &IMTableView::visibleRowsChanged);
  QSignalSpy top(&f.table, &IMTableView::reachedTop);
  QSignalSpy bottom(&f.table, &IMTableView::reachedBottom);
  f.table.scrollToPoint(4000);
  ASSERT_EQ(bounds.count(), 1);
  EXPECT_EQ(bounds.at(0).at(0).toInt(), f.table.rowAtPoint(QPointF(0, 4000)));
  ASSERT_GE(rowsChanged.count(), 1);
  const IMTableRowRange range = f.table.rowsInRect(f.table.visibleRect());
  EXPECT_EQ(rowsChanged.last().at(0).toInt(), range.location);
  EXPECT_EQ(rowsChanged.last().at(1).toInt(), range.location + range.length - 1);
  EXPECT_EQ(top.count() + bottom.count(), 0);
  f.table.scrollToEndOfDocument();
  EXPECT_EQ(bottom.count(), 1);
  EXPECT_TRUE(f.table.isAtBottom());
  f.table.scrollToEndOfDocument();  // already there: no new report
  EXPECT_EQ(bottom.count(), 1);
  f.table.scrollToBeginningOfDocument();
  EXPECT_EQ(top.count(), 1);
  const int reports = bounds.count();
  f.table.scrollToPoint(0);
  EXPECT_EQ(bounds.count(), reports);
}

TEST(TableViewTest, EachCellPaintsItsRowAndARepaintReachesOnlyThatRow) {
  TableFixture f(200, QSize(420, 520));
  f.table.scrollToPoint(1003);
  testsupport::spinFor(0);
  const QImage image = f.table.viewport()->grab().toImage();
  // A cell's colour shows inside its row, the list's white where no row is drawn.
  const int row = f.table.topVisibleRow() + 1;
  const QColor expected = f.source.ids[row] % 3 == 0 ? QColor(0xD6, 0xEE, 0xDD) : QColor(0xE6, 0xE9, 0xF2);
  const int yInView = static_cast<int>(f.table.rectOfRow(row).top()) - f.scrollY();
  EXPECT_EQ(image.pixelColor(400, yInView + 10), expected);
  EXPECT_EQ(image.pixelColor(400, yInView), QColor(Qt::white));  // the cell leaves its first line
  EXPECT_FALSE(testsupport::saveSnapshot(&f.table, QStringLiteral("IMTableView-testCells")).isNull());

  // Repaint one row: only its cell paints.
  f.table.viewport()->repaint();
  std::map<TestCell*, int> painted;
  for (int r = f.table.topVisibleRow(); f.cellAt(r); ++r) painted[f.cellAt(r)] = f.cellAt(r)->paintCount;
  TestCell* target = f.cellAt(row);
  target->setNeedsDisplay();
  ASSERT_TRUE(testsupport::spinUntil([&] { return target->paintCount > painted[target]; }));
  for (const auto& [cell, count] : painted) {
    if (cell != target) {
      EXPECT_EQ(cell->paintCount, count) << cell->id;
    }
  }
}

TEST(TableViewTest, ATopInsetLeavesRoomAboveTheFirstRowAtTheTopOnly) {
  constexpr int kInset = 25;
  {
    // A short list rests with its first row the inset below the top; the room is no row.
    TableFixture f(3);
    f.table.setTopContentInset(kInset);
    EXPECT_EQ(f.table.visibleRect().top(), -kInset);
    EXPECT_EQ(f.table.topVisibleRow(), 0);
    EXPECT_EQ(f.pointIn(0, 40, 0).y(), kInset);
    const QImage image = f.table.viewport()->grab().toImage();
    EXPECT_EQ(image.pixelColor(400, kInset / 2), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(400, kInset + 10), QColor(0xD6, 0xEE, 0xDD));  // row 0 is of kind B
    EXPECT_FALSE(testsupport::saveSnapshot(&f.table, QStringLiteral("IMTableView-topInset")).isNull());
    QTest::mouseClick(f.table.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(40, kInset / 2));
    EXPECT_TRUE(f.cellAt(0)->selection.isEmpty());
    QTest::mouseClick(f.table.viewport(), Qt::LeftButton, Qt::NoModifier, f.pointIn(0));
    EXPECT_EQ(f.cellAt(0)->selection, QStringLiteral("text of row 0"));
  }
  {
    // A long list: the room shows only when scrolled fully up, and the bottom is where it was.
    TableFixture f(60);
    f.table.scrollToEndOfDocument();
    const double bottomTop = f.table.visibleRect().top();
    f.table.setTopContentInset(kInset);
    EXPECT_EQ(f.table.visibleRect().top(), bottomTop);
    QSignalSpy reachedTop(&f.table, &IMTableView::reachedTop);
    f.table.scrollToPoint(0);
    EXPECT_EQ(reachedTop.count(), 0);
    f.table.scrollToBeginningOfDocument();
    EXPECT_EQ(reachedTop.count(), 1);
    EXPECT_EQ(f.scrollY(), -kInset);
    EXPECT_EQ(f.table.topVisibleRow(), 0);
    // Older rows paged in at the top keep the row that was first where it stood, room and all.
    f.source.ids.insert(f.source.ids.begin(), {700, 701});
    f.table.insertRowsAtIndexes({0, 1});
    EXPECT_DOUBLE_EQ(f.table.rectOfRow(2).top() - f.scrollY(), kInset);
    // Centring the first row never goes past the room above it.
    f.table.scrollRowToVisibleMiddle(0);
    EXPECT_EQ(f.scrollY(), -kInset);
  }
}

// A list resting at its end keeps its newest row whole when a row grows, where it used to keep
// its top row still and push the grown newest row under its foot; elsewhere the rows on screen
// stay still.
TEST(TableViewTest, AListAtItsEndStaysThereWhenARowGrows) {
  struct Case {
    const char* name;
    int grown;  // from the end
    bool atEnd;
    int rows = 40;
  };
  const std::vector<Case> cases = {
      {"the newest row, at the end", 0, true},
      {"a row above the newest, at the end", 2, true},
      {"the newest row, scrolled up", 0, false},
      // Six rows fit the view; the growth takes the newest past its foot.
      {"the newest row of a short list", 0, true, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TableFixture f(c.rows);
    if (c.atEnd)
      f.table.scrollToEndOfDocument();
    else
      f.table.scrollToPoint(300);
    const int top = f.table.topVisibleRow();
    const double topInView = f.table.rectOfRow(top).top() - f.scrollY();
    const int newest = c.rows - 1;
    const int grown = newest - c.grown;
    f.source.heightOverride[f.source.ids[grown]] = heightForId(f.source.ids[grown]) + 120;
    f.table.noteHeightOfRowsWithIndexesChanged({grown});
    if (c.atEnd) {
      EXPECT_TRUE(f.table.isAtBottom());
      EXPECT_DOUBLE_EQ(f.table.rectOfRow(newest).bottom() - f.scrollY(), f.table.viewport()->height());
    } else {
      EXPECT_EQ(f.table.topVisibleRow(), top);
      EXPECT_DOUBLE_EQ(f.table.rectOfRow(top).top() - f.scrollY(), topInView);
    }
    expectCellsExactlyForVisibleRows(f);
  }
}

// A newest row of a fractional height, shown by scrolling it into view (as after a send), puts
// the list at its end, where rounding used to leave it a pixel short; so when the row then grows
// (its quoted record read since) the list follows it to the end instead of cutting it by the growth.
TEST(TableViewTest, ANewestRowScrolledIntoViewRestsAtTheEndAndStaysWholeWhenItGrows) {
  for (const double fraction : {0.3, 0.5, 0.7}) {
    SCOPED_TRACE(fraction);
    TableFixture f(40);
    const int newest = f.source.ids[39];
    f.source.heightOverride[newest] = heightForId(newest) + fraction;
    f.table.reloadData();
    f.table.scrollRowToVisible(39);
    EXPECT_TRUE(f.table.isAtBottom());
    f.source.heightOverride[newest] = heightForId(newest) + 17 + fraction;
    f.table.noteHeightOfRowsWithIndexesChanged({39});
    EXPECT_TRUE(f.table.isAtBottom());
    const double bottomInView = f.table.rectOfRow(39).bottom() - f.scrollY();
    EXPECT_LE(bottomInView, f.table.viewport()->height());
    EXPECT_GT(bottomInView, f.table.viewport()->height() - 1.0);
    expectCellsExactlyForVisibleRows(f);
  }
}

// The chat views reload the whole list when a sent picture's or file's record changes (its
// upload finished, its thumbnail was read): a list resting at its end stays there, so the newest
// row stays whole where the reload used to keep the old top and push the grown row under the
// foot; so does a short list that the growth makes taller than the view. A list scrolled up
// keeps its place.
TEST(TableViewTest, AReloadKeepsAListAtItsEndThereWhenTheNewestRowGrows) {
  struct Case {
    const char* name;
    int rows;
    bool atEnd;
  };
  const std::vector<Case> cases = {
      {"a long list at its end", 40, true},
      {"a short list that grows past the view", 6, true},
      {"a long list scrolled up", 40, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TableFixture f(c.rows);
    const int newest = c.rows - 1;
    if (c.atEnd)
      f.table.scrollRowToVisible(newest);
    else
      f.table.scrollToPoint(300);
    ASSERT_EQ(f.table.isAtBottom(), c.atEnd);
    const int top = f.table.topVisibleRow();
    const double topInView = f.table.rectOfRow(top).top() - f.scrollY();
    f.source.heightOverride[f.source.ids[newest]] = heightForId(f.source.ids[newest]) + 400;
    f.table.reloadData();
    if (c.atEnd) {
      ASSERT_GT(f.table.documentHeight(), f.table.viewport()->height());
      EXPECT_TRUE(f.table.isAtBottom());
      EXPECT_DOUBLE_EQ(f.table.rectOfRow(newest).bottom() - f.scrollY(), f.table.viewport()->height());
    } else {
      EXPECT_EQ(f.table.topVisibleRow(), top);
      EXPECT_DOUBLE_EQ(f.table.rectOfRow(top).top() - f.scrollY(), topInView);
    }
    expectCellsExactlyForVisibleRows(f);
  }
}
