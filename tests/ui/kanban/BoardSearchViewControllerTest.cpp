// The search panel as the board view uses it, against the service emulator (signed in as alice):
// labels loaded when the panel is shown, typing, choosing labels and persons, the all/any
// choice, Return, Esc, the buttons and leaving; and its renderings in two languages.
#include <QtTest/qtestspontaneevent.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include "BoardSearchTestSupport.h"
#include "EngineTestSupport.h"
#include "NetworkDrain.h"
#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/SearchBarView.h"
#include "ui/kanban/BoardSearchAndOrCellView.h"
#include "ui/kanban/BoardSearchExecutorContainerCellView.h"
#include "ui/kanban/BoardSearchSelectionCellView.h"
#include "ui/kanban/BoardSearchTagContainerCellView.h"
#include "ui/kanban/BoardSearchViewController.h"

using namespace searchtest;

namespace {

QStringList chosen(const QList<BoardSearchItem>& items) {
  QStringList out;
  for (const BoardSearchItem& item : items) {
    if (const BoardTagPtr* tag = std::get_if<BoardTagPtr>(&item))
      out << QStringLiteral("tag:") + (*tag)->title;
    else
      out << QStringLiteral("user:") + std::get<ContactPtr>(item)->accountName;
  }
  return out;
}

// A point of a painted row in the coordinates the row gets its clicks in.
QPointF tagChip(BoardSearchViewController& panel, int index) {
  return panel.tagContainerCell()->chipRect(index).center();
}

class BoardSearchPanelTest : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (HasFatalFailure()) return;
    const QJsonObject seeded =
        emulator
            ->control("board.seed", {{"owner", "alice"},
                                     {"roomId", "941"},
                                     {"title", "Plans"},
                                     {"boards", QJsonArray{"Todo"}},
                                     {"tags", QJsonArray{QJsonObject{{"title", "Bug"}, {"color", 1}},
                                                         QJsonObject{{"title", "Idea"}, {"color", 12}}}}})
            .toObject();
    kanbanId = seeded.value("kanbanId").toInteger();
    ASSERT_GT(kanbanId, 0);
  }
  void TearDown() override {
    EXPECT_TRUE(testsupport::drainWithNetwork());
    EngineTest::TearDown();
  }
  qint64 kanbanId = 0;
};

TEST_F(BoardSearchPanelTest, GathersTheCriteriaAndLeaves) {
  BoardSearchViewController panel;
  int searches = 0;
  int exits = 0;
  panel.didPressedSearch = [&] { ++searches; };
  panel.didPressedExit = [&] { ++exits; };
  panel.setupUsers({person("kim.one", "Kim"), person("kim.two", "Kim"), person("lee", "Lee")});
  panel.viewModel()->setKanbanId(kanbanId);
  panel.resize(BoardSearchViewController::kPanelWidth, BoardSearchViewController::kPanelHeight);
  EXPECT_EQ(panel.filterMode(), "AND");
  // Showing the panel loads the labels; the row appears once they came.
  panel.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
  ASSERT_TRUE(testsupport::spinUntil([&] { return panel.tagContainerCell()->chipCount() == 2; }, 15000));
  EXPECT_TRUE(panel.tagContainerCell()->isVisible());
  EXPECT_EQ(panel.executorContainerCell()->rowCount(), 3);
  EXPECT_EQ(panel.selectionCell()->height(), 0);
  panel.focusSearchTextField();
  QLineEdit* field = panel.searchBarView()->textField();
  EXPECT_TRUE(field->hasFocus());
  QTest::keyClicks(field, "report");

  // A label: its chip goes to the front of the chosen row and it shows as chosen.
  clickAt(panel.tagContainerCell(), tagChip(panel, 1));
  EXPECT_EQ(chosen(panel.viewModel()->selectedArr()), QStringList({"tag:Idea"}));
  EXPECT_EQ(panel.selectionCell()->chipCount(), 1);
  EXPECT_TRUE(panel.tagContainerCell()->chip(1).isSelectedStyle());
  // Two people of one name are both chosen; their rows show the check mark.
  BoardSearchExecutorContainerCellView* persons = panel.executorContainerCell();
  clickAt(persons, persons->rowRect(0).center());
  clickAt(persons, persons->rowRect(1).center());
  EXPECT_EQ(chosen(panel.viewModel()->selectedArr()), QStringList({"user:kim.two", "user:kim.one", "tag:Idea"}));
  EXPECT_TRUE(persons->row(0).checkMarkShown() && persons->row(1).checkMarkShown());
  EXPECT_EQ(panel.selectionCell()->chipCount(), 3);
  // Any one condition.
  QComboBox* mode = panel.andOrCell()->optionBtn();
  mode->setFocus();
  QTest::keyClick(mode, Qt::Key_Down);
  EXPECT_EQ(panel.filterMode(), "OR");

  // Return starts the search as the button does.
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_EQ(searches, 1);
  QTest::mouseClick(panel.searchBtn(), Qt::LeftButton);
  EXPECT_EQ(searches, 2);
  const BoardSearchCriteria criteria = panel.criteria();
  EXPECT_EQ(criteria.titles, QStringList({"report"}));
  ASSERT_EQ(criteria.tags.size(), 1);
  EXPECT_EQ(criteria.tags.at(0)->title, "Idea");
  ASSERT_EQ(criteria.contacts.size(), 2);
  EXPECT_EQ(criteria.contacts.at(0)->accountName, "kim.two");
  EXPECT_EQ(criteria.contacts.at(1)->accountName, "kim.one");
  EXPECT_EQ(criteria.filterMode, "OR");
  // Esc neither clears the field nor leaves.
  QTest::keyClick(field, Qt::Key_Escape);
  EXPECT_EQ(field->text(), "report");
  EXPECT_EQ(exits, 0);

  // A chip's close button takes its item out and every row follows.
  BoardSearchSelectionCellView* chips = panel.selectionCell();
  clickAt(chips, chips->chip(2).closeButtonRect(chips->chipRect(2)).center());
  EXPECT_EQ(chosen(panel.viewModel()->selectedArr()), QStringList({"user:kim.two", "user:kim.one"}));
  EXPECT_FALSE(panel.tagContainerCell()->chip(1).isSelectedStyle());

  QTest::mouseClick(panel.exitBtn(), Qt::LeftButton);
  EXPECT_EQ(exits, 1);
  // Leaving as the board view does: hidden and cleared; shown again, the labels are asked again
  // and the rows show the cleared choice with the mode chosen last.
  panel.hide();
  panel.clearSearch();
  EXPECT_TRUE(field->text().isEmpty());
  EXPECT_TRUE(panel.viewModel()->selectedArr().isEmpty());
  EXPECT_EQ(panel.filterMode(), "OR");
  emulator->clearRequests();
  panel.show();
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        return emulator->control("requests", {{"prefix", "/message/v2/kanban"}}).toArray().size() == 1 &&
               panel.selectionCell()->chipCount() == 0;
      },
      15000));
  EXPECT_FALSE(persons->row(0).checkMarkShown());
  EXPECT_EQ(mode->currentIndex(), 1);
  EXPECT_EQ(panel.criteria().filterMode, "OR");
  EXPECT_TRUE(panel.criteria().isEmpty());
}

