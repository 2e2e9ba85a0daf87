// Speaking limits of a group: the seconds to wait from a ban, the members' silence and the
// speaking frequency, the toast that refuses a send, the placeholder and its countdown timer.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "core/groups/GroupInfo.h"
#include "ui/foundation/ToastTipView.h"
#include "ui/group/GroupSpeakLimits.h"

namespace {

// Runs GroupSpeakLimits against a recording Context and a clock that the tests move by hand, so
// that waits of seconds pass at once. A test sets the group's fields, the administrator flag or
// the ban, then reads the wait, the toast or the placeholder text. The ban is set on
// GroupSpeakLimits itself, while the silence and the frequency come from the GroupInfo that
// Context hands out. Timer stops and placeholder refreshes are awaited through the event loop.
constexpr double kNow = 1'700'000'000.4;

class Context : public GroupSpeakContext {
 public:
  std::shared_ptr<GroupInfo> roomInfo() const override { return group; }
  bool isAdmin() const override { return admin; }
  void showToast(const QString& text, const QString& iconType) override { toasts << text + "|" + iconType; }
  void updateInputPlaceHolder() override { ++placeholderUpdates; }

  // roomInfo() hands out this same object, so a field changed in mid-test reaches limits that were
  // made earlier.
  std::shared_ptr<GroupInfo> group = std::make_shared<GroupInfo>();
  bool admin = false;
  // Text and icon type are joined by a bar, so one comparison checks both.
  QStringList toasts;
  int placeholderUpdates = 0;
};

class GroupSpeak : public ::testing::Test {
 protected:
  void SetUp() override {
    clock = kNow;
    // The lambda reads the member when called, so assigning clock takes effect at once. It
    // captures the fixture, so TearDown has to take it out before the fixture is destroyed.
    GroupSpeakLimits::setClockForTesting([this] { return clock; });
    context.group->switchChat = true;
  }
  void TearDown() override { GroupSpeakLimits::setClockForTesting({}); }
  // A group whose last message went out `ago` seconds before now.
  void frequency(qint64 seconds, qint64 ago) {
    context.group->speaking_frequency = seconds;
    // Counted from kNow, not from clock, so moving clock afterwards lengthens the time passed. The
    // cast drops the .4: with 10 and 3 the plain difference leaves 6.6 s, which the tests expect
    // as 7.
    context.group->last_send_msg_time = static_cast<qint64>(kNow) - ago;
  }

