// The group row and the section header: badges by kind of group, the private tag and the admin
// mark of sub-groups, initials, the member count and the header's buttons.
#include <gtest/gtest.h>

#include "ui/foundation/CursorButton.h"
#include "ui/groupmanage/rows/GroupTableCellView.h"
#include "ui/groupmanage/rows/GroupTableHeadView.h"

namespace {

using grouprows::GroupTableCellView;
using grouprows::GroupTableHeadView;

// A joined group (relation 1) of five members with nothing special set. Each test changes only the
// fields it is about.
GroupInfoPtr group(qint64 id, const QString& name) {
  auto g = std::make_shared<GroupInfo>();
  g->groupId = id;
  g->groupName = name;
  g->relation = 1;
  g->memberCount = 5;
  return g;
}

// Several marks can apply to one group but there is one badge, so the cases also fix which wins:
// anonymous over favourite, and temporary over sub-group.
TEST(GroupListRowTest, BadgeTellsTheKindOfGroup) {
  struct Case {
    const char* name;
    std::function<void(GroupInfo&)> set;
    const char* badge;
  };
  const Case cases[] = {
      {"group", [](GroupInfo&) {}, "badge_identity_avatar_group_default_17_light"},
      {"favourite group", [](GroupInfo& g) { g.favorite = true; }, "badge_identity_avatar_group_favorite_17_light"},
      {"anonymous favourite",
       [](GroupInfo& g) {
         g.type = 1;
         g.favorite = true;
       },
       "badge_identity_avatar_anonymous_default_17_light"},
      {"temporary", [](GroupInfo& g) { g.disbandTimestamp = 1900000000000; },
       "badge_identity_avatar_limited_default_17_light"},
      {"temporary sub-group",
       [](GroupInfo& g) {
         // Private and with a position that could earn the admin mark, so the checks in the loop
         // show that being temporary suppresses both marks and not that they were missing.
         g.disbandTimestamp = 1900000000000;
         g.mainGroupId = 4;
         g.isPrivateGroup = true;
         g.subGroupPosition = 11;
       },
       "badge_identity_avatar_limited_default_17_light"},
      {"favourite sub-group",
       [](GroupInfo& g) {
         g.mainGroupId = 4;
         g.favorite = true;
       },
       "badge_identity_avatar_subgroup_favorite_17_light"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GroupInfoPtr g = group(7, QStringLiteral("Team"));
    c.set(*g);
    // A new cell for each case, so no badge or tag is left over from the one before.
    GroupTableCellView cell;
    cell.setData(g, false);
    EXPECT_EQ(cell.badgeImageName(), QLatin1String(c.badge));
    if (QLatin1String(c.name) == QLatin1String("temporary sub-group")) {
      EXPECT_EQ(cell.privateTagWidth(), 0);
      // The cell is never shown, and isVisible() would be false for every child. isVisibleTo()
      // tells whether the label would show if the cell did.
      EXPECT_FALSE(cell.subGroupAdminLabel->isVisibleTo(&cell));
    }
  }
}

TEST(GroupListRowTest, SubGroupMarksInitialsAndCount) {
  const GroupInfoPtr sub = group(8, QStringLiteral("K"));
  sub->mainGroupId = 4;
  sub->isPrivateGroup = true;
  sub->subGroupPosition = 9;
  // Not joined: the count shown is one less than the stored one, 5 - 1 = 4.
  sub->relation = 0;
  GroupTableCellView cell;
  cell.setData(sub, false);
  // The tag's width depends on the font and on the translated text, so only a lower bound is
  // checked.
  EXPECT_GT(cell.privateTagWidth(), 10);
  EXPECT_EQ(cell.nameLeadingConstant(), 4);
  EXPECT_TRUE(cell.subGroupAdminLabel->isVisibleTo(&cell));
  EXPECT_EQ(cell.privateTagCenterYOffset(), -8);
  EXPECT_EQ(cell.initials(), "K");
  EXPECT_EQ(cell.nameLabel->text(), "K (4)") << "a group not joined counts one member less";

  // Public and without a name. It goes into the cell that just showed a private sub-group, so the
  // tag and the indent before the name must both fall back to 0, and the initials to "G".
  const GroupInfoPtr open = group(9, QString());
  open->mainGroupId = 4;
  cell.prepareForReuse();
  cell.setData(open, false);
  EXPECT_EQ(cell.privateTagWidth(), 0);
  EXPECT_EQ(cell.nameLeadingConstant(), 0);
  EXPECT_EQ(cell.initials(), "G") << "an unnamed group";
  EXPECT_EQ(cell.key, "9");

  const GroupInfoPtr official = group(10, QStringLiteral("Notices"));
  official->official_group = 1;
  // Edit mode is set before the data. The avatar then starts at 40 to leave room for the check
  // box, which shows as on because setData is given true.
  cell.setIsEditMode(true);
  cell.setData(official, true);
  EXPECT_EQ(cell.officialIconName(), "icon_addcontacts_official_active");
  EXPECT_EQ(cell.nameLeadingConstant(), 20);
  EXPECT_EQ(cell.avatarLeadingConstant(), 40);
  EXPECT_EQ(cell.checkImageName(), "button_control_checkbox_on");
  EXPECT_EQ(cell.initials(), "No");
}

// Writes down each report with the object it came with, in order, so one comparison covers which
// button reported, what it carried and how often.
struct Recorder : grouprows::GroupTableHeadViewDelegate {
  void pressedBroadcastBtn(const QVariant& room) override { seen << "broadcast:" + room.toString(); }
  void pressedAddTagBtn(const QVariant& room) override { seen << "add:" + room.toString(); }
  void pressedDeleteTagBtn(const QVariant& room) override { seen << "delete:" + room.toString(); }
  QStringList seen;
};

// A person in the row: the display name (else the account name) without a count, one initial and
// no group badge; the same cell given a group afterwards shows the group again.
TEST(GroupListRowTest, APersonShowsTheNameWithoutBadgeAndAGroupAfterItGetsItsBadgeBack) {
  GroupTableCellView cell;
  cell.resize(320, GroupTableCellView::kHeight);
  auto person = std::make_shared<Contact>();
  person->accountName = QStringLiteral("bob");
  person->displayName = QStringLiteral("Bob Baker");
  cell.setData(person, false);
  EXPECT_EQ(cell.nameLabel->text(), "Bob Baker");
  EXPECT_EQ(cell.initials(), "B");
  EXPECT_TRUE(cell.groupImageView->isHidden());
  EXPECT_TRUE(cell.badgeImageName().isEmpty());
  EXPECT_EQ(cell.key, "bob");

  // Without a display name the account name is shown. The cell is not reset in between, so "Bob
  // Baker" must be overwritten.
  auto unnamed = std::make_shared<Contact>();
  unnamed->accountName = QStringLiteral("carol");
  cell.setData(unnamed, false);
  EXPECT_EQ(cell.nameLabel->text(), "carol");

  // The person hid the badge, so the cell has to show it again by itself; prepareForReuse is not
  // called here. Initials go back from one letter to two, "Te".
  cell.setData(group(7, QStringLiteral("Team")), false);
  EXPECT_EQ(cell.nameLabel->text(), "Team (5)");
  EXPECT_FALSE(cell.groupImageView->isHidden());
  EXPECT_EQ(cell.badgeImageName(), "badge_identity_avatar_group_default_17_light");
  EXPECT_EQ(cell.initials(), "Te");
}

// The buttons report the section's object, and a header without one keeps silent. The same click
// on the broadcast button is made before and after roomInfo is set.
TEST(GroupListRowTest, HeaderShowsItsStateAndReportsWithItsObject) {
  GroupTableHeadView header;
  Recorder recorder;
  header.delegate = &recorder;
  header.broadcastBtn->click();
  EXPECT_TRUE(recorder.seen.isEmpty()) << "no object for the section yet";
  header.roomInfo = QStringLiteral("tag-3");
  header.broadcastBtn->click();
  header.addTagBtn->click();
  header.deleteBtn->click();
  EXPECT_EQ(recorder.seen, (QStringList{"broadcast:tag-3", "add:tag-3", "delete:tag-3"}));
  // The arrow points to what a click would do: down while collapsed, up while open. A section that
  // cannot collapse has no arrow.
  header.setIsCollapsed(true);
  EXPECT_EQ(header.arrowImageName(), "icon_chevron_down_secondary_regular_16_light");
  header.setIsCollapsed(false);
  EXPECT_EQ(header.arrowImageName(), "icon_chevron_up_secondary_regular_16_light");
  header.setUncollapsible(true);
  EXPECT_FALSE(header.arrowImageView->isVisibleTo(&header));
}

}  // namespace
