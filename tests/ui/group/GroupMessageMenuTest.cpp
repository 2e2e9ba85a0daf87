// The group message menu on the real view and stored messages: the items in order as role,
// group setting, message kind and age decide them (the group cases of the table shared with the
// one-to-one view); the ban item; the quick-unsend rule; the
// opening by a right click; renderings of the menu for the owner, an administrator and a member.
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <cmath>

#include "../chat/MessageMenuCases.h"
#include "GroupMessageMenuTestSupport.h"
#include "PostedNotifications.h"
#include "core/foundation/NotificationNames.h"
#include "core/transfer/DNMRMediaFileManager.h"

namespace groupmenutest {
namespace {

// These cases store group messages, build the real view over them and ask the view's menu what it
// offers. The order matters: member positions and messages are written first, then makeView and
// showView run, because rowOf finds a message through the rows the view has loaded. Member
// positions may also change while the view is up, and the menu is then expected to answer by the
// new ones.
class GroupMessageMenuTest : public GroupMenuTest {
 protected:
  // The account's role: 11 owner, 9 administrator, none an ordinary member.
  void becomeRole(std::optional<int> position) {
    // Without a position nothing is written, so the account keeps the entry it got from addGroup.
    if (position) setMember(me(), position);
  }
  // Puts a small file where the media manager looks for that name, so that the message counts as
  // having its media on disk. The content is no real media; only the file's presence can matter to
  // a test using it.
  static QString mediaFile(const QString& name) {
    const QString path = DNMRMediaFileManager::getFilePathByFileName(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("media");
    return path;
  }
};

// Runs the shared table, building a new group, message and view for each case and comparing the
// whole list of items, so a missing, extra or misplaced item fails.
TEST_F(GroupMessageMenuTest, TheItemsFollowRoleSettingKindAndAge) {
  mediaFile(QStringLiteral("clip-present.mp4"));
  for (const menucases::Case& c : menucases::cases()) {
    // A case without a group list applies to the one-to-one view alone.
    if (!c.group) continue;
    SCOPED_TRACE(c.name);
    // The old view goes before its database is emptied, so no view is left over records that have
    // been removed.
    view.reset();
    clearDatabase();
    addGroup(c.setting.type);
    becomeRole(c.setting.role);
    const menucases::Message& m = c.message;
    // Seconds since the current minute began. With now at 125.5 this is 125.5 - 120 = 5.5, so a
    // message of age 5.5 dates from the start of the minute. Cases with fromMinuteStart add it to
    // their own age: 60 becomes 65.5, exactly one minute before that start.
    const double minuteAge = now() - std::floor(now() / 60) * 60;
    // A message that does not count as delivered is stored without a server id, as the delete
    // rules depend on having one.
    const GroupChatPtr chat = stored({.sender = m.own ? me() : QStringLiteral("alice"),
                                      .kind = m.kind,
                                      .age = m.age + (m.fromMinuteStart ? minuteAge : 0),
                                      .text = m.payload,
                                      .status = m.status,
                                      .globalId = menucases::delivered(m) ? std::optional<qint64>(5000) : std::nullopt,
                                      .fromDevice = m.fromDevice});
    makeView();
    showView();
    // The suspension is set with the view already shown, so the expected items hold only if the
    // menu takes the setting into account when it is built.
    if (c.setting.suspended) setFunctionControl(4);
    const IMMessageUIModelPtr row = rowOf(chat);
    // A missing row fails this case alone. An ASSERT would return from the test and leave the rest
    // of the table unchecked.
    if (!row) {
      ADD_FAILURE() << "no row";
      continue;
    }
    EXPECT_EQ(entries(subject(row)), *c.group);
  }
}

TEST_F(GroupMessageMenuTest, TheBanItemFollowsTheSendersPositionAndBan) {
  addGroup();
  // The account is an administrator, since a plain member gets no ban item and the cases below
  // could not be told apart.
  setMember(me(), 9);
  const GroupChatPtr alices = stored({});
  const GroupChatPtr bobs = stored({.sender = QStringLiteral("bob")});
  const GroupChatPtr strangers = stored({.sender = QStringLiteral("zed")});
  makeView();
  showView();
  GroupMessageMenu& menu = view->messageMenu();
  struct BanCase {
    const char* name;
    std::optional<int> alicePosition;
    std::optional<qint64> aliceBan;
    int expected;
  };
  // A position of 9 or 10 can still be banned by this administrator, 11 cannot. A ban of 0 counts
  // as no ban, like a missing one, and a positive ban turns the item into a release. The last
  // value is 1720134402048; cut to 32 signed bits it would be -2147483648 and look like no ban.
  const BanCase cases[] = {
      {"ordinary member", std::nullopt, std::nullopt, GroupMessageMenu::kCanBan},
      {"administrator", 9, std::nullopt, GroupMessageMenu::kCanBan},
      {"creator", 10, std::nullopt, GroupMessageMenu::kCanBan},
      {"owner", 11, std::nullopt, GroupMessageMenu::kNoBanItem},
      {"banned member", 0, 9999, GroupMessageMenu::kCanRelease},
      {"released member", 0, 0, GroupMessageMenu::kCanBan},
      // Its low 32 bits read as a negative number: the whole number decides.
      {"banned until a time in milliseconds", 0, 400 * 4294967296LL + 2147483648LL, GroupMessageMenu::kCanRelease},
  };
  for (const BanCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A case without a position is written as 0, so the ordinary member differs from the released
    // one only in having no ban value instead of 0.
    setMember(QStringLiteral("alice"), c.alicePosition.value_or(0), c.aliceBan);
    EXPECT_EQ(menu.canBeBannedOrUnBannned(subject(rowOf(alices))), c.expected);
  }
  setMember(QStringLiteral("alice"), 0, 0);
  // The ban item, when there is one, closes the menu, so looking at the last entry is enough here
  // and below.
  EXPECT_EQ(entries(subject(rowOf(alices))).last(), QStringLiteral("Banned"));
  setMember(QStringLiteral("alice"), 11);
  EXPECT_EQ(entries(subject(rowOf(alices))).last(), QStringLiteral("Delete")) << "no ban item on the owner";
  setMember(QStringLiteral("alice"), 0, 9999);
  EXPECT_EQ(entries(subject(rowOf(alices))).last(), QStringLiteral("Banned release"));
  // A sender missing from the member list counts as an ordinary member who is not banned.
  EXPECT_EQ(menu.canBeBannedOrUnBannned(subject(rowOf(strangers))), GroupMessageMenu::kCanBan);
  EXPECT_FALSE(menu.isBannedMember(QStringLiteral("zed")));
  EXPECT_FALSE(menu.isBannedMember(QStringLiteral("bob")));
  // A plain member gets no ban item on anyone.
  setMember(me(), 0);
  // Only the account's own position has changed, so the refusal comes from that and not from bob.
  EXPECT_EQ(menu.canBeBannedOrUnBannned(subject(rowOf(bobs))), GroupMessageMenu::kNoBanItem);
}

TEST_F(GroupMessageMenuTest, DeletingForEveryoneAndAdminDeletingFollowOwnershipAndRole) {
  addGroup();
  const GroupChatPtr own = stored({.sender = me()});
  const GroupChatPtr others = stored({});
  const GroupChatPtr ownCall = stored({.sender = me(), .kind = 1});
  const GroupChatPtr ownUnsent = stored({.sender = me(), .status = 1, .globalId = std::nullopt});
  makeView();
  showView();
  GroupMessageMenu& menu = view->messageMenu();
  EXPECT_TRUE(menu.canDeleteForAll(*own));
  EXPECT_FALSE(menu.canDeleteForAll(*others)) << "a plain member never deletes another's message for everyone";
  // Kind 1 is refused although the account sent it and it has a server id.
  EXPECT_FALSE(menu.canDeleteForAll(*ownCall));
  EXPECT_FALSE(menu.canDeleteForAll(*ownUnsent)) << "nothing to withdraw without a server id";
  EXPECT_FALSE(menu.canAdminDeleteMessage(subject(rowOf(others))));
  setMember(me(), 9);
  EXPECT_TRUE(menu.canAdminDeleteMessage(subject(rowOf(others))));
  EXPECT_TRUE(menu.canAdminDeleteMessage(subject(rowOf(own))));
  EXPECT_FALSE(menu.canDeleteForAll(*others)) << "a role allows the admin delete, not deleting as the sender";
  // A removed message is never admin-deletable.
  const GroupChatPtr removed = stored({.kind = 400});
  // A subject with neither row nor record is refused.
  EXPECT_FALSE(menu.canAdminDeleteMessage(ChatMessageSubject{nullptr, nullptr}));
  // The removed message was stored after the view loaded, so its row is built by hand. Both the
  // row and its record carry kind 400. The account is still an administrator, so the refusal comes
  // from the kind and not from the role.
  auto removedRow = std::make_shared<IMMessageUIModel>(removed->sender, QString(), removed->time);
  removedRow->tag = removed;
  removedRow->msgType = 400;
  EXPECT_FALSE(menu.canAdminDeleteMessage(subject(removedRow)));
  EXPECT_FALSE(menu.canDeleteForAll(*removed));
}

TEST_F(GroupMessageMenuTest, QuickUnsendIsOfferedOnTheLowestOwnRowOnly) {
  addGroup();
  const GroupChatPtr own = stored({.sender = me(), .age = 300});
  const GroupChatPtr others = stored({.age = 200});
  const GroupChatPtr ownLast = stored({.sender = me(), .age = 100});
  const GroupChatPtr ownCall = stored({.sender = me(), .kind = 1, .age = 50});
  makeView();
  showView();
  GroupMessageMenu& menu = view->messageMenu();
  // The rule judges one message by itself, so this older message passes too; narrowing it to a
  // single row is left to the table.
  EXPECT_TRUE(menu.canQuickUnsend(*rowOf(own)));
  EXPECT_FALSE(menu.canQuickUnsend(*rowOf(others)));
  EXPECT_FALSE(menu.canQuickUnsend(*rowOf(ownCall)));
  // The table shows the button on the lowest row that may be unsent, and there only.
  auto buttonShown = [&](const GroupChatPtr& chat) {
    const int row = static_cast<int>(view->rows.indexOf(rowOf(chat)));
    IMTableCellView* cell = view->tableView()->viewAtRow(row, true);
    // A row without a cell reads as having no button.
    return cell && !cell->quickUnsendButton.hidden;
  };
  EXPECT_FALSE(buttonShown(own));
  // The call below it is newer but may not be unsent, so the button moves up to this row.
  EXPECT_TRUE(buttonShown(ownLast));
  EXPECT_FALSE(buttonShown(ownCall));
}

TEST_F(GroupMessageMenuTest, InAnAnonymousGroupQuickUnsendFollowsDeletingForEveryone) {
  addGroup(1);
  const GroupChatPtr own = stored({.sender = me()});
  const GroupChatPtr others = stored({});
  makeView();
  showView();
  GroupMessageMenu& menu = view->messageMenu();
  EXPECT_TRUE(menu.canQuickUnsend(*rowOf(own)));
  EXPECT_FALSE(menu.canQuickUnsend(*rowOf(others)));
}

TEST_F(GroupMessageMenuTest, AnAlbumIsForwardedByAnyPhotoAndUnsentOnlyWhenEveryPhotoCanBe) {
  addGroup();
  makeView();
  showView();
  GroupMessageMenu& menu = view->messageMenu();
  // Builds a delivered photo in memory only. Both times are set alike, so the age is the same
  // whichever of them a rule reads.
  auto photo = [&](const QString& sender, qint64 globalId, double age) {
    auto p = std::make_shared<AlbumMedia>();
    p->sender = sender;
    p->messageType = 2;
    p->global_id = globalId;
    p->sendStatus = AlbumMedia::kStatusFinished;
    p->time = now() - age;
    p->server_time = p->time;
    p->setText(payload({{"image_path", "a.jpg"}}));
    return p;
  };
  // The album and its row are made by hand and never stored, which lets the test change the photos
  // between checks.
  auto album = std::make_shared<GroupChat>();
  album->sender = me();
  album->messageType = 9;
  album->global_id = 9001;
  album->sendStatus = 2;
  album->time = now() - 60;
  auto row = std::make_shared<IMMessageUIModel>(me(), QString(), album->time);
  row->tag = album;
  row->msgType = 9;
  // No photo loaded: nothing to forward or withdraw.
  EXPECT_FALSE(menu.checkModelCanForward(subject(row)));
  EXPECT_FALSE(menu.canQuickUnsend(*row));
  // Past the retention period, the only photo cannot be forwarded; a recent one is enough.
  album->medias = {photo(me(), 9101, 40 * 86400.0)};
  // 40 * 86400 is 3456000 seconds, an age of 40 days.
  EXPECT_FALSE(menu.checkModelCanForward(subject(row)));
  album->medias.append(photo(me(), 9102, 60));
  EXPECT_TRUE(menu.checkModelCanForward(subject(row)));
  // The 40-day-old photo is still in the album, so the age that bars forwarding does not bar
  // unsending.
  EXPECT_TRUE(menu.canQuickUnsend(*row));
  // One photo of another member keeps the button away.
  album->medias.append(photo(QStringLiteral("alice"), 9103, 60));
  EXPECT_FALSE(menu.canQuickUnsend(*row));
  // One photo alone: the rules of a photo.
  const ChatMessageSubject alone{nullptr, album->medias.last()};
  EXPECT_TRUE(menu.checkModelCanQuote(alone));
  EXPECT_TRUE(menu.checkModelCanDownload(alone));
  // The photo taken alone is the last one appended, which alice sent.
  EXPECT_FALSE(menu.checkModelCanDeleteForAll(alone));
  EXPECT_FALSE(menu.checkModelCanCopy(alone)) << "only rows are copied as text";
}

TEST_F(GroupMessageMenuTest, ItemsOfLaterWorkHandTheirMessageToItsHook) {
  addGroup();
  const GroupChatPtr chat = stored({});
  QStringList calls;
  chatmenu::Hooks later;
  // Makes a hook that logs its name, with a remark if it was handed a message other than the
  // stored one. The final comparison thus checks the order of the calls and their message
  // together.
  auto record = [&](const char* name) {
    return [&calls, name, chat](BaseMessageViewController&, const ChatMessageSubject& s) {
      const bool same = s.record() && s.record()->chatId() == chat->chatId();
      calls << QString::fromLatin1(name) + (same ? QString() : QStringLiteral(" (another message)"));
    };
  };
  later.canKeepMessage = [](BaseMessageViewController&, const ChatMessageSubject&) { return true; };
  later.keepMessageByChat = record("keep");
  later.remindMe = record("remind me");
  later.remindOthers = record("remind others");
  ChatMessageMenu::setLater(later);
  makeView();
  showView();
  const ChatMessageSubject s = subject(rowOf(chat));
  EXPECT_TRUE(entries(s).contains(QStringLiteral("Add to Safe Box")));
  // Only the first of these keys has a recording hook, so the other two add nothing to the log.
  for (const char* key : {"Add to Safe Box", "Add to post", "Add to Kanban"}) choose(s, QString::fromLatin1(key));
  QObject owner;
  // Triggers the entries of submenus only. Top-level items are left alone, so "keep" is not logged
  // a second time.
  for (QAction* item : view->messageMenu().createMenuItems(s, {}, &owner))
    if (item->menu())
      for (QAction* sub : item->menu()->actions()) sub->trigger();
  EXPECT_EQ(calls, (QStringList{"keep", "remind others", "remind me"}));
  // "Add to Kanban", chosen last, began the kanban selection with the message ticked.
  EXPECT_EQ(view->messageSelectMode, BaseMessageViewController::kSelectKanban);
  ASSERT_EQ(view->selectObjects.size(), 1);
  EXPECT_EQ(view->selectObjects.first()->chatId(), chat->chatId());
}

TEST_F(GroupMessageMenuTest, AddToKanbanTicksTheMessagesAndItsConfirmAsksForTheGroupsCard) {
  addGroup();
  const GroupChatPtr first = stored({.text = payload({{"msg", "Book the hall"}})});
  const GroupChatPtr second = stored({.text = payload({{"msg", "Send the invitations"}})});
  makeView();
  showView();
  // Listening starts before the item is chosen, so that no notification of either name is missed.
  testsupport::PostedNotifications seen({foundation::kShowKanbanNotification, foundation::kShowCardNotification});
  choose(subject(rowOf(first)), QStringLiteral("Add to Kanban"));
  ASSERT_EQ(view->messageSelectMode, BaseMessageViewController::kSelectKanban);
  ASSERT_EQ(view->selectObjects.size(), 1);
  // Stands in for ticking a second message; the order in this list decides the order of the text
  // below.
  view->selectObjects.append(second);
  view->onSelectConfirmButton();
  EXPECT_FALSE(view->messageSelecting());
  EXPECT_TRUE(view->selectObjects.isEmpty());
  EXPECT_FALSE(view->textContentView->isHidden());
  // The notifications may come after the confirm call has returned, so the test waits for both.
  ASSERT_TRUE(testsupport::spinUntil([&] { return seen.entries.size() == 2; }));
  EXPECT_EQ(seen.entries, (QStringList{foundation::kShowKanbanNotification, foundation::kShowCardNotification}));
  const QVariantMap request = seen.objects.at(1).toMap();
  EXPECT_EQ(request.value("D_SHOW_KANBAN_ROOM_ID").toString(), view->createRoomIDString());
  EXPECT_FALSE(view->createRoomIDString().isEmpty());
  // Each message's text ends with a line break, the last one included.
  EXPECT_EQ(request.value("D_SHOW_KANBAN_PRE_TEXT").toString(),
            QStringLiteral("Book the hall\nSend the invitations\n"));
}

TEST_F(GroupMessageMenuTest, ARightClickInATextOpensItsMenuAndCopyTakesTheSelection) {
  addGroup();
  const GroupChatPtr chat = stored({.text = payload({{"msg", "the whole message"}})});
  makeView();
  showView();
  auto* item = dynamic_cast<IMMessageTextItem*>(rowOf(chat)->item.get());
  ASSERT_TRUE(item);
  // Calls what a right click in the text leads to, with "whole" as the selected part.
  view->messageTextItem(item, QStringLiteral("whole"));
  QMenu* menu = view->messageMenu().menuForTesting();
  ASSERT_TRUE(menu);
  const QList<QAction*> actions = menu->actions();
  EXPECT_EQ(entryKeys(actions).first(), QStringLiteral("btn_reply"));
  EXPECT_EQ(actions.last()->property("titleColor").value<QColor>(), QColor(0xff, 0, 0));
  for (QAction* action : actions)
    if (action->text() == foundation::localized(QStringLiteral("item_msg_copy"))) action->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("whole"));
  // The menu is let go only some time after closing. Without the wait that follows, the last check
  // could still find this one.
  menu->close();
  // While selecting, no menu opens.
  ASSERT_TRUE(testsupport::spinUntil([&] { return !view->messageMenu().menuForTesting(); }));
  view->showSelectConfirmView([] {}, [] {}, 0);
  view->messageTextItem(item, QString());
  EXPECT_FALSE(view->messageMenu().menuForTesting());
}

TEST_F(GroupMessageMenuTest, RenderingsOfTheMenuOnAnotherMembersMessage) {
  const struct {
    const char* file;
    std::optional<int> role;
  } roles[] = {{"group-message-menu-owner", 11}, {"group-message-menu-admin", 9}, {"group-message-menu-member", {}}};
  for (const auto& r : roles) {
    SCOPED_TRACE(r.file);
    view.reset();
    clearDatabase();
    addGroup();
    becomeRole(r.role);
    const GroupChatPtr chat = stored({.text = payload({{"msg", "Who brings the map?"}})});
    makeView();
    showView();
    view->messageMenu().createMenuAndShowByUImodel(subject(rowOf(chat)), QString());
    QMenu* menu = view->messageMenu().menuForTesting();
    ASSERT_TRUE(menu);
    // The menu appears only once events run, and the picture is taken after that.
    ASSERT_TRUE(testsupport::spinUntil([&] { return menu->isVisible(); }));
    EXPECT_FALSE(testsupport::saveSnapshot(menu, QString::fromLatin1(r.file)).isEmpty());
    // The owner and the administrator have a role value and see the ban item last; the member has
    // none and must not see it.
    const bool banShown = entryKeys(menu->actions()).last() == QStringLiteral("Banned");
    EXPECT_EQ(banShown, r.role.has_value());
    // Closed before the next round drops the view it was opened from.
    menu->close();
  }
}

}  // namespace
}  // namespace groupmenutest
