// The main view's message events: the unread badges on the tab bar, the launcher and the title,
// incoming messages of the chat on screen marked read (read-to-delete timers, read times), chats
// opened on request, and the chat of a removed room leaving the right pane.
#include <QLabel>
#include <cmath>

#include "MainViewTestSupport.h"
#include "MessageRows.h"
#include "core/database/DataBaseManager.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/AlbumMedia.h"
#include "core/rooms/Tag.h"
#include "platform/Bundle.h"
#include "platform/NetworkClock.h"
#include "ui/chatlist/ChatListViewController.h"
#include "ui/main/CustomTabbarView.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/WelcomeViewControler.h"

namespace {

using chatlist::ChatListRow;
using mainviewtest::MainViewTest;
using mainviewtest::TestChatView;

QVariantList rowsOf(const QList<std::shared_ptr<MessageProtocol>>& rows) {
  QVariantList out;
  for (const auto& row : rows) out.append(QVariant::fromValue(row));
  return out;
}

// ---- Badges ----

TEST(MainViewBadgeTexts, ChatsContactsAndLauncher) {
  EXPECT_EQ(MainViewController::chatBadgeText(0), QStringLiteral(""));
  EXPECT_EQ(MainViewController::chatBadgeText(-2), QStringLiteral(""));
  EXPECT_EQ(MainViewController::chatBadgeText(1), QStringLiteral("1"));
  EXPECT_EQ(MainViewController::chatBadgeText(99), QStringLiteral("99"));
  EXPECT_EQ(MainViewController::chatBadgeText(100), QStringLiteral("99+"));
  EXPECT_EQ(MainViewController::contactBadgeText(0), QStringLiteral(""));
  EXPECT_EQ(MainViewController::contactBadgeText(1234), QStringLiteral("1234"));
  EXPECT_EQ(MainViewController::launcherBadgeCount(100), 100);
  EXPECT_EQ(MainViewController::launcherBadgeCount(-1), 0);
}

class MainViewBadgeTest : public MainViewTest {
 protected:
  // The unread messages of one peer's room, stored in one go.
  void storeUnread(const ChatRoomPtr& room, int count) {
    inDB([&](database::Connection& db) {
      for (int i = 0; i < count; ++i) {
        const ChatPtr chat = messagerows::chat(static_cast<int>(*room->chatRoomId()))
                                 .sender(QStringLiteral("peer"))
                                 .readCount(0)
                                 .time(1700000000 + i)
                                 .text(QStringLiteral("{\"msg\":\"x\"}"))
                                 .build();
        ASSERT_TRUE(chat->createWithDB(db));
      }
    });
  }
  // Recounts as the hub asks and waits for the result.
  void recount() {
    const int before = view->badgeUpdatesApplied();
    post(foundation::kUpdateTabbarAppIconBadgeNotification, {});
    ASSERT_TRUE(waitBadges(before));
  }
  // The window title: the account's display name with the count, then the program's name.
  static QString title(const QString& count) {
    return QStringLiteral("Zoë Example") + count + QStringLiteral(" — ") + platform::Bundle::displayName();
  }
};

TEST_F(MainViewBadgeTest, ChatsTabStopsAt99WhileLauncherAndTitleCountOn) {
  const ChatRoomPtr room = makeRoom(QStringLiteral("peer"));
  storeUnread(room, 99);
  // One message of the account itself is no unread message.
  storeChat(room, accountName, 1700000500);
  openWindow();
  QLabel* chats = view->tabbarView()->chatBadgeLabel();
  EXPECT_EQ(chats->text(), QStringLiteral("99"));
  EXPECT_TRUE(chats->isVisible());
  EXPECT_EQ(window->windowTitle(), title(QStringLiteral(" (99)")));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !launcher->updates().isEmpty(); }));
  EXPECT_EQ(launcher->updates().last().count, 99);
  EXPECT_TRUE(launcher->updates().last().countVisible);
  // The chat list shows the room with its own count beside the tab's.
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->chatListViewController()->dataSource().size() == 1; }));
  ASSERT_TRUE(testsupport::drain());
  testsupport::saveSnapshot(window.get(), QStringLiteral("MainViewController-badges"));

  storeUnread(room, 1);
  recount();
  EXPECT_EQ(chats->text(), QStringLiteral("99+"));
  EXPECT_EQ(window->windowTitle(), title(QStringLiteral(" (100)")));
  ASSERT_TRUE(testsupport::spinUntil([&] { return launcher->updates().last().count == 100; }));

  inDB([&](database::Connection& db) { db.executeUpdate(QStringLiteral("UPDATE Message SET read_count = 1")); });
  recount();
  EXPECT_TRUE(chats->isHidden());
  EXPECT_TRUE(chats->text().isEmpty());
  EXPECT_EQ(window->windowTitle(), title(QString()));
  ASSERT_TRUE(testsupport::spinUntil([&] { return launcher->updates().last().count == 0; }));
  EXPECT_FALSE(launcher->updates().last().countVisible);
}

