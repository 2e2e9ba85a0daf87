// Hot keys of the conversation's own window, Esc closing one layer at a time, and the bubble
// width following the view and the posts side list.
#include <QApplication>
#include <QDateTime>
#include <QKeyEvent>

#include "../chat/ViewKeyCases.h"
#include "IMViewTestSupport.h"
#include "core/foundation/NotificationNames.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "ui/capture/ScreenRegionCapture.h"
#include "ui/chat/ChatPostList.h"
#include "ui/im/IMViewQuoteEdit.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {

using imtest::IMViewTest;

class IMViewKeys : public IMViewTest {
 protected:
  // Every operation logs its name; the layers report whether they were open and close.
  IMViewController::Later keyHooks() {
    IMViewController::Later l;
    l.showSearchView = [this](IMViewController&, bool member) { log << (member ? "searchMember" : "search"); };
    l.closeBaseLayersByESC = [this](IMViewController&) { return std::exchange(searchOpen, false); };
    chatcompose::SuggestStrip strip;
    strip.hide = [this](BaseMessageViewController&) { return std::exchange(suggestionsOpen, false); };
    chatcompose::setSuggestStrip(strip);
    return l;
  }
  // Up puts the last own message into the edit bar; the bar is closed again for the next key.
  void noteEditing() {
    IMViewController* vc = shownView();
    if (!vc || vc->editingMode != 3) return;
    log << QStringLiteral("editLast");
    vc->quoteEdit().selectMessageViewOnCloseButton();
  }
  // One own text of today, so the view has a last row to edit.
  void addOwnText() {
    roomtest::Msg own;
    own.room = roomId;
    own.owner = accountName;
    own.time = QDateTime::currentSecsSinceEpoch();
    own.serverTime = own.time;
    own.globalId = 77;
    addMessage(own);
  }
  // The view alone in a titled window that is the active one.
  CustomTittleWindowController& ownWindow() {
    window = std::make_unique<CustomTittleWindowController>(QString());
    window->setContentViewController(view.release());
    window->resize(800, 600);
    window->show();
    QApplication::setActiveWindow(window.get());
    EXPECT_TRUE(testsupport::spinUntil([&] { return QApplication::activeWindow() == window.get(); }));
    return *window;
  }
  IMViewController* shownView() {
    return qobject_cast<IMViewController*>(window ? window->contentViewController() : view.get());
  }
  // As the key monitor posts it: the event lives only until post() returns, so the key is handled
  // by then (a queued delivery would read a destroyed event).
  void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    platform::NotificationCenter::defaultCenter().post(foundation::kShortcutPressedNotification,
                                                       QVariant::fromValue(static_cast<QEvent*>(&event)));
  }
  void TearDown() override {
    window.reset();
    ScreenRegionCapture::setRegionCaptureForTesting({});
    platform::UserDefaults::standard().removeObjectForKey(
        QLatin1String(BaseMessageViewController::kScreenShotHideWindowKey));
    IMViewController::setInputServices({});
    chatcompose::setSuggestStrip({});
    IMViewTest::TearDown();
  }

  QStringList log;
  // The real quote bar, opened on the conversation's own text.
  void openQuoteBar() { shownView()->quoteEdit().quoteMessageByObject(shownView()->messages.first()); }
  bool quoteBarOpen() {
    IMSelectMessageView* bar = shownView()->quoteEdit().selectMessageView();
    return bar && !bar->isHidden();
  }
  bool searchOpen = false, suggestionsOpen = false;
  std::unique_ptr<CustomTittleWindowController> window;
};

