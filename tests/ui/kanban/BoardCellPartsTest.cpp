// The list column's painted header and footer: the title editor and the quick creation area are
// made only when opened and take over what was handed to the column before; the painted title
// follows renaming; the footer's button takes only its own presses; the more button opens the
// list menu. A rendering of a column being renamed with the pointer over its add-card button.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTextEdit>
#include <cmath>

#include "BoardCellTestSupport.h"
#include "TestSupport.h"
#include "ui/kanban/BoardCellParts.h"
#include "ui/kanban/BoardCellTextView.h"
#include "ui/kanban/BoardCellTexts.h"

using namespace columntest;

namespace {

struct Column {
  Recorder recorder;
  BoardCell cell;
  BoardDataPtr board;
  explicit Column(const QList<CardDataPtr>& cards, const QString& title = QStringLiteral("Doing")) {
    board = list(7, title, cards);
    recorder.boards = {board};
    cell.delegate = &recorder;
    cell.resize(315, 700);
    cell.setupWithBoard(board, 1, 315, 700, false);
    cell.kanbanCanEdit = true;
  }
  ~Column() { cell.delegate = nullptr; }
};

void mouse(QWidget* widget, QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons = Qt::NoButton) {
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

}  // namespace

TEST(BoardCellPartsTest, EditorsAreMadeWhenOpenedAndTakeOverWhatTheColumnWasGiven) {
  Column column(fixtureCards(3));
  column.cell.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&column.cell));
  EXPECT_FALSE(column.cell.quickCreateBuilt());
  EXPECT_FALSE(column.cell.titleEditorBuilt());
  EXPECT_TRUE(column.cell.findChildren<QTextEdit*>().isEmpty());
  EXPECT_EQ(column.cell.shownTitle(), QStringLiteral("Doing"));
  EXPECT_EQ(column.cell.cardCountText(), QStringLiteral("3"));

  // The host's text for quick creation waits for the area; configuring again makes nothing.
  column.cell.setQUickCreateText(QStringLiteral("Half typed"));
  column.cell.setQuickCreateCardShow(false);
  column.cell.setupWithBoard(column.board, 1, 315, 700, false);
  EXPECT_FALSE(column.cell.quickCreateBuilt());
  // Saving from the closed area sends the waiting text, as the area would.
  column.cell.onSaveButton();
  EXPECT_EQ(column.recorder.created, QStringList{QStringLiteral("Half typed")});

  QTest::mouseClick(column.cell.boardFooter(), Qt::LeftButton, {}, column.cell.addCardButtonRect().center());
  ASSERT_TRUE(column.cell.quickCreateBuilt());
  EXPECT_TRUE(column.cell.quickCreateCardContentView()->isVisible());
  EXPECT_EQ(column.cell.quickCreateCardTextView()->toPlainText(), QStringLiteral("Half typed"));
  // Handing the text over is not a change the host has to hear about.
  EXPECT_TRUE(column.recorder.updates.isEmpty());
  column.cell.quickCreateCardTextView()->moveCursor(QTextCursor::End);
  QTest::keyClicks(column.cell.quickCreateCardTextView(), QStringLiteral("!"));
  EXPECT_EQ(column.recorder.updates.back(), QStringLiteral("Half typed!"));
  // A column configured for a list of the small style gives the area its small font.
  column.cell.setupWithBoard(column.board, 1, 189, 700, true);
  EXPECT_EQ(column.cell.quickCreateCardTextView()->font().pixelSize(), 13);
  column.cell.setupWithBoard(column.board, 1, 315, 700, false);

  // Renaming makes the title editor in the painted title's place, with the shown title.
  column.cell.startEditBoardName();
  ASSERT_TRUE(column.cell.titleEditorBuilt());
  BoardCellTextView* editor = column.cell.boardNameTextView();
  EXPECT_TRUE(editor->isVisible());
  EXPECT_TRUE(column.cell.editingBoardName());
  EXPECT_EQ(editor->toPlainText(), QStringLiteral("Doing"));
  EXPECT_EQ(editor->geometry().topLeft(), QPoint(16, 10));
  editor->selectAll();
  QTest::keyClicks(editor, QStringLiteral("Done"));
  EXPECT_EQ(column.cell.shownTitle(), QStringLiteral("Done"));
  QTest::keyClick(editor, Qt::Key_Return);
  // The typed title stays painted until the host answers; its answer replaces it.
  EXPECT_FALSE(editor->isVisible());
  EXPECT_FALSE(column.cell.editingBoardName());
  EXPECT_EQ(column.cell.shownTitle(), QStringLiteral("Done"));
  column.board->title = QStringLiteral("Done for now");
  column.cell.updateBoardTitle(column.board->title);
  EXPECT_EQ(column.cell.shownTitle(), QStringLiteral("Done for now"));
  EXPECT_EQ(editor->toPlainText(), QStringLiteral("Done for now"));
  EXPECT_TRUE(editor->isReadOnly());
}

