// The board view's search mode: opening the panel, confirming criteria, the banner and leaving.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "BoardHomeViewTestSupport.h"
#include "TestSupport.h"
#include "core/kanban/BoardSearchViewModel.h"
#include "ui/foundation/BoardCursorButton.h"
#include "ui/foundation/SearchBarView.h"
#include "ui/kanban/BoardSearchViewController.h"

using namespace boardviewtest;

namespace {
// Drives the search mode of a real board view through simulated clicks and direct calls, checking
// both what the view shows and what it reports. A fresh board is built for each run: an owner with
// kanban id 501, a view of 1200 by 760 and the fixture kanban. The owner is the view's delegate
// and records its events, so the tests clear that list before an action and then read exact counts
// and payloads. Confirming swaps the panel for a banner while the view stays in search mode; only
// leaving ends it.
struct SearchBoard {
  // Members are destroyed in reverse order, so declaring the owner before the view keeps the
  // delegate pointer valid until the view is gone.
  Owner owner;
  BoardHomeView view;
  KanbanDataPtr kanban = fixtureKanban();
  SearchBoard() {
    // The owner answers getKanbanIdFromModel with this number, and the first test expects the same
    // 501 in the search view model.
    owner.kanbanId = 501;
    view.delegate = &owner;
    view.resize(1200, 760);
    view.show();
    view.setupWithKanbanData(kanban);
    // Setup can send events of its own, such as the page request for a list that is not loaded
    // yet; dropping them lets the tests count from zero.
    owner.events.clear();
  }
  QLineEdit* field() { return view.searchVC()->searchBarView()->textField(); }
};
}  // namespace

TEST(BoardHomeViewSearchTest, TheSearchButtonOpensThePanelOverTheMask) {
  SearchBoard board;
  EXPECT_FALSE(board.view.isSearching());
  EXPECT_EQ(board.view.searchingViewHeight(), 0);
  QTest::mouseClick(board.view.searchButton(), Qt::LeftButton);
  EXPECT_TRUE(board.view.isSearching());
  EXPECT_TRUE(board.view.searchView()->isVisible());
  EXPECT_TRUE(board.view.searchMaskView()->isVisible());
  // The view is 1200 wide, so a panel of 600 starts at x = 300, with its top at 32. The literal
  // 600 has to agree with kSearchPanelWidth, or the expected left edge is no longer the centred
  // one.
  EXPECT_EQ(board.view.searchView()->geometry(),
            QRect((1200 - 600) / 2, 32, BoardHomeView::kSearchPanelWidth, BoardHomeView::kSearchPanelHeight));
  EXPECT_EQ(board.view.searchVC()->viewModel()->kanbanId(), std::optional<qint64>(501));
  ASSERT_EQ(board.owner.events.size(), 1u);
  EXPECT_EQ(board.owner.events[0].type, BoardHomeViewEventType::SearchOpened);
}