TEST_F(MainViewBadgeTest, TitleNamesTheAccountAndFollowsItsDisplayName) {
  storeUnread(makeRoom(QStringLiteral("peer")), 3);
  openWindow();
  EXPECT_EQ(window->windowTitle(), title(QStringLiteral(" (3)")));

  // A new display name shows at once, the count kept; without one, the account name stands in.
  LoginManager::instance().setLoginDisplayName(QStringLiteral("Ann Other"));
  post(foundation::kReloadProfileNotification, {});
  ASSERT_TRUE(testsupport::spinUntil([&] { return window->windowTitle().startsWith(QStringLiteral("Ann Other")); }));
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Ann Other (3) — ") + platform::Bundle::displayName());
  LoginManager::instance().setLoginDisplayName(QStringLiteral(""));
  post(foundation::kReloadProfileNotification, {});
  ASSERT_TRUE(testsupport::spinUntil([&] { return window->windowTitle().startsWith(accountName); }));
  EXPECT_EQ(window->windowTitle(), accountName + QStringLiteral(" (3) — ") + platform::Bundle::displayName());
  recount();
  EXPECT_EQ(window->windowTitle(), accountName + QStringLiteral(" (3) — ") + platform::Bundle::displayName());
}

TEST_F(MainViewBadgeTest, ContactsCountNewFriendsAndGroupsAndTheSettingsDotFollowsTheVersion) {
  makeRoom(QStringLiteral("newfriend"));
  inDB([&](database::Connection& db) {
    db.executeUpdate(QStringLiteral("UPDATE Contact SET new_friend = 1, friend = 1"));
    for (qint64 id : {501, 502}) {
      auto group = std::make_shared<GroupInfo>();
      group->groupId = id;
      group->groupName = QStringLiteral("group %1").arg(id);
      group->lastReceiveMessageId = -1;
      group->highlight = 1;
      ASSERT_TRUE(group->createWithDB(db));
    }
  });
  openWindow();
  CustomTabbarView* bar = view->tabbarView();
  EXPECT_TRUE(bar->contactBadgeView()->isVisible());
  EXPECT_FALSE(bar->settingBadgeView()->isVisible());
  EXPECT_FALSE(bar->kanbanBadgeView()->isVisible());
  bar->setBadgeString(QStringLiteral("x"), 2);

  // The version check's flag posts the recount itself.
  const int before = view->badgeUpdatesApplied();
  LoginManager::instance().setHaveNewVersionInStore(true);
  ASSERT_TRUE(waitBadges(before));
  EXPECT_TRUE(bar->settingBadgeView()->isVisible());
  EXPECT_FALSE(bar->kanbanBadgeView()->isVisible());

  inDB([&](database::Connection& db) {
    db.executeUpdate(QStringLiteral("UPDATE Contact SET new_friend = 0"));
    db.executeUpdate(QStringLiteral("UPDATE GroupInfo SET new_invite = 0"));
  });
  recount();
  EXPECT_FALSE(bar->contactBadgeView()->isVisible());
}

// ---- Incoming messages ----

