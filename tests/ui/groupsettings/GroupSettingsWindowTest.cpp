// The settings window: its entries for each kind of conversation and role, the page each entry
// opens, the pages built elsewhere through their makers, and the one reused window the main
// window opens.
#include <QLabel>
#include <QTest>

#include "GroupSettingsTestSupport.h"
#include "LabelFit.h"
#include "common/TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "ui/groupmanage/management/GroupManagementViewController.h"
#include "ui/groupmanage/members/EditGroupViewController.h"
#include "ui/groupmanage/subgroups/SubGroupListViewController.h"
#include "ui/groupsettings/chatroom/AnonymousChatroomSettingViewController.h"
#include "ui/groupsettings/pages/AnonymousGroupDescViewController.h"
#include "ui/groupsettings/window/AnonymousGroupMainSettingViewController.h"
#include "ui/groupsettings/window/GroupSettingsLater.h"
#include "ui/groupsettings/window/GroupSettingsWindow.h"
#include "ui/settings/rows/SettingItemTableRowView.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {

// Checks the settings window from its entry list to the page in its pane. The helpers turn a
// window into plain lists of page numbers, titles and highlights, so that one comparison covers
// order and count too. Most tests insert a group or contact row, build a window on it with the
// fixture's `window`, and then switch pages by number or by row. Two use other routes: one goes
// through GroupSettingsWindow to check reuse, and the last measures the entry titles in every
// language.
QString text(const char* key) {
  return foundation::localized(QString::fromUtf8(key));
}

// These are page numbers, as setCurrentIndex takes them, not row positions: the row at index 2 in
// a plain group opens page 3.
QList<qint32> pages(const AnonymousGroupMainSettingViewController& vc) {
  QList<qint32> out;
  for (const GroupSettingItem& item : vc.items()) out.append(item.item);
  return out;
}

QStringList titles(const AnonymousGroupMainSettingViewController& vc) {
  QStringList out;
  for (const GroupSettingItem& item : vc.items()) out.append(item.title);
  return out;
}

// One value for each row in display order, so a second highlighted row shows up as well as a
// missing one.
QList<bool> highlights(const AnonymousGroupMainSettingViewController& vc) {
  QList<bool> out;
  for (SettingItemTableRowView* row : vc.rowViews()) out.append(row->isSelecting());
  return out;
}

class GroupSettingsWindowTest : public settingstest::SettingsTest {
 protected:
  // The makers live outside the fixture and may hold references to a finished test's local lists,
  // so they are cleared before anything else is taken down.
  void TearDown() override {
    groupsettingslater::setLater({});
    SettingsTest::TearDown();
  }
  // The room is set before the page, because the same number means different pages for different
  // kinds of conversation. Tests that look only at the entries pass 0.
  std::unique_ptr<AnonymousGroupMainSettingViewController> window(const ChatroomSettingRoom& room, qint32 page) {
    auto vc = std::make_unique<AnonymousGroupMainSettingViewController>();
    vc->setRoomInfo(room);
    vc->setPreIndex(page);
    vc->checkPreIndex();
    vc->show();
    return vc;
  }
  // The account is "Fox" at `position`, beside an "Owl" at 11. The id is always 31, so a test that
  // needs a second such group has to delete the first row.
  GroupInfoPtr anonymous(int position) {
    return group(31, {member(QStringLiteral("Fox"), position), member(QStringLiteral("Owl"), 11)}, 1,
                 QStringLiteral("Fox"));
  }
};

