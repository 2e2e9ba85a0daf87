// Chats in windows of their own: opening and raising them, their titles, the tip in the right
// pane and its two buttons, windows closing one by one, all at once, and with every pop-up.
#include <QApplication>
#include <QLabel>

#include "ChatNavigationTestSupport.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "ui/foundation/CursorButton.h"
#include "ui/shell/ResizableCustomTittleWindowController.h"

namespace chatnavtest {
namespace {

// Moves chats between the main view's right pane and windows of their own, and checks who owns the
// chat view at each step. The main view keeps two parallel lists, windowsArray and roomArray: the
// window at index i shows the room at index i, and opening or closing must change both together.
// While a chat has its own window, choosing it in the main view shows a tip in the pane instead,
// and from there the chat can be fetched back or its window raised. Raising needs real window
// activation, so those tests wait for the window system.
class SeperatedWindowTest : public ChatNavigationTest {
 protected:
  void TearDown() override {
    BundleEx::setLanguage(QStringLiteral("en"));
    ChatNavigationTest::TearDown();
  }
  // The index must be valid. The pointer is only good while the window is open, so tests that look
  // beyond its closing keep a QPointer.
  CustomTittleWindowController* windowAt(int index) const { return view->windowsArray().at(index); }
  // Activation is granted by the window system some time after it is asked for, so it can't be
  // checked at once.
  bool waitActive(QWidget* w) { return QTest::qWaitForWindowActive(w); }
};

TEST_F(SeperatedWindowTest, TheShownChatMovesToANewViewInItsOwnWindowAndTheTipTakesThePane) {
  openWindow();
  const ChatRoomPtr alice = makeRoom(QStringLiteral("alice"));
  view->goToChatRoom(ChatListRow(alice), false);
  ASSERT_TRUE(waitShown(alice));
  // Held weakly so that the test can see the pane's view being destroyed once the chat has moved.
  QPointer<IMViewController> paneChat = shownChat();

  // With false a window is opened if the chat has none. The test on raising windows covers true,
  // which opens nothing and only raises a window that is already there.
  view->openInNewWindow(ChatListRow(alice), false);
  ASSERT_EQ(view->windowsArray().size(), 1);
  ASSERT_EQ(view->roomArray().size(), 1);
  CustomTittleWindowController* separate = windowAt(0);
  EXPECT_TRUE(qobject_cast<ResizableCustomTittleWindowController*>(separate));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(separate));
  EXPECT_EQ(separate->windowTitle(), alice->ownContact->searchKey());
  // The name goes into the system's window title only; the text of the custom title band stays
  // empty.
  EXPECT_EQ(separate->titleStr(), QStringLiteral(""));
  // This is the size for a chat with no remembered geometry.
  EXPECT_EQ(separate->size(), QSize(502, 700));
  auto* windowChat = qobject_cast<IMViewController*>(separate->contentViewController());
  ASSERT_TRUE(windowChat);
  // The window gets a chat view of its own, while the room object behind it is the same one.
  EXPECT_NE(windowChat, paneChat.data());
  EXPECT_EQ(windowChat->roomInfo, alice);
  EXPECT_TRUE(windowChat->seperatedInWindow());
  EXPECT_EQ(windowChat->delegate(), static_cast<BaseMessageViewControllerDelegate*>(view.data()));

  // The pane's own view went; the tip stands for the room.
  ASSERT_TRUE(testsupport::spinUntil([&] { return !paneChat; }));
  EXPECT_TRUE(tipShown());
  ASSERT_TRUE(view->seperatedWindowTipViewController()->currentChatRoom());
  EXPECT_EQ(chatlist::rowRoom(*view->seperatedWindowTipViewController()->currentChatRoom()), alice);
  // The tip stands for alice, yet the pane must not count as showing her chat.
  EXPECT_FALSE(view->isRightViewController(ChatListRow(alice)));

