// The label window against the emulator with Qt Test events: ticking and Done, the card's own
// labels, the search, creating with the editor and its name limit, editing and deleting through
// the row menu, a refused save, live label events, and Cancel.
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "BoardTagTestFixture.h"
#include "core/foundation/NotificationNames.h"
#include "platform/NotificationCenter.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/kanban/ColorCollectionViewItem.h"
#include "ui/shell/PopupAlertViewController.h"
#include "ui/shell/PopupAlertWindowController.h"

namespace labeltest {
namespace {

QString text(const char* key) {
  return foundation::localized(QString::fromLatin1(key));
}

QJsonArray fourLabels() {
  return {QJsonObject{{"title", "Urgent"}, {"color", 5}}, QJsonObject{{"title", "Later"}, {"color", 3}},
          QJsonObject{{"title", "Not urgent"}, {"color", 19}}, QJsonObject{{"title", "Design"}, {"color", 14}}};
}

TEST_F(LabelWindowTest, TicksInTickingOrderCardLabelsAndDone) {
  const QList<qint64> ids = seedLabels(fourLabels());
  // The card carries Design; the opener also names a label the kanban no longer has.
  open({ids.at(3)}, {999999});
  EXPECT_EQ(shown(), (QStringList{"Not urgent", "Design", "Urgent", "Later"}));
  EXPECT_EQ(view->selectedTagIds(), (QList<qint64>{999999, ids.at(3)}));
  EXPECT_TRUE(view->tagTableView()->cellAt(rowOf("Design"))->isSelected());
  EXPECT_FALSE(view->tagTableView()->cellAt(rowOf("Later"))->isSelected());

  // Untick the card's label, tick Later, Urgent, then Not urgent, untick Urgent.
  for (const char* title : {"Design", "Later", "Urgent", "Not urgent", "Urgent"}) clickRow(QString::fromLatin1(title));
  EXPECT_EQ(view->tagTableView()->cellAt(rowOf("Later"))->checkImageName(), BoardTagTableCellView::kCheckOnImage);
  EXPECT_EQ(view->tagTableView()->cellAt(rowOf("Urgent"))->checkImageName(), BoardTagTableCellView::kCheckOffImage);
  QTest::mouseClick(view->saveButton(), Qt::LeftButton);
  ASSERT_EQ(done.reports.size(), 1);
  EXPECT_EQ(done.reports.last(), (QStringList{"Later", "Not urgent"}));
  EXPECT_EQ(done.from, view);
  EXPECT_TRUE(window->isVisible()) << "the delegate closes the window";

  // Nothing ticked reports an empty list; a click below the rows changes nothing.
  clickRow("Later");
  clickRow("Not urgent");
  const QRect last = rowRect(3);
  QTest::mouseClick(view->tagTableView()->viewport(), Qt::LeftButton, Qt::NoModifier, last.center() + QPoint(0, 64));
  QTest::mouseClick(view->saveButton(), Qt::LeftButton);
  EXPECT_EQ(done.reports.last(), QStringList{});

  // closeVC closes as Cancel does, then runs the completion.
  view->closeVC();
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(closed, 1);
}

TEST_F(LabelWindowTest, SearchFiltersByTitleIgnoringCaseAndTicksSurviveIt) {
  seedLabels(fourLabels());
  open();
  type(view->searchTextField(), "URG");
  EXPECT_TRUE(view->searching());
  EXPECT_FALSE(view->searchClearButton()->isHidden());
  EXPECT_EQ(shown(), (QStringList{"Not urgent", "Urgent"}));
  clickRow("Urgent");
  // Return is swallowed and keeps the filter.
  QTest::keyClick(view->searchTextField(), Qt::Key_Return);
  EXPECT_EQ(shown(), (QStringList{"Not urgent", "Urgent"}));
  // Esc clears the search.
  QTest::keyClick(view->searchTextField(), Qt::Key_Escape);
  EXPECT_FALSE(view->searching());
  EXPECT_TRUE(view->searchTextField()->text().isEmpty());
  EXPECT_TRUE(view->searchClearButton()->isHidden());
  EXPECT_EQ(shown().size(), 4);
  clickRow("Design");
  // A search without a match shows nothing; the clear button ends it.
  type(view->searchTextField(), "zzz");
  EXPECT_TRUE(shown().isEmpty());
  // Done reports every ticked label, shown by the search or not.
  QTest::mouseClick(view->saveButton(), Qt::LeftButton);
  EXPECT_EQ(done.reports.last(), (QStringList{"Urgent", "Design"}));
  QTest::mouseClick(view->searchClearButton(), Qt::LeftButton);
  EXPECT_EQ(shown().size(), 4);
  QTest::mouseClick(view->saveButton(), Qt::LeftButton);
  EXPECT_EQ(done.reports.last(), (QStringList{"Urgent", "Design"}));
}

TEST_F(LabelWindowTest, NewLabelTakesTheSearchTextAndIsCreatedWithTheChosenColour) {
  seedLabels(fourLabels());
  open();
  type(view->searchTextField(), "Ideas");
  QTest::mouseClick(view->createTagButton(), Qt::LeftButton);
  ASSERT_TRUE(view->editorOpen());
  EXPECT_FALSE(view->editBoardTag());
  EXPECT_EQ(view->editTagTextView()->toPlainText(), QStringLiteral("Ideas"));
  EXPECT_EQ(view->editTagColor(), 19);
  EXPECT_TRUE(view->colorItems().at(0)->isCurrentCover());
  EXPECT_EQ(view->saveEditTagButton()->text(), text("btn_create"));
  EXPECT_EQ(view->nameCountLabel()->text(), QStringLiteral("5/60"));
  EXPECT_TRUE(view->editTagTextView()->hasFocus());

  // The swatch at display position 1 is colour 14.
  QTest::mouseClick(view->colorItems().at(1), Qt::LeftButton);
  EXPECT_EQ(view->editTagColor(), DefaultStyle::getKanbanCardColorIndex(1));
  EXPECT_TRUE(view->colorItems().at(1)->isCurrentCover());
  EXPECT_FALSE(view->colorItems().at(0)->isCurrentCover());
  QTest::mouseClick(view->saveEditTagButton(), Qt::LeftButton);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !view->editorOpen(); }, 20000));
  ASSERT_TRUE(settled());
  EXPECT_EQ(served().value("Ideas"), 14);
  // The reload arrived while the search is on: it is filtered again.
  EXPECT_EQ(shown(), QStringList{"Ideas"});

  // An empty name is not saved; a name of spaces is saved as typed.
  QTest::keyClick(view->searchTextField(), Qt::Key_Escape);
  QTest::mouseClick(view->createTagButton(), Qt::LeftButton);
  const qsizetype requests = emulator->requests(tagPath()).size();
  QTest::mouseClick(view->saveEditTagButton(), Qt::LeftButton);
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(emulator->requests(tagPath()).size(), requests);
  EXPECT_TRUE(view->editorOpen());
  type(view->editTagTextView(), "   ");
  QTest::mouseClick(view->saveEditTagButton(), Qt::LeftButton);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !view->editorOpen(); }, 20000));
  ASSERT_TRUE(settled());
  EXPECT_TRUE(served().contains("   "));
}