class MainViewIncomingTest : public MainViewTest {
 protected:
  void SetUp() override {
    MainViewTest::SetUp();
    MainViewController::ReadTimeSenders senders;
    senders.sendReadTimeToSender = [this](const QString& peer, double date) {
      std::lock_guard lock(mutex);
      readTimes.push_back({peer, date});
    };
    senders.sendReadTimeToGroup = [this](const GroupInfoPtr& group, double date) {
      std::lock_guard lock(mutex);
      readTimes.push_back({QStringLiteral("group %1").arg(group->groupId.value_or(-1)), date});
    };
    MainViewController::setReadTimeSenders(senders);
    MainViewController::setApplicationActiveSourceForTesting([this] { return active.load(); });
  }

  std::vector<std::pair<QString, double>> sentReadTimes() {
    std::lock_guard lock(mutex);
    return readTimes;
  }

  // Posts the batch as the hub does (off the main thread) and waits until the handler ran.
  void postBatch(const QVariant& room, const QList<std::shared_ptr<MessageProtocol>>& rows) {
    const int before = view->badgeUpdatesApplied();
    std::thread([room, rows] {
      platform::NotificationCenter::defaultCenter().post(
          foundation::kMessageIncomingMultiNotification, QVariant(),
          {{mainwindow::kRoomKey, room}, {mainwindow::kChatsKey, rowsOf(rows)}});
    }).join();
    ASSERT_TRUE(waitBadges(before));
    view->workQueue()->sync([] {});
  }

  static ChatPtr reread(const ChatPtr& chat) { return Chat::readEvenHide(chat->chatId()); }

  std::atomic<bool> active{true};
  std::mutex mutex;
  std::vector<std::pair<QString, double>> readTimes;
};

TEST_F(MainViewIncomingTest, BatchForTheShownChatIsReadWithReadToDeleteTimers) {
  openWindow();
  const ChatRoomPtr room = makeRoom(QStringLiteral("peer"));
  view->setRightViewController(new TestChatView(ChatListRow(room)));
  const double now = platform::NetworkClock::sharedNetworkClock().networkDate();
  const ChatPtr plain = storeChat(room, QStringLiteral("peer"), 1700000001);
  const ChatPtr soonDue = storeChat(room, QStringLiteral("peer"), 1700000002, 30, now + 10);
  const ChatPtr lateDue = storeChat(room, QStringLiteral("peer"), 1700000003, 30, now + 3600);
  const ChatPtr noDue = storeChat(room, QStringLiteral("peer"), 1700000004, 30);
  const ChatPtr own = storeChat(room, accountName, 1700000005, 30);
  postBatch(QVariant::fromValue(room), {plain, soonDue, lateDue, noDue, own});

  for (const ChatPtr& chat : {plain, soonDue, lateDue, noDue}) EXPECT_EQ(reread(chat)->readCount, 1);
  const ChatPtr ownAfter = reread(own);
  EXPECT_EQ(ownAfter->readCount, 0);
  EXPECT_FALSE(ownAfter->burnTime.has_value());

  EXPECT_FALSE(reread(plain)->burnTime.has_value());
  const double after = platform::NetworkClock::sharedNetworkClock().networkDate();
  const auto within = [&](std::optional<double> value, double offset) {
    return value && *value >= now + offset - 0.001 && *value <= after + offset + 0.001;
  };
  // An earlier due date stays; a later one, or none, becomes now + 30 s.
  const ChatPtr soon = reread(soonDue);
  EXPECT_TRUE(within(soon->burnTime, 30));
  EXPECT_NEAR(*soon->dueDate, now + 10, 0.001);
  EXPECT_TRUE(within(reread(lateDue)->dueDate, 30));
  EXPECT_TRUE(within(reread(noDue)->dueDate, 30));
  EXPECT_TRUE(within(reread(noDue)->burnTime, 30));

  // One read time, at the last message's time; the timers handed to the auto-delete list and the
  // read state announced with the last message.
  EXPECT_EQ(sentReadTimes(), (std::vector<std::pair<QString, double>>{{QStringLiteral("peer"), 1700000005}}));
  std::lock_guard lock(hub->mutex);
  ASSERT_EQ(hub->duedated.size(), 3u);
  EXPECT_EQ(hub->duedated.at(0), soonDue);
  EXPECT_EQ(hub->queued.size(), 3u);
  ASSERT_EQ(hub->posts.size(), 1u);
  EXPECT_EQ(hub->posts.at(0).record, own);
  EXPECT_EQ(hub->posts.at(0).type, 3);
}