TEST(BoardHomeViewSearchTest, ConfirmingSendsTheFilterOnlyWithACriterion) {
  SearchBoard board;
  board.view.onSearchButtonPressed();
  board.owner.events.clear();

  // Nothing chosen: the banner opens with an empty text and no filter goes out.
  board.view.searchVC()->onSearchBtn();
  EXPECT_FALSE(board.view.searchView()->isVisible());
  EXPECT_FALSE(board.view.searchMaskView()->isVisible());
  EXPECT_EQ(board.view.searchingViewHeight(), BoardHomeView::kSearchingBannerHeight);
  EXPECT_EQ(board.view.searchingText(), QString());
  // Hiding the panel is not leaving: the search goes on behind the banner until one of the exits
  // is taken.
  EXPECT_TRUE(board.view.isSearching());
  EXPECT_TRUE(board.owner.events.empty());
  EXPECT_EQ(board.view.searchImageName(), QStringLiteral("icon_chat_search_hover"));

  // A click on the banner reopens the panel (event 21); a text alone is the titles only.
  QTest::mouseClick(board.view.searchingView(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 20));
  EXPECT_TRUE(board.view.searchView()->isVisible());
  ASSERT_EQ(board.owner.events.size(), 1u);
  EXPECT_EQ(board.owner.events[0].type, BoardHomeViewEventType::SearchOpened);
  board.owner.events.clear();
  board.field()->setText(QStringLiteral("budget"));
  board.view.searchVC()->onSearchBtn();
  ASSERT_EQ(board.owner.events.size(), 1u);
  EXPECT_EQ(board.owner.events[0].type, BoardHomeViewEventType::FilterApplied);
  // The reference points into the recorded event, so it may be read only until the list is cleared
  // again. std::get throws if the payload holds another type, which fails the test.
  const auto& filter = std::get<BoardSearchFilter>(board.owner.events[0].para1);
  EXPECT_EQ(filter.titles, QStringList{QStringLiteral("budget")});
  EXPECT_TRUE(filter.tags.isEmpty());
  EXPECT_TRUE(filter.contacts.isEmpty());
  EXPECT_EQ(filter.filterMode, QStringLiteral("AND"));
  EXPECT_EQ(board.view.searchingText(), QStringLiteral("budget"));

  // Labels and persons in their chosen order, one chip each.
  board.owner.events.clear();
  auto design = std::make_shared<BoardTag>();
  design->tagId = 1;
  design->title = QStringLiteral("Design");
  auto person = std::make_shared<Contact>();
  person->setSearchKey(QStringLiteral("Mika"));
  // Reopening by this call sends no SearchOpened, unlike the banner click: the single event
  // counted below is the confirmation's.
  board.view.showCenterSearchView(true);
  board.view.searchVC()->viewModel()->setSelectedArr({person, design});
  board.view.searchVC()->setFilterMode(QStringLiteral("OR"));
  board.view.searchVC()->onSearchBtn();
  ASSERT_EQ(board.owner.events.size(), 1u);
  const auto& chosen = std::get<BoardSearchFilter>(board.owner.events[0].para1);
  EXPECT_EQ(chosen.tags, QList<BoardTagPtr>{design});
  EXPECT_EQ(chosen.contacts, QList<ContactPtr>{person});
  EXPECT_EQ(chosen.filterMode, QStringLiteral("OR"));
  // The filter splits the selection by kind, while the chips keep its order: {person, design}
  // gives Mika and then Design, with the flag true for the person and false for the label.
  EXPECT_EQ(board.view.searchingChips(),
            (QList<std::pair<QString, bool>>{{QStringLiteral("Mika"), true}, {QStringLiteral("Design"), false}}));
}

TEST(BoardHomeViewSearchTest, TheMaskTheBannerAndTheExitActionLeaveAlike) {
  enum class Way { Mask, Cancel, Exit, Owner };
  for (Way way : {Way::Mask, Way::Cancel, Way::Exit, Way::Owner}) {
    SearchBoard board;
    board.view.onSearchButtonPressed();
    board.field()->setText(QStringLiteral("launch"));
    // The cancel button is reached through the banner, so this case has to confirm first; the
    // event that sends is dropped by the clear below.
    if (way == Way::Cancel) {
      board.view.searchVC()->onSearchBtn();
      ASSERT_TRUE(board.view.cancelSearchingBtn()->isVisible());
    }
    board.owner.events.clear();
    switch (way) {
      case Way::Mask:
        QTest::mouseClick(board.view.searchMaskView(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 700));
        break;
      case Way::Cancel:
        QTest::mouseClick(board.view.cancelSearchingBtn(), Qt::LeftButton);
        break;
      case Way::Exit:
        board.view.searchVC()->onExitBtn();
        break;
      case Way::Owner:
        board.view.exitSearch();
        break;
    }
    // The streamed number tells which way failed: 0 Mask, 1 Cancel, 2 Exit, 3 Owner.
    EXPECT_FALSE(board.view.isSearching()) << int(way);
    EXPECT_FALSE(board.view.searchMaskView()->isVisible()) << int(way);
    EXPECT_EQ(board.view.searchingViewHeight(), 0) << int(way);
    EXPECT_TRUE(board.field()->text().isEmpty()) << int(way);
    EXPECT_EQ(board.view.searchImageName(), QStringLiteral("icon_me_kanban_search"));
    // One SearchClosed is due even when the owner itself called exitSearch, so an owner's handler
    // also runs for its own request.
    ASSERT_EQ(board.owner.events.size(), 1u) << int(way);
    EXPECT_EQ(board.owner.events[0].type, BoardHomeViewEventType::SearchClosed);
  }
}
