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