TEST_F(MainViewIncomingTest, AlbumPhotosArrivingInTheShownChatAreReadToo) {
  openWindow();
  const ChatRoomPtr room = makeRoom(QStringLiteral("peer"));
  view->setRightViewController(new TestChatView(ChatListRow(room)));
  const int roomId = static_cast<int>(*room->chatRoomId());
  // The hub hands over the album's row; its photos are rows of their own.
  const ChatPtr album = messagerows::chat(roomId)
                            .sender(QStringLiteral("peer"))
                            .kind(Chat::kTypeAlbum)
                            .readCount(0)
                            .time(1700000001)
                            .trTime(1700000001)
                            .text(QStringLiteral("{}"))
                            .store();
  QList<AlbumMediaPtr> photos;
  for (int i = 0; i < 3; ++i) {
    AlbumMediaPtr photo =
        AlbumMedia::createMedia(QJsonObject{{QStringLiteral("thumb_path"), QStringLiteral("t.jpg")}}, 2, roomId,
                                QStringLiteral("peer"), 2, QStringLiteral("album-1"), i, false);
    photo->readCount = 0;
    inDB([&](database::Connection& db) { ASSERT_TRUE(photo->createWithDB(db)); });
    photos << photo;
  }
  // Another room's album photo stays unread.
  AlbumMediaPtr other = AlbumMedia::createMedia(QJsonObject(), 2, roomId + 1, QStringLiteral("peer"), 2,
                                                QStringLiteral("album-2"), 0, false);
  other->readCount = 0;
  inDB([&](database::Connection& db) { ASSERT_TRUE(other->createWithDB(db)); });
  postBatch(QVariant::fromValue(room), {album});
  EXPECT_EQ(reread(album)->readCount, 1);
  for (const AlbumMediaPtr& photo : photos) {
    const AlbumMediaPtr stored = AlbumMedia::read(photo->albumMediaId.value_or(-1));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->readCount.value_or(0), 1);
  }
  int unread = -1;
  inDB([&](database::Connection& db) { unread = AlbumMedia::unreadMessagesCount(false, roomId, db); });
  EXPECT_EQ(unread, 0);
  EXPECT_EQ(AlbumMedia::read(other->albumMediaId.value_or(-1))->readCount.value_or(0), 0);
}

TEST_F(MainViewIncomingTest, WhileInactiveOnlyTheBadgesChange) {
  openWindow();
  const ChatRoomPtr room = makeRoom(QStringLiteral("peer"));
  view->setRightViewController(new TestChatView(ChatListRow(room)));
  const ChatPtr chat = storeChat(room, QStringLiteral("peer"), 1700000001, 30);
  active = false;
  postBatch(QVariant::fromValue(room), {chat});
  EXPECT_EQ(reread(chat)->readCount, 0);
  EXPECT_FALSE(reread(chat)->burnTime.has_value());
  EXPECT_TRUE(sentReadTimes().empty());
  EXPECT_EQ(view->tabbarView()->chatBadgeLabel()->text(), QStringLiteral("1"));
  std::lock_guard lock(hub->mutex);
  EXPECT_TRUE(hub->posts.empty());
}

