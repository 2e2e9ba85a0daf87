// The checklist of a card's detail cell, driven by mouse and key events: checking, adding,
// renaming, deleting, a multi-line paste, the drop positions and order, a read-only card, and a
// rendering in two languages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QJsonObject>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>

#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "ui/kanban/CardCheckListTableView.h"
#include "ui/kanban/CardCheckListView.h"
#include "ui/kanban/CardMainCellView.h"
#include "ui/kanban/CardTodoTableCellView.h"

namespace {

// Writes the checklist's requests to its host as short strings in the order they come, so a test
// can compare the whole sequence. The callbacks with empty bodies concern other parts of the card
// and leave no trace.
struct Recorder : CardMainCellViewDelegate {
  QStringList calls;
  void onCardMainCellViewTagContentViewClick(CardMainCellView*) override {}
  void onCardMainCellViewDuedateEditClick(CardMainCellView*) override {}
  void onCardMainCellViewDuedateDeleteClick(CardMainCellView*) override {}
  void onCardMainCellViewFileClick(const std::shared_ptr<posts::PostCreateAttachItem>&) override {}
  void onCardMainCellViewRemoveFile(const std::shared_ptr<posts::PostCreateAttachItem>&) override {}
  void onCardMainCellViewRenameFile(const CardFileDataPtr&) override {}
  QList<std::shared_ptr<posts::PostCreateAttachItem>> getCurrentPostCreateAttaches(CardMainCellView*) override {
    return {};
  }
  void setCardCover(const QString&) override {}
  void removeCardCover() override {}
  void checkDraft(const QString& type, const QString& id) override {
    // The question mark sets a request to look for a draft apart from the saved drafts, which the
    // fixture collects in its own list.
    calls << QStringLiteral("draft?%1:%2").arg(type, id);
  }
  void checklistDidchange(const CardTodoPtr& todo, bool checked) override {
    calls << QStringLiteral("check:%1:%2").arg(todo->title).arg(checked);
  }
  void deleteTodo(const CardTodoPtr& todo) override { calls << QStringLiteral("delete:") + todo->title; }
  void createNewTodo(const QString& title) override { calls << QStringLiteral("create:") + title; }
  void editTodo(const CardTodoPtr& todo, const QString& title) override {
    calls << QStringLiteral("edit:%1>%2").arg(todo->title, title);
  }
  void setTodoPosition(const CardTodoPtr& todo, double position) override {
    // The cast writes the position as a whole number, so that the comparison does not depend on
    // how a double is formatted.
    calls << QStringLiteral("position:%1:%2").arg(todo->title).arg(qint64(position));
  }
  void textViewReachLimit(QWidget*) override {}
};

// Goes through the JSON initializer, with the checked state as 1 or 0. The positions in these
// tests are mostly multiples of 65536, which leaves room to halve the gap between two neighbours.
CardTodoPtr todo(qint64 id, const QString& title, double position, bool checked = false) {
  return CardTodo::initWithData(QJsonObject{{QStringLiteral("itemId"), id},
                                            {QStringLiteral("title"), title},
                                            {QStringLiteral("position"), position},
                                            {QStringLiteral("checked"), checked ? 1 : 0}});
}

QStringList titles(const QList<CardTodoPtr>& list) {
  QStringList out;
  for (const auto& item : list) out << item->title;
  return out;
}

// Holds one shown detail cell with its checklist. The tests act through mouse and key events and
// read the outcome from the recorder, the drafts and the list itself.
class CardCheckListTest : public ::testing::Test {
 protected:
  void SetUp() override { BundleEx::setLanguage(QStringLiteral("en")); }

