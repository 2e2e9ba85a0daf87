// The main window's shortcuts reach the one-to-one or group chat in its right pane while the main
// window is the active one: Ctrl+F, Ctrl+2, Ctrl+K and Ctrl+P its operations, as do the chat
// menu's send file, stickers, settings and edit last; Esc its own layers first, then the chat
// itself (the focus then on the chat list), then (with nothing in the pane) the window; Ctrl+Shift+F the list's search
// field. A chat view of another kind (a broadcast list's) gets no hot keys, only Esc.
#include <QKeyEvent>
#include <QLineEdit>

#include "MainViewTestSupport.h"
#include "core/foundation/NotificationNames.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chatlist/ChatListEventTableView.h"
#include "ui/chatlist/ChatListViewController.h"
#include "ui/im/IMViewController.h"

namespace {

using mainviewtest::MainViewTest;

// A chat in the right pane that records what the keys asked of it: a one-to-one chat view, or
// (Base) a chat view of another kind.
template <typename Base>
class Recording : public Base {
 public:
  QStringList asked;
  // What Esc answers: false while the chat has a layer of its own to close.
  bool mayClose = true;
  void openScreenShotByHotKey() override { asked << QStringLiteral("capture"); }
  void openChatroomSearchByHotKey() override { asked << QStringLiteral("search"); }
  void openChatroomSearchMemberByHotKey() override { asked << QStringLiteral("member search"); }
  void openKanbanByHotKey() override { asked << QStringLiteral("kanban"); }
  void openSendFileByHotKey() override { asked << QStringLiteral("send file"); }
  void openStickerByHotKey() override { asked << QStringLiteral("stickers"); }
  void openSettingByHotKey() override { asked << QStringLiteral("settings"); }
  void openEditLastTextHotKey() override { asked << QStringLiteral("edit last"); }
  bool checkShouldCloseChatRoomByESC() override {
    asked << QStringLiteral("esc");
    return mayClose;
  }
};
using RecordingChat = Recording<IMViewController>;
using RecordingOtherChat = Recording<BaseMessageViewController>;

void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent event(QEvent::KeyPress, key, modifiers);
  platform::NotificationCenter::defaultCenter().post(foundation::kShortcutPressedNotification,
                                                     QVariant::fromValue(static_cast<QEvent*>(&event)));
}

