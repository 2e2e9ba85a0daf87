// What reaches a notification service (python3-dbusmock's, on a private bus) through the message
// hub, and the click data that comes back from it.
#include <gtest/gtest.h>

#include <QDBusMetaType>

#include "DesktopNotificationsTestSupport.h"
#include "NotificationManagerTestSupport.h"
#include "core/engine/IMManager.h"
#include "platform/DesktopNotifications.h"

using desktopnotificationstest::kStartTimeoutMs;
using desktopnotificationstest::PrivateBus;
using desktopnotificationstest::RecordedCall;
using notificationtest::NotificationManagerTest;

TEST_F(NotificationManagerTest, TheServiceGetsTitleBodySoundAndActionAndAClickGivesTheRoomBack) {
  PrivateBus bus;
  ASSERT_TRUE(bus.isUp());
  ASSERT_TRUE(bus.startNotificationMock());
  auto notifier = std::make_shared<platform::DesktopNotifications>(bus.connection());
  QList<QVariantMap> clicks;
  QObject::connect(notifier.get(), &platform::DesktopNotifications::activated,
                   [&](const QVariantMap& userInfo) { clicks.append(userInfo); });
  IMManager::instance().setDesktopNotifications(notifier);
  NotificationManager::setDelivererForTesting({});
  ASSERT_TRUE(prefs().setNotificationPreviewMode(3, accountName));

  ASSERT_TRUE(prefs().setInAppNotificationSoundEnable(false, accountName));
  notify({"chatroom#77", 0, "hi <all>"});
  ASSERT_TRUE(prefs().setInAppNotificationSoundEnable(true, accountName));
  notify({"bob", 2, "the view"});
  const bool arrived =
      testsupport::spinUntil([&] { return bus.calls(QStringLiteral("Notify")).size() == 2; }, kStartTimeoutMs);
  const QList<RecordedCall> calls = bus.calls(QStringLiteral("Notify"));
  if (!arrived) IMManager::instance().setDesktopNotifications(nullptr);
  ASSERT_TRUE(arrived);

  const QVariantList& group = calls.at(0).args;
  EXPECT_EQ(group.value(3).toString(), "Builders");
  // The template reads body markup: the text's own brackets arrive escaped.
  EXPECT_EQ(group.value(4).toString(), "Bobby: hi &lt;all&gt;");
  EXPECT_EQ(qdbus_cast<QStringList>(group.value(5)), (QStringList{"default", ""}));
  const QVariantMap silent = qdbus_cast<QVariantMap>(group.value(6));
  EXPECT_TRUE(silent.value("suppress-sound").toBool());
  EXPECT_FALSE(silent.contains("sound-name"));

  const QVariantList& person = calls.at(1).args;
  EXPECT_EQ(person.value(3).toString(), "Bob Builder");
  EXPECT_EQ(person.value(4).toString(), "Bob Builder sent a photo: the view");
  EXPECT_EQ(qdbus_cast<QVariantMap>(person.value(6)).value("sound-name").toString(), "message-new-instant");

  // The mock numbers notifications from 1: a click on the second names its room.
  bus.emitSignal(QStringLiteral("ActionInvoked"), QStringLiteral("us"), {2u, QStringLiteral("default")});
  const bool clicked = testsupport::spinUntil([&] { return !clicks.isEmpty(); }, kStartTimeoutMs);
  IMManager::instance().setDesktopNotifications(nullptr);
  ASSERT_TRUE(clicked);
  ASSERT_EQ(clicks.size(), 1);
  const QVariantMap data = clicks.first().value(QStringLiteral("data")).toMap();
  EXPECT_EQ(data.value(QStringLiteral("sender")).toString(), "bob");
  EXPECT_EQ(data.value(QStringLiteral("type")).toInt(), 1);
}

namespace {

// The Notify calls the mock recorded whose body is `body`.
QList<RecordedCall> notifiesWithBody(PrivateBus& bus, const QString& body) {
  QList<RecordedCall> found;
  for (const RecordedCall& call : bus.calls(QStringLiteral("Notify")))
    if (call.args.value(4).toString() == body) found.append(call);
  return found;
}

int newNotifications(PrivateBus& bus) {
  int count = 0;
  for (const RecordedCall& call : bus.calls(QStringLiteral("Notify")))
    if (call.args.value(1).toUInt() == 0) ++count;
  return count;
}

}  // namespace