  // A shown detail cell holding `items`.
  void build(const QList<CardTodoPtr>& items, bool editMode = true, bool canEdit = true) {
    // A test may build more than once. That destroys the earlier cell and its child widgets, which
    // is why list and table are fetched again below.
    cell = std::make_unique<CardMainCellView>();
    cell->delegate = &recorder;
    cell->saveDraftByType = [this](const QString& type, const QString& id, const QString& text) {
      drafts << QStringLiteral("%1:%2:%3").arg(type, id, text);
    };
    // Mode, permission and width come before the setup, so that it finds them in place when it
    // makes the rows.
    cell->setEditMode(editMode);
    cell->setKanbanCanEdit(canEdit);
    cell->setStackViewWidth(520);
    cell->setupWithCard(QStringLiteral("Card"), QString(), 0, 0, false, items, QString(), {});
    cell->resize(560, 700);
    cell->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(cell.get()));
    // The editor needs an active window to take the keyboard focus, and several tests depend on
    // when that focus is lost.
    cell->activateWindow();
    list = cell->checklistTableView;
    table = list->checklistTableView();
  }
  // Reads the row's rectangle at the time of the call, so the point stays right after rows were
  // added, removed or made taller. The offset lands on the title, to the right of the check box.
  QPoint textPoint(int row) const { return table->rowRect(row).topLeft() + QPoint(80, 14); }
  QPoint checkPoint(int row) const { return table->rowRect(row).topLeft() + QPoint(18, 18); }
  void click(const QPoint& point, Qt::MouseButton button = Qt::LeftButton) {
    // The event goes to the viewport, where a scroll area receives its mouse input; row rectangles
    // are used in the same coordinates.
    QTest::mouseClick(table->viewport(), button, {}, point);
  }
  bool editorShown() const { return table->editor()->isVisible(); }

  // The recorder and the drafts are declared before the cell and so destroyed after it. The cell
  // holds a plain pointer to the one and a callback into the other.
  Recorder recorder;
  QStringList drafts;
  std::unique_ptr<CardMainCellView> cell;
  // Both pointers belong to the cell and are valid until the next build.
  CardCheckListView* list = nullptr;
  CardCheckListTableView* table = nullptr;
};

TEST_F(CardCheckListTest, CheckingAnItemReportsTheNewStateEachTime) {
  build({todo(1, QStringLiteral("Write notes"), 65536), todo(2, QStringLiteral("Send"), 131072)});
  // Two items and the add row.
  ASSERT_EQ(list->numberOfRows(), 3);
  click(checkPoint(0));
  click(checkPoint(0));
  EXPECT_EQ(recorder.calls,
            QStringList({QStringLiteral("check:Write notes:1"), QStringLiteral("check:Write notes:0")}));
  // Two clicks bring the item back to unchecked; the calls above carry the state after each click,
  // not the one before.
  EXPECT_FALSE(list->checklist()[0]->checked);
  // The add row has no check box.
  recorder.calls.clear();
  click(checkPoint(2));
  EXPECT_TRUE(recorder.calls.filter(QStringLiteral("check:")).isEmpty());
  // A placeholder item (no id yet) ignores its check box.
  list->createTodoInLocal(QStringLiteral("Fresh"));
  // Row 2 is now the placeholder, and the add row has moved down to row 3.
  click(checkPoint(2));
  EXPECT_FALSE(list->checklist()[2]->checked);
}

TEST_F(CardCheckListTest, AddingTypesANewItemAndKeepsTheAddRowLast) {
  build({todo(1, QStringLiteral("Write notes"), 65536)});
  click(table->rowRect(1).center());
  // The editor may open after the click has returned, so the event loop runs until it is visible.
  ASSERT_TRUE(testsupport::spinUntil([&] { return editorShown(); }));
  // The add row itself turns into the editing row; no row is inserted while the user types.
  EXPECT_EQ(list->cellAt(1)->type(), CardTodoTableCellView::kEdit);
  QTest::keyClicks(table->editor(), QStringLiteral("Book room"));
  // Return saves the item instead of starting a new line.
  QTest::keyClick(table->editor(), Qt::Key_Return);
  EXPECT_TRUE(recorder.calls.contains(QStringLiteral("create:Book room")));
  EXPECT_EQ(titles(list->checklist()), QStringList({QStringLiteral("Write notes"), QStringLiteral("Book room")}));
  // The new item takes row 1 at once, without waiting for an answer, and a fresh add row follows
  // it.
  ASSERT_EQ(list->numberOfRows(), 3);
  EXPECT_EQ(list->cellAt(1)->type(), CardTodoTableCellView::kShow);
  EXPECT_EQ(list->cellAt(2)->type(), CardTodoTableCellView::kAdd);
  EXPECT_FALSE(editorShown());
  // An empty id stands for the new item's draft, and the empty text clears it, so the saved title
  // is not offered again.
  EXPECT_EQ(drafts.last(), QStringLiteral("todo::"));
}

