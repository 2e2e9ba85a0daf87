// The chat menu of the main window on the application's real chat views: Ctrl+O, Ctrl+E and
// Ctrl+S, and each item of the menu, open the file panel, the sticker window and the settings of
// the one-to-one, group or anonymous group chat on screen; "Edit the previous message" edits the
// last own message when the input is empty, as the arrow in the input does. With a broadcast list
// or the welcome page in the pane, and in the login window, they do nothing.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTest>

#include "ChatWindowTestSupport.h"
#include "MessageRows.h"
#include "RecordTestSupport.h"
#include "TestSupport.h"
#include "app/AppDelegate.h"
#include "app/ChatViewsWiring.h"
#include "core/foundation/BundleEx.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/rooms/Tag.h"
#include "ui/broadcast/BroadcastIMViewController.h"
#include "ui/chat/ChatStickerWindow.h"
#include "ui/chatlist/ChatListViewController.h"
#include "ui/foundation/BoardCursorButton.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/im/IMViewController.h"
#include "ui/main/MainViewController.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/MainWindowController.h"
#include "ui/signin/LoginWindowController.h"

namespace {

using chatlist::ChatListRow;

constexpr qint64 kGroupId = 41;
constexpr qint64 kAnonymousId = 42;
const QString kPeer = QStringLiteral("carol");

QFileDialog* shownFilePanel() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* panel = qobject_cast<QFileDialog*>(widget); panel && panel->isVisible()) return panel;
  }
  return nullptr;
}

CustomTittleWindowController* shownStickerWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* window = qobject_cast<CustomTittleWindowController*>(widget);
    if (window && window->isVisible() && window->objectName() == QStringLiteral("stickerGIFWindow")) return window;
  }
  return nullptr;
}

QString textPayload(const QString& text) {
  return QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("msg"), text}}).toJson(QJsonDocument::Compact));
}

class ChatMenuTest : public recordtest::SignedInTest {
 protected:
  void SetUp() override {
    recordtest::SignedInTest::SetUp();
    MainViewController::resetHooksForTesting();
    app::installChatViews();
    MainViewController::FeatureWindows features;
    features.showGroupSettings = [this](MainViewController*, const QVariantMap& userInfo) {
      settingsAsked << userInfo;
    };
    MainViewController::setFeatureWindows(features);
    // The sticker picker is the sticker subsystem's: every chat kind's window asks the one seam.
    chatstickers::Hooks stickerPages;
    stickerPages.makeStickerSetPage = [this](chatstickers::PickerCalls) {
      ++stickerPagesMade;
      return new QWidget;
    };
    ChatStickerWindow::setHooks(stickerPages);

    ASSERT_NO_FATAL_FAILURE(chatwindowtest::addGroup(kGroupId, 0, QStringLiteral("Builders")));
    ASSERT_NO_FATAL_FAILURE(chatwindowtest::addGroup(kAnonymousId, 1, QStringLiteral("Quiet corner")));
    inDB([&](database::Connection& db) { peerRoom = chatwindowtest::peerRoomIn(db, kPeer); });
    ASSERT_TRUE(peerRoom);

    delegate = std::make_unique<AppDelegate>();
    content = new MainViewController;
    window = new MainWindowController(content);
    delegate->changeMainWindowController(window);
    ASSERT_TRUE(chatwindowtest::showActive(window, {1100, 760}));
    // The key monitor, as the finished launch installs it.
    qApp->installEventFilter(delegate.get());
  }
  void TearDown() override {
    qApp->removeEventFilter(delegate.get());
    closePanels();
    ASSERT_TRUE(chatwindowtest::close(content, window));
    delegate.reset();
    MainViewController::resetHooksForTesting();
    IMViewController::setInputServices({});
    GroupIMViewController::setLater({});
    BroadcastIMViewController::setLater({});
    ChatStickerWindow::setHooks({});
    recordtest::SignedInTest::TearDown();
  }

