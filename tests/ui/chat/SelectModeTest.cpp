// Select mode of the chat base (the bar that confirms an action on ticked messages) and the two
// delete confirmations with their dialog: titles, answers, the callbacks kept and dropped, the
// window that opens only once, and renderings of the bar and the dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>

#include "TestSupport.h"
#include "core/database/records/Chat.h"
#include "core/foundation/BundleEx.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/dialogs/BVMessageConfirmViewController.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/CursorButton.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/WindowChrome.h"

namespace {

using foundation::localized;

// Each test starts with a fresh view of 700 by 500, so the positions expected below follow from
// that size. Selection, callbacks and the confirmation window are members of the view, and the
// tests read them directly.
class SelectModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    view = std::make_unique<BaseMessageViewController>();
    view->resize(700, 500);
    view->show();
    // A fatal failure here keeps the test body from running, so the tests may use the bar and its
    // buttons without checking for a loaded view.
    ASSERT_TRUE(testsupport::spinUntil([&] { return view->isViewLoaded(); }));
  }
  void TearDown() override {
    // The confirmation is a window of its own and application modal. It is closed while the view
    // still exists, because it is reached through the view, and a test that stopped halfway must
    // not leave it open over the next one.
    if (view->deleteMessageConfirmWindowController) view->deleteMessageConfirmWindowController->closeWindow();
    view.reset();
    // The language is shared by the whole process, so it goes back to English even when the
    // rendering test stops early.
    BundleEx::setLanguage(QStringLiteral("en"));
  }
  // Replaces the selection instead of adding to it, with blank records, since only their number
  // matters here. It does not touch the confirm title: a test that reads the title calls
  // updateConfirmTitle() afterwards.
  void tick(int count) {
    view->selectObjects.clear();
    for (int i = 0; i < count; ++i) view->selectObjects.append(std::make_shared<Chat>());
  }
  // Null while no confirmation is open. The pointer belongs to the present window, so it is
  // fetched anew after each request.
  BVMessageConfirmViewController* dialog() const {
    if (!view->deleteMessageConfirmWindowController) return nullptr;
    return qobject_cast<BVMessageConfirmViewController*>(
        view->deleteMessageConfirmWindowController->contentViewController());
  }
  // Titles of the boxes on offer, in the fixed order 1, 2, 3. isHidden() asks whether the box
  // itself was hidden, so the answer does not depend on the window being on screen.
  static QStringList shownBoxes(BVMessageConfirmViewController* d) {
    QStringList titles;
    for (CursorButton* box : {d->checkButton, d->checkButton2, d->checkButton3})
      if (!box->isHidden()) titles << box->attributedTitle()->text;
    return titles;
  }
  // Sends a real press and release, so the button's own click handling is tested along with the
  // handler behind it.
  static void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }

  std::unique_ptr<BaseMessageViewController> view;
};

TEST_F(SelectModeTest, TheBarLiesAlongTheBottomWithItsButtonsSymmetricAboutTheCentre) {
  ASSERT_TRUE(view->selectConfirmView);
  EXPECT_TRUE(view->selectConfirmView->isHidden());
  EXPECT_FALSE(view->messageSelecting());
  view->showSelectConfirmView({}, {}, BaseMessageViewController::kSelectDelete);
  EXPECT_TRUE(view->messageSelecting());
  // The bar is 65 high and sits on the bottom edge: 500 - 65 = 435.
  EXPECT_EQ(view->selectConfirmView->geometry(), QRect(0, 435, 700, 65));
  view->resize(500, 400);
  // Nobody asks for a new layout here; the bar has to follow the resize by itself, to 400 - 65 =
  // 335.
  EXPECT_EQ(view->selectConfirmView->geometry(), QRect(0, 335, 500, 65));
  const QRect cancel = view->selectCancelButton->geometry();
  const QRect confirm = view->selectConfirmButton->geometry();
  EXPECT_EQ(cancel.size(), QSize(108, 40));
  EXPECT_EQ(confirm.size(), QSize(108, 40));
  EXPECT_NEAR(cancel.center().y(), 65 / 2, 1);
  // QRect::right() is left + width - 1, hence the extra 1 to get the true gap of 40.
  EXPECT_EQ(confirm.left() - cancel.right() - 1, 40);
  // 250 is the middle of the 500 wide view, and 74 is half the gap plus half a button: 20 + 54.
  // The tolerance of 1 covers the whole-number centre of an even width.
  EXPECT_NEAR(cancel.center().x(), 250 - 74, 1);
  EXPECT_NEAR(confirm.center().x(), 250 + 74, 1);
  EXPECT_EQ(view->selectCancelButton->title(), localized(QStringLiteral("btn_cancel")));
  EXPECT_EQ(view->selectConfirmButton->title(), localized(QStringLiteral("btn_save")));
  EXPECT_EQ(view->selectCancelButton->style(), 1);
  EXPECT_EQ(view->selectConfirmButton->style(), 2);
}

