// The list chooser driven by clicks: exactly one list chosen (the chosen one clicked again clears
// it), Done tells the delegate with the chosen list and leaves the window open, Cancel closes
// the window and tells nobody, and clearing the choice.
#include <gtest/gtest.h>

#include <QTest>

#include "TestSupport.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/kanban/BoardSelectCellView.h"
#include "ui/kanban/BoardSelectViewController.h"

namespace {

BoardDataPtr list(qint64 id, const QString& title) {
  auto board = std::make_shared<BoardData>();
  board->boardId = id;
  board->title = title;
  return board;
}

class BoardSelectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    chooser.resize(360, 420);
    chooser.setBorads({list(11, "Todo"), list(12, "Doing"), list(13, "Done")});
    chooser.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chooser));
  }
  void clickRow(int row) {
    const QPoint point = chooser.tableView()->rowRect(row).center();
    QTest::mouseClick(chooser.tableView()->viewport(), Qt::LeftButton, Qt::NoModifier, point);
  }
  // The rows that show a check mark, as the table paints them.
  QList<int> checkedRows() {
    QList<int> rows;
    for (int row = 0; row < chooser.tableView()->numberOfRowsShown(); ++row) {
      BoardSelectCellView cell;
      chooser.tableView()->bindCell(cell, row);
      if (cell.checkShown()) rows << row;
    }
    return rows;
  }
  bool doneEnabled() const { return chooser.confirmButton()->isEnabled(); }
  // What the delegate is told: the list's id and the chooser, per call.
  void listenToDelegate() {
    told.clear();
    QObject::connect(&chooser, &BoardSelectViewController::boardSelect_didSelectBoard, &chooser,
                     [this](const BoardDataPtr& board, BoardSelectViewController* vc) {
                       told.append({board ? board->boardId.value_or(-1) : -1, vc});
                     });
  }

  QList<QPair<qint64, BoardSelectViewController*>> told;

  BoardSelectViewController chooser;
};

TEST_F(BoardSelectTest, ExactlyOneListIsChosenAndTheChosenOneClickedAgainClearsIt) {
  EXPECT_EQ(chooser.tableView()->numberOfRowsShown(), 3);
  EXPECT_EQ(chooser.tableView()->rowRect(0).height(), BoardSelectCellView::kRowHeight);
  EXPECT_TRUE(checkedRows().isEmpty());
  EXPECT_FALSE(doneEnabled());

  clickRow(1);
  EXPECT_EQ(checkedRows(), QList<int>{1});
  ASSERT_TRUE(chooser.selectBoardData());
  EXPECT_EQ(chooser.selectBoardData()->boardId.value_or(-1), 12);
  EXPECT_TRUE(doneEnabled());
  clickRow(2);
  EXPECT_EQ(checkedRows(), QList<int>{2});
  clickRow(2);
  EXPECT_TRUE(checkedRows().isEmpty());
  EXPECT_FALSE(chooser.selectBoardData());
  EXPECT_FALSE(doneEnabled());

  // The choice is told by the list's id: a new record of the chosen list counts as chosen.
  chooser.setSelectBoardData(list(11, "Todo (renamed)"));
  EXPECT_EQ(checkedRows(), QList<int>{0});
  clickRow(0);
  EXPECT_FALSE(chooser.selectBoardData());

  // A click below the last row chooses nothing.
  const QRect last = chooser.tableView()->rowRect(2);
  QTest::mouseClick(chooser.tableView()->viewport(), Qt::LeftButton, Qt::NoModifier,
                    QPoint(last.center().x(), last.bottom() + 20));
  EXPECT_FALSE(chooser.selectBoardData());
}

TEST_F(BoardSelectTest, DoneTellsTheDelegateOnlyWithAChoiceAndCancelTellsNobody) {
  listenToDelegate();
  chooser.confirmBtnAction();  // no choice: nothing
  EXPECT_EQ(told.size(), 0);

  clickRow(0);
  QTest::mouseClick(chooser.confirmButton(), Qt::LeftButton);
  ASSERT_EQ(told.size(), 1);
  EXPECT_EQ(told.at(0).first, 11);
  EXPECT_EQ(told.at(0).second, &chooser);
  EXPECT_TRUE(chooser.isVisible());  // its owner closes it

  QTest::mouseClick(chooser.cancelButton(), Qt::LeftButton);
  EXPECT_FALSE(chooser.isVisible());
  EXPECT_EQ(told.size(), 1);
}

TEST_F(BoardSelectTest, ClearingAndNoListsLeaveDoneDisabled) {
  clickRow(2);
  ASSERT_TRUE(doneEnabled());
  chooser.clearSelectBoard();
  EXPECT_TRUE(checkedRows().isEmpty());
  EXPECT_FALSE(doneEnabled());

  chooser.setBorads({});
  EXPECT_EQ(chooser.tableView()->numberOfRowsShown(), 0);
  EXPECT_FALSE(doneEnabled());
  listenToDelegate();
  QTest::mouseClick(chooser.confirmButton(), Qt::LeftButton);
  EXPECT_EQ(told.size(), 0);
}

}  // namespace