TEST_F(LabelWindowTest, TheNameStopsAtSixtyUnitsWithoutSplittingACharacter) {
  seedLabels(fourLabels());
  open();
  QTest::mouseClick(view->createTagButton(), Qt::LeftButton);
  QPlainTextEdit* name = view->editTagTextView();
  type(name, QString(60, QLatin1Char('a')));
  EXPECT_EQ(view->nameCountLabel()->text(), QStringLiteral("60/60"));
  type(name, "b");
  EXPECT_EQ(name->toPlainText(), QString(60, QLatin1Char('a')));
  QTest::keyClick(name, Qt::Key_Backspace);
  EXPECT_EQ(view->nameCountLabel()->text(), QStringLiteral("59/60"));

  // A paste past the limit keeps what fits, in whole characters: 45 + 30 gives 60.
  name->clear();
  type(name, QString(45, QLatin1Char('x')));
  QGuiApplication::clipboard()->setText(QString(30, QLatin1Char('y')));
  QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(name->toPlainText(), QString(45, QLatin1Char('x')) + QString(15, QLatin1Char('y')));
  EXPECT_EQ(view->nameCountLabel()->text(), QStringLiteral("60/60"));
  // An emoji (two units) that would end one unit past the limit is left out whole.
  name->clear();
  type(name, QString(59, QLatin1Char('x')));
  QGuiApplication::clipboard()->setText(QStringLiteral("\U0001F600"));
  QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(name->toPlainText(), QString(59, QLatin1Char('x')));

  // The editor's cancel closes it without saving.
  const qsizetype requests = emulator->requests(tagPath()).size();
  QTest::mouseClick(view->cancelEditTagButton(), Qt::LeftButton);
  EXPECT_FALSE(view->editorOpen());
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(emulator->requests(tagPath()).size(), requests);
}