TEST_F(SelectModeTest, TheConfirmTitleNamesTheModeAndTheTickedCount) {
  // Modes 3 and 4 share a title. Mode 5 has to stay last, because the checks after the loop go on
  // from the title it leaves.
  const struct {
    qint64 mode;
    const char* key;
  } cases[] = {{0, "forward_btn"}, {1, "Delete"},     {2, "item_msg_copy"},
               {3, "btn_create"},  {4, "btn_create"}, {5, "btn_add"}};
  tick(3);
  for (const auto& c : cases) {
    // Showing the bar again must keep the ticked rows, or the count of 3 would be lost after the
    // first round.
    view->showSelectConfirmView({}, {}, c.mode);
    view->updateConfirmTitle();
    EXPECT_EQ(view->selectConfirmButton->title(), localized(QString::fromLatin1(c.key)) + QStringLiteral(" (3)"))
        << c.mode;
  }
  // The mode is still 5 from the last round, so only the number in the title may change.
  tick(1);
  view->updateConfirmTitle();
  EXPECT_EQ(view->selectConfirmButton->title(), localized(QStringLiteral("btn_add")) + QStringLiteral(" (1)"));
  // A mode outside the table leaves the title alone.
  view->showSelectConfirmView({}, {}, 6);
  tick(4);
  // With four rows ticked a rewritten title would end in (4). The old (1) shows that neither the
  // unknown mode nor this call touched it.
  view->updateConfirmTitle();
  EXPECT_EQ(view->selectConfirmButton->title(), localized(QStringLiteral("btn_add")) + QStringLiteral(" (1)"));
}

TEST_F(SelectModeTest, ConfirmNeedsATickAndCancelEmptiesTheSelectionBeforeItsCallback) {
  int confirms = 0;
  QList<std::pair<bool, qsizetype>> cancels;  // selecting, ticked count, as the callback saw them
  view->showSelectConfirmView([&] { ++confirms; },
                              [&] {
                                // The state is recorded inside the callback, because after the
                                // click both orders of emptying and calling would look the same.
                                cancels.append({view->messageSelecting(), view->selectObjects.size()});
                              },
                              BaseMessageViewController::kSelectPost);
  // Nothing is ticked yet, so the click must not reach the callback.
  click(view->selectConfirmButton);
  EXPECT_EQ(confirms, 0);
  tick(2);
  click(view->selectConfirmButton);
  EXPECT_EQ(confirms, 1);
  // The bar stays until the action hides it.
  EXPECT_TRUE(view->messageSelecting());

  click(view->selectCancelButton);
  // One entry means one call, and {false, 0} means that the bar was down and both ticks were gone
  // when it came.
  EXPECT_EQ(cancels, (QList<std::pair<bool, qsizetype>>{{false, 0}}));
  EXPECT_FALSE(view->messageSelecting());
  // The confirm callback went with the bar; the cancel callback and the mode stay.
  EXPECT_FALSE(view->selectConfirmBlock);
  EXPECT_TRUE(view->selectCancelBlock);
  EXPECT_EQ(view->messageSelectMode, BaseMessageViewController::kSelectPost);
  // Called directly, as the button is hidden along with its bar. Selection and confirm callback
  // are both gone, so the count stays at 1.
  view->onSelectConfirmButton();
  EXPECT_EQ(confirms, 1);

  // Without a cancel callback the selection is still emptied; a later confirm does nothing.
  view->showSelectConfirmView([&] { ++confirms; }, {}, BaseMessageViewController::kSelectPost);
  tick(1);
  view->onSelectCancelButton();
  EXPECT_TRUE(view->selectObjects.isEmpty());
  view->onSelectConfirmButton();
  EXPECT_EQ(confirms, 1);
}