TEST_F(MainViewIncomingTest, OnlyTheChatOnScreenIsRead) {
  openWindow();
  const ChatRoomPtr shown = makeRoom(QStringLiteral("shown"));
  const ChatRoomPtr other = makeRoom(QStringLiteral("other"));
  const ChatPtr chat = storeChat(other, QStringLiteral("other"), 1700000001);
  // Another room in the pane, then the welcome pane: nothing is read.
  view->setRightViewController(new TestChatView(ChatListRow(shown)));
  postBatch(QVariant::fromValue(other), {chat});
  view->showWelcome();
  postBatch(QVariant::fromValue(other), {chat});
  // A group of the same id is another chat.
  auto group = std::make_shared<GroupInfo>();
  group->groupId = *other->chatRoomId();
  view->setRightViewController(new TestChatView(ChatListRow(group)));
  postBatch(QVariant::fromValue(other), {chat});
  // Without a room nothing happens at all.
  const int before = view->badgeUpdatesApplied();
  post(foundation::kMessageIncomingMultiNotification, {{mainwindow::kChatsKey, rowsOf({chat})}});
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(view->badgeUpdatesApplied(), before);
  EXPECT_EQ(reread(chat)->readCount, 0);
  EXPECT_TRUE(sentReadTimes().empty());
}

TEST_F(MainViewIncomingTest, ChatInASeparateWindowIsReadLikeTheRightPane) {
  openWindow();
  const ChatRoomPtr room = makeRoom(QStringLiteral("peer"));
  const ChatPtr chat = storeChat(room, QStringLiteral("peer"), 1700000007);
  // The separate window's content is the chat view; it is the active window.
  TestChatView separate{ChatListRow(room)};
  separate.show();
  separate.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&separate));
  postBatch(QVariant::fromValue(room), {chat});
  EXPECT_EQ(reread(chat)->readCount, 1);
  EXPECT_EQ(sentReadTimes(), (std::vector<std::pair<QString, double>>{{QStringLiteral("peer"), 1700000007}}));
}

TEST_F(MainViewIncomingTest, ReadTimeIsTheNewestMessageOfTheBatchWhateverItsOrder) {
  openWindow();
  const ChatRoomPtr room = makeRoom(QStringLiteral("peer"));
  view->setRightViewController(new TestChatView(ChatListRow(room)));
  // A message whose key came late arrives after a newer one; a row without an envelope time
  // (stored as 0) counts for nothing.
  const ChatPtr newest = storeChat(room, QStringLiteral("peer"), 1700000020);
  const ChatPtr lateKey = storeChat(room, QStringLiteral("peer"), 1700000010);
  const ChatPtr noTime = storeChat(room, QStringLiteral("peer"), 0);
  postBatch(QVariant::fromValue(room), {newest, lateKey, noTime});
  EXPECT_EQ(sentReadTimes(), (std::vector<std::pair<QString, double>>{{QStringLiteral("peer"), 1700000020}}));
}

TEST_F(MainViewIncomingTest, GroupBatchSendsTheGroupReadTime) {
  openWindow();
  auto group = std::make_shared<GroupInfo>();
  group->groupId = 4242;
  group->groupName = QStringLiteral("Team");
  group->lastReceiveMessageId = -1;
  inDB([&](database::Connection& db) { ASSERT_TRUE(group->createWithDB(db)); });
  const GroupChatPtr row = messagerows::group(4242)
                               .sender(QStringLiteral("member"))
                               .readCount(0)
                               .time(1700000100)
                               .trTime(1700000100)
                               .readToDeleteTime(60)
                               .text(QStringLiteral("{\"msg\":\"hi\"}"))
                               .build();
  ASSERT_TRUE(row->create());
  view->setRightViewController(new TestChatView(ChatListRow(group)));
  postBatch(QVariant::fromValue(group), {row});
  EXPECT_EQ(sentReadTimes(), (std::vector<std::pair<QString, double>>{{QStringLiteral("group 4242"), 1700000100}}));
  int readCount = -1;
  std::optional<double> burnTime;
  inDB([&](database::Connection& db) {
    database::ResultSet rs = db.executeQuery(
        QStringLiteral("SELECT read_count, burn_time FROM GroupMessage WHERE id = ?"), {*row->chatId()});
    ASSERT_TRUE(rs.next());
    readCount = rs.intForColumn(QStringLiteral("read_count"));
    if (!rs.columnIsNull(QStringLiteral("burn_time"))) burnTime = rs.doubleForColumn(QStringLiteral("burn_time"));
    rs.close();
  });
  EXPECT_EQ(readCount, 1);
  EXPECT_TRUE(burnTime.has_value());
}

