// The new-card form a chat's "Add to Kanban" opens: the main window hands it the placeholder list
// id 1, which names none of the kanban's lists. The form then names the kanban's first list and
// leaves the list out of the creation request, so the card is made there, not refused for a list
// the kanban does not have; a list chosen from the menu goes with the request.
#include <QMenu>

#include "BoardCardViewTestSupport.h"
#include "ui/kanban/BoardCardViewTexts.h"
#include "ui/kanban/CardInListCellView.h"

using namespace cardviewtest;

TEST_F(BoardCardViewTest, AFormForAListTheKanbanDoesNotHaveNamesAndUsesTheFirstList) {
  for (const bool kanbanFirst : {true, false}) {
    BoardCardView form;
    Recorder recorder;
    recorder.attach(form);
    if (kanbanFirst) form.setKanban(kanban());
    form.setBoardId(1);
    if (!kanbanFirst) form.setKanban(kanban());
    form.setCard(nullptr);
    EXPECT_FALSE(form.kanbanHoldsList(1));
    EXPECT_EQ(form.inListCell()->inListButtonLabel->text(), QStringLiteral("To do")) << kanbanFirst;
    EXPECT_FALSE(form.creationRequest().contains(boardcardrequest::kBoardId)) << kanbanFirst;

    form.createMenuItems()->actions().at(1)->trigger();
    EXPECT_EQ(form.inListCell()->inListButtonLabel->text(), QStringLiteral("Doing"));
    EXPECT_EQ(form.creationRequest().value(boardcardrequest::kBoardId).toLongLong(), 8);
  }
}

TEST_F(BoardCardViewTest, AnExistingCardKeepsItsListLabelWhenTheListIsUnknown) {
  BoardCardView view;
  Recorder recorder;
  recorder.attach(view);
  view.setKanban(kanban());
  view.updateCard(card(), false);
  ASSERT_EQ(view.inListCell()->inListButtonLabel->text(), QStringLiteral("Doing"));
  // A list id of no list of the kanban changes nothing shown for a card that exists.
  view.setBoardId(1);
  EXPECT_EQ(view.inListCell()->inListButtonLabel->text(), QStringLiteral("Doing"));
}