TEST_F(SelectModeTest, EscapeCancelsSelectModeOnlyWhileTheBarShows) {
  int cancels = 0;
  // The result tells the caller whether there was a select mode to leave; with no bar it is false
  // and nothing else happens.
  EXPECT_FALSE(view->closeSelectConfirmViewByESC());
  view->showSelectConfirmView(
      {}, [&] { ++cancels; }, BaseMessageViewController::kSelectDelete);
  tick(2);
  EXPECT_TRUE(view->closeSelectConfirmViewByESC());
  EXPECT_EQ(cancels, 1);
  EXPECT_TRUE(view->selectObjects.isEmpty());
  // The cancel callback outlives the bar, so it is the hidden bar that must keep a second Escape
  // from running it again.
  EXPECT_FALSE(view->closeSelectConfirmViewByESC());
  EXPECT_EQ(cancels, 1);
}

TEST_F(SelectModeTest, TheOneToOneConfirmationAnswersTheBoxOnlyWhileItShows) {
  QList<bool> answers;
  // No title: no box, and the answer is NO although the box was set on.
  view->showDeleteMessageConfirmWithCallback([&](bool b) { answers << b; }, QString());
  ASSERT_NE(dialog(), nullptr);
  EXPECT_TRUE(shownBoxes(dialog()).isEmpty());
  // The box is on although hidden, so the NO below can only come from its not being shown.
  EXPECT_TRUE(dialog()->checkButton->isChecked());
  EXPECT_EQ(dialog()->tittleLabel->text(), localized(QStringLiteral("Delete selected messages ?")));
  EXPECT_EQ(dialog()->upButton->style(), 0);
  EXPECT_TRUE(view->deleteMessageConfirmWindowController->closeButton()->isHidden());
  EXPECT_TRUE(view->deleteMessageConfirmWindowController->miniaturizeButton()->isHidden());
  EXPECT_TRUE(view->deleteMessageConfirmWindowController->zoomButton()->isHidden());
  EXPECT_EQ(view->deleteMessageConfirmWindowController->windowModality(), Qt::ApplicationModal);
  click(dialog()->upButton);
  EXPECT_EQ(answers, (QList<bool>{false}));
  // Window and callback are both let go once answered, which lets the next request open a window
  // of its own.
  EXPECT_FALSE(view->deleteMessageConfirmWindowController);
  EXPECT_FALSE(view->deleteMessageConfirmBlock);

  // With a title the box shows ticked; unticking it answers NO.
  const QString everyone = localized(QStringLiteral("delete_for_everyone"));
  view->showDeleteMessageConfirmWithCallback([&](bool b) { answers << b; }, everyone);
  EXPECT_EQ(shownBoxes(dialog()), QStringList{everyone});
  click(dialog()->upButton);
  view->showDeleteMessageConfirmWithCallback([&](bool b) { answers << b; }, everyone);
  click(dialog()->checkButton);
  EXPECT_FALSE(dialog()->checkButton->isChecked());
  click(dialog()->upButton);
  // In order: no box, box left ticked, box unticked by hand.
  EXPECT_EQ(answers, (QList<bool>{false, true, false}));
}

TEST_F(SelectModeTest, TheGroupConfirmationOffersOneChoiceAtMost) {
  QList<int> answers;
  // Opens a request and returns its dialog. The one before must have been answered first, since a
  // window that is still open is kept and not replaced.
  auto ask = [&](bool everyone, bool admin) {
    view->showGroupDeleteMessageConfirmWithCallback([&](int choice) { answers << choice; }, everyone, admin);
    return dialog();
  };
  const QString me = localized(QStringLiteral("delete_for_me"));
  const QString all = localized(QStringLiteral("delete_for_everyone"));
  const QString admin = localized(QStringLiteral("Admin Delete"));

  BVMessageConfirmViewController* d = ask(true, true);
  EXPECT_EQ(shownBoxes(d), (QStringList{me, all, admin}));
  EXPECT_TRUE(d->singleSelectMode());
  click(d->checkButton2);
  // Box 1 is ticked when the dialog opens; choosing another box has to untick it.
  EXPECT_FALSE(d->checkButton->isChecked());
  click(d->upButton);  // 1: for everyone

  d = ask(true, true);
  click(d->checkButton3);
  // Ticked boxes 2 and 3 at once (outside single-choice clicks) still answer admin delete.
  d->checkButton2->setChecked(true);
  click(d->upButton);  // 2

  d = ask(false, true);
  // Without the choice for everyone box 2 is hidden, and admin delete stays box 3 instead of
  // moving up.
  EXPECT_EQ(shownBoxes(d), (QStringList{me, admin}));
  click(d->checkButton);  // the only ticked choice unticked
  click(d->upButton);     // 0

  d = ask(false, false);
  EXPECT_EQ(shownBoxes(d), QStringList{me});
  // A box 3 left ticked while hidden counts as not ticked.
  d->checkButton3->setChecked(true);
  click(d->upButton);  // 0
  // 0 is the answer for deleting only for oneself and also for no box ticked, as the third request
  // shows.
  EXPECT_EQ(answers, (QList<int>{1, 2, 0, 0}));
}