// ---- Chats opened on request ----

class MainViewOpenTest : public MainViewTest {
 protected:
  // Posts the request and waits until its work is done; a chat newly shown counts as opened.
  void request(const QVariantMap& userInfo) {
    const std::optional<ChatListRow> before = shownRoom();
    post(foundation::kLocalNotificationProcessNotification, userInfo);
    ASSERT_TRUE(testsupport::drain());
    view->workQueue()->sync([] {});
    ASSERT_TRUE(testsupport::drain());
    const std::optional<ChatListRow> after = shownRoom();
    if (after && (!before || !chatlist::sameChat(*before, *after))) opened.push_back(*after);
  }
  std::vector<ChatListRow> opened;
};

TEST_F(MainViewOpenTest, RoomsByKindAreReadOrMade) {
  openWindow();
  inDB([&](database::Connection& db) {
    for (const char* name : {"@bot", "news", "alice"})
      Contact::autoAddContact(QString::fromLatin1(name), std::nullopt, db);
  });
  const ChatRoomPtr alice = makeRoom(QStringLiteral("alice"));

  request({{mainwindow::kChatKey, QStringLiteral("@bot")}});
  request({{mainwindow::kOfficialAccountChatKey, QStringLiteral("news")}});
  request({{mainwindow::kChatKey, QStringLiteral("alice")}});
  ASSERT_EQ(opened.size(), 3u);
  const ChatRoomPtr bot = chatlist::rowRoom(opened.at(0));
  ASSERT_TRUE(bot);
  EXPECT_EQ(bot->type, 3);
  EXPECT_TRUE(ChatRoom::readByAccountName(QStringLiteral("@bot"), 3));
  const ChatRoomPtr news = chatlist::rowRoom(opened.at(1));
  ASSERT_TRUE(news);
  EXPECT_EQ(news->type, 2);
  // An existing room is reused.
  EXPECT_EQ(chatlist::rowRoom(opened.at(2))->chatRoomId(), alice->chatRoomId());
}

TEST_F(MainViewOpenTest, GroupsOnlyWhenKnownAndOtherRequestsIgnored) {
  openWindow();
  auto group = std::make_shared<GroupInfo>();
  group->groupId = 808;
  group->groupName = QStringLiteral("Known");
  inDB([&](database::Connection& db) { ASSERT_TRUE(group->createWithDB(db)); });
  request({{mainwindow::kGroupKey, 909}});
  request({{mainwindow::kChatKey, QStringLiteral("")}});
  request({{QStringLiteral("other"), QStringLiteral("x")}});
  EXPECT_TRUE(opened.empty());
  request({{mainwindow::kGroupKey, 808}});
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(chatlist::rowGroup(opened.at(0))->groupId, 808);
}

TEST_F(MainViewOpenTest, TheGoToChatroomRequestOpensTheRoomOfItsObject) {
  openWindow();
  auto group = std::make_shared<GroupInfo>();
  group->groupId = 818;
  group->groupName = QStringLiteral("Same members");
  inDB([&](database::Connection& db) { ASSERT_TRUE(group->createWithDB(db)); });
  const auto go = [&](const QVariant& object) {
    platform::NotificationCenter::defaultCenter().post(foundation::kGoToChatroomNotification, object);
    ASSERT_TRUE(testsupport::drain());
  };
  // Objects of other shapes are ignored.
  go(QVariant::fromValue(group));
  go(QVariantMap{{QStringLiteral("room"), QStringLiteral("not a room")}});
  ASSERT_FALSE(shownRoom() && chatlist::rowGroup(*shownRoom()));
  go(QVariantMap{{QStringLiteral("room"), QVariant::fromValue(group)}});
  ASSERT_TRUE(testsupport::spinUntil([&] { return shownRoom() && chatlist::rowGroup(*shownRoom()); }));
  EXPECT_EQ(chatlist::rowGroup(*shownRoom())->groupId, 818);
}