TEST_F(LabelWindowTest, EditAndDeleteThroughTheRowMenu) {
  seedLabels(fourLabels());
  open();
  // Edit from the more button.
  QMenu* menu = openMenu("Later");
  QAction* edit = entry(menu, "btn_edit");
  ASSERT_TRUE(edit);
  ASSERT_TRUE(entry(menu, "Delete Label"));
  edit->trigger();
  menu->close();
  ASSERT_TRUE(view->editorOpen());
  ASSERT_TRUE(view->editBoardTag());
  EXPECT_EQ(view->editBoardTag()->title, QStringLiteral("Later"));
  EXPECT_EQ(view->editTagColor(), 3);
  EXPECT_TRUE(view->colorItems().at(18)->isCurrentCover());
  EXPECT_EQ(view->saveEditTagButton()->text(), text("btn_save"));
  QTest::keyClick(view->editTagTextView(), Qt::Key_End);
  type(view->editTagTextView(), " on");
  QTest::mouseClick(view->colorItems().at(0), Qt::LeftButton);
  QTest::mouseClick(view->saveEditTagButton(), Qt::LeftButton);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !view->editorOpen(); }, 20000));
  ASSERT_TRUE(settled());
  EXPECT_EQ(served().value("Later on"), 19);
  EXPECT_FALSE(served().contains("Later"));
  EXPECT_EQ(shown(), (QStringList{"Later on", "Not urgent", "Design", "Urgent"}));

  // Delete from the right-click menu asks first; "no" keeps the label, "yes" deletes it.
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes);
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, rowRect(rowOf("Design")).center(),
                                 view->tagTableView()->viewport()->mapToGlobal(rowRect(rowOf("Design")).center()));
    QCoreApplication::sendEvent(view->tagTableView()->viewport(), &rightClick);
    QAction* remove = entry(view->rowMenu(), "Delete Label");
    ASSERT_TRUE(remove);
    remove->trigger();
    view->rowMenu()->close();
    auto* alert = qobject_cast<PopupAlertWindowController*>(view->alertWindowController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->contentViewController()->type(), PopupAlertViewController::kAlertTypeDelete);
    QTest::mouseClick(yes ? alert->contentViewController()->yesButton() : alert->contentViewController()->noButton(),
                      Qt::LeftButton);
    ASSERT_TRUE(settled());
    ASSERT_TRUE(testsupport::spinUntil([&] { return shown().contains("Design") != yes; }, 20000));
    EXPECT_EQ(served().contains("Design"), !yes);
  }
  EXPECT_TRUE(view->alerts.isEmpty());
}

TEST_F(LabelWindowTest, ARefusedSaveKeepsTheEditorOpenAndShowsTheText) {
  seedLabels(fourLabels());
  open();
  QTest::mouseClick(view->createTagButton(), Qt::LeftButton);
  type(view->editTagTextView(), "Overflow");
  emulator->control(QStringLiteral("board.refuseNext"), QJsonObject{{"op", "POST /tag"}, {"status", 803}});
  QTest::mouseClick(view->saveEditTagButton(), Qt::LeftButton);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !view->alerts.isEmpty(); }, 20000));
  ASSERT_TRUE(settled());
  EXPECT_EQ(view->alerts, QStringList{text("limit exceeded")});
  EXPECT_TRUE(view->editorOpen());
  EXPECT_EQ(view->editTagTextView()->toPlainText(), QStringLiteral("Overflow"));
  EXPECT_EQ(shown().size(), 4);
}

TEST_F(LabelWindowTest, LabelEventsOfThisKanbanReloadTheList) {
  seedLabels(fourLabels());
  open();
  const auto post = [&](const QVariantMap& payload) {
    platform::NotificationCenter::defaultCenter().post(foundation::kKanbanWebSocketNotification,
                                                       QVariantMap{{"payload", payload}});
    ASSERT_TRUE(settled());
  };
  const qint64 own = kanban->kanbanId.value_or(-1);
  const qsizetype before = emulator->requests(tagPath()).size();
  post({{"remoteControlType", 414}, {"kanbanId", own + 1}, {"timestamp", 1}});
  post({{"remoteControlType", 410}, {"kanbanId", own}});
  post({{"remoteControlType", 414}});
  EXPECT_EQ(emulator->requests(tagPath()).size(), before);
  for (const int type : {405, 414, 419}) post({{"remoteControlType", QString::number(type)}, {"kanbanId", own}});
  EXPECT_EQ(emulator->requests(tagPath()).size(), before + 3);

  // Another showing loads again and takes the opener's new selection.
  window->hide();
  view->setSelectedTagIds({});
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  ASSERT_TRUE(settled());
  EXPECT_EQ(emulator->requests(tagPath()).size(), before + 4);
  EXPECT_TRUE(view->selectedTagIds().isEmpty());
}

}  // namespace
}  // namespace labeltest