TEST_F(SelectModeTest, OneWindowAtATimeAndACancelledRequestNeverRuns) {
  QStringList answered;
  view->showDeleteMessageConfirmWithCallback([&](bool) { answered << "first"; }, QString());
  // A QPointer turns null if the window is deleted, so the comparison below cannot be met by a new
  // window at the same address.
  QPointer<CustomTittleWindowController> window = view->deleteMessageConfirmWindowController;
  view->showDeleteMessageConfirmWithCallback([&](bool) { answered << "second"; }, QString());
  EXPECT_EQ(view->deleteMessageConfirmWindowController, window);
  int windows = 0;
  // Counts the windows on screen and not just the view's pointer, which would miss a second window
  // that nobody holds.
  for (QWidget* w : QApplication::topLevelWidgets())
    windows += qobject_cast<CustomTittleWindowController*>(w) && w->isVisible() ? 1 : 0;
  EXPECT_EQ(windows, 1);
  click(dialog()->downButton);
  EXPECT_FALSE(view->deleteMessageConfirmWindowController);
  // Cancelling drops the first request as well as the second.
  EXPECT_TRUE(answered.isEmpty());

  view->showDeleteMessageConfirmWithCallback([&](bool) { answered << "third"; }, QString());
  click(dialog()->upButton);
  EXPECT_EQ(answered, QStringList{"third"});

  // Closed by a window-closing key rather than its buttons: forgotten like cancel.
  view->showDeleteMessageConfirmWithCallback([&](bool) { answered << "closed"; }, QString());
  view->deleteMessageConfirmWindowController->closeWindow();
  EXPECT_FALSE(view->deleteMessageConfirmWindowController);
  view->showDeleteMessageConfirmWithCallback([&](bool) { answered << "after"; }, QString());
  ASSERT_NE(dialog(), nullptr);
  click(dialog()->upButton);
  // "closed" is missing: its callback did not stay behind to be run by the next answer.
  EXPECT_EQ(answered, (QStringList{"third", "after"}));
}

// Saves pictures for viewing and compares no pixels. Each dialog is closed with its cancel button
// before the next request, which would otherwise find the old window still open.
TEST_F(SelectModeTest, Renderings) {
  for (const char* language : {"en", "my", "ja"}) {
    // Set before the dialog is opened, so that its texts are looked up in this language.
    BundleEx::setLanguage(QString::fromLatin1(language));
    const QString suffix = QStringLiteral("-") + QString::fromLatin1(language);
    view->showDeleteMessageConfirmWithCallback([](bool) {}, localized(QStringLiteral("delete_for_everyone")));
    testsupport::spinFor(50);
    testsupport::saveSnapshot(view->deleteMessageConfirmWindowController, QStringLiteral("confirm-one") + suffix);
    click(dialog()->downButton);
    view->showGroupDeleteMessageConfirmWithCallback([](int) {}, true, true);
    click(dialog()->checkButton2);
    testsupport::spinFor(50);
    testsupport::saveSnapshot(view->deleteMessageConfirmWindowController, QStringLiteral("confirm-three") + suffix);
    click(dialog()->downButton);
  }
  // Back to English before updateConfirmTitle() looks up the title for the picture of the bar.
  BundleEx::setLanguage(QStringLiteral("en"));
  view->showSelectConfirmView({}, {}, BaseMessageViewController::kSelectDelete);
  tick(3);
  view->updateConfirmTitle();
  testsupport::spinFor(50);
  testsupport::saveSnapshot(view.get(), QStringLiteral("select-bar"));
}

}  // namespace
