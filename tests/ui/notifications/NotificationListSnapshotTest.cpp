// The list as the user sees it: one row of every kind, unread and read, with long, right-to-left,
// emoji-only and mixed-script names and texts; rendered to PNGs for a look.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "NotificationListTestSupport.h"
#include "ui/notifications/NotificationListTable.h"
#include "ui/notifications/NotificationListViewController.h"

namespace {

using namespace notiflisttest;
namespace nt = notificationtype;

class NotificationListSnapshotTest : public NotificationListFixture {};

TEST_F(NotificationListSnapshotTest, EveryKindOfRow) {
  const QString longName = QStringLiteral("Maximilian Alexander von Hohenberg-Sternfeld the Third");
  addContact("max", longName, 11);
  addContact("noor", QStringLiteral("نور الهدى"), 12);
  addContact("emoji", QStringLiteral("🦊🌸✨"), 13);
  addContact("mei", QStringLiteral("林美 Mei"), 14);
  addGroup(501, QStringLiteral("Weekend hikers & climbers of the northern ridge"), {{"max", longName, 11}});
  addGroup(502, QStringLiteral("שלום עולם"), {{"noor", QStringLiteral("نور الهدى"), 12}});
  addGroup(503, QStringLiteral("🎉"), {}, 1);
  addChat(9001, "noor", QStringLiteral("مرحبا، هل رأيت الرسالة؟"));
  addChat(9002, self(), QStringLiteral("Lunch at noon? 🍜"));
  addGroupChat(9003, 501, "max",
               QStringLiteral("@alice could you check the route for tomorrow and tell everyone in the group "
                              "what time we should meet at the trailhead, please?"));
  addGroupChat(9004, 502, self(), QStringLiteral("תודה רבה"));
  const auto unread = [](const QString& topic, qint64 messageId) {
    return QString::fromLatin1(json({{"msg", json({{"topic", topic}, {"messageId", messageId}})}}).toUtf8().toBase64());
  };
  const auto post = [](const char* prefix, const QString& creator, const QString& display, const QString& room) {
    QJsonObject content{{"roomId", room}, {"noteId", "1"}, {"payload", "enc"}, {"replyId", "2"}};
    content.insert(QStringLiteral("%1CreatorName").arg(prefix), creator);
    content.insert(QStringLiteral("%1DisplayName").arg(prefix), display);
    content.insert(QStringLiteral("%1PhotoKey").arg(prefix), "");
    return json(content);
  };
  const auto creator = [](const QString& name, const QString& display, const QString& room) {
    return json({{"roomId", room},
                 {"noteId", "1"},
                 {"creatorName", name},
                 {"creatorDisplayName", display},
                 {"creatorPhotoKey", ""}});
  };
  int age = 30;
  const auto row = [&](int type, const QString& sender, qint64 globalId, qint64 groupId, const QString& content) {
    addRow(type, sender, globalId, groupId, content, age);
    age += 600;
  };
  row(nt::kContactAdded, "max", 0, 0, {});
  row(nt::kGroupJoined, "g", 0, 501, {});
  row(nt::kAnonymousGroupJoined, "g", 0, 503, {});
  row(nt::kKanbanShared, "mei", 1, 0, json({{"kanbanTitle", "Q3 roadmap 🚀"}}));
  row(nt::kKanbanExecutor, "max", 2, 501, json({{"cardTitle", "Book the mountain hut for all twelve of us"}}));
  row(nt::kMention, "max", 9003, 501, {});
  row(nt::kReaction, "noor", 9004, 502, QStringLiteral("3"));
  row(nt::kMessagesDeleted, "noor", 9001, 0, QStringLiteral("deleted 3 messages"));
  row(nt::kReminder, "noor", 3, 0, json({{"topic", "user/noor"}, {"messageId", 9001}}));
  row(nt::kReminderUnread, self(), 4, 0, unread("user/mei", 9002));
  row(nt::kRemindMe, self(), 5, 0, json({{"targetTopic", "user/" + self()}, {"messageId", 9002}}));
  row(nt::kPostLike, "emoji", 6, 0, post("like", "emoji", QStringLiteral("🦊🌸✨"), "0"));
  row(nt::kCommentMention, "noor", 7, 0, post("reply", "noor", QStringLiteral("نور الهدى"), "501"));
  row(nt::kPostComment, "mei", 8, 0, post("reply", "mei", QStringLiteral("林美 Mei"), "0"));
  row(nt::kPostPublished, "max", 9, 0, creator("max", longName, "1"));
  row(nt::kCommentReply, "mei", 10, 0, post("reply", "mei", QStringLiteral("林美 Mei"), "0"));
  row(nt::kAnnouncementNotice, "service", 11, 0, "{}");
  notificationlist::Services services;
  services.commentText = [](const QString&, const QString& room) {
    return room == "0" ? QStringLiteral("Beautiful view! 😍") : QStringLiteral("رائع جدا");
  };
  notificationlist::setServices(services);

  NotificationListViewController view;
  view.setShowMomment(true);
  view.resize(502, 17 * 76);
  QSignalSpy loaded(&view, &NotificationListViewController::dataLoaded);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !loaded.isEmpty(); }));
  ASSERT_EQ(view.dataSource().size(), 17);
  // Half of them read, so both looks show.
  for (int i = 1; i < view.dataSource().size(); i += 2) view.dataSource()[i]->notificationMessage->unread = false;
  view.tableView()->viewport()->update();
  testsupport::drain();
  testsupport::saveSnapshot(&view, QStringLiteral("notification-list-every-kind"));

  view.resize(502, 700);
  testsupport::drain();
  testsupport::saveSnapshot(&view, QStringLiteral("notification-list-first-screen"));
  EXPECT_FALSE(view.emptyTopLabel()->isVisible());
}

}  // namespace
