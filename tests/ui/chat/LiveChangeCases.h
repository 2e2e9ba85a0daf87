#pragma once
// Live changes of a shown message, checked alike for every kind of conversation: a change that
// only brings reactions redraws its row in place, a message that finishes sending moves its row
// to its place by the service's time, and a batch measures and binds only the rows it touched.
// Each kind's live-update test hands its real shown view's hooks here.
#include <gtest/gtest.h>
#include <QList>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "core/database/records/MessageProtocol.h"
#include "ui/cells/IMMessageUIModel.h"
#include "ui/chat/IMTableView.h"

namespace livechangecases {

// What a kind's shown view and live-update fixture offer the check.
struct Live {
  std::function<QList<IMMessageUIModelPtr>()> rows;
  std::function<IMTableView*()> table;
  // A new copy of the record the row shows, as a later read of it would give.
  std::function<std::shared_ptr<MessageProtocol>(int row)> copyOfRow;
  std::function<void(const std::shared_ptr<MessageProtocol>&)> postChange;
  // Posts a batch of received records with this one.
  std::function<void(const std::shared_ptr<MessageProtocol>&)> postArrival;
  // Adds a row the table is not told of: only a whole reload makes it count.
  std::function<void()> addUnannouncedRow;
  std::function<bool()> wholeTableReloaded;
  // Unset where the kind has no gallery to reload.
  std::function<bool()> galleryReloaded;
  // The immediate notice of one record ("changed" 1, "removed" 2); unset where the kind takes
  // none, and `immediateRemoves` only where a "removed" notice takes its row away.
  std::function<void(int type, const std::shared_ptr<MessageProtocol>&)> postImmediate;
  bool immediateRemoves = false;
};

// Row 1 of a view of at least three plain texts gets reactions: the rows stay the same objects,
// the changed one takes the new record and is measured again in place (no whole reload), and a
// later change with the same reactions keeps its height.
inline void expectReactionsRedrawInPlace(const Live& live) {
  const QList<IMMessageUIModelPtr> before = live.rows();
  ASSERT_GE(before.size(), 3);
  const double plain = live.table()->rectOfRow(1).height();
  const std::shared_ptr<MessageProtocol> reacted = live.copyOfRow(1);
  ASSERT_TRUE(reacted);
  reacted->setFeedback_record(QStringLiteral("{\"feedback_type\":1,\"feedback_value\":\"2,0,1\"}"));
  live.addUnannouncedRow();
  live.postChange(reacted);
  EXPECT_EQ(live.rows().mid(0, before.size()), before);
  EXPECT_EQ(live.rows()[1]->tag, reacted);
  EXPECT_GT(live.table()->rectOfRow(1).height(), plain);
  // Redrawn in place: the row the table was not told of is still unknown to it.
  EXPECT_FALSE(live.wholeTableReloaded());
  if (live.galleryReloaded) {
    EXPECT_FALSE(live.galleryReloaded());
  }

  // A change with the same reactions keeps the heights.
  const double withReactions = live.table()->rectOfRow(1).height();
  const std::shared_ptr<MessageProtocol> readAgain = live.copyOfRow(1);
  ASSERT_TRUE(readAgain);
  readAgain->readCount = 1;
  live.postChange(readAgain);
  EXPECT_EQ(live.table()->rectOfRow(1).height(), withReactions);
  EXPECT_EQ(live.rows()[1]->tag, readAgain);
}

// The row at `fromRow` shows a message still sending; delivered with `serverTime`, the same row
// object moves to `toRow` and takes the delivered record, the gallery left alone.
inline void expectDeliveredMoves(const Live& live, int fromRow, int toRow, double serverTime) {
  const IMMessageUIModelPtr moving = live.rows().value(fromRow);
  ASSERT_TRUE(moving);
  const std::shared_ptr<MessageProtocol> delivered = live.copyOfRow(fromRow);
  ASSERT_TRUE(delivered);
  delivered->global_id = 777;
  delivered->server_time = serverTime;
  delivered->sendStatus = 2;
  live.postChange(delivered);
  ASSERT_GT(live.rows().size(), toRow);
  EXPECT_EQ(live.rows()[toRow], moving);
  EXPECT_EQ(moving->tag, delivered);
  if (live.galleryReloaded) {
    EXPECT_FALSE(live.galleryReloaded());
  }
}

// The view shows 1,000 or more rows and rests at its newest. One arriving message (`arriving`,
// newer than every row) is measured and bound alone, and the list stays at its end; a status
// change of a shown row, through a change, through the same record arriving again and through
// an immediate "changed" notice, measures and binds that row alone, the other rows on screen
// keeping their cells; an immediate "removed" notice takes the row away without measuring the
// others. A whole reload would measure every row and bind every row on screen.
inline void expectBatchesTouchOnlyTheirRows(const Live& live, const std::shared_ptr<MessageProtocol>& arriving) {
  IMTableView& table = *live.table();
  const int count = static_cast<int>(live.rows().size());
  ASSERT_GE(count, 1000);
  ASSERT_EQ(table.numberOfRows(), count);
  table.scrollToEndOfDocument();
  ASSERT_TRUE(table.isAtBottom());
  const int screen = table.rowsInRect(table.visibleRect()).length;
  ASSERT_GT(screen, 1);

  IMTableView::Asks before = table.asksForTesting();
  live.postArrival(arriving);
  ASSERT_EQ(live.rows().size(), count + 1);
  ASSERT_EQ(live.rows().back()->tag->chatId(), arriving->chatId());
  EXPECT_EQ(table.numberOfRows(), count + 1);
  EXPECT_LE(table.asksForTesting().heights - before.heights, screen) << "rows measured for one arrival";
  EXPECT_LE(table.asksForTesting().cells - before.cells, screen);
  EXPECT_TRUE(table.isAtBottom());
  EXPECT_GT(table.rectOfRow(count).height(), 0);

  const int row = count - 1;  // on screen, above the new row
  const auto cellsOnScreen = [&] {
    std::map<int, IMTableCellView*> cells;
    const IMTableRowRange shown = table.rowsInRect(table.visibleRect());
    for (int r = shown.location; r < shown.location + shown.length; ++r) cells[r] = table.viewAtRow(r, false);
    return cells;
  };
  struct Step {
    const char* name;
    std::function<void(const std::shared_ptr<MessageProtocol>&)> post;
    bool takesRecord;  // an immediate change of a text only redraws the row
  };
  std::vector<Step> steps{{"a change", live.postChange, true}, {"the record arriving again", live.postArrival, true}};
  if (live.postImmediate)
    steps.push_back({"an immediate change", [&](const auto& record) { live.postImmediate(1, record); }, false});
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    const std::map<int, IMTableCellView*> cells = cellsOnScreen();
    const std::shared_ptr<MessageProtocol> read = live.copyOfRow(row);
    ASSERT_TRUE(read);
    read->readCount = read->readCount.value_or(0) + 1;
    before = table.asksForTesting();
    step.post(read);
    ASSERT_EQ(live.rows().size(), count + 1);
    if (step.takesRecord) {
      EXPECT_EQ(live.rows()[row]->tag->readCount, read->readCount);
    }
    EXPECT_EQ(table.asksForTesting().heights - before.heights, 1);
    EXPECT_EQ(table.asksForTesting().cells - before.cells, 1);
    for (const auto& [r, cell] : cells) {
      if (r != row) {
        EXPECT_EQ(table.viewAtRow(r, false), cell) << "row " << r;
      }
    }
    EXPECT_TRUE(table.isAtBottom());
  }

  if (!live.immediateRemoves) return;
  SCOPED_TRACE("an immediate removal");
  const std::map<int, IMTableCellView*> cells = cellsOnScreen();
  const qint64 removedId = live.rows()[row]->tag->chatId().value_or(-1);
  before = table.asksForTesting();
  live.postImmediate(2, live.copyOfRow(row));
  ASSERT_EQ(live.rows().size(), count);
  EXPECT_NE(live.rows()[row]->tag->chatId(), removedId);
  EXPECT_EQ(table.numberOfRows(), count);
  EXPECT_LE(table.asksForTesting().heights - before.heights, 1) << "rows measured for one removal";
  EXPECT_LE(table.asksForTesting().cells - before.cells, 1);
  for (const auto& [r, cell] : cells) {
    if (r < row) {
      EXPECT_EQ(table.viewAtRow(r, false), cell) << "row " << r;
    }
  }
  EXPECT_TRUE(table.isAtBottom());
}

}  // namespace livechangecases