TEST_F(IMViewKeys, CommandKeysInTheConversationsOwnWindow) {
  IMViewController::setLater(keyHooks());
  // Ctrl+P starts the view's capture, which asks the capture source at once with the window kept.
  platform::UserDefaults::standard().setInteger(0, QLatin1String(BaseMessageViewController::kScreenShotHideWindowKey));
  ScreenRegionCapture::setRegionCaptureForTesting([this](ScreenRegionCapture::Completion done) {
    log << QStringLiteral("capture");
    done(std::nullopt, QString());
  });
  addOwnText();
  makeView();
  ownWindow();
  ASSERT_TRUE(testsupport::spinUntil([&] { return shownView()->configedForTesting(); }));
  ASSERT_TRUE(testsupport::spinUntil([&] { return shownView()->messages.size() == 1; }));
  for (const viewkeycases::Case& c : viewkeycases::cases()) {
    if (!c.oneToOne) continue;
    log.clear();
    press(c.key, c.modifiers);
    noteEditing();
    EXPECT_EQ(log, *c.oneToOne) << "key " << c.key << " modifiers " << c.modifiers;
  }

  // Up with typed text keeps the arrow for the input.
  shownView()->textView->setPlainText(QStringLiteral("draft"));
  log.clear();
  press(Qt::Key_Up);
  noteEditing();
  EXPECT_TRUE(log.isEmpty());

  // Another window in front: the conversation does nothing.
  CustomTittleWindowController other{QString()};
  viewkeycases::anotherWindowInFrontTakesNoKey(
      other, log, [&](int key, Qt::KeyboardModifiers modifiers) { press(key, modifiers); });
}

TEST_F(IMViewKeys, EscClosesOneLayerAtATimeThenTheWindow) {
  IMViewController::setLater(keyHooks());
  addOwnText();
  makeView();
  CustomTittleWindowController& w = ownWindow();
  ASSERT_TRUE(testsupport::spinUntil([&] { return shownView()->configedForTesting(); }));
  ASSERT_TRUE(testsupport::spinUntil([&] { return shownView()->messages.size() == 1; }));

  // The quote bar and the suggestion strip go together; the window stays.
  openQuoteBar();
  ASSERT_TRUE(quoteBarOpen());
  suggestionsOpen = true;
  press(Qt::Key_Escape);
  EXPECT_FALSE(quoteBarOpen());
  EXPECT_FALSE(shownView()->selectChat);
  EXPECT_FALSE(suggestionsOpen);
  EXPECT_TRUE(w.isVisible());

  // The search panel alone closes, whatever else is open.
  searchOpen = true;
  openQuoteBar();
  press(Qt::Key_Escape);
  EXPECT_FALSE(searchOpen);
  EXPECT_TRUE(quoteBarOpen());
  EXPECT_TRUE(w.isVisible());
  press(Qt::Key_Escape);
  EXPECT_FALSE(quoteBarOpen());
  EXPECT_TRUE(w.isVisible());

  // Nothing open: the conversation's window closes.
  press(Qt::Key_Escape);
  EXPECT_TRUE(testsupport::spinUntil([&] { return !w.isVisible(); }));
}

TEST_F(IMViewKeys, BubbleWidthFollowsTheViewAndThePostsList) {
  IMViewController::setLater(keyHooks());
  IMViewController& vc = makeView();
  vc.resize(900, 600);
  EXPECT_DOUBLE_EQ(vc.imMessageItemGetMaxWidth(nullptr), 740);
  // A view not shown keeps its size: the chat gives the list its width.
  vc.postList().showPostListView();
  EXPECT_DOUBLE_EQ(vc.imMessageItemGetMaxWidth(nullptr), 460);
}

TEST_F(IMViewKeys, OnlyTheOwnWindowsResizeLaysTheBubblesOut) {
  IMViewController::setLater(keyHooks());
  makeView();
  CustomTittleWindowController& w = ownWindow();
  ASSERT_TRUE(testsupport::spinUntil([&] { return shownView()->configedForTesting(); }));
  // A height the input's text does not give shows whether the input was measured again.
  IMViewController* vc = shownView();
  constexpr double kStale = 200;
  vc->textContentViewHeightConstraint = kStale;
  CustomTittleWindowController other{QString()};
  other.show();
  other.resize(500, 500);
  testsupport::spinFor(20);
  EXPECT_DOUBLE_EQ(vc->textContentViewHeightConstraint, kStale);
  w.resize(1000, 700);
  ASSERT_TRUE(testsupport::spinUntil([&] { return vc->textContentViewHeightConstraint != kStale; }));
  EXPECT_DOUBLE_EQ(vc->textContentViewHeightConstraint, IMViewController::kTextLineHeight + 26);
}

}  // namespace