TEST_F(GroupSettingsWindowTest, EntriesFollowTheKindAndTheRole) {
  const QString managerMembers = QStringLiteral("%1/%2").arg(text("Admin Settings"), text("Members"));
  {
    const auto vc = window(anonymous(0), 0);
    // At position 0 there is no management entry; at 9, below, a sixth page appears and the
    // members entry gets its longer title.
    EXPECT_EQ(pages(*vc), (QList<qint32>{1, 2, 3, 4, 5}));
    EXPECT_EQ(vc->items()[2].title, text("Members"));
  }
  // Frees id 31 for the next call of anonymous().
  inDB([](database::Connection& db) { db.executeUpdate(QStringLiteral("DELETE FROM GroupInfo"), {}); });
  {
    const auto vc = window(anonymous(9), 2);
    EXPECT_EQ(pages(*vc), (QList<qint32>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(vc->items()[2].title, managerMembers);
    testsupport::saveSnapshot(vc.get(), QStringLiteral("groupsettings-window-anonymous-manager"));
  }
  // The anonymous name, not the account name, tells the role in an anonymous group.
  const auto named = group(32, {member(accountName, 11)}, 1, QStringLiteral("Fox"));
  // The list gives the account name position 11 but holds no "Fox", so no role is found and there
  // are 5 entries instead of 6.
  EXPECT_EQ(window(named, 0)->items().size(), 5);

  const auto plain = group(33, {member(accountName, 0)});
  EXPECT_EQ(pages(*window(plain, 0)), (QList<qint32>{1, 2, 3, 4}));
  const auto owned = group(34, {member(accountName, 11)});
  EXPECT_EQ(titles(*window(owned, 0)).last(), text("Group Management"));
  // The main group id 34 makes this a sub-group, which changes the title of the last entry from
  // group to sub-group management.
  const auto sub = group(35, {member(accountName, 10)}, 0, QString(), 34);
  const auto subWindow = window(sub, 0);
  EXPECT_EQ(pages(*subWindow), (QList<qint32>{1, 2, 3, 4, 5}));
  EXPECT_EQ(subWindow->items()[1].title, managerMembers);
  EXPECT_EQ(titles(*subWindow).last(), text("window_title_subgroup_management"));

  // A contact whose name starts with "#" keeps just the chat settings, still under page number 2;
  // an ordinary contact has three entries.
  EXPECT_EQ(titles(*window(contact(QStringLiteral("#hideout")), 0)), QStringList{text("Chatroom Settings")});
  EXPECT_EQ(pages(*window(contact(QStringLiteral("#hideout2")), 0)), QList<qint32>{2});
  EXPECT_EQ(titles(*window(contact(QStringLiteral("carol")), 0)),
            (QStringList{text("Name / Note"), text("Chatroom Settings"), text("Tags")}));
  // A room that is neither a group nor a contact gives an empty list.
  EXPECT_TRUE(window(ChatroomSettingRoom(), 0)->items().isEmpty());
}

TEST_F(GroupSettingsWindowTest, EachEntryOpensItsPageForTheConversation) {
  const auto owned = group(41, {member(accountName, 11)}, 0, QString(), 0, 1900000000000);
  const auto vc = window(owned, 2);
  auto* members = qobject_cast<EditGroupViewController*>(vc->tempController());
  ASSERT_NE(members, nullptr);
  // Page 2 is the second row, so the highlight is at index 1.
  EXPECT_EQ(highlights(*vc), (QList<bool>{false, true, false, false, false}));
  testsupport::saveSnapshot(vc.get(), QStringLiteral("groupsettings-window-group-owner"));

  // A real click, to cover the way from the row view to the page: index 2 leads to page 3.
  QTest::mouseClick(vc->rowViews()[2], Qt::LeftButton, {}, QPoint(40, 30));
  auto* settings = qobject_cast<AnonymousChatroomSettingViewController*>(vc->tempController());
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->room().group(), owned);
  EXPECT_EQ(vc->currentIndex(), 3);

  // This handler takes a row index counted from zero, so 4 is the fifth entry, management.
  vc->tableViewSelectionDidChange(4);
  auto* management = qobject_cast<GroupManagementViewController*>(vc->tempController());
  ASSERT_NE(management, nullptr);
  EXPECT_TRUE(management->isTempGroup) << "a group with a disband time is managed in its temporary form";
  EXPECT_EQ(management->room(), owned);

  // The sub-group list has no entry: asked for, it opens with no entry highlighted.
  vc->setCurrentIndex(6);
  auto* subGroups = qobject_cast<SubGroupListViewController*>(vc->tempController());
  ASSERT_NE(subGroups, nullptr);
  EXPECT_EQ(subGroups->mainGroupInfo, owned);
  // Rebuilding the list must not bring a highlight back, since no row stands for page 6.
  vc->reloadList();
  EXPECT_FALSE(highlights(*vc).contains(true));
}

TEST_F(GroupSettingsWindowTest, AnAnonymousGroupsPagesAreItsOwn) {
  // The disband time matches the one that made the plain group temporary above, so the check on
  // isTempGroup below depends on the group being anonymous.
  const auto fox = group(42, {member(QStringLiteral("Fox"), 10)}, 1, QStringLiteral("Fox"), 0, 1900000000000);
  const auto vc = window(fox, 2);
  // Page 2 is the description here, while in a plain group it is the members page. Likewise 5 is
  // the chat settings instead of management, and the sub-group list moves from 6 to 7.
  auto* description = qobject_cast<AnonymousGroupDescViewController*>(vc->tempController());
  ASSERT_NE(description, nullptr);
  EXPECT_EQ(description->groupInfo(), fox);
  vc->setCurrentIndex(5);
  ASSERT_NE(qobject_cast<AnonymousChatroomSettingViewController*>(vc->tempController()), nullptr);
  vc->setCurrentIndex(6);
  auto* management = qobject_cast<GroupManagementViewController*>(vc->tempController());
  ASSERT_NE(management, nullptr);
  EXPECT_FALSE(management->isTempGroup) << "an anonymous group is never managed as temporary";
  vc->setCurrentIndex(7);
  ASSERT_NE(qobject_cast<SubGroupListViewController*>(vc->tempController()), nullptr);
}

TEST_F(GroupSettingsWindowTest, APageNumberWithoutPageKeepsThePane) {
  const auto vc = window(contact(QStringLiteral("dave")), 2);
  // Kept to compare the widget itself: the pane must hold this very page afterwards, not a new one
  // of the same type.
  QWidget* shown = vc->tempController();
  ASSERT_NE(qobject_cast<AnonymousChatroomSettingViewController*>(shown), nullptr);
  testsupport::saveSnapshot(vc.get(), QStringLiteral("groupsettings-window-chat"));
  // Row -1 means that nothing is selected and changes nothing. Page 4 does not exist for a
  // contact: the current index still moves to 4, but the pane stays as it is.
  vc->tableViewSelectionDidChange(-1);
  vc->setCurrentIndex(4);
  EXPECT_EQ(vc->tempController(), shown);
  EXPECT_EQ(vc->currentIndex(), 4);
  vc->reloadList();
  EXPECT_FALSE(highlights(*vc).contains(true));
}

TEST_F(GroupSettingsWindowTest, PagesBuiltElsewhereComeFromTheirMakers) {
  // The makers below append to these lists by reference, which shows how often each one is called
  // and with which room.
  QList<QPair<ChatroomSettingRoom, qint32>> profiles;
  QList<ChatroomSettingRoom> tags;
  groupsettingslater::setLater({
      .profilePage =
          [&](const ChatroomSettingRoom& room, qint32 mode) {
            profiles.append({room, mode});
            return new QLabel(QStringLiteral("profile"));
          },
      .anonymousMembersPage = {},
      .tagsPage =
          [&](const ChatroomSettingRoom& room) {
            tags.append(room);
            return new QLabel(QStringLiteral("tags"));
          },
  });
  const auto fox = anonymous(0);
  // The makers have to be set by now, because the window opens its page while it is being built;
  // that is the one call counted next.
  const auto vc = window(fox, 4);
  ASSERT_EQ(profiles.size(), 1);
  EXPECT_EQ(profiles.first().first.group(), fox);
  EXPECT_EQ(profiles.first().second, 0) << "page 4 is the own nickname and photo";
  vc->setCurrentIndex(1);
  // Page 1 uses the same maker as page 4 and differs only in the mode, 1 instead of 0.
  EXPECT_EQ(profiles.last().second, 1);

  // Unset: the pane shows nothing.
  vc->setCurrentIndex(3);
  // Page 3 exists in an anonymous group but its maker is empty, so the pane is cleared; a number
  // without any page would have left the old one in place.
  EXPECT_EQ(vc->tempController(), nullptr);

  const ContactPtr peer = contact(QStringLiteral("erin"));
  // The open window is moved to a contact, and page 3 now means tags instead of members.
  vc->setRoomInfo(peer);
  vc->setCurrentIndex(3);
  ASSERT_EQ(tags.size(), 1);
  EXPECT_EQ(tags.first().contact(), peer);
  EXPECT_NE(qobject_cast<QLabel*>(vc->tempController()), nullptr);
}

TEST_F(GroupSettingsWindowTest, OneWindowIsReusedAndShowsWhatEachRequestAsks) {
  GroupSettingsWindow opener;
  const auto plain = group(51, {member(accountName, 0)});
  opener.open({{"roomInfo", QVariant::fromValue(plain)}, {"preIndex", 3}}, nullptr);
  CustomTittleWindowController* first = opener.windowController();
  ASSERT_NE(first, nullptr);
  AnonymousGroupMainSettingViewController* vc = opener.viewController();
  EXPECT_EQ(first->titleStr(), text("Group Settings"));
  EXPECT_EQ(vc->currentIndex(), 3);
  QWidget* page = vc->tempController();
  ASSERT_NE(qobject_cast<AnonymousChatroomSettingViewController*>(page), nullptr);
  testsupport::saveSnapshot(first, QStringLiteral("groupsettings-window-group-member"));

  // The same page asked again: made anew once, for the conversation, not again for the request.
  opener.open({{"roomInfo", QVariant::fromValue(plain)}, {"preIndex", 3}}, nullptr);
  QWidget* again = vc->tempController();
  // A repeated request does not keep the old page: setting the conversation builds it anew.
  EXPECT_NE(again, page);
  EXPECT_EQ(qobject_cast<AnonymousChatroomSettingViewController*>(again)->room().group(), plain);

  const ContactPtr peer = contact(QStringLiteral("frank"));
  opener.open({{"roomInfo", QVariant::fromValue(peer)}, {"preIndex", 2}}, nullptr);
  // The window and its controller stay the same objects, while title, entries and page all change
  // to the contact.
  EXPECT_EQ(opener.windowController(), first);
  EXPECT_EQ(opener.viewController(), vc);
  // A contact's window is titled with its search key, a group's with a fixed text.
  EXPECT_EQ(first->titleStr(), peer->searchKey());
  EXPECT_EQ(vc->roomInfo().contact(), peer);
  EXPECT_EQ(vc->items().size(), 3);
  auto* settings = qobject_cast<AnonymousChatroomSettingViewController*>(vc->tempController());
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->room().contact(), peer);

  first->closeWindow();
  EXPECT_EQ(opener.windowController(), first) << "closing keeps the window for the next request";
  // Unlike closeWindow this gives the window up, so `first` and `vc` are not used after it.
  opener.closeAll();
  EXPECT_EQ(opener.windowController(), nullptr);
  EXPECT_EQ(GroupSettingsWindow::titleFor(anonymous(0)), text("Secret Chat Settings"));
}

}  // namespace