TEST_F(CardCheckListTest, RenamingAnItemSendsItAndKeepsAPlaceholderUntilTheServiceAnswers) {
  build({todo(7, QStringLiteral("Write notes"), 65536)});
  click(textPoint(0));
  ASSERT_TRUE(testsupport::spinUntil([&] { return editorShown(); }));
  // Opening the editor asks the host for a draft of this item, named by its id.
  EXPECT_TRUE(recorder.calls.contains(QStringLiteral("draft?todo:7")));
  EXPECT_TRUE(cell->checkIsEditing());
  table->editor()->selectAll();
  QTest::keyClicks(table->editor(), QStringLiteral("Write minutes"));
  table->saveButton()->click();
  EXPECT_TRUE(recorder.calls.contains(QStringLiteral("edit:Write notes>Write minutes")));
  EXPECT_FALSE(cell->checkIsEditing());
  const CardTodoPtr placeholder = list->checklist()[0];
  EXPECT_EQ(placeholder->title, QStringLiteral("Write minutes"));
  // The placeholder has no id until the service answers, and an item without an id cannot be
  // checked.
  EXPECT_FALSE(placeholder->itemId.has_value());
  // The service's version is found by its title and replaces the placeholder.
  cell->mainViewUpdateTodo(todo(7, QStringLiteral("Write minutes"), 65536, true));
  EXPECT_EQ(list->checklist()[0]->itemId, 7);
  // The answer's checked state is taken over too, not just its id.
  EXPECT_TRUE(list->cellAt(0)->checked());
  // Cancel brings the stored title back and sends nothing.
  recorder.calls.clear();
  click(textPoint(0));
  ASSERT_TRUE(testsupport::spinUntil([&] { return editorShown(); }));
  QTest::keyClicks(table->editor(), QStringLiteral(" later"));
  table->cancelButton()->click();
  // What was typed is dropped, and the row shows the title it had before this second edit.
  EXPECT_EQ(list->cellAt(0)->text(), QStringLiteral("Write minutes"));
  EXPECT_TRUE(recorder.calls.filter(QStringLiteral("edit:")).isEmpty());
}

// Pressed with the mouse, Save sends the edit: the list around the editor does not take the
// focus (and end the edit) first. Cancel the same way drops it.
TEST_F(CardCheckListTest, SaveAndCancelClickedWithTheMouseEndTheEditAsPressed) {
  build({todo(7, QStringLiteral("Write notes"), 65536)});
  click(textPoint(0));
  ASSERT_TRUE(testsupport::spinUntil([&] { return editorShown(); }));
  table->editor()->selectAll();
  QTest::keyClicks(table->editor(), QStringLiteral("Write minutes"));
  // A mouse event needs a visible button to land on.
  ASSERT_TRUE(table->saveButton()->isVisible());
  // A real press passes through the focus handling, which the click() call of the previous test
  // skips. If the focus moved first, the edit would end as a draft and the item would not be sent.
  QTest::mouseClick(table->saveButton(), Qt::LeftButton);
  EXPECT_TRUE(recorder.calls.contains(QStringLiteral("edit:Write notes>Write minutes")));
  EXPECT_EQ(list->checklist()[0]->title, QStringLiteral("Write minutes"));

  recorder.calls.clear();
  // With a single item, row 1 is the add row, so this edit is for a new item.
  click(table->rowRect(1).center());
  ASSERT_TRUE(testsupport::spinUntil([&] { return editorShown(); }));
  QTest::keyClicks(table->editor(), QStringLiteral("Book room"));
  QTest::mouseClick(table->cancelButton(), Qt::LeftButton);
  EXPECT_TRUE(recorder.calls.filter(QStringLiteral("create:")).isEmpty());
  EXPECT_FALSE(editorShown());
  // Cancelling a new item clears its draft as well, as saving does.
  EXPECT_EQ(drafts.last(), QStringLiteral("todo::"));
}

TEST_F(CardCheckListTest, DeletingFromTheMenuLeavesTheAddRow) {
  build({todo(1, QStringLiteral("Only"), 65536)});
  // Measured before the deletion, while the add row is still row 1; afterwards it is row 0.
  const int addRowHeight = list->cellAt(1)->getCellHeight(table->viewport()->width());
  list->cellAt(0)->onMenuDelete();
  EXPECT_EQ(recorder.calls, QStringList({QStringLiteral("delete:Only")}));
  EXPECT_TRUE(list->checklist().isEmpty());
  ASSERT_EQ(list->numberOfRows(), 1);
  EXPECT_EQ(list->cellAt(0)->type(), CardTodoTableCellView::kAdd);
  // The scroll view is 2 pixels taller than its rows, here the add row alone.
  EXPECT_EQ(list->checklistScrollViewHeight(), addRowHeight + 2);
  // An item not in the list changes nothing.
  list->deleteTodo(todo(99, QStringLiteral("Gone"), 0));
  EXPECT_EQ(recorder.calls.size(), 1);
}

