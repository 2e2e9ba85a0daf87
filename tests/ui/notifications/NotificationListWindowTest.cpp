// The notification list window: its size and reuse, the empty state, the unread mark, and what
// picking each kind of entry opens, posts fetched from the service included.
#include <gtest/gtest.h>

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include "NetworkDrain.h"
#include "NotificationListTestSupport.h"
#include "core/api/calls/PostCalls.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "core/rooms/ChatRoom.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/NotificationCenter.h"
#include "platform/Reachability.h"
#include "ui/foundation/ImageView.h"
#include "ui/notifications/NotificationListCell.h"
#include "ui/notifications/NotificationListTable.h"
#include "ui/notifications/NotificationListViewController.h"
#include "ui/notifications/NotificationListWindow.h"
#include "ui/shell/ResizableCustomTittleWindowController.h"

Q_DECLARE_METATYPE(std::shared_ptr<MessageProtocol>)

namespace {

using namespace notiflisttest;
namespace nt = notificationtype;

// Alerts are recorded instead of shown.
class RecordingList : public NotificationListViewController {
 public:
  using NotificationListViewController::showAlert;
  void showAlert(const QString& message) override { alerts.append(message); }
  QStringList alerts;
};

class NotificationListWindowTest : public NotificationListFixture {
 protected:
  void SetUp() override {
    NotificationListFixture::SetUp();
    if (HasFatalFailure()) return;
    for (const QString& name :
         {foundation::kLocalNotificationProcessNotification, QStringLiteral("D_NOTIFICATION_SHOW_KANBAN"),
          QStringLiteral("D_NOTIFICATION_KEEP_NAME_SHOW_CARD")}) {
      observers << platform::NotificationCenter::defaultCenter().addObserver(
          name, QVariant(), nullptr, [this](const platform::Notification& n) {
            posted.append({n.name, n.object, n.userInfo});
          });
    }
  }
  void TearDown() override {
    for (auto token : observers) platform::NotificationCenter::defaultCenter().removeObserver(token);
    list.reset();
    NotificationListFixture::TearDown();
  }
  RecordingList& open() {
    list = std::make_unique<RecordingList>();
    list->resize(502, 700);
    QSignalSpy loaded(list.get(), &NotificationListViewController::dataLoaded);
    list->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(list.get()));
    EXPECT_TRUE(testsupport::spinUntil([&] { return !loaded.isEmpty(); }));
    testsupport::drain();
    return *list;
  }
  NotificationInfoPtr entryOfType(int type) {
    for (const NotificationInfoPtr& info : list->dataSource()) {
      if (info->notificationMessage->type == type) return info;
    }
    ADD_FAILURE() << "no entry of type " << type;
    return nullptr;
  }
  static QString unreadContent(const QString& topic, qint64 messageId) {
    const QString inner = json({{"topic", topic}, {"messageId", messageId}});
    return QString::fromLatin1(json({{"msg", inner}}).toUtf8().toBase64());
  }

  struct Posted {
    QString name;
    QVariant object;
    QVariantMap userInfo;
  };
  QList<Posted> posted;
  QList<platform::NotificationCenter::ObserverToken> observers;
  std::unique_ptr<RecordingList> list;
};

TEST_F(NotificationListWindowTest, TheWindowIsMadeOnceAtItsSize) {
  int made = 0;
  notificationlist::showNotificationList([&](NotificationListViewController*) { ++made; });
  ResizableCustomTittleWindowController* window = notificationlist::notificationListWindow();
  ASSERT_TRUE(window);
  EXPECT_EQ(window->titleStr(), "Notifications");
  EXPECT_EQ(window->size(), QSize(502, 700));
  EXPECT_EQ(window->minimumSize(), QSize(502, 700));
  EXPECT_EQ(window->maximumSize(), QSize(700, 1000));
  EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
  notificationlist::closeNotificationList();
  EXPECT_FALSE(window->isVisible());
  notificationlist::showNotificationList([&](NotificationListViewController*) { ++made; });
  EXPECT_EQ(notificationlist::notificationListWindow(), window) << "reused";
  EXPECT_EQ(made, 1);
  notificationlist::closeNotificationList();
  testsupport::drain();
}