// A burst in one chat is one notification, replaced in place with the count and the newest text;
// a click, or reading the chat, starts the count again; the mode that hides texts still hides
// them when it counts.
TEST_F(NotificationManagerTest, AChatsMessagesShareOneNotificationThatCountsThem) {
  PrivateBus bus;
  ASSERT_TRUE(bus.isUp());
  ASSERT_TRUE(bus.startNotificationMock(QStringLiteral("body actions")));
  auto notifier = std::make_shared<platform::DesktopNotifications>(bus.connection());
  QList<QVariantMap> clicks;
  QObject::connect(notifier.get(), &platform::DesktopNotifications::activated,
                   [&](const QVariantMap& userInfo) { clicks.append(userInfo); });
  IMManager::instance().setDesktopNotifications(notifier);
  NotificationManager::setDelivererForTesting({});
  struct Cleanup {
    ~Cleanup() { IMManager::instance().setDesktopNotifications(nullptr); }
  } cleanup;
  ASSERT_TRUE(prefs().setNotificationPreviewMode(3, accountName));

  for (const char* text : {"one", "two", "three"}) notify({"bob", 0, text});
  notify({"chatroom#77", 0, "hi all"});
  const QString counted = QStringLiteral("3 new messages\nthree");
  ASSERT_TRUE(testsupport::spinUntil([&] { return !notifiesWithBody(bus, counted).isEmpty(); }, kStartTimeoutMs));
  ASSERT_TRUE(testsupport::spinUntil([&] { return newNotifications(bus) == 2; }, kStartTimeoutMs));
  ASSERT_TRUE(testsupport::drain());
  // The mock numbers new notifications from 1: Bob's chat is 1, the group 2.
  const QList<RecordedCall> calls = bus.calls(QStringLiteral("Notify"));
  EXPECT_EQ(newNotifications(bus), 2) << "one notification per chat";
  EXPECT_EQ(calls.first().args.value(4).toString(), "one");
  for (const RecordedCall& call : calls) {
    if (call.args.value(1).toUInt() == 0) continue;
    EXPECT_EQ(call.args.value(1).toUInt(), 1u) << "only Bob's chat is replaced";
    EXPECT_EQ(call.args.value(3).toString(), "Bob Builder");
  }

  // The click opens that chat, of this account, and the count starts again.
  bus.emitSignal(QStringLiteral("ActionInvoked"), QStringLiteral("us"), {1u, QStringLiteral("default")});
  ASSERT_TRUE(testsupport::spinUntil([&] { return !clicks.isEmpty(); }, kStartTimeoutMs));
  EXPECT_EQ(clicks.first().value(QStringLiteral("data")).toMap().value(QStringLiteral("sender")).toString(), "bob");
  EXPECT_EQ(clicks.first().value(QString::fromLatin1(NotificationManager::kAccountKey)).toString(), accountName);
  notify({"bob", 0, "four"});
  ASSERT_TRUE(testsupport::spinUntil([&] { return !notifiesWithBody(bus, "four").isEmpty(); }, kStartTimeoutMs));
  EXPECT_EQ(notifiesWithBody(bus, "four").first().args.value(1).toUInt(), 0u) << "a new notification";

  // Hidden texts stay hidden when counted.
  ASSERT_TRUE(prefs().setNotificationPreviewMode(1, accountName));
  notify({"chatroom#77", 0, "secret plans"});
  ASSERT_TRUE(testsupport::spinUntil([&] { return !notifiesWithBody(bus, "You have 2 new messages").isEmpty(); },
                                     kStartTimeoutMs));
  EXPECT_EQ(notifiesWithBody(bus, "You have 2 new messages").first().args.value(1).toUInt(), 2u);
  for (const RecordedCall& call : bus.calls(QStringLiteral("Notify")))
    EXPECT_FALSE(call.args.value(4).toString().contains(QStringLiteral("secret")));

  // Read, the group's notification goes; its next message is counted from one.
  IMManager::instance().withdrawChatNotification(accountName, QStringLiteral("chatroom#77"));
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        for (const RecordedCall& call : bus.calls(QStringLiteral("CloseNotification")))
          if (call.args.value(0).toUInt() == 2u) return true;
        return false;
      },
      kStartTimeoutMs));
  const int before = newNotifications(bus);
  notify({"chatroom#77", 0, "later"});
  ASSERT_TRUE(testsupport::spinUntil([&] { return newNotifications(bus) == before + 1; }, kStartTimeoutMs));
  EXPECT_EQ(bus.calls(QStringLiteral("Notify")).last().args.value(4).toString(), "You have a new message");
}