TEST_F(CardCheckListTest, AMultiLinePasteMakesItsItemsOnceAndEmptiesTheEditor) {
  build({});
  // An empty checklist still has its add row, at index 0.
  click(table->rowRect(0).center());
  ASSERT_TRUE(testsupport::spinUntil([&] { return editorShown(); }));
  // Four lines, one of them blank. The blank one makes no item, so three are expected.
  QApplication::clipboard()->setText(QStringLiteral("Milk\nEggs\n\nBread"));
  table->editor()->paste();
  const QStringList three({QStringLiteral("Milk"), QStringLiteral("Eggs"), QStringLiteral("Bread")});
  EXPECT_EQ(titles(list->checklist()), three);
  EXPECT_TRUE(table->editor()->toPlainText().isEmpty());
  // Typing on creates nothing more.
  QTest::keyClicks(table->editor(), QStringLiteral("Tea"));
  // The typed text is still in the editor and has not been saved, so the list remains at the three
  // pasted items.
  EXPECT_EQ(titles(list->checklist()), three);
  EXPECT_EQ(recorder.calls.filter(QStringLiteral("create:")).size(), 3);
  // The add row has moved below the three items and is still being edited, so the user can go on
  // with the next one.
  EXPECT_EQ(list->cellAt(3)->type(), CardTodoTableCellView::kEdit);
  EXPECT_EQ(table->editor()->toPlainText(), QStringLiteral("Tea"));
}

TEST_F(CardCheckListTest, TextIsLimitedAtACharacterBoundaryAndPastesStopAfterElevenLines) {
  // Not in edit mode: the card does not exist yet, so its items are held in the cell.
  build({}, /*editMode=*/false);
  click(table->rowRect(0).center());
  ASSERT_TRUE(testsupport::spinUntil([&] { return editorShown(); }));
  const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");  // two UTF-16 units
  QApplication::clipboard()->setText(QString(99, QLatin1Char('a')) + face);
  table->editor()->paste();
  // 99 letters and an emoji of two units make 101, one past the limit of 100. Keeping half of the
  // pair would leave a broken character, so the emoji is left out and the text stays at 99.
  EXPECT_EQ(table->editor()->toPlainText(), QString(99, QLatin1Char('a')));
  QTest::keyClicks(table->editor(), QStringLiteral("b"));
  // The "b" was the hundredth unit, so this one is refused.
  QTest::keyClicks(table->editor(), QStringLiteral("c"));
  EXPECT_EQ(table->editor()->toPlainText().size(), CardTodoTableCellView::kTextLimit);
  table->editor()->clear();
  QStringList lines;
  for (int i = 1; i <= 14; ++i) lines << QStringLiteral("L%1").arg(i);
  QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
  table->editor()->paste();
  // Fourteen lines were pasted; L12 to L14 are dropped.
  EXPECT_EQ(list->checklist().size(), 11);
  // Create mode: nothing is sent, the titles go with the new card.
  EXPECT_TRUE(recorder.calls.filter(QStringLiteral("create:")).isEmpty());
  EXPECT_EQ(cell->checklistTitles()->last(), QStringLiteral("L11"));
}

