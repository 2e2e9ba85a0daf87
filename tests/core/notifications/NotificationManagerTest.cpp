// Whether a received message notifies, with which title, sound and click data, against a real
// account database; and how the receive servicers reach the manager.
#include "core/notifications/NotificationManager.h"

#include <gtest/gtest.h>

#include "NotificationManagerTestSupport.h"
#include "core/receiving/ReceiveNotifications.h"

using notificationtest::NotificationManagerTest;
using notificationtest::Received;

namespace {

constexpr double kMinute = 60;
constexpr double kDay = 86400;

}  // namespace

// Age, muting and membership, each against a message that would otherwise notify; the title is
// the room's name, none when the contact is not stored.
TEST_F(NotificationManagerTest, DecidesByAgeMutingAndMembershipAndTitlesByTheRoom) {
  struct Case {
    const char* what;
    Received message;
    bool notifies;
    QString title;  // null: no title
  };
  const QString none;
  const std::vector<Case> cases = {
      {"60 minutes old", {"bob", 0, "hi", "bob", 60 * kMinute}, true, "Bob Builder"},
      {"61 minutes old", {"bob", 0, "hi", "bob", 61 * kMinute}, false, none},
      // Minute starts count: 60 minutes and 29 seconds back lies in the minute 60 minutes back.
      {"60 minutes 29 seconds old", {"bob", 0, "hi", "bob", 60 * kMinute + 29}, true, "Bob Builder"},
      {"60 minutes 31 seconds old", {"bob", 0, "hi", "bob", 60 * kMinute + 31}, false, none},
      {"from the future", {"bob", 0, "hi", "bob", -3 * kDay}, true, "Bob Builder"},
      {"reminder of yesterday", {"bob", 400, "hi", "bob", 1 * kDay}, true, "Bob Builder"},
      {"reminder of two days back", {"bob", 400, "hi", "bob", 2 * kDay}, false, none},
      {"a day-old text is no reminder", {"bob", 0, "hi", "bob", 1 * kDay}, false, none},
      {"the unread reminder ages by minutes", {"bob", 401, "hi", "bob", 1 * kDay}, false, none},
      {"muted contact", {"quiet", 0, "hi", "quiet"}, false, none},
      {"sender without a contact", {"stranger", 0, "hi", "stranger"}, true, none},
      {"group", {"chatroom#77", 0, "hi"}, true, "Builders"},
      {"group the account left, not muted", {"chatroom#78", 0, "hi"}, false, none},
      {"muted group", {"chatroom#79", 0, "hi"}, false, none},
      {"muted group mentioning the account", {"chatroom#79", 0, "hi", "bob", 0, false, true}, false, none},
      // Only a group the account has joined notifies: one it does not hold has not been joined.
      {"group not stored", {"chatroom#999", 0, "hi"}, false, none},
      {"group key without a number", {"chatroom#abc", 0, "hi"}, false, none},
      {"group id beyond 32 bits", {"chatroom#4294967373", 0, "hi"}, false, none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto n = notify(c.message);
    ASSERT_EQ(n.has_value(), c.notifies);
    if (!n) continue;
    EXPECT_EQ(n->title, c.title);
    EXPECT_EQ(n->title.isNull(), c.title.isNull());
    // The click handler's data: the room key and type 1, an integer; and the receiving account.
    const QVariantMap data = n->userInfo.value(QStringLiteral("data")).toMap();
    EXPECT_EQ(n->userInfo.size(), 2);
    EXPECT_EQ(n->userInfo.value(QString::fromLatin1(NotificationManager::kAccountKey)).toString(), accountName);
    EXPECT_EQ(data.value(QStringLiteral("sender")).toString(), c.message.roomKey);
    EXPECT_EQ(data.value(QStringLiteral("type")).typeId(), QMetaType::Int);
    EXPECT_EQ(data.value(QStringLiteral("type")).toInt(), 1);
  }
}

// The account's switch stops everything, even a conference call; the sound follows its own
// switch; both are the receiving account's, not the signed-in one's.
TEST_F(NotificationManagerTest, TheAccountsSwitchesStopItAndSilenceIt) {
  const Received text{"bob", 0, "hi"};
  ASSERT_TRUE(notify(text));
  EXPECT_TRUE(notify(text)->sound);  // unset: on

  ASSERT_TRUE(prefs().setInAppNotificationSoundEnable(false, accountName));
  ASSERT_TRUE(notify(text));
  EXPECT_FALSE(notify(text)->sound);
  ASSERT_TRUE(prefs().setInAppNotificationSoundEnable(true, accountName));
  EXPECT_TRUE(notify(text)->sound);

  ASSERT_TRUE(prefs().setNotificationEnable(false, QStringLiteral("someone-else")));
  EXPECT_TRUE(notify(text));
  EXPECT_FALSE(NotificationManager::instance().globalMuteWithCheckAccountName(accountName));

  ASSERT_TRUE(prefs().setNotificationEnable(false, accountName));
  EXPECT_TRUE(NotificationManager::instance().globalMuteWithCheckAccountName(accountName));
  EXPECT_FALSE(notify(text));
  EXPECT_FALSE(notify({"bob", 130, R"({"conference_call_attendance":1})"}));
  EXPECT_FALSE(notify({"chatroom#77", 0, "hi"}));
}

// Nothing reaches the desktop while the application is the active one.
TEST_F(NotificationManagerTest, NothingIsShownWhileTheApplicationIsActive) {
  NotificationManager::setApplicationActive(true);
  EXPECT_TRUE(NotificationManager::applicationActive());
  EXPECT_FALSE(notify({"bob", 0, "hi"}));
  NotificationManager::setApplicationActive(false);
  EXPECT_TRUE(notify({"bob", 0, "hi"}));
}

// Installed, the manager is what the receive servicers reach, with every value they pass.
TEST_F(NotificationManagerTest, InstalledItTakesTheReceiveServicersCalls) {
  ASSERT_TRUE(prefs().setNotificationPreviewMode(3, accountName));
  NotificationManager::install();
  receiving::ReceivedMessageNotification note;
  note.roomKey = QStringLiteral("chatroom#77");
  note.msgType = 0;
  note.message = QStringLiteral("see the plan");
  note.sender = QStringLiteral("bob");
  note.globalId = 99;
  note.serverTime = now - 5 * kMinute;
  note.addReplied = true;
  note.checkAccount = accountName;
  inDB([&](database::Connection& db) {
    receiving::ReceiveNotifications::scheduleLocalNotificationByReceiveMessage(note, db);
  });
  receiving::ReceiveNotifications::setScheduler({});

  const auto all = delivered();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all.front().title, "Builders");
  EXPECT_EQ(all.front().informativeText, "Bobby replied: see the plan");

  // Too old once the server time passed on is taken.
  note.serverTime = now - 2 * kDay;
  NotificationManager::install();
  clearDelivered();
  inDB([&](database::Connection& db) {
    receiving::ReceiveNotifications::scheduleLocalNotificationByReceiveMessage(note, db);
  });
  receiving::ReceiveNotifications::setScheduler({});
  EXPECT_TRUE(delivered().empty());
}
