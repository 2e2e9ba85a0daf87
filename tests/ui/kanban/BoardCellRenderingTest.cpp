// Renderings of two list columns and the list creation cell side by side, in two languages and
// both sizes.
#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QTest>

#include "BoardCellTestSupport.h"
#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/kanban/BoardCellTextView.h"
#include "ui/kanban/BoardCreateCell.h"
#include "ui/kanban/CardCell.h"

using namespace columntest;

TEST(BoardCellRenderingTest, TwoColumnsInTwoLanguagesAndBothSizes) {
  for (const char* language : {"en", "ja"}) {
    // The language is set before the widgets are constructed, so the texts they look up while
    // being built are already in it. It is a global setting, hence the return to English after the
    // loops for tests that compare English titles.
    BundleEx::setLanguage(QString::fromLatin1(language));
    for (const bool small : {false, true}) {
      const auto cards = fixtureCards();
      const bool ja = QLatin1String(language) == QLatin1String("ja");
      auto doing = list(7, ja ? QStringLiteral("進行中") : QStringLiteral("Doing"), cards.mid(0, 4));
      auto review = list(
          8, ja ? QStringLiteral("レビュー待ちのタスクと確認事項") : QStringLiteral("Waiting for review and sign-off"),
          cards.mid(4, 3));
      QWidget board;
      board.setAutoFillBackground(true);
      QPalette palette = board.palette();
      palette.setColor(QPalette::Window, Qt::white);
      board.setPalette(palette);
      const int width = int(BoardCell::boardCellWidth(small));
      const int height = small ? 560 : 820;
      auto* layout = new QHBoxLayout(&board);
      layout->setContentsMargins(12, 12, 12, 12);
      layout->setSpacing(12);
      // The columns are declared after the board, so they are destroyed first and detach
      // themselves from it. In the opposite order the board would delete its children, which live
      // on the stack.
      BoardCell first;
      BoardCell second;
      BoardCreateCell create;
      for (BoardCell* column : {&first, &second}) {
        column->setFixedSize(width, height);
        layout->addWidget(column, 0, Qt::AlignTop);
      }
      create.setFixedSize(width, 150);
      layout->addWidget(&create, 0, Qt::AlignTop);
      first.setupWithBoard(doing, 1, width, height, small);
      second.setupWithBoard(review, 1, width, height, small);
      second.setQuickCreateCardShow(true);
      second.setQUickCreateText(ja ? QStringLiteral("請求書を送る") : QStringLiteral("Send the invoice"));
      create.onAddButton();
      board.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&board));
      // An empty list is 124 high, so a greater height shows that card rows have been counted in.
      // Both columns must get there before the picture is taken.
      ASSERT_TRUE(testsupport::spinUntil([&] { return first.tableHeight() > 124 && second.tableHeight() > 124; }));
      // Language and size are both part of the name, for example "KanbanColumns-small-ja", so the
      // four passes do not overwrite each other.
      testsupport::saveSnapshot(&board,
                                QStringLiteral("KanbanColumns-%1-%2").arg(small ? "small" : "normal", language));
    }
  }
  BundleEx::setLanguage(QStringLiteral("en"));
}