  // Again, from the chat's menu: no second window.
  platform::NotificationCenter::defaultCenter().post(mainwindow::kSeperatedWindowNotification,
                                                     QVariant::fromValue(alice));
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(view->windowsArray().size(), 1);
  EXPECT_EQ(windowAt(0), separate);
}

TEST_F(SeperatedWindowTest, WindowsAreTitledWithTheRoomsNameAndAnotherRoomLeavesThePaneAlone) {
  openWindow();
  const ChatRoomPtr alice = makeRoom(QStringLiteral("alice"));
  view->goToChatRoom(ChatListRow(alice), false);
  ASSERT_TRUE(waitShown(alice));
  // Kept to prove that opening windows for other rooms doesn't replace the pane's widget.
  QWidget* pane = view->rightViewController();

  const ChatRoomPtr bob = makeRoom(QStringLiteral("bob"));
  struct Case {
    ChatListRow room;
    QString title;
  };
  const std::vector<Case> cases = {
      {ChatListRow(bob), bob->ownContact->searchKey()},
      {ChatListRow(group(7, QStringLiteral("Design team"))), QStringLiteral("Design team")},
      {ChatListRow(broadcast(4, QStringLiteral("قائمة البث"))), QStringLiteral("قائمة البث")}};
  // Windows are appended in the order of opening, so `cases[i]` can be checked against index i of
  // both lists.
  for (const Case& c : cases) view->openInNewWindow(c.room, false);
  ASSERT_EQ(view->windowsArray().size(), static_cast<qsizetype>(cases.size()));
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(windowAt(static_cast<int>(i))->windowTitle(), cases[i].title);
    EXPECT_TRUE(chatlist::sameChat(view->roomArray().at(static_cast<int>(i)), cases[i].room));
  }
  EXPECT_EQ(view->rightViewController(), pane);
  // Four chats are open by now, one in the pane and three in windows; the list holds two entries,
  // and both were made for a window.
  ASSERT_EQ(chatViewsMade.size(), 2u);
  EXPECT_TRUE(chatViewsMade.at(0).separated);
  EXPECT_TRUE(chatViewsMade.at(1).separated);

  // A room is found by the records' own equality: another object of the same group.
  EXPECT_EQ(view->indexOfSeperatedRoom(ChatListRow(group(7, QString()))), 1);
  // -1 is the answer for a room without a window. Group 7 was opened second, hence index 1 above.
  EXPECT_EQ(view->indexOfSeperatedRoom(ChatListRow(group(70, QString()))), -1);
}

TEST_F(SeperatedWindowTest, ChoosingAChatWithAWindowShowsTheTipAndRaisesTheWindowOnlyWhenAsked) {
  openWindow();
  const ChatRoomPtr alice = makeRoom(QStringLiteral("alice"));
  const ChatRoomPtr bob = makeRoom(QStringLiteral("bob"));
  view->openInNewWindow(ChatListRow(alice), false);
  CustomTittleWindowController* separate = windowAt(0);
  ASSERT_TRUE(waitActive(separate));
  view->goToChatRoom(ChatListRow(bob), false);
  ASSERT_TRUE(waitShown(bob));
  // The main window has to be in front first; if the separate window were still active, the checks
  // for raising it would pass without anything being raised.
  window->activateWindow();
  ASSERT_TRUE(waitActive(window.get()));

  // From the chat list: the tip, the main window stays in front.
  view->chatroomOrGroupDidSelect(ChatListRow(alice));
  EXPECT_TRUE(tipShown());
  // Gives a mistaken raise time to happen before the test checks that the main window is still
  // active.
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(QApplication::activeWindow(), window.get());
  // A double click on a chat without a window opens none.
  view->openInNewWindow(ChatListRow(bob), true);
  EXPECT_EQ(view->windowsArray().size(), 1);
  // Asked to raise it: the window comes to the front.
  view->goToChatRoom(ChatListRow(alice), true);
  ASSERT_TRUE(waitActive(separate));
  // A double click on the chat with a window raises it too.
  window->activateWindow();
  ASSERT_TRUE(waitActive(window.get()));
  view->openInNewWindow(ChatListRow(alice), true);
  ASSERT_TRUE(waitActive(separate));
  // Raising reuses the window, so the count hasn't moved from one.
  EXPECT_EQ(view->windowsArray().size(), 1);
}

