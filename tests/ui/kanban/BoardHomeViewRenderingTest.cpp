// Renderings of the board view: a board of several lists in two languages, and the search mode
// (the panel open over the mask, then the banner of a confirmed search).
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "BoardHomeViewTestSupport.h"
#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "core/kanban/BoardSearchViewModel.h"
#include "ui/foundation/SearchBarView.h"
#include "ui/kanban/BoardCellTextView.h"
#include "ui/kanban/BoardSearchViewController.h"

using namespace boardviewtest;

namespace {
// Polled until the columns can be drawn. A column holds the wait back only if its list is
// first-loaded, has cards and its table is still 124 or lower: 124 keeps waiting, 125 passes.
// Empty or not yet loaded lists are skipped, since they may stay low.
bool columnsSettled(const BoardHomeView& view) {
  for (BoardCell* cell : view.liveColumns())
    if (cell->board()->firstLoaded && !cell->board()->cards.isEmpty() && cell->tableHeight() <= 124) return false;
  // With no live columns the loop rejects nothing, so this keeps the wait from ending before any
  // column exists.
  return !view.liveColumns().isEmpty();
}
}  // namespace

TEST(BoardHomeViewRenderingTest, ABoardOfSeveralListsInTwoLanguages) {
  for (const char* language : {"en", "ja"}) {
    // Set before the view and its fixture are built, so both are created under this language.
    BundleEx::setLanguage(QString::fromLatin1(language));
    const bool ja = QLatin1String(language) == QLatin1String("ja");
    BoardHomeView view;
    view.resize(1400, 760);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    KanbanDataPtr kanban = fixtureKanban(1, ja);
    if (ja) kanban->displayTitle = QStringLiteral("製品リリース");
    view.setupWithKanbanData(kanban);
    ASSERT_TRUE(testsupport::spinUntil([&] { return view.kanbanCanEdit() && columnsSettled(view); }));
    view.columnAt(1)->btnAddCardPressed();
    view.columnAt(1)->quickCreateCardTextView()->setPlainText(ja ? QStringLiteral("請求書を送る")
                                                                 : QStringLiteral("Send the invoice"));
    // The language goes into the name, giving KanbanBoard-en and KanbanBoard-ja, so the second
    // pass does not reuse the first one's name.
    testsupport::saveSnapshot(&view, QStringLiteral("KanbanBoard-%1").arg(language));
  }
  // The language is static state that outlives the view, and the last pass leaves it at "ja".
  BundleEx::setLanguage(QStringLiteral("en"));
}

TEST(BoardHomeViewRenderingTest, SearchModePanelAndBanner) {
  BoardHomeView view;
  view.resize(1200, 760);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  KanbanDataPtr kanban = fixtureKanban();
  for (const char* name : {"Mika Tanaka", "Arun Patel"}) {
    auto member = std::make_shared<Contact>();
    // "Mika Tanaka" becomes "mikatanaka".
    member->accountName = QString::fromLatin1(name).toLower().remove(QLatin1Char(' '));
    member->setSearchKey(QString::fromLatin1(name));
    kanban->mentionUsers << member;
  }
  view.setupWithKanbanData(kanban);
  ASSERT_TRUE(testsupport::spinUntil([&] { return columnsSettled(view); }));
  view.onSearchButtonPressed();
  view.searchVC()->searchBarView()->textField()->setText(QStringLiteral("budget"));
  testsupport::saveSnapshot(&view, QStringLiteral("KanbanBoard-search-panel"));

  auto design = std::make_shared<BoardTag>();
  design->tagId = 1;
  design->title = QStringLiteral("Design");
  design->setColor(1);
  // Mixes a tag with a member, here Mika Tanaka; it must be set before the search is confirmed
  // below.
  view.searchVC()->viewModel()->setSelectedArr({design, kanban->mentionUsers[0]});
  view.searchVC()->onSearchBtn();
  // Checked without spinning the event loop, so the banner must have its full height as soon as
  // onSearchBtn returns.
  ASSERT_EQ(view.searchingViewHeight(), BoardHomeView::kSearchingBannerHeight);
  testsupport::saveSnapshot(&view, QStringLiteral("KanbanBoard-search-banner"));
}