TEST(BoardCellPartsTest, TheHeaderGrowsWithAWrappedTitleAsTheEditorMeasuresIt) {
  struct Case {
    QString title;
    bool wraps;
  };
  for (const Case& c :
       {Case{QStringLiteral("Doing"), false}, Case{QStringLiteral("Waiting for review and sign-off by the team"), true},
        Case{QStringLiteral("レビュー待ちのタスクと確認事項とその他の作業"), true}}) {
    Column column({}, c.title);
    const int titleHeight = column.cell.headerHeight() - 10 - 2 - 18 - 8;
    EXPECT_EQ(titleHeight > 24, c.wraps) << c.title.toStdString();
    column.cell.startEditBoardName();
    BoardCellTextView* editor = column.cell.boardNameTextView();
    EXPECT_EQ(std::max(24, int(std::ceil(editor->textHeight()))), titleHeight) << c.title.toStdString();
    EXPECT_EQ(editor->height(), titleHeight);
    // The card rows start under the header, whatever its height.
    EXPECT_EQ(column.cell.heightOfRow(0), column.cell.headerHeight());
  }
}

TEST(BoardCellPartsTest, TheAddCardButtonTakesOnlyItsOwnPressesAndShowsTheHand) {
  Column column({});
  column.cell.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&column.cell));
  BoardCellFooter* footer = column.cell.boardFooter();
  const QRect button = column.cell.addCardButtonRect();
  EXPECT_EQ(button, QRect(8, 8, 315 - 16, 62 - 16));

  mouse(footer, QEvent::MouseMove, button.center());
  EXPECT_TRUE(footer->hovered());
  EXPECT_EQ(footer->cursor().shape(), Qt::PointingHandCursor);
  mouse(footer, QEvent::MouseMove, QPoint(3, 3));
  EXPECT_FALSE(footer->hovered());
  EXPECT_EQ(footer->cursor().shape(), Qt::ArrowCursor);

  struct Case {
    QPoint press;
    QPoint release;
    bool opens;
  };
  const QPoint outside(3, 3);
  for (const Case& c : {Case{outside, outside, false}, Case{button.center(), outside, false},
                        Case{outside, button.center(), false}, Case{button.topLeft(), button.bottomRight(), true}}) {
    column.cell.onCancelButton();
    mouse(footer, QEvent::MouseButtonPress, c.press, Qt::LeftButton);
    mouse(footer, QEvent::MouseButtonRelease, c.release);
    EXPECT_EQ(column.cell.quickCreateShown(), c.opens) << c.press.x() << "," << c.release.x();
  }
  // From the keyboard: Space on the focused band presses the button.
  column.cell.onCancelButton();
  EXPECT_EQ(footer->focusPolicy(), Qt::TabFocus);
  QTest::keyClick(footer, Qt::Key_Space);
  EXPECT_TRUE(column.cell.quickCreateShown());
  // A viewer's click opens nothing.
  column.cell.onCancelButton();
  column.cell.kanbanCanEdit = false;
  QTest::mouseClick(footer, Qt::LeftButton, {}, button.center());
  EXPECT_FALSE(column.cell.quickCreateShown());
}

TEST(BoardCellPartsTest, TheMoreButtonOpensTheListMenu) {
  Column column({});
  column.cell.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&column.cell));
  EXPECT_EQ(column.cell.moreButton()->geometry(), QRect(315 - 36, 8, 28, 28));
  EXPECT_EQ(column.cell.moreButton()->cursor().shape(), Qt::PointingHandCursor);
  QTest::mouseClick(column.cell.moreButton(), Qt::LeftButton);
  ASSERT_TRUE(testsupport::spinUntil([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }));
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_FALSE(menu->actions().isEmpty());
  EXPECT_EQ(menu->actions().front()->text(), QStringLiteral("Rename list"));
  menu->close();
}

TEST(BoardCellPartsTest, RenderingWhileRenamingWithThePointerOverTheButton) {
  QWidget board;
  board.setAutoFillBackground(true);
  QPalette palette = board.palette();
  palette.setColor(QPalette::Window, Qt::white);
  board.setPalette(palette);
  board.resize(315 + 24, 520 + 24);
  Recorder recorder;
  BoardCell column(&board);
  column.delegate = &recorder;
  column.setGeometry(12, 12, 315, 520);
  auto doing = list(7, QStringLiteral("Waiting for review"), fixtureCards(3));
  column.setupWithBoard(doing, 1, 315, 520, false);
  board.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&board));
  column.startEditBoardName();
  QTest::keyClicks(column.boardNameTextView(), QStringLiteral(" and sign"));
  mouse(column.boardFooter(), QEvent::MouseMove, column.addCardButtonRect().center());
  ASSERT_TRUE(testsupport::spinUntil([&] { return column.tableHeight() > 124 && column.boardFooter()->hovered(); }));
  testsupport::saveSnapshot(&board, QStringLiteral("KanbanColumns-renaming-en"));
  column.delegate = nullptr;
}

// A left press on the header stays there, where the list's drag starts (or is refused to a
// viewer): passed on, it reached the window, which moved with the pointer.
TEST(BoardCellPartsTest, TheHeaderKeepsALeftPressFromTheWindow) {
  Column column(fixtureCards(2));
  column.cell.kanbanCanEdit = false;
  QWidget window;
  column.cell.setParent(&window);
  window.resize(400, 720);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QWidget* header = column.cell.boardHeader();
  ASSERT_TRUE(header);
  for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 10), QPointF(header->mapToGlobal(QPoint(20, 10))), button,
                      button, Qt::NoModifier);
    press.setAccepted(false);
    QApplication::sendEvent(header, &press);
    EXPECT_EQ(press.isAccepted(), button == Qt::LeftButton) << int(button);
  }
  column.cell.setParent(nullptr);
}
