// Renderings of the card window's content in English and Japanese: a full card with its comments,
// the same card with its activity, an archived card and the create form.
#include <QTest>

#include "BoardCardViewTestSupport.h"
#include "NetworkDrain.h"
#include "core/foundation/BundleEx.h"
#include "ui/kanban/BoardCardViewTable.h"

using namespace cardviewtest;

TEST_F(BoardCardViewTest, RenderingsOfAFullCardTheActivityAnArchivedCardAndTheForm) {
  for (const char* language : {"en", "ja"}) {
    // Set before the views are built, so that texts looked up during construction are already in
    // this language.
    BundleEx::setLanguage(QString::fromLatin1(language));
    const KanbanDataPtr board = kanban();
    {
      BoardCardView view;
      view.setKanban(board);
      view.updateCard(card(), false);
      view.updateActivityLogs(logs());
      show(view, 900);
      testsupport::saveSnapshot(&view, QStringLiteral("KanbanCardView-comments-%1").arg(language));
      view.mainCell()->selectLog();
      // The switch to the activity does not fill the list at once. The five entries must be there
      // before the card is updated again and the rows are counted.
      ASSERT_TRUE(testsupport::spinUntil([&] { return view.activityLogs().size() == 5; }));
      view.updateCard(card(), false);
      view.updateMainCellViewWidth();
      // Five activity rows below the two rows that come before them make 5 + 2 = 7.
      ASSERT_EQ(view.leftTableView->numberOfRowsShown(), 7);
      testsupport::saveSnapshot(&view, QStringLiteral("KanbanCardView-activity-%1").arg(language));
    }
    {
      BoardCardView view;
      view.setKanban(board);
      // The lambda edits the card's JSON before the card is built, so the archive flag is the one
      // difference from the full card.
      view.updateCard(card([](QJsonObject& data) { data.insert("isArchive", 1); }), false);
      show(view);
      testsupport::saveSnapshot(&view, QStringLiteral("KanbanCardView-archived-%1").arg(language));
    }
    {
      BoardCardView view;
      view.setKanban(board);
      view.setBoardId(7);
      view.setContentNeedFill(QStringLiteral("Agenda:\n- venue\n- catering"));
      // A null card selects the create form; the list id and the prefilled text are handed over
      // before it.
      view.setCard(nullptr);
      show(view);
      testsupport::saveSnapshot(&view, QStringLiteral("KanbanCardView-create-%1").arg(language));
    }
  }
  // The language outlives this test, so later tests get English back.
  BundleEx::setLanguage(QStringLiteral("en"));
}