TEST_F(NotificationListWindowTest, EmptyStateAndTheUnreadMark) {
  AccountPreferenceManager::instance().setNotificationMessageNew(1, self());
  RecordingList& view = open();
  EXPECT_EQ(AccountPreferenceManager::instance().getNotificationMessageNew(self()), 0)
      << "showing the list clears the mark, whether or not anything is opened";
  EXPECT_EQ(view.tableView()->model()->rowCount(), 0);
  EXPECT_TRUE(view.emptyImageView()->isVisible());
  EXPECT_TRUE(view.emptyTopLabel()->isVisible());
  EXPECT_TRUE(view.emptyBottomLabel()->isVisible());
  EXPECT_EQ(view.emptyTopLabel()->text(), "No New Notifications");
  testsupport::saveSnapshot(&view, QStringLiteral("notification-list-empty"));

  addRow(nt::kAnnouncementNotice, "news", 1, 0, "{}");
  EXPECT_EQ(AccountPreferenceManager::instance().getNotificationMessageNew(self()), 1);
  view.hide();
  EXPECT_EQ(AccountPreferenceManager::instance().getNotificationMessageNew(self()), 0) << "hiding clears it too";
  QSignalSpy loaded(&view, &NotificationListViewController::dataLoaded);
  view.show();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !loaded.isEmpty(); }));
  EXPECT_EQ(view.tableView()->model()->rowCount(), 1);
  EXPECT_FALSE(view.emptyImageView()->isVisible());
  EXPECT_FALSE(view.emptyTopLabel()->isVisible());
  EXPECT_FALSE(view.emptyBottomLabel()->isVisible());
}

TEST_F(NotificationListWindowTest, ClickingAnUnreadEntryMarksItReadEvenWithoutATarget) {
  addRow(nt::kAnnouncementNotice, "news", 1, 0, "{}");
  RecordingList& view = open();
  const QModelIndex first = view.tableView()->model()->index(0, 0);
  EXPECT_FALSE(view.tableView()->rowDelegate()->fill(first).unreadDotHidden());
  QTest::mouseClick(view.tableView()->viewport(), Qt::LeftButton, {}, view.tableView()->visualRect(first).center());
  EXPECT_TRUE(view.tableView()->rowDelegate()->fill(first).unreadDotHidden()) << "the dot goes at once";
  ASSERT_TRUE(testsupport::drain());
  inDB([](database::Connection& db) { EXPECT_FALSE(NotificationMessage::listAll(db)[0]->unread); });
  EXPECT_TRUE(posted.isEmpty());
}