// The longest entries: a manager's members entry and the management entries, in each kind of group.
TEST_F(GroupSettingsWindowTest, EveryEntryTitleShowsWholeInEveryLanguage) {
  // The names tell the cases apart in failure messages and pick the one that is photographed.
  // Group 61 comes first because 62 is its sub-group.
  const QList<QPair<const char*, ChatroomSettingRoom>> rooms{
      {"group-owner", group(61, {member(accountName, 11)})},
      {"subgroup-manager", group(62, {member(accountName, 10)}, 0, QString(), 61)},
      {"anonymous-manager", group(63, {member(QStringLiteral("Fox"), 9)}, 1, QStringLiteral("Fox"))},
  };
  for (const QString& code : testsupport::allLanguages()) {
    // The language is switched before each window is built, so its titles are made in that
    // language.
    BundleEx::setLanguage(code);
    for (const auto& [name, room] : rooms) {
      const auto vc = window(room, 1);
      // Without rows the loop below would pass without having measured anything.
      EXPECT_FALSE(vc->rowViews().isEmpty());
      for (SettingItemTableRowView* row : vc->rowViews()) {
        const QStringList overflows = testsupport::labelOverflows(*row);
        EXPECT_TRUE(overflows.isEmpty()) << code.toStdString() << " " << name << ": "
                                         << overflows.join(QStringLiteral("; ")).toStdString();
      }
      // Compares the characters, as == on two C strings would compare addresses. One snapshot for
      // each language is enough.
      if (qstrcmp(name, "group-owner") == 0)
        testsupport::saveSnapshot(vc.get(), QStringLiteral("groupsettings-sidebar-") + code);
    }
  }
  // The language outlasts the test, so it is set back for those that run later.
  BundleEx::setLanguage(QStringLiteral("en"));
}