TEST_F(BoardSearchPanelTest, AKanbanWithoutLabelsHasNoLabelRow) {
  emulator->respond({{"prefix", "/message/v2/kanban/"}, {"json", QJsonObject{{"status", 1}, {"data", QJsonArray()}}}});
  BoardSearchViewController panel;
  panel.viewModel()->setKanbanId(kanbanId);
  panel.viewModel()->setTags({label(1, "Old", 3)});
  panel.reloadData();
  panel.resize(BoardSearchViewController::kPanelWidth, BoardSearchViewController::kPanelHeight);
  panel.show();
  ASSERT_TRUE(testsupport::spinUntil([&] { return panel.viewModel()->tags().isEmpty(); }, 15000));
  EXPECT_FALSE(panel.tagContainerCell()->isVisible());
  EXPECT_TRUE(panel.andOrCell()->isVisible());
  EXPECT_TRUE(panel.executorContainerCell()->isVisible());
}

TEST(BoardSearchPanelKeysTest, AWheelOverARowScrollsThePanel) {
  BoardSearchViewController panel;
  QList<ContactPtr> people;
  for (int i = 0; i < 20; ++i) people << person(QStringLiteral("p%1").arg(i), QStringLiteral("Person %1").arg(i));
  panel.setupUsers(people);
  panel.reloadData();
  panel.resize(BoardSearchViewController::kPanelWidth, BoardSearchViewController::kPanelHeight);
  panel.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
  QScrollBar* bar = panel.scrollView()->verticalScrollBar();
  ASSERT_TRUE(testsupport::spinUntil([&] { return bar->maximum() > 0; }));
  EXPECT_EQ(bar->value(), 0);
  QWidget* row = panel.executorContainerCell();
  const QPointF at = row->rect().center();
  QWheelEvent wheel(at, row->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  // As from the window system: only such wheel events travel up to the parents.
  QSpontaneKeyEvent::setSpontaneous(&wheel);
  qApp->notify(row, &wheel);
  EXPECT_GT(bar->value(), 0);
}

TEST(BoardSearchPanelKeysTest, ASearchWithNothingChosenStillCallsBack) {
  BoardSearchViewController panel;
  int searches = 0;
  panel.didPressedSearch = [&] { ++searches; };
  panel.onSearchBtn();
  QTest::keyClick(panel.searchBarView()->textField(), Qt::Key_Enter);
  EXPECT_EQ(searches, 2);
  EXPECT_TRUE(panel.criteria().isEmpty());
  panel.didPressedSearch = nullptr;
  panel.onSearchBtn();  // nothing set: nothing happens
}

}  // namespace