TEST_F(NotificationListWindowTest, ContactsGroupsAndKanbansOpenThroughTheMainWindowsNotifications) {
  const qint64 own = LoginManager::instance().user_id();
  addContact("@shop", "Shop", own + 100);
  addContact("lo", "Lo", own - 5);
  addContact("hi", "Hi", own + 5);
  addGroup(345, "Board room", {{"lo", "Lo", own - 5}});
  addRow(nt::kContactAdded, "@shop", 0, 0, QString(), 10);
  addRow(nt::kGroupJoined, "Board room", 0, 345, QString(), 11);
  addRow(nt::kKanbanShared, "lo", 2, 0, json({{"roomId", "77"}}), 12);
  addRow(nt::kKanbanExecutor, "lo", 3, 0, json({{"cardId", 9001}}), 13);
  addRow(nt::kKanbanExecutor, "hi", 4, 0, json({{"cardId", 9002}}), 14);
  addRow(nt::kKanbanExecutor, "lo", 5, 345, json({{"cardId", 9003}}), 15);
  RecordingList& view = open();
  ASSERT_EQ(view.dataSource().size(), 6);
  for (const NotificationInfoPtr& info : view.dataSource()) view.didSelectNotificationInfo(info);
  ASSERT_TRUE(testsupport::drain());

  QStringList seen;
  for (const Posted& p : posted) {
    const QVariantMap object = p.object.toMap();
    if (p.name == foundation::kLocalNotificationProcessNotification) {
      seen << QStringLiteral("open %1").arg(p.userInfo.contains("chat")
                                                ? "chat " + p.userInfo.value("chat").toString()
                                                : "group " + p.userInfo.value("group").toString());
    } else {
      seen << QStringLiteral("%1 %2 %3")
                  .arg(p.name, object.value("D_SHOW_KANBAN_ROOM_ID").toString(),
                       object.value("D_SHOW_KANBAN_CARD_ID").toString());
    }
  }
  seen.sort();
  QStringList expected{
      "D_NOTIFICATION_KEEP_NAME_SHOW_CARD 345 9003",
      QStringLiteral("D_NOTIFICATION_KEEP_NAME_SHOW_CARD %1-%2 9001").arg(own - 5).arg(own),
      QStringLiteral("D_NOTIFICATION_KEEP_NAME_SHOW_CARD %1-%2 9002").arg(own).arg(own + 5),
      "D_NOTIFICATION_SHOW_KANBAN 77 ",
      "open chat @shop",
      "open group 345",
  };
  expected.sort();
  EXPECT_EQ(seen, expected);
  EXPECT_TRUE(ChatRoom::readByAccountName(QStringLiteral("@shop"), 3))
      << "a business account opens in a room of type 3";
  EXPECT_FALSE(ChatRoom::readByAccountName(QStringLiteral("@shop"), 0));
}