TEST_F(MainViewTest, ShortcutsReachTheChatInTheRightPaneAndEscClosesOneThingAtATime) {
  openWindow();
  ASSERT_FALSE(HasFatalFailure());
  QPointer<RecordingChat> chat = new RecordingChat;
  view->setRightViewController(chat);

  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    QString asked;  // empty: nothing
  } cases[] = {
      {Qt::Key_F, Qt::ControlModifier, QStringLiteral("search")},
      {Qt::Key_2, Qt::ControlModifier, QStringLiteral("member search")},
      {Qt::Key_K, Qt::ControlModifier, QStringLiteral("kanban")},
      {Qt::Key_P, Qt::ControlModifier, QStringLiteral("capture")},
      // Option does not change the key; Shift does, and only F is taken with it.
      {Qt::Key_K, Qt::ControlModifier | Qt::AltModifier, QStringLiteral("kanban")},
      {Qt::Key_At, Qt::ControlModifier | Qt::ShiftModifier, QString()},
      {Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier, QString()},
      {Qt::Key_K, Qt::NoModifier, QString()},
  };
  for (const auto& c : cases) {
    chat->asked.clear();
    press(c.key, c.modifiers);
    EXPECT_EQ(chat->asked, c.asked.isEmpty() ? QStringList() : QStringList{c.asked})
        << qPrintable(QKeySequence(c.key | c.modifiers).toString());
  }

  // The chat menu's operations.
  chat->asked.clear();
  view->onOpenSendFile();
  view->onOpenSticker();
  view->onOpenChatroomSetting();
  view->onChatroomEditLastText();
  EXPECT_EQ(chat->asked, (QStringList{"send file", "stickers", "settings", "edit last"}));

  // Ctrl+Shift+F goes to the chat list's search field, not to the chat.
  chat->asked.clear();
  press(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(chat->asked.isEmpty());
  EXPECT_TRUE(testsupport::spinUntil([&] { return view->chatListViewController()->searchTextField()->hasFocus(); }));

  // Esc: a search of the list ends first, and the chat is not asked.
  view->chatListViewController()->searchTextField()->setText(QStringLiteral("bo"));
  chat->asked.clear();
  press(Qt::Key_Escape);
  EXPECT_TRUE(view->chatListViewController()->searchTextField()->text().isEmpty());
  EXPECT_TRUE(chat->asked.isEmpty());
  EXPECT_EQ(view->rightViewController(), chat.data());

  // The search pane fed by the contact list's field ends the same way.
  MainViewController::GlobalSearch search;
  bool paneShown = true;
  search.searchShown = [&](MainViewController*) { return paneShown; };
  MainViewController::setGlobalSearch(search);
  press(Qt::Key_Escape);
  EXPECT_TRUE(chat->asked.isEmpty());
  EXPECT_EQ(view->rightViewController(), chat.data());
  paneShown = false;
  MainViewController::setGlobalSearch({});

  // The chat closes a layer of its own: it stays.
  chat->mayClose = false;
  press(Qt::Key_Escape);
  EXPECT_EQ(chat->asked, QStringList{QStringLiteral("esc")});
  EXPECT_EQ(view->rightViewController(), chat.data());

  // Nothing of its own open: the chat goes, the welcome pane shows and the chat list takes the
  // focus (left on a toolbar button, the next Space would press it).
  chat->mayClose = true;
  press(Qt::Key_Escape);
  ASSERT_TRUE(view->rightViewController());
  EXPECT_TRUE(view->rightViewController()->inherits("WelcomeViewControler"));
  EXPECT_TRUE(testsupport::spinUntil([&] { return view->chatListViewController()->tableView()->hasFocus(); }))
      << "the focus is on "
      << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(chat.isNull());

  // With nothing in the pane, Esc closes the main window.
  press(Qt::Key_Escape);
  EXPECT_FALSE(window->isVisible());
}

TEST_F(MainViewTest, AChatOfAnotherKindGetsNoHotKeysButEscStillClosesIt) {
  openWindow();
  ASSERT_FALSE(HasFatalFailure());
  QPointer<RecordingOtherChat> chat = new RecordingOtherChat;
  view->setRightViewController(chat);
  for (const Qt::Key key : {Qt::Key_F, Qt::Key_2, Qt::Key_K, Qt::Key_P}) press(key, Qt::ControlModifier);
  view->onOpenSendFile();
  view->onOpenSticker();
  view->onOpenChatroomSetting();
  view->onChatroomEditLastText();
  EXPECT_TRUE(chat->asked.isEmpty()) << chat->asked.join(QStringLiteral(", ")).toStdString();
  press(Qt::Key_Escape);
  EXPECT_EQ(chat->asked, QStringList{QStringLiteral("esc")});
  ASSERT_TRUE(view->rightViewController());
  EXPECT_TRUE(view->rightViewController()->inherits("WelcomeViewControler"));
  // The welcome page has nothing to ask.
  view->onOpenSendFile();
  press(Qt::Key_F, Qt::ControlModifier);
}

TEST_F(MainViewTest, ShortcutsCountOnlyWhileTheMainWindowIsActive) {
  openWindow();
  ASSERT_FALSE(HasFatalFailure());
  auto* chat = new RecordingChat;
  view->setRightViewController(chat);
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  press(Qt::Key_F, Qt::ControlModifier);
  press(Qt::Key_Escape);
  EXPECT_TRUE(chat->asked.isEmpty());
  EXPECT_EQ(view->rightViewController(), chat);
}

}  // namespace
