// The group chat's settings menu: its entries by group kind, flags and link, the menu as owner,
// administrator and member see it, and the entries that change a flag or ask the main window.
#include <QClipboard>
#include <QMenu>

#include "GroupHeadMenuTestSupport.h"
#include "core/engine/IMManagerKeys.h"
#include "core/rooms/Contact.h"
#include "ui/cells/MessageLinks.h"
#include "ui/chat/IMHeadView.h"
#include "ui/forward/ChooseContactViewController.h"
#include "ui/foundation/BoardCursorButton.h"

namespace grouptest {
namespace {

using namespace groupheadmenu;

// Drives a group chat view's settings menu over a group row written to the test database. A test
// first stores the row, then makes the view, since flags, kind and member list are expected to
// come from what is stored by then. The entries are read with menuTitles() or fired with
// trigger(), which both build them afresh from the view's state at that moment. Effects are
// checked in up to three places: the view's roomInfo_, the stored row, and the notifications
// recorded by the fixture. Tests that count notifications call clearPosted() after the view is
// shown, so that only what the menu caused is left.
class GroupHeadMenuItems : public GroupHeadMenuTest {};

// Compares the whole list, so a missing entry, an extra one or a changed order fails alike. The
// invitation needs both kind 1 and the invite bit: kind 0 with the bit has none, and neither has
// kind 1 with 0x0f. The copy entry depends on the link text alone, and the favorite and mute flags
// swap one entry for another in the same place.
TEST_F(GroupHeadMenuItems, EntriesFollowTheGroupKindItsFlagsAndTheLink) {
  // One stored state and the entries expected for it. The keys are localization keys in menu
  // order, with "-" standing for a separator.
  struct Case {
    const char* name;
    int type;
    qint64 adminLevel;
    bool favorite;
    bool mute;
    QString link;
    QStringList keys;
  };
  const QString link = QStringLiteral("Join us https://example.org/join?k=1");
  const Case cases[] = {
      {"ordinary group, no link",
       0,
       0,
       false,
       false,
       {},
       {kOpenInWindowKey, "-", kGroupSettingsKey, kAddFavoriteKey, kMuteOffKey, kPhotosKey, kDeleteAllChatsKey, "-",
        kLeaveKey, kReportKey}},
      {"ordinary group with the invite bit: still no invitation",
       0,
       kMemberInviteBit,
       true,
       true,
       link,
       {kOpenInWindowKey, "-", kGroupSettingsKey, kRemoveFavoriteKey, kMuteOnKey, kCopyLinkKey, kPhotosKey,
        kDeleteAllChatsKey, "-", kLeaveKey, kReportKey}},
      {"anonymous group without the invite bit",
       1,
       0x0f,
       false,
       false,
       link,
       {kOpenInWindowKey, "-", kSecretChatSettingsKey, kAddFavoriteKey, kMuteOffKey, kCopyLinkKey, kPhotosKey,
        kDeleteAllChatsKey, "-", kLeaveKey, kReportKey}},
      {"anonymous group whose members may invite",
       1,
       kMemberInviteBit | 0x01,
       false,
       false,
       {},
       {kOpenInWindowKey, "-", kInviteFriendsKey, kSecretChatSettingsKey, kAddFavoriteKey, kMuteOffKey, kPhotosKey,
        kDeleteAllChatsKey, "-", kLeaveKey, kReportKey}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    addGroup(c.type);
    // The flags are written to the row before the view is made, because the view is not told of
    // later changes here.
    updateGroup(QStringLiteral("member_admin_level = ?, favorite = ?, mute = ?"),
                {c.adminLevel, c.favorite ? 1 : 0, c.mute ? 1 : 0});
    makeView();
    // The link is set on the view and not in the row; the menu picks it up because its entries are
    // built when menuTitles() is called.
    view->shareGroupLink = c.link;
    QStringList expected;
    // Keys become the texts a user reads, as menuTitles() returns texts; the separator mark is
    // passed through unchanged so that both lists use the same "-".
    for (const QString& key : c.keys) expected << (key == QLatin1String("-") ? key : text(key));
    EXPECT_EQ(menuTitles(), expected);
    // The view goes before its row does, and the row goes so that the next case can add its group
    // again under the same id.
    view.reset();
    inDB([](database::Connection& db) { ASSERT_TRUE(db.executeUpdate(QStringLiteral("DELETE FROM GroupInfo"))); });
  }
}

// The same click is tried twice on the same group, and between the two only the stored relation
// differs. The view is dropped and made again around the update, so the second half does not rely
// on a live view noticing the change.
TEST_F(GroupHeadMenuItems, TheSettingsButtonShowsNoMenuToAnInvitedAccount) {
  addGroup(0, 0);
  makeView();
  showView();
  // The real button is clicked instead of calling its handler, which also covers the connection
  // from the head view to the menu.
  view->headView->settingButton()->click();
  EXPECT_FALSE(view->headMenu().settingMenuForTesting());
  view.reset();

  updateGroup(QStringLiteral("relation = 1"));
  makeView();
  showView();
  view->headView->settingButton()->click();
  QMenu* menu = view->headMenu().settingMenuForTesting();
  ASSERT_TRUE(menu);
  EXPECT_TRUE(menu->isVisible());
  // Ten is the ordinary group without a link: open in window, separator, settings, favorite, mute,
  // photos, delete all chats, separator, leave, report.
  EXPECT_EQ(menu->actions().size(), 10);
  menu->close();
}

// The menu is the same for every role; each is rendered to look at it.
TEST_F(GroupHeadMenuItems, TheMenuAsOwnerAdministratorAndMemberSeeIt) {
  // A role is given by the position number stored for the account in the member list.
  struct Role {
    const char* name;
    int position;
  };
  addGroup();
  for (const Role& role : {Role{"owner", 11}, Role{"admin", 9}, Role{"member", 0}}) {
    SCOPED_TRACE(role.name);
    // The other member takes position 11 unless the account has it, so each list holds exactly one
    // 11: the account and alice have 11 and 0, then 9 and 11, then 0 and 11.
    updateGroup(QStringLiteral("member_list = ?"),
                {memberJSON({member(accountName, QStringLiteral("Me"), role.position),
                             member(QStringLiteral("alice"), QStringLiteral("Alice"), role.position == 11 ? 0 : 11)})});
    makeView();
    showView();
    // The link must be set before the menu opens, or the copy entry would be missing and the count
    // below would be 10.
    view->shareGroupLink = QStringLiteral("Join Weekend hikers https://example.org/join?k=abc");
    view->onHeadViewSettingButton();
    QMenu* menu = view->headMenu().settingMenuForTesting();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->actions().size(), 11) << "with the link";
    for (QAction* item : menu->actions()) {
      // Separators carry no text of their own, so they are left out of the check that each entry
      // is labelled.
      if (!item->isSeparator()) {
        EXPECT_FALSE(item->text().isEmpty());
      }
    }
    // The role name goes into the snapshot's name, so the three pictures do not overwrite each
    // other. The check asks only that a picture was produced; its content is for a person to look
    // at.
    EXPECT_FALSE(
        testsupport::saveSnapshot(menu, QStringLiteral("group_head_menu_%1").arg(QLatin1String(role.name))).isNull());
    menu->close();
    view.reset();
  }
}

TEST_F(GroupHeadMenuItems, EntriesThatAskTheMainWindowPostTheirRequests) {
  addGroup(1);
  makeView();
  showView();
  // Work queued by making and showing the view is run off first, so that its notifications are
  // gone with clearPosted() and cannot shift the indexes used below.
  ASSERT_TRUE(testsupport::drain());
  clearPosted();
  ASSERT_TRUE(trigger(kSecretChatSettingsKey));
  ASSERT_TRUE(trigger(kPhotosKey));
  ASSERT_TRUE(trigger(kOpenInWindowKey));
  // The kanban request comes from a button of the head view and not from a menu entry, but it is
  // posted and recorded the same way.
  view->headView->kanbanButton()->click();
  ASSERT_TRUE(testsupport::drain());
  const auto notes = posted();
  // The names are compared in posting order, and with ASSERT: notes[0] to notes[3] are read below
  // and would be out of range if fewer had arrived.
  ASSERT_EQ(postedNames(), (QStringList{kGroupSettingNotification, kShowGalleryNotification,
                                        QStringLiteral("D_NOTIFICATION_SEPERATED_WINDOW"), kShowKanbanNotification}));
  EXPECT_EQ(notes[0].userInfo.value(QStringLiteral("roomInfo")).value<GroupInfoPtr>(), view->roomInfo_);
  EXPECT_EQ(notes[0].userInfo.value(QStringLiteral("preIndex")).toInt(), 1);
  // The gallery request carries a list as its object: first the room, then the view that asks. The
  // size is asserted before either element is read.
  const QVariantList gallery = notes[1].object.toList();
  ASSERT_EQ(gallery.size(), 2);
  EXPECT_EQ(gallery[0].value<GroupInfoPtr>(), view->roomInfo_);
  EXPECT_EQ(gallery[1].value<QObject*>(), view.get());
  // The whole map is compared, so an additional key would fail too. The room id travels as text,
  // not as a number.
  EXPECT_EQ(notes[3].userInfo, (QVariantMap{{kShowKanbanRoomIdKey, QString::number(kGroupId)}}));
}

// Follows one change through three places: the room object is already muted when trigger()
// returns, while the stored column and the notification are waited for because they may come
// later.
TEST_F(GroupHeadMenuItems, MutingIsStoredHereAndTheRoomAnnouncedAsChanged) {
  addGroup();
  makeView();
  showView();
  clearPosted();
  // The mute keys name the present state, not the action: an unmuted group shows the kMuteOffKey
  // entry, and triggering it mutes the group.
  ASSERT_TRUE(trigger(kMuteOffKey));
  EXPECT_TRUE(view->roomInfo_->mute);
  ASSERT_TRUE(testsupport::spinUntil([&] { return groupColumn("mute").toInt() == 1; }));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !posted().empty(); }));
  const platform::Notification changed = posted().front();
  EXPECT_EQ(changed.name, foundation::kMessageUpdatedImmediateNotification);
  EXPECT_EQ(changed.userInfo.value(engine::hub::kTypeKey).toInt(), 4);
  // The notification is expected to carry the very room object the view holds, as the pointers are
  // compared and not the contents.
  EXPECT_EQ(changed.userInfo.value(engine::hub::kChatKey).value<GroupInfoPtr>(), view->roomInfo_);
  // The menu is built anew: it now offers to turn muting off again.
  EXPECT_TRUE(menuTitles().contains(text(kMuteOnKey)));
  // The way back is checked in the store as well, so the entry is shown to toggle and not just to
  // set the flag.
  ASSERT_TRUE(trigger(kMuteOnKey));
  ASSERT_TRUE(testsupport::spinUntil([&] { return groupColumn("mute").toInt() == 0; }));
}

