// The search panel's rows on their own: the chip areas' height rule, the chosen-items row and its
// close buttons, the label row, the all/any pop-up, the person row and the person item.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>

#include "BoardSearchTestSupport.h"
#include "core/foundation/BundleEx.h"
#include "ui/kanban/BoardSearchAndOrCellView.h"
#include "ui/kanban/BoardSearchChipFlow.h"
#include "ui/kanban/BoardSearchExecutorContainerCellView.h"
#include "ui/kanban/BoardSearchSelectionCellView.h"
#include "ui/kanban/BoardSearchTagContainerCellView.h"
#include "ui/kanban/BoardSearchUserCellView.h"

using namespace searchtest;

namespace {

// Checks the height of wrapped chips as a table. Each further line adds the chip height plus the
// spacing: three lines of labels, 24 high and 12 apart, give 24 + 36 + 36 = 96. Three chips of 60
// with two gaps of 8 need 196 and stay on one line of 200.
TEST(BoardSearchChipFlowTest, HeightRule) {
  struct Case {
    const char* what;
    QList<double> widths;
    double maxWidth;
    double chipHeight;
    double spacing;
    double height;
  };
  // In the fourth case 100 + 8 + 95 = 203 is over 200, so the second chip wraps. The running width
  // is then 95, and 95 + 100 = 195 lets the third chip stay. Counting the spacing there would give
  // 203 and a third line.
  const Case cases[] = {
      {"no chips: one line", {}, 200, 28, 8, 28},
      {"all on one line", {60, 60, 60}, 200, 28, 8, 28},
      {"a first chip wider than the line counts a second line", {250}, 200, 28, 8, 64},
      {"after a wrap the running width restarts without the spacing", {100, 95, 100}, 200, 28, 8, 64},
      {"three lines of labels", {150, 150, 150}, 200, 24, 12, 24 + 36 + 36},
  };
  for (const Case& c : cases) {
    // Names the case in a failure message, as all cases share the same check.
    SCOPED_TRACE(c.what);
    EXPECT_DOUBLE_EQ(boardsearchflow::height(c.widths, c.maxWidth, c.chipHeight, c.spacing), c.height);
  }
  // The places break where the height rule does.
  const QList<QRectF> places = boardsearchflow::layout({100, 95, 100}, 200, 28, 8);
  ASSERT_EQ(places.size(), 3);
  EXPECT_EQ(places.at(0), QRectF(0, 0, 100, 28));
  EXPECT_EQ(places.at(1), QRectF(0, 36, 95, 28));
  // The gap left out of the running width is still there in the place: x is 95 + 8 = 103, so the
  // chip ends at 203 on a line of 200. A change to the wrap rule must be made for both height and
  // layout, or chips and row height no longer agree.
  EXPECT_EQ(places.at(2), QRectF(103, 36, 100, 28));
}

TEST(BoardSearchCellsTest, ChosenItemsRowCollapsesWhenEmptyAndItsCloseButtonsReportTheIndex) {
  BoardSearchSelectionCellView cell;
  cell.resize(560, 100);
  cell.show();
  // With nothing chosen both the chip area and the margin under it are 0, so the row takes no
  // space in the panel.
  EXPECT_EQ(cell.scrollViewHeightConstraint(), 0);
  EXPECT_EQ(cell.scrollViewBottomConstraint(), 0);
  EXPECT_EQ(cell.heightForWidth(560), 0);

  cell.setSelectedArr({label(1, "Bug", 1), person("kim.one", "Kim"), label(2, "Idea", 12)});
  EXPECT_EQ(cell.scrollViewHeightConstraint(), 28);
  EXPECT_EQ(cell.scrollViewBottomConstraint(), 12);
  ASSERT_EQ(cell.chipCount(), 3);
  EXPECT_TRUE(cell.chip(1).showAvatarImgView()) << "a person's chip shows the avatar";
  EXPECT_FALSE(cell.chip(0).showAvatarImgView());
  EXPECT_TRUE(cell.chip(2).showCloseBtn());
  // Every chip is as wide as its text needs with its avatar and close button.
  for (int i = 0; i < cell.chipCount(); ++i)
    EXPECT_DOUBLE_EQ(cell.chipRect(i).width(), BoardSearchSelectionCellView::chipWidth(cell.selectedArr().at(i)));

  QList<int> canceled;
  cell.didSelectionCanceled = [&](int index) { canceled << index; };
  // The chip's centre moved 20 to the left is still on the chip but off its close button, so only
  // the button may report.
  clickAt(&cell, cell.chipRect(1).center() - QPointF(20, 0));
  EXPECT_TRUE(canceled.isEmpty()) << "a click beside the close button does nothing";
  // closeButtonRect is given the chip's place in the row and so returns a place in the row, which
  // can be clicked directly. The index reported is the one in the chosen items, 1 for Kim.
  clickAt(&cell, cell.chip(1).closeButtonRect(cell.chipRect(1)).center());
  EXPECT_EQ(canceled, QList<int>({1}));

  // Many chips wrap: the row grows by a line (chip height + spacing) at a time.
  QList<BoardSearchItem> many;
  for (int i = 0; i < 12; ++i) many << label(100 + i, QStringLiteral("Label %1").arg(i), 1 + i);
  cell.setSelectedArr(many);
  EXPECT_GT(cell.scrollViewHeightConstraint(), 28);
  // One line is 28 high and each further line adds 28 + 8 = 36, so heights such as 64 or 100 leave
  // no remainder. The cast is there because % does not take a double.
  EXPECT_EQ(int(cell.scrollViewHeightConstraint() - 28) % 36, 0);
  const QRectF last = cell.chipRect(cell.chipCount() - 1);
  EXPECT_LE(last.bottom(), cell.scrollViewHeightConstraint()) << "no chip falls below the row";
}

TEST(BoardSearchCellsTest, LabelRowShowsChosenLabelsAndTogglesOnClick) {
  BoardSearchTagContainerCellView cell;
  cell.resize(560, 200);
  cell.show();
  // The label area keeps one line when empty, unlike the chosen-items row, which collapses to 0.
  EXPECT_EQ(cell.tagCollectionViewHeightConstraint(), 24) << "no labels: one chip's height";
  cell.setTags({label(1, "Bug", 1), label(2, "Idea", 12), label(3, "Ops", 5)});
  // Another record of label 2 (chosen items keep the records they were chosen with).
  cell.setupSelectedTags({person("ann", "Ann"), label(2, "Idea", 12)});
  ASSERT_EQ(cell.chipCount(), 3);
  EXPECT_FALSE(cell.chip(0).isSelectedStyle());
  EXPECT_TRUE(cell.chip(1).isSelectedStyle());
  EXPECT_EQ(cell.selectedTags().size(), 1) << "persons are not labels";

  QList<qint64> reported;
  // The callback gets the label both when a click chooses it and when a click takes it back, so
  // the receiver has to work as a toggle.
  cell.selectTagItem = [&](const BoardTagPtr& tag) { reported << *tag->tagId; };
  clickAt(&cell, cell.chipRect(0).center());
  // Label 2 was chosen beforehand, so this click removes it while the click before added label 1.
  // That leaves label 1 as the only chosen one.
  clickAt(&cell, cell.chipRect(1).center());
  EXPECT_EQ(reported, QList<qint64>({1, 2}));
  ASSERT_EQ(cell.selectedTags().size(), 1);
  EXPECT_EQ(cell.selectedTags().at(0)->tagId, 1);
  EXPECT_TRUE(cell.chip(0).isSelectedStyle());
  EXPECT_FALSE(cell.chip(1).isSelectedStyle());
  EXPECT_EQ(cell.tagLabel()->text(), foundation::localized("Label"));
}

TEST(BoardSearchCellsTest, AllOrAnyPopUp) {
  BoardSearchAndOrCellView cell;
  QStringList told;
  // Set before the first setFilterMode, because that call reports too: the list told at the end
  // starts with its "OR".
  cell.onFilterModeChanged = [&](const QString& mode) { told << mode; };
  cell.setFilterMode("OR");
  EXPECT_EQ(cell.optionBtn()->currentIndex(), 1) << "made while the mode is OR";
  ASSERT_EQ(cell.optionBtn()->count(), 2);
  EXPECT_EQ(cell.optionBtn()->itemText(0), foundation::localized("Meet all conditions"));
  EXPECT_EQ(cell.optionBtn()->itemText(1), foundation::localized("Meet any/one of the conditions"));
  // Calls the handler directly instead of opening the pop-up. Index 0 stands for "AND" and index 1
  // for "OR", so the order of the two items matters.
  cell.optionButtonClicked(0);
  EXPECT_EQ(cell.filterMode(), "AND");
  cell.optionButtonClicked(1);
  EXPECT_EQ(cell.filterMode(), "OR");
  EXPECT_EQ(told, QStringList({"OR", "AND", "OR"}));
  EXPECT_TRUE(cell.titleLabel()->font().bold());
}

TEST(BoardSearchCellsTest, PersonRowIsAsTallAsItsPersonsAndAClickFlipsTheCheckMark) {
  BoardSearchExecutorContainerCellView cell;
  cell.resize(560, 400);
  // Two persons share the name Kim and differ only in their account, so a match by name would mark
  // both rows.
  cell.setExecutorArr({person("kim.one", "Kim"), person("kim.two", "Kim"), person("lee", "Lee")});
  EXPECT_EQ(cell.scrollViewHeightConstraint(), 3 * 52);
  // The row's full height is the heading, 3 * 52 = 156 for the persons, and the bottom margin.
  EXPECT_EQ(cell.sizeHint().height(), BoardSearchExecutorContainerCellView::kHeadingHeight + 3 * 52 +
                                          BoardSearchExecutorContainerCellView::kBottomMargin);
  // The chosen list holds another record of kim.two: chosen by account.
  cell.setupSelectedUsers({label(1, "Bug", 1), person("kim.two", "Kim")});
  EXPECT_FALSE(cell.row(0).isSelectedStyle());
  EXPECT_TRUE(cell.row(1).isSelectedStyle());
  cell.show();

  QStringList reported;
  cell.selectExecutor = [&](const ContactPtr& p) { reported << p->accountName; };
  clickAt(&cell, cell.rowRect(0).center());
  EXPECT_TRUE(cell.row(0).isSelectedStyle());
  EXPECT_TRUE(cell.row(0).checkMarkShown());
  // The second click on the same person takes the mark off again and is reported like the first,
  // hence "kim.one" twice below. The click on the heading adds nothing.
  clickAt(&cell, cell.rowRect(0).center());
  EXPECT_FALSE(cell.row(0).isSelectedStyle());
  clickAt(&cell, QPointF(20, 20));  // the heading
  EXPECT_EQ(reported, QStringList({"kim.one", "kim.one"}));
  EXPECT_EQ(cell.delegateLabel()->text(), foundation::localized("Executor"));
}

TEST(BoardSearchCellsTest, PersonItemLooksAndLatePhotos) {
  BoardSearchUserCellView item;
  // The second argument marks the person as chosen, which shows the check mark and draws the
  // avatar at 36 instead of 40. prepareForReuse undoes both.
  item.setContact(person("ann", "Ann"), true);
  EXPECT_EQ(item.name(), "Ann");
  EXPECT_EQ(item.reuseKey(), "ann");
  EXPECT_TRUE(item.checkMarkShown());
  EXPECT_EQ(item.avatarSize(), 36);
  item.prepareForReuse();
  EXPECT_FALSE(item.checkMarkShown());
  EXPECT_EQ(item.avatarSize(), 40);
  // Reused for another person before the first one's photo came: the photo is not taken.
  item.setContact(person("bob", "Bob"), false);
  // Kept to prove that a refused photo leaves the picture as it was.
  const QImage bobInitials = item.avatarImage();
  QImage photo(40, 40, QImage::Format_ARGB32);
  photo.fill(Qt::red);
  // avatarArrived returns whether the photo was taken: the account must be that of the person
  // shown now, and the image must not be null.
  EXPECT_FALSE(item.avatarArrived("ann", photo));
  EXPECT_EQ(item.avatarImage(), bobInitials);
  EXPECT_FALSE(item.avatarArrived("bob", QImage()));
  EXPECT_TRUE(item.avatarArrived("bob", photo));
  EXPECT_EQ(item.avatarImage(), photo);
}

}  // namespace