TEST_F(SeperatedWindowTest, TheTipsButtonsBringTheWindowsOwnChatBackOrRaiseTheWindow) {
  openWindow();
  const ChatRoomPtr alice = makeRoom(QStringLiteral("alice"));
  view->openInNewWindow(ChatListRow(alice), false);
  QPointer<CustomTittleWindowController> separate = windowAt(0);
  // Taken before the click, because the window can't be asked for its content once it is gone.
  QPointer<QWidget> windowChat = separate->contentViewController();
  view->goToChatRoom(ChatListRow(alice), false);
  ASSERT_TRUE(tipShown());
  SeperatedWindowTipViewController* tip = view->seperatedWindowTipViewController();
  testsupport::saveSnapshot(window.get(), QStringLiteral("SeperatedWindow-tip-en"));

  // Puts the main window in front again, so that the click below has something to change.
  window->activateWindow();
  ASSERT_TRUE(waitActive(window.get()));
  QTest::mouseClick(tip->showWindowsButton(), Qt::LeftButton);
  ASSERT_TRUE(waitActive(separate));
  EXPECT_EQ(view->windowsArray().size(), 1);

  QTest::mouseClick(tip->showHereButton(), Qt::LeftButton);
  // The very view of the window, with its state, fills the pane; the window is gone.
  EXPECT_EQ(view->rightViewController(), windowChat.data());
  ASSERT_TRUE(windowChat);
  // The new parent is what keeps the chat view alive: a widget still parented inside the window
  // would be deleted with it.
  EXPECT_EQ(windowChat->parentWidget(), view->rightContainerView());
  // Both lists are empty as soon as the click returns, even though the window object itself may be
  // destroyed later.
  EXPECT_TRUE(view->windowsArray().isEmpty());
  EXPECT_TRUE(view->roomArray().isEmpty());
  EXPECT_FALSE(tip->isVisible());
  ASSERT_TRUE(testsupport::spinUntil([&] { return !separate; }));
  // Checked a second time now that the window is really destroyed, which is when a view still
  // owned by it would have died too.
  ASSERT_TRUE(windowChat);
  EXPECT_TRUE(windowChat->isVisible());

  // The tip's room without a window any more: nothing happens.
  QTest::mouseClick(tip->showHereButton(), Qt::LeftButton);
  EXPECT_EQ(view->rightViewController(), windowChat.data());
}

TEST_F(SeperatedWindowTest, ClosingAWindowBringsItsChatBackOnlyWhileTheTipStandsForIt) {
  openWindow();
  const ChatRoomPtr alice = makeRoom(QStringLiteral("alice"));
  const ChatRoomPtr bob = makeRoom(QStringLiteral("bob"));
  view->openInNewWindow(ChatListRow(alice), false);
  view->openInNewWindow(ChatListRow(bob), false);
  // Alice's window was opened first, so it has index 0, and it keeps that index when bob's at 1 is
  // closed.
  QPointer<QWidget> aliceChat = windowAt(0)->contentViewController();

  // The pane shows another chat: closing bob's window changes nothing there.
  const ChatRoomPtr carol = makeRoom(QStringLiteral("carol"));
  view->goToChatRoom(ChatListRow(carol), false);
  ASSERT_TRUE(waitShown(carol));
  // Stands for the pane's content before the closing; the same pointer afterwards means that the
  // pane was left alone.
  QWidget* carolChat = view->rightViewController();
  windowAt(1)->closeWindow();
  EXPECT_EQ(view->windowsArray().size(), 1);
  EXPECT_EQ(view->rightViewController(), carolChat);

  // The tip stands for alice: closing her window brings her chat view back.
  view->goToChatRoom(ChatListRow(alice), false);
  ASSERT_TRUE(tipShown());
  // This time the title bar's button is used instead of closeWindow(), so both ways of closing are
  // covered.
  QTest::mouseClick(windowAt(0)->closeButton(), Qt::LeftButton);
  EXPECT_TRUE(view->windowsArray().isEmpty());
  EXPECT_TRUE(view->roomArray().isEmpty());
  ASSERT_TRUE(aliceChat);
  EXPECT_EQ(view->rightViewController(), aliceChat.data());
}

