// The wizard's settings sent for a new secret chat: only what differs from a new group goes out,
// a confirmed setting is stored, a refused one is reported and leaves the record, and the group is
// found from the creation's "localNotificationProcess".
#include <gtest/gtest.h>

#include "../groupmanage/GroupManagementServiceFixture.h"
#include "NetworkDrain.h"
#include "core/anongroup/AnonymousGroupCreateSettings.h"
#include "core/foundation/NotificationNames.h"
#include "platform/NotificationCenter.h"

namespace {

using anongroupcreate::Choices;
using managetest::kGroup;

// Lets the tests count the requests that reached the emulator, which tells a choice that was not
// sent from one that was sent and refused. A test hands its Choices to applyAfterCreation or
// applyToCreatedGroup, waits for the callback, and then compares the service's group with the
// stored row.
class AnonymousGroupCreateSettingsTest : public managetest::ServiceGroupTest {
 protected:
  int requestsTo(const QString& prefix) { return static_cast<int>(emulator->requests(prefix).size()); }
  // Sums the endpoints of the three choices: admin level, speaking frequency and ban on all
  // members. Zero means that none of them was called.
  int settingRequests() {
    return requestsTo(QStringLiteral("/brisvane/chatroom/%1/%2/adminlevel").arg(managetest::kUserId).arg(kGroup)) +
           requestsTo("/brisvane/chatroom/speaking-frequency") +
           requestsTo("/api/v4/anonymous-chatroom/permission/chat");
  }
};

// Covers both ways of choosing nothing: fields left alone, and fields set to 16, 0 and false,
// which match the new group.
TEST_F(AnonymousGroupCreateSettingsTest, UntouchedOrDefaultChoicesSendNothing) {
  const GroupInfoPtr g = makeGroup(accountName, 16, true);
  const Choices untouched;
  Choices defaults;
  defaults.adminLevel = 16;
  defaults.speakFrequency = 0;
  defaults.banAll = false;
  for (const Choices& choices : {untouched, defaults}) {
    EXPECT_FALSE(choices.sendsAnything());
    int calls = 0;
    // The start value is not null, so isNull() below holds only if the callback really passed a
    // null string.
    QString errors = QStringLiteral("unset");
    anongroupcreate::applyAfterCreation(g, choices, [&](const QString& e) {
      ++calls;
      errors = e;
    });
    // No event loop runs between the call and this check, so a callback that was queued for later
    // would leave the count at 0.
    EXPECT_EQ(calls, 1) << "answered at once";
    EXPECT_TRUE(errors.isNull());
  }
  EXPECT_EQ(settingRequests(), 0);
}

TEST_F(AnonymousGroupCreateSettingsTest, ChosenSettingsAreSentForTheGroupAndStored) {
  const GroupInfoPtr g = makeGroup(accountName, 16, true);
  Choices choices;
  // 16 is the level the group was made with; adding bit 4 gives 20, which differs and therefore
  // has to be sent.
  choices.adminLevel = 16 | 4;
  choices.speakFrequency = 30;
  choices.banAll = true;
  bool finished = false;
  QString errors = QStringLiteral("unset");
  anongroupcreate::applyAfterCreation(g, choices, [&](const QString& e) {
    finished = true;
    errors = e;
  });
  ASSERT_TRUE(testsupport::spinUntil([&] { return finished; }, 15000));
  EXPECT_TRUE(errors.isNull()) << errors.toStdString();
  const QJsonObject service = serviceGroup();
  EXPECT_EQ(service.value("adminLevel").toInt(), 20);
  EXPECT_GT(service.value("speakingFrequency").toDouble(), 0);
  // The default of true makes a missing field fail the check, so the service must really hold
  // false.
  EXPECT_FALSE(service.value("switchChat").toBool(true)) << "ban on all members is switchChat off";
  const GroupInfoPtr row = stored();
  ASSERT_TRUE(row);
  EXPECT_EQ(row->member_admin_level, 20);
  // A row without a frequency reads as -1 here and fails, instead of being dereferenced while
  // empty.
  EXPECT_EQ(row->speaking_frequency.value_or(-1), 30);
  EXPECT_FALSE(row->switchChat);
}

TEST_F(AnonymousGroupCreateSettingsTest, RefusedSettingsAreReportedAndNotStored) {
  // Bob owns it; the signed-in account is a plain member and may change nothing.
  const GroupInfoPtr g = makeGroup(QStringLiteral("bob"), 16, true);
  Choices choices;
  choices.speakFrequency = 60;
  choices.banAll = true;
  bool finished = false;
  QString errors;
  anongroupcreate::applyAfterCreation(g, choices, [&](const QString& e) {
    finished = true;
    errors = e;
  });
  ASSERT_TRUE(testsupport::spinUntil([&] { return finished; }, 15000));
  // Each refused setting adds one line to the error text. Frequency and ban were chosen and the
  // admin level was not, so two lines are expected.
  EXPECT_EQ(errors.split('\n').size(), 2) << errors.toStdString();
  const GroupInfoPtr row = stored();
  ASSERT_TRUE(row);
  // Passes for a row with no frequency as well as for one with another value; only the refused 60
  // is ruled out.
  EXPECT_FALSE(row->speaking_frequency.has_value() && *row->speaking_frequency == 60);
  EXPECT_TRUE(row->switchChat);
}

TEST_F(AnonymousGroupCreateSettingsTest, TheCreatedGroupIsTakenFromTheOpenGroupNotification) {
  makeGroup(accountName, 16, true);
  Choices choices;
  choices.banAll = true;
  bool finished = false;
  // Has to come before the post: it waits for the notification that names the group, and the group
  // is not passed in.
  anongroupcreate::applyToCreatedGroup(choices, [&](const QString&) { finished = true; });
  platform::NotificationCenter::defaultCenter().post(foundation::kLocalNotificationProcessNotification, QVariant(),
                                                     {{QStringLiteral("group"), kGroup}});
  ASSERT_TRUE(testsupport::spinUntil([&] { return finished; }, 15000));
  EXPECT_FALSE(serviceGroup().value("switchChat").toBool(true));
  // Only the first group opened after the creation is meant.
  platform::NotificationCenter::defaultCenter().post(foundation::kLocalNotificationProcessNotification, QVariant(),
                                                     {{QStringLiteral("group"), kGroup}});
  // What the second notice started, if anything, has reached the service.
  ASSERT_TRUE(testsupport::drainWithNetwork());
  // Still 1 after both notices: the first one sent the ban, and the second found nobody waiting.
  EXPECT_EQ(requestsTo("/api/v4/anonymous-chatroom/permission/chat"), 1);
}

}  // namespace