// ---- Removed rooms ----

TEST_F(MainViewTest, DeletingTheShownChatBringsBackTheWelcome) {
  openWindow();
  const ChatRoomPtr shown = makeRoom(QStringLiteral("shown"));
  const ChatRoomPtr other = makeRoom(QStringLiteral("other"));
  QPointer<QWidget> chat = new TestChatView(ChatListRow(shown));
  view->setRightViewController(chat);

  post(foundation::kChatBeDeleteNotification, {{mainwindow::kObjectKey, QVariant::fromValue(other)}});
  post(foundation::kChatBeDeleteNotification, {{mainwindow::kObjectKey, QStringLiteral("not a room")}});
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(view->rightViewController(), chat);

  post(foundation::kChatBeDeleteNotification, {{mainwindow::kObjectKey, QVariant::fromValue(shown)}});
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->rightViewController() != chat; }));
  EXPECT_TRUE(view->rightViewController()->inherits("WelcomeViewControler"));

  // A broadcast list's view goes with its tag; a view of that kind without a room goes too.
  auto tag = std::make_shared<Tag>();
  tag->tag_id = 31;
  chat = new TestChatView(ChatListRow(tag));
  view->setRightViewController(chat);
  post(foundation::kChatBeDeleteNotification, {{mainwindow::kObjectKey, QVariant::fromValue(tag)}});
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->rightViewController() != chat; }));
  chat = new TestChatView(ChatListRow(GroupInfoPtr()));
  view->setRightViewController(chat);
  auto anyGroup = std::make_shared<GroupInfo>();
  anyGroup->groupId = 5;
  post(foundation::kChatBeDeleteNotification, {{mainwindow::kObjectKey, QVariant::fromValue(anyGroup)}});
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->rightViewController() != chat; }));
}

TEST_F(MainViewTest, RemovedFromAGroupClosesItsChatOrItsSeparateWindow) {
  openWindow();
  auto team = std::make_shared<GroupInfo>();
  team->groupId = 11;
  auto otherGroup = std::make_shared<GroupInfo>();
  otherGroup->groupId = 12;
  const auto kick = [&](const GroupInfoPtr& group) {
    post(foundation::kGroupKickNotification, {{mainwindow::kGroupKey, QVariant::fromValue(group)}});
    ASSERT_TRUE(testsupport::drain());
  };

  // A one-to-one chat in the pane: the group's window of its own closes.
  const ChatRoomPtr room = makeRoom(QStringLiteral("peer"));
  QPointer<QWidget> chat = new TestChatView(ChatListRow(room));
  view->setRightViewController(chat);
  view->openInNewWindow(ChatListRow(team), false);
  ASSERT_EQ(view->windowsArray().size(), 1);
  QPointer<CustomTittleWindowController> teamWindow = view->windowsArray().at(0);
  kick(otherGroup);
  EXPECT_EQ(view->windowsArray().size(), 1);
  kick(team);
  EXPECT_TRUE(view->windowsArray().isEmpty());
  EXPECT_TRUE(view->roomArray().isEmpty());
  ASSERT_TRUE(testsupport::spinUntil([&] { return !teamWindow; }));
  EXPECT_EQ(view->rightViewController(), chat);

  // Another group's chat in the pane: nothing at all, its window stays.
  view->openInNewWindow(ChatListRow(team), false);
  chat = new TestChatView(ChatListRow(otherGroup));
  view->setRightViewController(chat);
  kick(team);
  EXPECT_EQ(view->windowsArray().size(), 1);
  EXPECT_EQ(view->rightViewController(), chat);

  // The group's own chat: the welcome comes back.
  auto sameTeam = std::make_shared<GroupInfo>();
  sameTeam->groupId = 11;
  view->setRightViewController(new TestChatView(ChatListRow(sameTeam)));
  kick(team);
  EXPECT_TRUE(view->rightViewController()->inherits("WelcomeViewControler"));
  EXPECT_EQ(view->windowsArray().size(), 1);
}

}  // namespace