  // The menu bar's menu titled with the text key, as the user finds it.
  static QMenu* menuTitled(const AppDelegate& owner, const char* key) {
    for (QAction* action : owner.menuBar()->actions()) {
      if (action->menu() && action->text() == foundation::localized(QString::fromUtf8(key))) return action->menu();
    }
    return nullptr;
  }
  QMenu* chatMenu() const { return menuTitled(*delegate, "Chatroom"); }
  // The chat menu's item titled with the text key (its title before the key shown after a tab).
  QAction* item(const char* key) const {
    if (!chatMenu()) return nullptr;
    for (QAction* action : chatMenu()->actions()) {
      if (action->text().section(QLatin1Char('\t'), 0, 0) == foundation::localized(QString::fromUtf8(key)))
        return action;
    }
    return nullptr;
  }
  void closePanels() {
    while (QFileDialog* panel = shownFilePanel()) panel->reject();
    while (CustomTittleWindowController* stickers = shownStickerWindow()) stickers->closeWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  void settle() {
    ASSERT_TRUE(testsupport::drain());
    content->workQueue()->sync([] {});
    ASSERT_TRUE(testsupport::drain());
  }

  std::unique_ptr<AppDelegate> delegate;
  QPointer<MainViewController> content;
  QPointer<MainWindowController> window;
  ChatRoomPtr peerRoom;
  int stickerPagesMade = 0;
  QList<QVariantMap> settingsAsked;
};

// What the test reads of a chat view of either kind.
struct ShownChat {
  BaseMessageViewController* view = nullptr;
  QPlainTextEdit* input = nullptr;
  std::function<int()> editingMode;
  std::function<void()> stopEditing;
  // The record the settings request names.
  std::function<bool(const QVariantMap&)> namesRoom;
};

TEST_F(ChatMenuTest, KeysAndItemsReachTheOneToOneAndGroupChatOnScreen) {
  const double now = static_cast<double>(QDateTime::currentSecsSinceEpoch());
  // An own text of today in each chat: the last message, editable.
  messagerows::chat(static_cast<int>(*peerRoom->chatRoomId()))
      .sender(accountName)
      .kind(0)
      .status(2)
      .readCount(1)
      .time(now)
      .serverTime(now)
      .globalId(9001)
      .text(textPayload(QStringLiteral("mine")))
      .store();
  for (const auto& [id, me] :
       {std::pair{kGroupId, accountName}, std::pair{kAnonymousId, QStringLiteral("masked-me")}}) {
    GroupChatPtr own = messagerows::group<GroupChat>(static_cast<int>(id))
                           .sender(me)
                           .kind(0)
                           .status(2)
                           .readCount(1)
                           .time(now)
                           .serverTime(now)
                           .globalId(id * 1000 + 1)
                           .text(textPayload(QStringLiteral("ours")))
                           .build();
    ASSERT_TRUE(own->create());
  }

  struct Case {
    const char* name;
    ChatListRow room;
  };
  const Case cases[] = {{"one-to-one", ChatListRow(peerRoom)},
                        {"group", ChatListRow(GroupInfo::readByGroupID(kGroupId))},
                        {"anonymous group", ChatListRow(GroupInfo::readByGroupID(kAnonymousId))}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    content->chatroomOrGroupDidSelect(c.room);
    ShownChat chat;
    ASSERT_TRUE(testsupport::spinUntil([&] {
      const std::optional<ChatListRow> shown = content->roomOfChatView(content->rightViewController());
      if (!shown || !chatlist::sameChat(*shown, c.room)) return false;
      if (auto* im = qobject_cast<IMViewController*>(content->rightViewController())) {
        if (!im->configedForTesting() || im->messages.isEmpty()) return false;
        chat = {im, im->textView, [im] { return im->editingMode; }, [im] { im->editingMode = 0; },
                [](const QVariantMap& info) {
                  const auto peer = info.value(QStringLiteral("roomInfo")).value<ContactPtr>();
                  return peer && peer->accountName == kPeer;
                }};
        return true;
      }
      auto* group = qobject_cast<GroupIMViewController*>(content->rightViewController());
      if (!group || !group->configedForTesting() || group->pageReadPending() || group->rows.isEmpty()) return false;
      const qint64 id = group->roomInfo_->groupId.value_or(-1);
      chat = {group, group->textView, [group] { return group->editingMode; }, [group] { group->setEditingMode(0); },
              [id](const QVariantMap& info) {
                const auto shown = info.value(QStringLiteral("roomInfo")).value<GroupInfoPtr>();
                return shown && shown->groupId == id;
              }};
      return true;
    }));
    settle();
    if (QLatin1String(c.name) == QLatin1String("group")) {
      // The menu as the user opens it over the group's chat.
      QMenu* menu = chatMenu();
      ASSERT_TRUE(menu);
      menu->popup(window->mapToGlobal(QPoint(60, 24)));
      ASSERT_TRUE(testsupport::spinUntil([&] { return menu->isVisible(); }));
      EXPECT_FALSE(testsupport::saveSnapshot(menu, QStringLiteral("ChatMenu-group")).isNull());
      menu->hide();
    }
    chat.input->setFocus();
    ASSERT_TRUE(testsupport::spinUntil([&] { return chat.input->hasFocus(); }));

    // Send file: the chat's file panel, by the key in the input and by the item.
    QTest::keyClick(chat.input, Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(testsupport::spinUntil([] { return shownFilePanel() != nullptr; }));
    EXPECT_EQ(shownFilePanel()->parentWidget(), chat.view);
    closePanels();
    ASSERT_TRUE(item("Send file"));
    item("Send file")->trigger();
    ASSERT_TRUE(testsupport::spinUntil([] { return shownFilePanel() != nullptr; }));
    closePanels();

    // Stickers: the chat's sticker window with the page of the sticker seam.
    const int pages = stickerPagesMade;
    QTest::keyClick(chat.input, Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(stickerPagesMade, pages + 1);
    ASSERT_TRUE(testsupport::spinUntil([] { return shownStickerWindow() != nullptr; }));
    closePanels();
    ASSERT_TRUE(item("Open sticker window"));
    item("Open sticker window")->trigger();
    EXPECT_EQ(stickerPagesMade, pages + 2);
    closePanels();
    // Ctrl+E moved no caret and typed nothing.
    EXPECT_TRUE(chat.input->toPlainText().isEmpty());

    // Settings: the main window asked for the chat's settings window.
    settingsAsked.clear();
    QTest::keyClick(chat.input, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(testsupport::spinUntil([&] { return settingsAsked.size() == 1; }));
    EXPECT_TRUE(chat.namesRoom(settingsAsked.constFirst()));
    ASSERT_TRUE(item("Chatroom Settings / Group Settings"));
    item("Chatroom Settings / Group Settings")->trigger();
    ASSERT_TRUE(testsupport::spinUntil([&] { return settingsAsked.size() == 2; }));
    EXPECT_TRUE(chat.namesRoom(settingsAsked.constLast()));

    // Edit the previous message: only with an empty input.
    QAction* editLast = item("Edit the previous message");
    ASSERT_TRUE(editLast);
    EXPECT_TRUE(editLast->text().endsWith(QStringLiteral("\t\u2191")));
    QTest::keyClicks(chat.input, QStringLiteral("draft"));
    editLast->trigger();
    EXPECT_EQ(chat.editingMode(), 0);
    chat.input->clear();
    editLast->trigger();
    EXPECT_EQ(chat.editingMode(), 3);
    // The arrow in the (emptied) input does the same.
    chat.stopEditing();
    chat.input->clear();
    QTest::keyClick(chat.input, Qt::Key_Up);
    EXPECT_EQ(chat.editingMode(), 3);
    chat.stopEditing();
    chat.input->clear();
  }
}

TEST_F(ChatMenuTest, CtrlTabAndItsItemGoBackAndForthBetweenTheLastTwoChats) {
  const auto shows = [&](const ChatListRow& room) {
    return testsupport::spinUntil([&] {
      const std::optional<ChatListRow> shown = content->roomOfChatView(content->rightViewController());
      return shown && chatlist::sameChat(*shown, room);
    });
  };
  const ChatListRow peer(peerRoom);
  const ChatListRow group(GroupInfo::readByGroupID(kGroupId));
  QAction* previous = item("Go to previous chat");
  ASSERT_TRUE(previous);
  // Nothing was shown before: the key and the item leave the welcome page.
  QTest::keyClick(window, Qt::Key_Tab, Qt::ControlModifier);
  previous->trigger();
  settle();
  EXPECT_TRUE(content->rightViewController()->inherits("WelcomeViewControler"));

  content->chatroomOrGroupDidSelect(peer);
  ASSERT_TRUE(shows(peer));
  content->chatroomOrGroupDidSelect(group);
  ASSERT_TRUE(shows(group));
  settle();
  auto* groupView = qobject_cast<GroupIMViewController*>(content->rightViewController());
  ASSERT_TRUE(groupView);
  groupView->textView->setFocus();
  ASSERT_TRUE(testsupport::spinUntil([&] { return groupView->textView->hasFocus(); }));
  // Pressed in the group's input: back to the one-to-one chat, and no tab typed there.
  QTest::keyClick(groupView->textView, Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_TRUE(shows(peer));
  settle();
  // The chat list marks the chat now shown, as if it had been chosen there.
  ASSERT_TRUE(content->chatListViewController());
  EXPECT_TRUE(chatlist::sameChat(content->chatListViewController()->selectRoom(), peer));
  // The item goes back again: the group was recorded as the previous chat.
  previous->trigger();
  EXPECT_TRUE(shows(group));
  settle();
  auto* again = qobject_cast<GroupIMViewController*>(content->rightViewController());
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->textView->toPlainText().isEmpty());

  // A broadcast list in between records nothing: the previous chat stays the one-to-one one.
  auto list = std::make_shared<Tag>();
  list->tag_id = 8;
  list->tag_name = QStringLiteral("Neighbours");
  list->member_count = 1;
  content->chatroomOrGroupDidSelect(ChatListRow(peer));
  ASSERT_TRUE(shows(peer));
  content->chatroomOrGroupDidSelect(ChatListRow(list));
  settle();
  ASSERT_TRUE(qobject_cast<BroadcastIMViewController*>(content->rightViewController()));
  previous->trigger();
  EXPECT_TRUE(shows(group));
  settle();
}

TEST_F(ChatMenuTest, ABroadcastListTheWelcomePageAndTheLoginWindowGetNothing) {
  const auto expectNothing = [&](QWidget* target) {
    settingsAsked.clear();
    const int pages = stickerPagesMade;
    for (const Qt::Key key : {Qt::Key_O, Qt::Key_E, Qt::Key_S}) QTest::keyClick(target, key, Qt::ControlModifier);
    ASSERT_TRUE(chatMenu());
    for (QAction* action : chatMenu()->actions()) action->trigger();
    settle();
    EXPECT_FALSE(shownFilePanel());
    EXPECT_FALSE(shownStickerWindow());
    EXPECT_EQ(stickerPagesMade, pages);
    EXPECT_TRUE(settingsAsked.isEmpty());
    closePanels();
  };

  // The welcome page.
  ASSERT_TRUE(content->rightViewController()->inherits("WelcomeViewControler"));
  expectNothing(window);

  // A broadcast list's chat has no hot keys.
  auto list = std::make_shared<Tag>();
  list->tag_id = 7;
  list->tag_name = QStringLiteral("Announcements");
  list->member_count = 3;
  content->chatroomOrGroupDidSelect(ChatListRow(list));
  settle();
  auto* broadcast = qobject_cast<BroadcastIMViewController*>(content->rightViewController());
  ASSERT_TRUE(broadcast);
  expectNothing(broadcast);
  // Its own sticker button still opens its window: only the keys and the menu pass it by.
  ASSERT_TRUE(broadcast->stickerButton);
  QTest::mouseClick(broadcast->stickerButton, Qt::LeftButton);
  ASSERT_TRUE(testsupport::spinUntil([] { return shownStickerWindow() != nullptr; }));
  closePanels();

  // The login window: the menu is there but off, and the keys are no shortcut.
  auto* login = new LoginWindowController;
  login->setAttribute(Qt::WA_DeleteOnClose);
  delegate->changeMainWindowController(login);
  ASSERT_TRUE(chatMenu());
  EXPECT_FALSE(chatMenu()->menuAction()->isEnabled());
  login->show();
  expectNothing(login);
  login->close();
  delegate->changeMainWindowController(window);
  EXPECT_TRUE(chatMenu()->menuAction()->isEnabled());
}

TEST_F(ChatMenuTest, TheMenuIsTitledInEveryLanguageWithTheShortcutListsKeys) {
  for (const char* language : {"en", "zh-Hant", "zh-Hans", "vi", "th", "ja", "my"}) {
    BundleEx::setLanguage(QString::fromLatin1(language));
    AppDelegate titled;
    QStringList keys;
    QMenu* menu = menuTitled(titled, "Chatroom");
    ASSERT_TRUE(menu) << language;
    for (QAction* action : menu->actions()) {
      EXPECT_FALSE(action->text().section(QLatin1Char('\t'), 0, 0).isEmpty()) << language;
      keys << action->text().section(QLatin1Char('\t'), 1);
    }
    EXPECT_EQ(keys, (QStringList{"Ctrl + Tab", "Ctrl + O", "Ctrl + E", "Ctrl + S", QStringLiteral("\u2191")}))
        << language;
  }
  BundleEx::setLanguage(QStringLiteral("en"));
}

}  // namespace