  double clock = kNow;
  Context context;
};

// The rows fix the order of the rules: a ban stops even an administrator, an administrator is free
// of silence and frequency, silence stops the other members, and a frequency counts only together
// with a last message.
TEST_F(GroupSpeak, TheSecondsToWaitFollowTheFirstRuleThatApplies) {
  const struct {
    const char* name;
    bool banned;
    bool switchChat;
    bool admin;
    std::optional<qint64> frequency;
    std::optional<qint64> ago;
    int expected;
  } cases[] = {
      {"free group", false, true, false, std::nullopt, std::nullopt, 0},
      {"frequency, last message 3 s ago", false, true, false, 10, 3, 7},
      {"frequency, last message 10 s ago", false, true, false, 10, 10, 0},
      {"frequency, last message long ago", false, true, false, 10, 500, 0},
      {"frequency without a last message", false, true, false, 10, std::nullopt, 0},
      {"last message without a frequency", false, true, false, std::nullopt, 3, 0},
      {"administrator under a frequency", false, true, true, 10, 3, 0},
      {"members silenced", false, false, false, std::nullopt, std::nullopt, GroupSpeakLimits::kFullStop},
      {"administrator while members are silenced", false, false, true, 10, 3, 0},
      {"banned", true, true, false, 10, 3, GroupSpeakLimits::kFullStop},
      {"banned administrator", true, true, true, std::nullopt, std::nullopt, GroupSpeakLimits::kFullStop},
  };
  for (const auto& c : cases) {
    Context local;
    local.group->switchChat = c.switchChat;
    local.admin = c.admin;
    local.group->speaking_frequency = c.frequency;
    if (c.ago) local.group->last_send_msg_time = static_cast<qint64>(kNow) - *c.ago;
    GroupSpeakLimits limits(local);
    limits.setIsBannedSpeaking(c.banned);
    EXPECT_EQ(limits.limitSpeakingTimeLeft(), c.expected) << c.name;
    EXPECT_EQ(limits.canSpeak(), c.expected == 0) << c.name;
  }
}

TEST_F(GroupSpeak, TheToastSaysWhySendingIsRefused) {
  GroupSpeakLimits limits(context);
  limits.showlimitSpeakingToast();
  EXPECT_TRUE(context.toasts.isEmpty()) << "a user who may speak is told nothing";

  frequency(10, 3);
  limits.showlimitSpeakingToast();
  const QString info = ToastTipView::iconTypeInfo();
  // takeLast() also removes the toast, so a later check cannot match an old one.
  EXPECT_EQ(context.toasts.takeLast(),
            foundation::localized(QStringLiteral("Please hold off on sending!")) + "(7s)|" + info);

  // The 7 s wait is still in force, yet the toast gives no seconds: silence goes before the
  // frequency.
  context.group->switchChat = false;
  limits.showlimitSpeakingToast();
  EXPECT_EQ(context.toasts.takeLast(), foundation::localized(QStringLiteral("You are banned")) + "|" + info);
  // Lifted again so that the next toast can come only from the ban.
  context.group->switchChat = true;
  limits.setIsBannedSpeaking(true);
  limits.showlimitSpeakingToast();
  EXPECT_EQ(context.toasts.takeLast(), foundation::localized(QStringLiteral("You are banned")) + "|" + info);
}

TEST_F(GroupSpeak, TheCountdownRunsOnlyForAFrequencyWaitAndEndsWithIt) {
  GroupSpeakLimits limits(context);
  frequency(10, 8);
  EXPECT_EQ(limits.placeholderText(), QStringLiteral("2 seconds"));
  frequency(10, 9);
  EXPECT_EQ(limits.placeholderText(), QStringLiteral("1 second"));
  // Back to a wait of 2 s, since the timer is expected to start only while a wait runs.
  frequency(10, 8);
  limits.checkAndSetupLimitSpeakingTimer();
  ASSERT_TRUE(limits.timerRunningForTesting());

  // A tick while the wait runs keeps the timer and refreshes the placeholder.
  const int before = context.placeholderUpdates;
  limits.checkLimitSpeaking();
  ASSERT_TRUE(testsupport::spinUntil([&] { return context.placeholderUpdates > before; }));
  EXPECT_TRUE(limits.timerRunningForTesting());
  // Once the wait is over the next tick stops the timer, and the placeholder is the ordinary one.
  clock = kNow + 2;
  limits.checkLimitSpeaking();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !limits.timerRunningForTesting(); }));
  EXPECT_EQ(limits.placeholderText(), std::nullopt);

  // The real timer ticks by itself.
  clock = kNow;
  limits.checkAndSetupLimitSpeakingTimer();
  // Moved after the start, which therefore still saw a wait of 2 s; the first tick to run in the
  // event loop finds 13 s passed and has to stop the timer.
  clock = kNow + 5;
  EXPECT_TRUE(testsupport::spinUntil([&] { return !limits.timerRunningForTesting(); }, 4000));

  // A ban or the members' silence starts no timer and shows its own text.
  clock = kNow;
  // The last message is again 8 s old under a frequency of 10, so the timer would start here but
  // for the ban.
  limits.setIsBannedSpeaking(true);
  limits.checkAndSetupLimitSpeakingTimer();
  EXPECT_FALSE(limits.timerRunningForTesting());
  EXPECT_EQ(limits.placeholderText(), foundation::localized(QStringLiteral("You are banned")));
  limits.setIsBannedSpeaking(false);
  context.group->switchChat = false;
  limits.checkAndSetupLimitSpeakingTimer();
  EXPECT_FALSE(limits.timerRunningForTesting());
  // Unlike the toast, which words silence as a ban, the placeholder has a text of its own for it.
  EXPECT_EQ(limits.placeholderText(),
            foundation::localized(QStringLiteral("The administrator has disabled members from chatting")));
}

TEST_F(GroupSpeak, TheBanFlagRefreshesThePlaceholderAndTheWaitNeverGoesBelowZero) {
  GroupSpeakLimits limits(context);
  const int before = context.placeholderUpdates;
  limits.setIsBannedSpeaking(true);
  EXPECT_TRUE(limits.isBannedSpeaking());
  ASSERT_TRUE(testsupport::spinUntil([&] { return context.placeholderUpdates > before; }));
  limits.setIsBannedSpeaking(false);
  frequency(10, 3);
  clock = kNow + 1000;
  // 1003 s have passed under a frequency of 10, so the plain difference would be -993.
  EXPECT_EQ(limits.limitSpeakingTimeLeft(), 0);
}

}  // namespace