// The entry is offered for any non-empty text, so trigger() succeeds in all four cases; the
// decision falls when it is triggered. On success the whole text is copied, words and link
// together, not the bare address.
TEST_F(GroupHeadMenuItems, TheLinkIsCopiedOnlyWhenEveryLinkInItMayBeOpened) {
  struct Case {
    const char* name;
    QString link;
    bool copied;
  };
  const Case cases[] = {
      {"a web link", QStringLiteral("Join Weekend hikers: https://example.org/g/abc"), true},
      {"a script link", QStringLiteral("Join javascript:alert(1)"), false},
      {"a local file", QStringLiteral("Open file:///etc/passwd"), false},
      {"no link at all", QStringLiteral("Join us"), false},
  };
  addGroup();
  makeView();
  QClipboard* clipboard = QApplication::clipboard();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A known text is put in before each case, so a refused copy shows as "before" and a copy left
    // by an earlier case cannot pass for a new one.
    clipboard->setText(QStringLiteral("before"));
    view->shareGroupLink = c.link;
    ASSERT_TRUE(trigger(kCopyLinkKey));
    EXPECT_EQ(clipboard->text(), c.copied ? c.link : QStringLiteral("before"));
  }
}

// Runs the same entry twice against a replaced service call, first refused with status 7, then
// accepted with status 1. The flag must change in the room and in the store only after the second.
TEST_F(GroupHeadMenuItems, TheFavouriteChangesOnlyWhenTheServiceAgrees) {
  addGroup();
  struct Answer {
    std::optional<platform::Error> error;
    QJsonValue reply;
  };
  Answer answer{std::nullopt, QJsonObject{{QStringLiteral("status"), 1}}};
  QList<bool> asked;
  GroupIMViewController::JoinCalls calls;
  calls.changeFavoriteContacts = [&](const QList<QVariantMap>&, bool isFavorite, std::optional<qint64>, const QString&,
                                     auto done) {
    asked << isFavorite;
    done(answer.error, answer.reply);
  };
  GroupIMViewController::setJoinCallsForTesting(calls);
  RecordingGroupView& vc = makeRecordingView();
  showView();
  clearPosted();

  answer.reply = QJsonObject{{QStringLiteral("status"), 7}};
  ASSERT_TRUE(trigger(kAddFavoriteKey));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !vc.alerts.isEmpty(); }));
  // Draining after the alert gives a wrongly posted notification or a late write the chance to
  // show up before their absence is checked.
  ASSERT_TRUE(testsupport::drain());
  EXPECT_FALSE(vc.roomInfo_->favorite);
  EXPECT_EQ(groupColumn("favorite").toInt(), 0);
  EXPECT_TRUE(postedNames().isEmpty());

  answer.reply = QJsonObject{{QStringLiteral("status"), 1}};
  ASSERT_TRUE(trigger(kAddFavoriteKey));
  ASSERT_TRUE(testsupport::spinUntil([&] { return postedNames().size() == 2; }));
  EXPECT_EQ(postedNames(),
            (QStringList{foundation::kContactDataUpdateNotification, foundation::kChatlistDataUpdateNotification}));
  EXPECT_TRUE(vc.roomInfo_->favorite);
  EXPECT_EQ(groupColumn("favorite").toInt(), 1);
  // Both requests ask for true: the refused one left the flag off, so the menu still offered to
  // add and not to remove.
  EXPECT_EQ(asked, (QList<bool>{true, true}));
  EXPECT_TRUE(menuTitles().contains(text(kRemoveFavoriteKey)));
}