TEST_F(NotificationListWindowTest, RemindersOpenTheirChatAtTheMessage) {
  addContact("bob", "Bob", 2);
  ASSERT_TRUE(ChatRoom::getOrCreateChatRoomByAccountName(QStringLiteral("bob"), 0));
  addGroup(880, "Den", {{"bob", "Bob", 2}});
  addChat(4001, self(), "did you read it");
  addChat(4002, "bob", "remind me");
  addGroupChat(4003, 880, "bob");
  // The user's own unread reminder to bob: its topic lies inside the decoded content.
  addRow(nt::kReminderUnread, self(), 50, 0, unreadContent("user/bob", 4001), 10);
  addRow(nt::kReminder, "bob", 51, 0, json({{"topic", "user/bob"}, {"messageId", 4002}}), 11);
  addRow(nt::kReminder, "bob", 52, 0, json({{"topic", "chatroom/880"}, {"messageId", 4003}}), 12);
  RecordingList& view = open();
  ASSERT_EQ(view.dataSource().size(), 3);
  QList<std::pair<QString, qint64>> opened;
  QObject::connect(&view, &NotificationListViewController::notificationListVCDidSelect, &view,
                   [&](const chatlist::ChatListRow& room, const std::shared_ptr<MessageProtocol>& target) {
                     QString where;
                     if (const auto* r = std::get_if<ChatRoomPtr>(&room)) {
                       where = (*r && (*r)->ownContact) ? "chat " + (*r)->ownContact->accountName : "chat ?";
                     } else if (const auto* g = std::get_if<GroupInfoPtr>(&room)) {
                       where = *g ? QStringLiteral("group %1").arg(*(*g)->groupId) : "group ?";
                     }
                     opened.append({where, target && target->global_id ? *target->global_id : -1});
                   });
  for (const NotificationInfoPtr& info : view.dataSource()) view.didSelectNotificationInfo(info);
  ASSERT_TRUE(testsupport::spinUntil([&] { return opened.size() == 3; }));
  std::sort(opened.begin(), opened.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  EXPECT_EQ(opened, (QList<std::pair<QString, qint64>>{{"chat bob", 4001}, {"chat bob", 4002}, {"group 880", 4003}}));
}

TEST_F(NotificationListWindowTest, PostEntriesOpenAtTheirComment) {
  addContact("pia", "Pia", 90);
  const auto comment = [](const QJsonObject& extra) {
    QJsonObject content{{"roomId", "0"},
                        {"noteId", "n1"},
                        {"replyId", "r2"},
                        {"replyCreatorName", "pia"},
                        {"replyDisplayName", "Pia"},
                        {"replyPhotoKey", ""},
                        {"payload", "x"}};
    for (auto it = extra.begin(); it != extra.end(); ++it) content.insert(it.key(), it.value());
    return json(content);
  };
  addRow(nt::kPostComment, "pia", 60, 0, comment({}), 10);
  addRow(nt::kPostComment, "pia", 61, 0, comment({{"referReplyId", "r1"}}), 11);
  addRow(nt::kCommentReply, "pia", 62, 0, comment({}), 12);
  addRow(nt::kCommentReply, "pia", 63, 0, comment({{"referReplyId", "r1"}}), 13);
  addRow(nt::kPostLike, "pia", 64, 0,
         json({{"noteId", "n1"}, {"likeCreatorName", "pia"}, {"likeDisplayName", "Pia"}, {"likePhotoKey", ""}}), 14);
  notificationlist::Services services;
  services.getPostByCache = [](const QString& noteId) -> std::optional<QJsonObject> {
    return QJsonObject{{"noteId", noteId}};
  };
  notificationlist::setServices(services);
  RecordingList& view = open();
  ASSERT_EQ(view.dataSource().size(), 5);
  QStringList opened;
  QObject::connect(&view, &NotificationListViewController::notificationListVCDidSelectPost, &view,
                   [&](const QJsonObject& post, const QString& main, const QString& sub) {
                     opened << QStringLiteral("%1 [%2] [%3]").arg(post.value("noteId").toString(), main, sub);
                   });
  for (const NotificationInfoPtr& info : view.dataSource()) view.didSelectNotificationInfo(info);
  // Newest first: 706 without and with a parent comment, 708 likewise, then the like.
  EXPECT_EQ(opened, (QStringList{"n1 [r2] []", "n1 [r1] [r2]", "n1 [] []", "n1 [r1] [r2]", "n1 [] []"}));
}

TEST_F(NotificationListWindowTest, PostsAreFetchedWhenNotCached) {
  // A post of the user's on the service.
  std::optional<QString> noteId;
  api::PostCalls::instance().createPostWithUserID(
      QString::number(LoginManager::instance().user_id()), LoginManager::instance().token(), QStringLiteral("0"),
      std::nullopt, QStringLiteral("hello"), {}, std::nullopt, {},
      [&](const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>&) {
        noteId = data.object().value("data").toObject().value("noteId").toString();
      });
  ASSERT_TRUE(testsupport::spinUntil([&] { return noteId.has_value(); }, 10000));
  ASSERT_FALSE(noteId->isEmpty());
  addContact("pia", "Pia", 90);
  const auto like = [](const QString& note, const QString& room) {
    return json({{"noteId", note},
                 {"roomId", room},
                 {"likeCreatorName", "pia"},
                 {"likeDisplayName", "Pia"},
                 {"likePhotoKey", ""}});
  };
  addRow(nt::kPostLike, "pia", 70, 0, like(*noteId, "0"), 10);
  addRow(nt::kPostLike, "pia", 71, 0, like("424242", "0"), 11);
  addRow(nt::kPostLike, "pia", 72, 0, like("424243", "1"), 12);
  QList<QJsonObject> cached;
  notificationlist::Services services;
  services.setPostToCache = [&](const QJsonObject& post) { cached << post; };
  notificationlist::setServices(services);
  RecordingList& view = open();
  ASSERT_EQ(view.dataSource().size(), 3);
  QStringList opened;
  QObject::connect(
      &view, &NotificationListViewController::notificationListVCDidSelectPost, &view,
      [&](const QJsonObject& post, const QString&, const QString&) { opened << post.value("noteId").toString(); });
  for (const NotificationInfoPtr& info : view.dataSource()) view.didSelectNotificationInfo(info);
  ASSERT_TRUE(testsupport::spinUntil([&] { return opened.size() + view.alerts.size() == 3; }, 10000));
  EXPECT_EQ(opened, QStringList{*noteId});
  ASSERT_EQ(cached.size(), 1);
  EXPECT_EQ(cached[0].value("noteId").toString(), *noteId);
  QStringList alerts = view.alerts;
  alerts.sort();
  EXPECT_EQ(alerts, (QStringList{"Unable to find this moment.", "Unable to find this post."}));
  ASSERT_TRUE(testsupport::drain());
  inDB([](database::Connection& db) {
    for (const auto& row : NotificationMessage::listAll(db)) EXPECT_FALSE(row->unread) << *row->global_id;
  });

  // With the post feature off, a public post is not opened.
  services.isPublicPost = [](const QJsonObject&) { return true; };
  notificationlist::setServices(services);
  view.setShowMomment(false);
  view.alerts.clear();
  view.didSelectNotificationInfo(view.dataSource().first());
  ASSERT_TRUE(testsupport::spinUntil([&] { return !view.alerts.isEmpty(); }, 10000));
  EXPECT_EQ(view.alerts, QStringList{"Unable to find this moment."});
  EXPECT_EQ(opened.size(), 1);
}

}  // namespace