TEST_F(SeperatedWindowTest, AChatsWindowComesBackAtTheSizeAndPlaceItHadAndAnotherChatsAtItsOwn) {
  openWindow();
  const ChatRoomPtr dora = makeRoom(QStringLiteral("dora"));
  view->openInNewWindow(ChatListRow(dora), false);
  ASSERT_EQ(view->windowsArray().size(), 1);
  CustomTittleWindowController* first = windowAt(0);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(first));
  // Differs from the starting 502 x 700 in size and is placed explicitly, so finding it again
  // can't be chance.
  const QRect had(30, 20, 560, 640);
  first->setGeometry(had);
  // The window system may apply a geometry late; closing before that could record the old one.
  ASSERT_TRUE(testsupport::spinUntil([&] { return first->geometry() == had; }));
  first->closeWindow();
  ASSERT_TRUE(view->windowsArray().isEmpty());

  view->openInNewWindow(ChatListRow(dora), false);
  ASSERT_EQ(view->windowsArray().size(), 1);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(windowAt(0)));
  // The geometry outlives the window object, which was closed above, and is found again for the
  // same chat.
  EXPECT_EQ(windowAt(0)->geometry(), had);
  const ChatRoomPtr emil = makeRoom(QStringLiteral("emil"));
  view->openInNewWindow(ChatListRow(emil), false);
  ASSERT_EQ(view->windowsArray().size(), 2);
  // Emil's first window has the starting size, not dora's 560 x 640: the geometry is remembered
  // per chat, not as the last one used.
  EXPECT_EQ(windowAt(1)->size(), QSize(502, 700));
}

TEST_F(SeperatedWindowTest, ClosingByIndexAndAllAtOnceEmptiesBothListsEvenForHiddenWindows) {
  openWindow();
  for (const char* peer : {"a", "b", "c"})
    view->openInNewWindow(ChatListRow(makeRoom(QString::fromLatin1(peer))), false);
  ASSERT_EQ(view->windowsArray().size(), 3);
  // A copy, because the view's own list shrinks as windows close while the test still needs to
  // look at each of them.
  QList<QPointer<CustomTittleWindowController>> windows = view->windowsArray();
  // A window off screen reports no closing; it still leaves the lists.
  windows.at(1)->hide();
  // With three windows the valid indexes are 0 to 2. One step outside on either side must be
  // ignored, leaving the count at three.
  view->closeSeperatedWindowByIndex(-1);
  view->closeSeperatedWindowByIndex(3);
  EXPECT_EQ(view->windowsArray().size(), 3);
  // Removes the hidden window in the middle, so a and c remain.
  view->closeSeperatedWindowByIndex(1);
  EXPECT_EQ(view->windowsArray().size(), 2);
  EXPECT_EQ(view->roomArray().size(), 2);
  view->openInNewWindow(ChatListRow(makeRoom(QStringLiteral("d"))), false);
  // Taken again after the change: the lists now hold a, c and d. Hiding the first makes the
  // closing of all meet a hidden window before the visible ones.
  windows = view->windowsArray();
  windows.at(0)->hide();

  view->closeAllSperatedWindows();
  EXPECT_TRUE(view->windowsArray().isEmpty());
  EXPECT_TRUE(view->roomArray().isEmpty());
  // Called outside any event, the windows' deferred deletion waits for this.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // Leaving the lists isn't enough; each of the three windows must also have been destroyed.
  EXPECT_TRUE(std::all_of(windows.begin(), windows.end(), [](const auto& w) { return !w; }));
}