TEST_F(CardCheckListTest, DropsGiveThePositionsBetweenNeighboursAndTheNewOrder) {
  struct Case {
    int items, source, destination;
    qint64 position;
    QStringList order;
  };
  // Before the first item the position is half of the first one, 65536 / 2 = 32768. After the last
  // it is one step more, 131072 + 65536 = 196608. Elsewhere it is the middle of the neighbours:
  // between 196608 and 262144 that is 229376. The destination counts rows before the item is taken
  // out, so moving item 1 of 5 to row 3 leaves it third.
  const QList<Case> cases = {
      {2, 1, 0, 32768, {"2", "1"}},
      {2, 0, 2, 196608, {"2", "1"}},
      {3, 2, 1, 98304, {"1", "3", "2"}},
      {5, 2, 0, 32768, {"3", "1", "2", "4", "5"}},
      {5, 0, 3, 229376, {"2", "3", "1", "4", "5"}},
  };
  for (const Case& c : cases) {
    QList<CardTodoPtr> items;
    // Id and title are the number from 1 up, and the position is that number times 65536.
    for (int i = 1; i <= c.items; ++i) items << todo(i, QString::number(i), 65536.0 * i);
    build(items);
    recorder.calls.clear();
    // Picks up the source row, which acceptDrop then moves; the two have to be called in this
    // order.
    ASSERT_TRUE(list->writeRows(c.source));
    ASSERT_TRUE(list->acceptDrop(c.destination));
    // One call in all: the moved item gets a new position and its neighbours keep theirs. Titles
    // start at 1, hence the source plus one.
    EXPECT_EQ(recorder.calls, QStringList({QStringLiteral("position:%1:%2").arg(c.source + 1).arg(c.position)}));
    EXPECT_EQ(titles(list->checklist()), c.order) << c.items << " " << c.source << " " << c.destination;
    EXPECT_EQ(list->cellAt(c.items)->type(), CardTodoTableCellView::kAdd);
  }
  // The add row does not move; a real drop event lands before the row under the pointer.
  EXPECT_FALSE(list->writeRows(5));
  // The list is the one the last case left, in the order 2, 3, 1, 4, 5, so row 4 holds item 5.
  ASSERT_TRUE(list->writeRows(4));
  QMimeData data;
  data.setData(CardCheckListTableView::dragType(), QByteArray("4"));
  // Two pixels below the top edge of the first row, so the item is dropped before it.
  const QPoint top = table->rowRect(0).topLeft() + QPoint(40, 2);
  QDragEnterEvent enter(top, Qt::MoveAction, &data, Qt::LeftButton, {});
  // Qt delivers a drop after a drag has entered the widget, so the enter event is sent first. Both
  // are handled before sendEvent returns, which allows them to live on the stack.
  QApplication::sendEvent(table->viewport(), &enter);
  QDropEvent drop(top, Qt::MoveAction, &data, Qt::LeftButton, {});
  QApplication::sendEvent(table->viewport(), &drop);
  EXPECT_TRUE(drop.isAccepted());
  EXPECT_EQ(list->checklist().first()->title, QStringLiteral("5"));
}

