// What the group chat view offers by the group's kind, sub-group, function control and member
// permissions and by the edition; the join bar's line; the suspension notice.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>

#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "core/groups/GroupInfo.h"
#include "core/shell/FeatureControl.h"
#include "ui/group/GroupFeatureSwitches.h"
#include "ui/group/GroupSuspendTipView.h"

namespace {

using groupfeatures::Switches;

// The switches in one line: C call, B board, S contact share, M member card, K safe box, P post,
// R reminder, H schedule, c bubble colour, X suspended (upper case: the feature is barred).
QString flags(const Switches& s) {
  QString out;
  out += s.disableCall ? "C" : "-";
  out += s.disableBoard ? "B" : "-";
  out += s.disableContactShare ? "S" : "-";
  out += s.disableShowMemberCard ? "M" : "-";
  out += s.disableSaveToSafeBox ? "K" : "-";
  out += s.disablePost ? "P" : "-";
  out += s.disableReminder ? "R" : "-";
  out += s.disableSchedule ? "H" : "-";
  out += s.showBubbleColor ? "c" : "-";
  out += s.groupSupsend ? "X" : "-";
  return out;
}

TEST(GroupFeatures, EachSwitchByTheGroupAndTheEdition) {
  const FeatureControl edition = FeatureControl::makeForEdition(QString(), QString());
  ASSERT_FALSE(edition.disableGroupCall());
  ASSERT_FALSE(edition.disableBoard());
  const struct {
    const char* name;
    qint64 type;
    std::optional<qint64> mainGroupId;
    std::optional<qint64> control;
    qint64 memberLevel;
    const char* expected;
  } cases[] = {
      {"ordinary group", 0, std::nullopt, std::nullopt, 0, "--------c-"},
      {"anonymous group", 1, std::nullopt, 0, 0, "CBSMKPRH--"},
      {"sub-group", 0, 12, 0, 0, "CB---P--c-"},
      {"suspended only", 0, 0, 4, 0, "--------cX"},
      {"board barred only", 0, 0, 2, 0, "-B------c-"},
      {"calls barred only", 0, 0, 1, 0, "C-------c-"},
      {"members may not call", 0, 0, 0, 512, "C-------c-"},
      {"members may remind", 0, 0, 0, 256, "--------c-"},
  };
  for (const auto& c : cases) {
    GroupInfo group;
    group.type = c.type;
    group.mainGroupId = c.mainGroupId;
    group.chatroom_function_control = c.control;
    group.member_admin_level = c.memberLevel;
    EXPECT_EQ(flags(groupfeatures::switchesFor(group, edition)), QString::fromLatin1(c.expected)) << c.name;
  }
}

TEST(GroupFeatures, TheInvitationNamesTheInviterByTheirNameInTheGroup) {
  GroupInfo group;
  group.type = 0;
  group.memberList = QString::fromUtf8(
      QJsonDocument(QJsonArray{QJsonObject{{"userName", "carol"}, {"displayName", "Carol R."}}}).toJson());
  group.inviter = QStringLiteral("carol");
  const QString format =
      foundation::localized(QStringLiteral("%@ has invited you to the group. Join the group and start chatting!"));
  const QString named = groupfeatures::inviteJoinGroupMessage(group);
  EXPECT_TRUE(named.startsWith(QStringLiteral("Carol R."))) << named.toStdString();
  EXPECT_EQ(named, QString(format).replace(QStringLiteral("%@"), QStringLiteral("Carol R.")));
  // Without an inviter the line starts with the words that follow the name.
  group.inviter.clear();
  const QString unnamed = groupfeatures::inviteJoinGroupMessage(group);
  EXPECT_FALSE(unnamed.startsWith(QLatin1Char(' ')));
  EXPECT_EQ(unnamed, QString(format).replace(QStringLiteral("%@"), QString()).trimmed());
}

TEST(GroupFeatures, TheSuspensionNoticeShowsItsLineCentredOverALightBar) {
  GroupSuspendTipView notice;
  notice.resize(560, GroupSuspendTipView::kHeight);
  EXPECT_EQ(notice.label()->text(),
            foundation::localized(QStringLiteral("This group cannot be used anymore as it has been suspended.")));
  EXPECT_EQ(notice.label()->alignment(), Qt::AlignCenter);
  const QImage shot = notice.grab().toImage();
  EXPECT_EQ(QColor(shot.pixel(3, 0)), QColor(0xEB, 0xEB, 0xEB));
  EXPECT_EQ(QColor(shot.pixel(3, 40)), QColor(0xfa, 0xfa, 0xfa));
  testsupport::saveSnapshot(&notice, QStringLiteral("group_suspend_notice"));
}

}  // namespace