TEST_F(SeperatedWindowTest, ClosingEveryPopupClosesTheAlertTheSettingsTheFeatureAndTheSeparateWindows) {
  std::vector<QString> calls;
  // These callbacks stand in for the settings and feature windows and note the order in which they
  // are called.
  MainViewController::FeatureWindows features;
  features.closeSettingWindow = [&](MainViewController*) { calls.push_back(QStringLiteral("settings")); };
  features.closeFeatureWindows = [&](MainViewController* host) {
    // The separate windows are still open here: they close last.
    calls.push_back(QStringLiteral("features, windows open: %1").arg(host->windowsArray().size()));
  };
  // Registered on the class, not on one view, and done before the window is made.
  MainViewController::setFeatureWindows(features);
  openWindow();
  view->openInNewWindow(ChatListRow(makeRoom(QStringLiteral("a"))), false);
  view->openInNewWindow(ChatListRow(group(3, QStringLiteral("G"))), false);
  view->showAlert(QStringLiteral("Something"));
  // The pop-up may appear only after showAlert has returned, so its controller is waited for.
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->popupWindowController(); }));
  QPointer<QWidget> popup = view->popupWindowController();
  ASSERT_TRUE(popup->isVisible());
  view->openInNewWindow(ChatListRow(broadcast(5, QStringLiteral("B"))), false);
  ASSERT_EQ(view->windowsArray().size(), 3);

  view->closeAllPopupWindow();
  // The recorded count proves the order: settings first, then features while all three separate
  // windows are still open, and those windows last.
  EXPECT_EQ(calls, (std::vector<QString>{QStringLiteral("settings"), QStringLiteral("features, windows open: 3")}));
  EXPECT_FALSE(view->popupWindowController());
  // The pop-up may be either deleted or just hidden; the weak pointer allows for both.
  EXPECT_TRUE(!popup || !popup->isVisible());
  EXPECT_TRUE(view->windowsArray().isEmpty());

  // The main view going off screen does the same.
  view->openInNewWindow(ChatListRow(makeRoom(QStringLiteral("b"))), false);
  // Emptied so that the two calls counted below come from hiding the main window alone.
  calls.clear();
  window->hide();
  EXPECT_EQ(calls.size(), 2u);
  EXPECT_TRUE(view->windowsArray().isEmpty());
}

TEST_F(SeperatedWindowTest, TheTipInALongLanguage) {
  // Must come before openWindow, so that the tip's texts are made in this language.
  BundleEx::setLanguage(QStringLiteral("my"));
  openWindow();
  const ChatRoomPtr alice = makeRoom(QStringLiteral("alice"));
  view->openInNewWindow(ChatListRow(alice), false);
  view->goToChatRoom(ChatListRow(alice), false);
  ASSERT_TRUE(tipShown());
  SeperatedWindowTipViewController* tip = view->seperatedWindowTipViewController();
  EXPECT_EQ(tip->tipLabel()->text(), foundation::localized(mainwindow::kSeperatedTipText));
  // Guards against a missing translation, where the check above would compare the key with itself.
  EXPECT_NE(tip->tipLabel()->text(), mainwindow::kSeperatedTipText);
  // Neither button cuts its title: the gradient one shows it in its label, the white one draws
  // it itself.
  QLabel* label = tip->showWindowsButton()->existingLabel();
  ASSERT_TRUE(label);
  // The label must be at least as wide as its text would be on one line in its own font.
  EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
  CursorButton* here = tip->showHereButton();
  // This button has no label to measure, so the width is worked out from the font in its
  // attributed title, which therefore has to be set.
  EXPECT_GE(here->width(),
            QFontMetrics(*here->attributedTitle()->font).horizontalAdvance(here->attributedTitle()->text));
  testsupport::saveSnapshot(window.get(), QStringLiteral("SeperatedWindow-tip-my"));
}

}  // namespace
}  // namespace chatnavtest