TEST_F(GroupHeadMenuItems, TheInvitationGoesToTheChosenTargetsOnly) {
  addGroup(1);
  // Kind 1 and the invite bit are both needed here, or the menu has no invitation entry to
  // trigger.
  updateGroup(QStringLiteral("member_admin_level = ?"), {kMemberInviteBit});
  QList<QList<choose::Entry>> sent;
  GroupIMViewController::Later later;
  // Records the targets instead of sending anything, and checks that the group handed over is the
  // view's own room object.
  later.sendGroupLinkToSelectedContacts = [&](GroupIMViewController&, const GroupInfoPtr& group,
                                              const QList<choose::Entry>& targets) {
    EXPECT_EQ(group, view->roomInfo_);
    sent << targets;
  };
  GroupIMViewController::setLater(later);
  makeView();
  showView();
  ASSERT_TRUE(trigger(kInviteFriendsKey));
  ChooseContactViewController* chooser = view->baseForward().chooseForwardViewController();
  ASSERT_TRUE(chooser);
  auto friendContact = std::make_shared<Contact>();
  friendContact->accountName = QStringLiteral("carol");
  // The choice is put into the chooser directly, and okBtnAction() then confirms it as its button
  // would.
  chooser->selectedContactsAddObj(choose::Entry(friendContact));
  chooser->okBtnAction();
  ASSERT_EQ(sent.size(), 1);
  ASSERT_EQ(sent[0].size(), 1);
  EXPECT_EQ(choose::contactOf(sent[0][0])->accountName, QStringLiteral("carol"));

  // Closed without a choice: nothing is sent.
  ASSERT_TRUE(trigger(kInviteFriendsKey));
  chooser = view->baseForward().chooseForwardViewController();
  ASSERT_TRUE(chooser);
  chooser->cancelBtnAction();
  // Pending work is run before the count is read again, so a send that was merely queued on cancel
  // would be caught; it must stay at the one from before.
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(sent.size(), 1);
}

}  // namespace
}  // namespace grouptest