TEST_F(CardCheckListTest, ComposedTextKeepsTheLimitAndTheWheelGoesToTheCard) {
  build({todo(1, QStringLiteral("Write notes"), 65536)});
  click(table->rowRect(1).center());
  ASSERT_TRUE(testsupport::spinUntil([&] { return editorShown(); }));
  QApplication::clipboard()->setText(QString(98, QLatin1Char('a')));
  table->editor()->paste();
  // Text from an input method arrives as a commit, neither as key presses nor as a paste, so the
  // limit has to hold on this path too.
  QInputMethodEvent compose;
  compose.setCommitString(QStringLiteral("議事録"));
  QApplication::sendEvent(table->editor(), &compose);
  // 98 letters leave room for two more units, so the first two of the three composed characters
  // are kept.
  EXPECT_EQ(table->editor()->toPlainText(), QString(98, QLatin1Char('a')) + QStringLiteral("議事"));
  // Both surfaces are tried, because the pointer may be over the rows or over the open editor.
  for (QWidget* target : {static_cast<QWidget*>(table->viewport()), table->editor()->viewport()}) {
    QWheelEvent wheel(QPointF(20, 10), target->mapToGlobal(QPointF(20, 10)), {}, QPoint(0, -120), Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
    // An event left unaccepted can go on to the host around the cell. If the checklist kept it,
    // the card would stop scrolling whenever the pointer crossed it.
    EXPECT_FALSE(wheel.isAccepted());
  }
}

TEST_F(CardCheckListTest, AReadOnlyCardOffersNoAddRowCheckMenuOrDrag) {
  // Edit mode stays on while the permission is off, so it is the missing permission that locks the
  // list.
  build({todo(1, QStringLiteral("Write notes"), 65536)}, true, false);
  // One item and no add row.
  ASSERT_EQ(list->numberOfRows(), 1);
  click(checkPoint(0));
  click(textPoint(0));
  click(textPoint(0), Qt::RightButton);
  QTest::mouseMove(table->viewport(), textPoint(0));
  EXPECT_FALSE(list->cellAt(0)->moreButtonShown());
  EXPECT_FALSE(editorShown());
  EXPECT_FALSE(list->writeRows(0));
  // Neither the clicks nor the drag reached the host, not even with a request for a draft.
  EXPECT_TRUE(recorder.calls.isEmpty());
  EXPECT_FALSE(list->checklist()[0]->checked);
}

TEST_F(CardCheckListTest, EditingEndedElsewhereKeepsADraftAndRestoresTheTitle) {
  build({todo(3, QStringLiteral("Plan"), 65536), todo(4, QStringLiteral("Ship"), 131072)});
  click(textPoint(0));
  ASSERT_TRUE(testsupport::spinUntil([&] { return editorShown(); }));
  QTest::keyClicks(table->editor(), QStringLiteral(" it"));
  // Pressing another row ends this edit without saving it.
  QTest::mousePress(table->viewport(), Qt::LeftButton, {}, textPoint(1));
  // The typed text is kept as a draft under the item's id while the row goes back to its stored
  // title, so nothing is lost and nothing is changed unasked.
  EXPECT_EQ(drafts, QStringList({QStringLiteral("todo:3:Plan it")}));
  EXPECT_EQ(list->cellAt(0)->text(), QStringLiteral("Plan"));
  EXPECT_EQ(list->cellAt(0)->type(), CardTodoTableCellView::kShow);
  // The press alone ended the first edit; the release completes the click that opens the editor on
  // the second row.
  QTest::mouseRelease(table->viewport(), Qt::LeftButton, {}, textPoint(1));
  ASSERT_TRUE(testsupport::spinUntil([&] { return editorShown(); }));
  // A restored draft fills the edited item's editor.
  cell->changeTodoDraft(QStringLiteral("4"), QStringLiteral("Ship it"));
  // The draft carries id 4, the item now being edited, and replaces the text in its editor.
  EXPECT_EQ(table->editor()->toPlainText(), QStringLiteral("Ship it"));
}

TEST_F(CardCheckListTest, RenderingInTwoLanguages) {
  for (const char* language : {"en", "ja"}) {
    BundleEx::setLanguage(QString::fromLatin1(language));
    const bool ja = QLatin1String(language) == QLatin1String("ja");
    build({todo(1, ja ? QStringLiteral("議事録を共有する") : QStringLiteral("Share the meeting notes"), 65536, true),
           todo(2,
                ja ? QStringLiteral("リリースノートを準備し、翻訳チームと確認してから、来週の月曜日までに公開する")
                   : QStringLiteral("Prepare the release notes, check them with the translation team and publish "
                                    "them by next Monday"),
                131072),
           todo(3, ja ? QStringLiteral("画面写真") : QStringLiteral("Screenshots"), 196608)});
    // Puts the pointer over the third row before the second one is opened for editing.
    QTest::mouseMove(table->viewport(), textPoint(2));
    int grew = 0;
    const QMetaObject::Connection counting =
        QObject::connect(cell.get(), &CardMainCellView::heightChanged, cell.get(), [&] { ++grew; });
    click(textPoint(1));
    ASSERT_TRUE(testsupport::spinUntil([&] { return editorShown(); }));
    // The editor's bar makes the cell taller; its host (the card's table) follows the size hint.
    EXPECT_GT(grew, 0);
    // The slot refers to a counter local to this round of the loop, while the cell lives until the
    // next build. The later resize could otherwise report a height to a variable that is gone.
    QObject::disconnect(counting);
    cell->resize(560, cell->sizeHint().height());
    // Every row, the add row too, is inside the table and the table inside the cell.
    const QRect addRow = table->rowRect(3);
    EXPECT_LE(addRow.bottom(), table->viewport()->height()) << addRow.bottom() << " " << table->height();
    // The table's lower edge is translated into the cell's coordinates, since the table sits
    // inside other widgets.
    EXPECT_LE(table->mapTo(cell.get(), QPoint(0, table->height())).y(), cell->height()) << cell->height();
    testsupport::saveSnapshot(cell.get(), QStringLiteral("KanbanChecklist-%1").arg(QLatin1String(language)));
    EXPECT_EQ(list->checklistLabel()->text(), foundation::localized(QStringLiteral("To Do List")));
  }
  // The language is shared by the whole process, so it is put back for the tests that follow.
  BundleEx::setLanguage(QStringLiteral("en"));
}

}  // namespace