namespace {

TEST_F(NotificationListWindowTest, PostFetchFailuresAreTold) {
  addContact("pia", "Pia", 90);
  addRow(nt::kPostLike, "pia", 80, 0,
         json({{"noteId", "555"}, {"likeCreatorName", "pia"}, {"likeDisplayName", "Pia"}, {"likePhotoKey", ""}}));
  RecordingList& view = open();
  ASSERT_EQ(view.dataSource().size(), 1);
  const NotificationInfoPtr like = view.dataSource().first();

  emulator->respond({{"method", "GET"}, {"prefix", "/message/v2/note/"}, {"json", QJsonObject{{"status", 31}}}});
  view.didSelectNotificationInfo(like);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !view.alerts.isEmpty(); }, 15000));
  EXPECT_EQ(view.alerts, QStringList{foundation::localized("msg_unknown_error") + " (31)"});

  view.alerts.clear();
  platform::Reachability::instance().updateReachable(false);
  view.didSelectNotificationInfo(like);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !view.alerts.isEmpty(); }, 15000));
  platform::Reachability::instance().updateReachable(true);
  EXPECT_EQ(view.alerts, QStringList{foundation::localized("msg_no_network")});
  ASSERT_TRUE(testsupport::drainWithNetwork());
}

}  // namespace

namespace {

TEST_F(NotificationListWindowTest, TheReactionGifMovesOnlyWhileItsRowIsOnScreen) {
  auto gif = std::make_shared<foundation::AnimatedImage>();
  for (const QColor& color : {QColor(Qt::red), QColor(Qt::green)}) {
    QImage frame(20, 20, QImage::Format_ARGB32);
    frame.fill(color);
    gif->frames << frame;
    gif->delays << 100;
  }
  foundation::ImageView::imageCache().setObject(gif, QStringLiteral("test-reaction-gif"));
  notificationlist::Services services;
  services.reactionGifName = [](const QString&, std::function<void(const QString&)> done) {
    done(QStringLiteral("test-reaction-gif"));
  };
  notificationlist::setServices(services);
  addContact("quinn", "Quinn", 95);
  addChat(7001, self());
  addRow(nt::kReaction, "quinn", 7001, 0, QStringLiteral("3"), 5);
  for (int i = 0; i < 30; ++i) addRow(nt::kAnnouncementNotice, QStringLiteral("n%1").arg(i), 100 + i, 0, "{}", 10 + i);
  RecordingList& view = open();
  ASSERT_EQ(view.dataSource().size(), 31);
  view.tableView()->viewport()->repaint();
  ASSERT_TRUE(testsupport::spinUntil([&] { return view.tableView()->gifClockRunning(); }));
  EXPECT_EQ(view.tableView()->playingGifRows(), 1);

  view.tableView()->scrollToBottom();
  view.tableView()->viewport()->repaint();
  EXPECT_EQ(view.tableView()->playingGifRows(), 0);
  EXPECT_FALSE(view.tableView()->gifClockRunning()) << "no GIF row on screen: nothing ticks";
  foundation::ImageView::imageCache().removeObjectForKey(QStringLiteral("test-reaction-gif"));
}

}  // namespace
