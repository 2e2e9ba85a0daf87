#pragma once
// Fixture of the main view tests: a signed-in account with its database, a recording message hub
// and due-date list, a launcher listening on a bus of the test's own, and the main window with
// the main view as its content (the real chat list in its list pane).
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <memory>
#include <vector>

#include "ChatTestSupport.h"
#include "DesktopNotificationsTestSupport.h"
#include "LauncherBadgeTestSupport.h"
#include "MessageRows.h"
#include "RecordTestSupport.h"
#include "TestSupport.h"
#include "core/database/records/Chat.h"
#include "core/engine/IMManager.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "ui/main/LauncherBadge.h"
#include "ui/main/MainKeys.h"
#include "ui/main/MainViewController.h"
#include "ui/shell/MainWindowController.h"

namespace mainviewtest {

// Stands for a chat view of a later subsystem: the room it shows, as the chat-view hook answers.
class TestChatView : public QWidget {
 public:
  explicit TestChatView(chatlist::ChatListRow shownRoom) : room(std::move(shownRoom)) {}
  chatlist::ChatListRow room;
};

class MainViewTest : public recordtest::SignedInTest {
 protected:
  void SetUp() override {
    // The hub registers itself when made: before the recording one is installed.
    IMManager::instance();
    recordtest::SignedInTest::SetUp();
    hub = std::make_shared<chattest::FakeHub>();
    previousHub = MessageHooks::messageUpdateHub();
    previousDuedates = MessageHooks::duedateMessageList();
    MessageHooks::setMessageUpdateHub(hub);
    MessageHooks::setDuedateMessageList(hub);
    MainViewController::resetHooksForTesting();
    // Chat views as the chat subsystem will answer for them.
    MainViewController::ChatViews views;
    views.roomOf = [](QWidget* view) -> std::optional<chatlist::ChatListRow> {
      if (auto* chat = dynamic_cast<TestChatView*>(view)) return chat->room;
      return std::nullopt;
    };
    views.selectedToRead = [this](QWidget* view) { selectedToRead.push_back(view); };
    views.makeChatView = [this](MainViewController*, const chatlist::ChatListRow& room, bool separated,
                                const std::shared_ptr<MessageProtocol>& target) -> QWidget* {
      chatViewsMade.push_back({room, separated, target});
      return new TestChatView(room);
    };
    views.scrollToChat = [this](QWidget* view, const std::shared_ptr<MessageProtocol>& target) {
      scrolledTo.push_back({view, target});
    };
    MainViewController::setChatViews(views);
    platform::UserDefaults::standard().setObject(QVariant(), mainwindow::kMainProfileWidthKey);
    AccountPreferenceManager::instance().clearCacheForTesting();
    LoginManager::instance().setLoginDisplayName(QStringLiteral("Zoë Example"));
    LoginManager::instance().setLoginStatusMessage(QStringLiteral(""));
    LoginManager::instance().setHaveNewVersionInStore(false);
    bus = std::make_unique<dbusmocktest::PrivateBus>();
    ASSERT_TRUE(bus->isUp());
    launcher = std::make_unique<launchertest::LauncherListener>(bus->address());
    ASSERT_TRUE(launcher->isListening());
  }

  void TearDown() override {
    // The hooks capture the test's locals; closing the window still reports to them.
    MainViewController::resetHooksForTesting();
    closeWindow();
    MessageHooks::setMessageUpdateHub(previousHub);
    MessageHooks::setDuedateMessageList(previousDuedates);
    LoginManager::instance().setHaveNewVersionInStore(false);
    launcher.reset();
    bus.reset();
    recordtest::SignedInTest::TearDown();
  }

  // The main window with a fresh main view, shown and active, its first badges applied.
  void openWindow() {
    auto* content = new MainViewController;
    content->setLauncherBadge(std::make_unique<LauncherBadge>(bus->connection()));
    view = content;
    window = std::make_unique<MainWindowController>(content);
    window->resize(1100, 760);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ASSERT_TRUE(testsupport::spinUntil([&] { return view->badgeUpdatesApplied() > 0; }));
  }

  void closeWindow() {
    if (view) view->workQueue()->sync([] {});
    window.reset();
    // Loaders of the list finish before the database goes.
    ASSERT_TRUE(testsupport::drain());
  }

  // Badges applied after the current count.
  bool waitBadges(int after) {
    return testsupport::spinUntil([&] { return view && view->badgeUpdatesApplied() > after; });
  }

  static void post(const QString& name, const QVariantMap& userInfo, const QVariant& object = QVariant()) {
    platform::NotificationCenter::defaultCenter().post(name, object, userInfo);
  }

  // A contact of the account and its one-to-one room of the type.
  ChatRoomPtr makeRoom(const QString& peer, qint64 type = 0) {
    ChatRoomPtr room;
    inDB([&](database::Connection& db) {
      Contact::autoAddContact(peer, std::nullopt, db);
      room = ChatRoom::initWithAccount(peer, type, db);
      if (room) room = ChatRoom::readByID(room->chatRoomId(), db);
    });
    return room;
  }

  // A stored unread message of the room.
  ChatPtr storeChat(const ChatRoomPtr& room, const QString& sender, double trTime,
                    std::optional<qint64> readToDelete = std::nullopt, std::optional<double> dueDate = std::nullopt) {
    return messagerows::chat(static_cast<int>(*room->chatRoomId()))
        .sender(sender)
        .readCount(0)
        .time(trTime)
        .trTime(trTime)
        .readToDeleteTime(readToDelete)
        .dueDate(dueDate)
        .text(QStringLiteral("{\"msg\":\"hi\"}"))
        .store();
  }

  std::shared_ptr<chattest::FakeHub> hub;
  std::shared_ptr<MessageUpdateHub> previousHub;
  std::shared_ptr<DuedateMessageList> previousDuedates;
  std::unique_ptr<dbusmocktest::PrivateBus> bus;
  std::unique_ptr<launchertest::LauncherListener> launcher;
  std::unique_ptr<MainWindowController> window;
  QPointer<MainViewController> view;
  // The room the right pane's chat view shows, if it shows one.
  std::optional<chatlist::ChatListRow> shownRoom() const {
    return view ? view->roomOfChatView(view->rightViewController()) : std::nullopt;
  }

  std::vector<QWidget*> selectedToRead;
  // Group and broadcast chat views made, and jumps asked of them.
  struct MadeView {
    chatlist::ChatListRow room;
    bool separated = false;
    std::shared_ptr<MessageProtocol> target;
  };
  std::vector<MadeView> chatViewsMade;
  std::vector<std::pair<QWidget*, std::shared_ptr<MessageProtocol>>> scrolledTo;
};

}  // namespace mainviewtest
