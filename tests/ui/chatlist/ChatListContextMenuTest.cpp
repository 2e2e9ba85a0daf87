// The chat list's right-click menu: the items of each kind of row and what each item does, with
// real rows on the account's database and the emulator behind the requests.
#include <gtest/gtest.h>

#include <QAction>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QStandardItemModel>

#include "ChatListContextMenuTestSupport.h"
#include "NetworkDrain.h"
#include "core/foundation/NotificationNames.h"
#include "core/session/LoginManager.h"
#include "platform/NotificationCenter.h"
#include "ui/chatlist/ChatListItemDelegate.h"
#include "ui/chatlist/ChatListRoles.h"
#include "ui/chatlist/EditChatListViewController.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {

using chatlist::ChatListRow;
using menutest::text;

// The titles of a menu, a separator as "-".
QStringList titles(QMenu* menu) {
  QStringList out;
  // A separator is written as a dash so that a plain list comparison checks the grouping of the
  // items as well as their order.
  for (QAction* action : menu->actions()) out << (action->isSeparator() ? QStringLiteral("-") : action->text());
  return out;
}

// Looks an item up by its translated title and returns the first match, or null when the menu
// lacks it, which the tests also use to check presence. The action belongs to the menu, so the
// pointer is good only while that menu lives.
QAction* itemOf(QMenu* menu, const QString& key) {
  for (QAction* action : menu->actions()) {
    if (action->text() == text(key)) return action;
  }
  return nullptr;
}

// Records the notifications of a name while it lives.
class Posted {
 public:
  // The callback captures this object's address, so an instance has to stay where it was built: a
  // copy would share the token while the notifications still went to the first one.
  explicit Posted(const QString& name) {
    token_ = platform::NotificationCenter::defaultCenter().addObserver(
        name, QVariant(), nullptr, [this](const platform::Notification& n) { userInfos.append(n.userInfo); });
  }
  // Ends the observation before the list goes, since a later notification would otherwise append
  // to a destroyed object.
  ~Posted() { platform::NotificationCenter::defaultCenter().removeObserver(token_); }
  // One entry for each notification, in the order received, so that tests can match entries to the
  // items they triggered.
  QList<QVariantMap> userInfos;

 private:
  platform::NotificationCenter::ObserverToken token_;
};

// Drives the menu through its real actions. Each trigger builds a new menu from the row, so the
// items reflect the state of the chat at that moment, including what an earlier trigger in the
// same test changed.
class ChatListContextMenuTest : public menutest::MenuTest {
 protected:
  // Runs the item of the row's menu.
  void trigger(const ChatListRow& row, const QString& key) {
    // The menu is destroyed when this helper returns, before a test answers the confirmation.
    // Whatever an item does after the answer therefore cannot depend on the menu or its actions
    // still being there.
    std::unique_ptr<QMenu> menu(menus()->createMenu(row));
    ASSERT_TRUE(menu);
    QAction* action = itemOf(menu.get(), key);
    // A failed assertion leaves only this helper, not the calling test, so the missing key is
    // printed here to explain the failures that may follow in the caller.
    ASSERT_NE(action, nullptr) << key.toStdString();
    action->trigger();
  }
  // Hands out the very contact the row holds, so a test can change it in place and see the effect
  // in the next menu. Use it for rows with a room only: the room is dereferenced without a check.
  ContactPtr contactOfRoom(const ChatListRow& row) { return chatlist::rowRoom(row)->ownContact; }
};

TEST_F(ChatListContextMenuTest, ItemsOfEachKindOfRow) {
  using M = ChatListContextMenu;
  // The two mute titles are named against intuition: kMuteOffKey is the item shown while the chat
  // is not muted and choosing it mutes the chat, while kMuteOnKey is shown once it is muted.
  const QString open = text(M::kOpenInWindowKey), settings = text(M::kChatroomSettingsKey),
                create = text(M::kCreateGroupKey), add = text(M::kAddFavoriteKey), remove = text(M::kRemoveFavoriteKey),
                muteOff = text(M::kMuteOffKey), muteOn = text(M::kMuteOnKey), del = text(M::kDeleteChatKey);
  const ChatListRow person = roomRow(addRoom(addContact("bob", "Bob")));
  // The fifth argument, false here, is what makes this contact no friend; for the blocked contact
  // below it stays true and the sixth is set instead.
  const ChatListRow stranger = roomRow(addRoom(addContact("eve", "Eve", QString(), -1, false)));
  const ChatListRow blocked = roomRow(addRoom(addContact("mallory", "Mallory", QString(), -1, true, true)));
  const ChatListRow bot = roomRow(addRoom(addContact("@helper", "Helper"), ChatRoom::kTypeBusiness));
  const ChatListRow hideout = roomRow(addRoom(addContact("#secretbase_alice", "Hideout")));
  // The last argument is the account's relation to the group: left out for the ordinary group, 0
  // for one without a relation, -1 for one it has left. Only the 0 suppresses the menu; -1 still
  // gets the full set of group items.
  addGroup(70, "Team", {member("alice", 0, 501)});
  addGroup(71, "Invited", {member("bob", 11, 502)}, 0);
  addGroup(72, "Left", {member("bob", 11, 502)}, -1);
  addTag(8, "List");

  struct Case {
    const char* what;
    ChatListRow row;
    QStringList expected;
  };
  // Each row lists the complete menu, so an extra item fails as surely as a missing one. The
  // hideout is the odd one: it has neither the group nor the mute item, and no separator before
  // the delete item.
  const Case cases[] = {
      {"friend", person, {open, "-", settings, create, add, muteOff, "-", del}},
      {"not a friend: no favourite", stranger, {open, "-", settings, create, muteOff, "-", del}},
      {"blocked", blocked, {open, "-", del}},
      {"bot: no group with it", bot, {open, "-", settings, add, muteOff, "-", del}},
      {"personal hideout", hideout, {open, "-", settings, add, del}},
      {"group", groupRow(70), {open, "-", text(M::kGroupSettingsKey), add, muteOff, "-", text(M::kLeaveKey), del}},
      {"group the account left (relation -1)",
       groupRow(72),
       {open, "-", text(M::kGroupSettingsKey), add, muteOff, "-", text(M::kLeaveKey), del}},
      {"broadcast list", tagRow(8), {open, "-", del}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<QMenu> menu(menus()->createMenu(c.row));
    ASSERT_TRUE(menu);
    EXPECT_EQ(titles(menu.get()), c.expected);
  }
  // A favourite, muted contact reads the other way round.
  contactOfRoom(person)->favorite = true;
  // Both flags are set only on the contact in memory, without a request or a database write, so
  // the swapped titles below show that the menu reads the row's own contact each time it is built.
  contactOfRoom(person)->mute = true;
  std::unique_ptr<QMenu> flipped(menus()->createMenu(person));
  EXPECT_EQ(titles(flipped.get()), (QStringList{open, "-", settings, create, remove, muteOn, "-", del}));
  EXPECT_FALSE(testsupport::saveSnapshot(flipped.get(), QStringLiteral("ChatListContextMenu-person")).isNull());

  // No menu for a group the account has no relation to, nor for no row.
  EXPECT_EQ(menus()->createMenu(groupRow(71)), nullptr);
  // A row made from a null room stands for a click that hit no row; it has to give a null menu
  // rather than an empty one.
  EXPECT_EQ(menus()->createMenu(ChatListRow(ChatRoomPtr())), nullptr);
}

TEST_F(ChatListContextMenuTest, RightClickShowsTheMenuOnlyForARow) {
  // The two refusals come before the successful popup because the check asks the application for
  // its active popup, and a menu left open would hide a wrong result.
  ChatListContextMenu::popup(*host, ChatListRow(ChatRoomPtr()), host->mapToGlobal(QPoint(10, 500)));
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  addGroup(71, "Invited", {member("bob", 11, 502)}, 0);
  ChatListContextMenu::popup(*host, groupRow(71), host->mapToGlobal(QPoint(10, 10)));
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

  const ChatListRow person = roomRow(addRoom(addContact("bob", "Bob")));
  ChatListContextMenu::popup(*host, person, host->mapToGlobal(QPoint(10, 10)));
  // The menu opened by popup is not handed back, so it is fetched as the application's active
  // popup. Reaching this line also shows that popup returns while the menu is still open.
  auto* shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(titles(shown).first(), text(ChatListContextMenu::kOpenInWindowKey));

  // The menu over the chat list's rows, for a look at the whole.
  QListView list(host.get());
  QStandardItemModel model;
  for (const ChatListRow& row : {person, roomRow(addRoom(addContact("carol", "Carol")))}) {
    auto* item = new QStandardItem;
    // The delegate takes the whole row from this role, so the item needs no text. The model owns
    // the item once it is appended.
    item->setData(QVariant::fromValue(row), chatlist::kChatListRowRole);
    model.appendRow(item);
  }
  ChatListItemDelegate delegate;
  list.setModel(&model);
  list.setItemDelegate(&delegate);
  list.setGeometry(0, 0, 360, 600);
  list.show();
  shown->move(list.mapToGlobal(QPoint(120, 40)));
  // Grabbing the list captures the list and its children only. The menu is a window of its own and
  // has to be painted in by hand, at the same offset of 120, 40 it was moved to.
  QImage image = list.grab().toImage();
  {
    // The inner scope ends the painter before the image is turned into a pixmap; an image should
    // not be read while a painter is still active on it.
    QPainter painter(&image);
    shown->render(&painter, QPoint(120, 40));
  }
  QLabel composed;
  composed.setPixmap(QPixmap::fromImage(image));
  composed.resize(image.size());
  EXPECT_FALSE(testsupport::saveSnapshot(&composed, QStringLiteral("ChatListContextMenu-over-list")).isNull());
  shown->close();
  // Lets the events left by closing the menu run while the list and its host still exist.
  testsupport::spinFor(0);
}

TEST_F(ChatListContextMenuTest, OpeningAndSettingsItemsAskTheMainWindow) {
  const ChatListRow person = roomRow(addRoom(addContact("bob", "Bob")));
  const ChatListRow hideout = roomRow(addRoom(addContact("#secretbase_alice", "Hideout")));
  addGroup(70, "Team", {member("alice", 0, 501)});
  const ChatListRow group = groupRow(70);
  // Both recorders have to exist before the first trigger, as they see only what is posted during
  // their life.
  Posted settings(foundation::kPopupAnonymousGroupAdminSettingNotification);
  Posted create(foundation::kPopupCreateGroupNotification);

  trigger(person, ChatListContextMenu::kOpenInWindowKey);
  ASSERT_EQ(host->opened.size(), 1);
  EXPECT_TRUE(chatlist::sameChat(host->opened[0], person));

  trigger(group, ChatListContextMenu::kGroupSettingsKey);
  trigger(person, ChatListContextMenu::kChatroomSettingsKey);
  trigger(hideout, ChatListContextMenu::kChatroomSettingsKey);
  // The entries follow the triggers: group, person, hideout. The group's carries its group record
  // and the person's its contact under the same "roomInfo" key, and "preIndex" is 1 for both but 2
  // for the hideout.
  ASSERT_EQ(settings.userInfos.size(), 3);
  EXPECT_EQ(settings.userInfos[0].value("roomInfo").value<GroupInfoPtr>(), chatlist::rowGroup(group));
  EXPECT_EQ(settings.userInfos[0].value("preIndex").toInt(), 1);
  EXPECT_EQ(settings.userInfos[1].value("roomInfo").value<ContactPtr>(), contactOfRoom(person));
  EXPECT_EQ(settings.userInfos[1].value("preIndex").toInt(), 1);
  EXPECT_EQ(settings.userInfos[2].value("preIndex").toInt(), 2);

  trigger(person, ChatListContextMenu::kCreateGroupKey);
  ASSERT_EQ(create.userInfos.size(), 1);
  EXPECT_EQ(create.userInfos[0].value("type").toString(), QStringLiteral("normal"));
  EXPECT_EQ(create.userInfos[0].value("contact").value<ContactPtr>(), contactOfRoom(person));
}

TEST_F(ChatListContextMenuTest, FavouriteChangesOnlyWhenTheServiceAgrees) {
  const ChatListRow person = roomRow(addRoom(addContact("bob", "Bob", QString(), 502)));
  trigger(person, ChatListContextMenu::kAddFavoriteKey);
  // The answer arrives asynchronously from the emulator, so the list's reload serves as the sign
  // that the change is complete; by then both the contact in memory and its database row must say
  // favourite.
  ASSERT_TRUE(testsupport::spinUntil([&] { return host->reloads == 1; }, 15000));
  EXPECT_TRUE(contactOfRoom(person)->favorite);
  EXPECT_EQ(value("SELECT favorite FROM Contact WHERE account_name = 'bob'").toInt(), 1);

  // Removing it is refused with status 5: the alert says so and the favourite stays.
  emulator->respond({{"method", "PUT"}, {"prefix", "/brisvane/v1/user/"}, {"json", QJsonObject{{"status", 5}}}});
  trigger(person, ChatListContextMenu::kRemoveFavoriteKey);
  // A refusal brings no reload, so the wait is for the alert instead. Its text is the general
  // error with the status in brackets, here " (5)".
  ASSERT_TRUE(testsupport::spinUntil([&] { return !host->alerts.isEmpty(); }, 15000));
  EXPECT_EQ(host->alerts, (QStringList{text("msg_unknown_error") + " (5)"}));
  EXPECT_TRUE(contactOfRoom(person)->favorite);
  EXPECT_EQ(value("SELECT favorite FROM Contact WHERE account_name = 'bob'").toInt(), 1);
  EXPECT_EQ(host->reloads, 1);
  // One request for adding and one for removing. The second count shows that the favourite stayed
  // because the service refused, not because nothing was asked.
  EXPECT_EQ(emulator->requests(QStringLiteral("/brisvane/v1/user/")).size(), 2);
}

TEST_F(ChatListContextMenuTest, MutingARoomRepaintsTheList) {
  const ChatListRow person = roomRow(addRoom(addContact("bob", "Bob")));
  trigger(person, ChatListContextMenu::kMuteOffKey);
  // Muting is expected to raise tableReloads, the counter for repainting the rows, which is
  // separate from the reloads counter that the favourite, leave and delete tests wait on.
  ASSERT_TRUE(testsupport::spinUntil([&] { return host->tableReloads == 1; }));
  EXPECT_TRUE(contactOfRoom(person)->mute);
  std::unique_ptr<QMenu> menu(menus()->createMenu(person));
  EXPECT_NE(itemOf(menu.get(), ChatListContextMenu::kMuteOnKey), nullptr);
}

TEST_F(ChatListContextMenuTest, LeavingReloadsForItsSuccessStatuses) {
  addGroup(80, "Team", {member("alice", 0, 501), member("bob", 11, 502)});
  const ChatListRow group = groupRow(80);
  // The handler below reads and counts through references to these locals, so changing the status
  // between rounds changes its next answer. They must outlive every call of the handler.
  qint64 status = 0;
  int asked = 0;
  chatlist::ChatRoomActions::setLeaveGroupHandler([&](const GroupInfoPtr&, std::function<void(qint64)> done) {
    ++asked;
    done(status);
  });
  // "No" leaves the group alone.
  trigger(group, ChatListContextMenu::kLeaveKey);
  // Answering with 1 presses "No" and with 0 confirms; the helper returns the question that was
  // shown, so its wording is checked in the same step.
  EXPECT_EQ(answer(1), text(ChatListContextMenu::kConfirmLeaveKey));
  // Pending work is drained first, because a count of zero taken at once could merely mean that
  // the request had not been made yet.
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(asked, 0);

  // Each of these statuses counts as having left. The reloads are compared with the count before
  // the round, so each status has to cause a reload of its own.
  for (qint64 s : {1, 2, 31, 51}) {
    SCOPED_TRACE(s);
    status = s;
    const int before = host->reloads;
    trigger(group, ChatListContextMenu::kLeaveKey);
    answer(0);
    ASSERT_TRUE(testsupport::spinUntil([&] { return host->reloads == before + 1; }));
  }
  EXPECT_TRUE(host->alerts.isEmpty());

  status = 30;
  const int before = host->reloads;
  trigger(group, ChatListContextMenu::kLeaveKey);
  answer(0);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !host->alerts.isEmpty(); }));
  EXPECT_EQ(host->alerts, (QStringList{LoginManager::getErrorMsgFromState(30)}));
  EXPECT_EQ(host->reloads, before);
  // Four successful rounds and the refused one make five; the "No" at the start adds nothing.
  EXPECT_EQ(asked, 5);
}

TEST_F(ChatListContextMenuTest, AnOwnerAppointsANewOwnerBeforeLeaving) {
  addAccount(QStringLiteral("carol"));
  emulator->control("groups.create", {{"id", 400}, {"root", "alice"}, {"members", QJsonArray{"bob", "carol"}}});
  // The emulator assigns carol's id when the account is added, so it is read back here. The local
  // member must carry the same id, or the target in the leave request would not match the member
  // chosen.
  const QJsonObject members = emulator->control("groups.state", {{"id", 400}}).toObject().value("members").toObject();
  const qint64 carolId = members.value("carol").toObject().value("userId").toInteger();
  // The 11 marks the owner. Here alice, the account in use, holds it, while in the leaving test
  // she has 0; that difference leads to the question about appointing an owner instead of the
  // plain confirmation.
  addGroup(400, "Team", {member("bob", 0, 502), member("alice", 11, 501), member("carol", 0, carolId)});
  const ChatListRow group = groupRow(400);
  // Counts use of the ordinary leave path. It has to stay at 0 while an owner is appointed, since
  // that goes out as a request to the emulator, and it never calls back because only the asking
  // matters here.
  int leaveAsked = 0;
  chatlist::ChatRoomActions::setLeaveGroupHandler(
      [&](const GroupInfoPtr&, std::function<void(qint64)>) { ++leaveAsked; });
  QStringList offered;
  QString chooserTitle, confirmTitle;
  std::function<void(const QList<ContactPtr>&)> choose;
  QList<ContactPtr> candidates;
  // Replaces the chooser window with a recorder: it keeps the titles and candidates, and stores
  // the callback so that the test can make the choice later, once the offer has been checked.
  ChatListContextMenu::setOwnerChooser([&](QWidget* parent, const QString& title, const QString& confirm,
                                           const QList<ContactPtr>& list,
                                           std::function<void(const QList<ContactPtr>&)> onChosen) {
    EXPECT_EQ(parent, host.get());
    chooserTitle = title;
    confirmTitle = confirm;
    candidates = list;
    for (const ContactPtr& c : list) offered << c->accountName;
    choose = onChosen;
  });

  trigger(group, ChatListContextMenu::kLeaveKey);
  EXPECT_EQ(answer(0), text(ChatListContextMenu::kAppointOwnerKey));
  // The candidates are read off the GUI thread: the chooser opens once they are in.
  ASSERT_TRUE(testsupport::spinUntil([&] { return bool(choose); }));
  EXPECT_EQ(chooserTitle, text(ChatListContextMenu::kDesignateOwnerKey));
  EXPECT_EQ(confirmTitle, text("btn_ok"));
  EXPECT_EQ(offered, (QStringList{"bob", "carol"}));  // never the owner

  // Index 1 is carol, as the order of the offer was checked just above. The progress mask must be
  // up as soon as the choice is made and gone by the time the list reloads.
  choose({candidates[1]});
  EXPECT_TRUE(host->progressMaskView()->isVisible());
  ASSERT_TRUE(testsupport::spinUntil([&] { return host->reloads == 1; }, 15000));
  EXPECT_FALSE(host->progressMaskView()->isVisible());
  // A single leave request names the group and the new owner. The emulator's record then shows
  // that ownership moved to carol, and the local group record is gone.
  EXPECT_EQ(emulator->lastRequest("/api/v4/chatroom/leave").value("json").toObject(),
            (QJsonObject{{"chatroomId", 400}, {"targetId", carolId}}));
  EXPECT_EQ(emulator->control("groups.state", {{"id", 400}}).toObject().value("root").toString(), "carol");
  EXPECT_FALSE(GroupInfo::readByGroupID(400));
  EXPECT_EQ(leaveAsked, 0);

  // The owner of a group of one gets the ordinary confirmation.
  addGroup(401, "Alone", {member("alice", 11, 501)});
  // With no other member there is nobody to appoint, so ownership alone does not bring up the
  // chooser; the confirmation leads to the ordinary handler, raising its count from 0 to 1.
  trigger(groupRow(401), ChatListContextMenu::kLeaveKey);
  EXPECT_EQ(answer(0), text(ChatListContextMenu::kConfirmLeaveKey));
  EXPECT_EQ(leaveAsked, 1);
}

TEST_F(ChatListContextMenuTest, DeletingAfterTheConfirmation) {
  const qint64 roomId = addRoom(addContact("bob", "Bob"));
  addMessage(roomId, "bob", 1);
  addTag(9, "List");
  addBroadcastMessage(9);
  const ChatListRow room = roomRow(roomId);

  trigger(room, ChatListContextMenu::kDeleteChatKey);
  // The alert is inspected before it is answered, since its type, the delete variant, can be
  // checked only while it is up.
  PopupAlertViewController* alert = menutest::upAlert(host.get());
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->type(), PopupAlertViewController::kAlertTypeDelete);
  EXPECT_EQ(answer(1), text(ChatListContextMenu::kConfirmDeleteKey));
  ASSERT_TRUE(testsupport::drainWithNetwork());
  // After the refusal the message must still be shown. This also proves that the 0 expected
  // further down comes from the confirmed deletion and not from a message that was never stored.
  EXPECT_EQ(shownMessages("Message", "chat_room_id", roomId), 1);

  trigger(room, ChatListContextMenu::kDeleteChatKey);
  answer(0);
  ASSERT_TRUE(testsupport::spinUntil([&] { return host->reloads == 1; }));
  EXPECT_EQ(shownMessages("Message", "chat_room_id", roomId), 0);
  // Deleting a one-to-one chat hides its messages and leaves one clearing job, which names the
  // contact with the prefix "p-".
  ASSERT_EQ(clearJobs().size(), 1);
  EXPECT_EQ(clearJobs()[0].names, (QStringList{"p-bob"}));

  // A broadcast list is hidden without a job.
  trigger(tagRow(9), ChatListContextMenu::kDeleteChatKey);
  answer(0);
  ASSERT_TRUE(testsupport::spinUntil([&] { return host->reloads == 2; }));
  EXPECT_EQ(shownMessages("BroadcastMessage", "group_id", 9), 0);
  // Still the one job from the chat above: the broadcast list's deletion reloaded the list and hid
  // its message without adding another.
  EXPECT_EQ(clearJobs().size(), 1);
}

TEST_F(ChatListContextMenuTest, TheEditWindowIsMadeOnceForBothModes) {
  const ChatListRow person = roomRow(addRoom(addContact("bob", "Bob")));
  addGroup(70, "Team", {member("alice", 0, 501)});
  host->rows = {person, groupRow(70)};

  ChatListContextMenu::editChatList(*host);
  // These pointers are kept to compare with what the second mode returns: it has to reuse this
  // window and controller and change only the title, the mode and the rows.
  CustomTittleWindowController* window = menus()->editChatListWindowViewController();
  EditChatListViewController* edit = menus()->editChatListViewController();
  ASSERT_TRUE(window && edit);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->titleStr(), text(ChatListContextMenu::kEditChatListKey));
  EXPECT_EQ(edit->editMode(), EditChatListViewController::kEditModeDelete);
  EXPECT_EQ(edit->dataSource().size(), 2);

  // One row fewer than before, so the size of 1 below can come only from the rows being taken from
  // the host again; a stale source would still hold 2.
  host->rows = {person};
  ChatListContextMenu::readChatList(*host);
  EXPECT_EQ(menus()->editChatListWindowViewController(), window);
  EXPECT_EQ(menus()->editChatListViewController(), edit);
  EXPECT_EQ(window->titleStr(), text(ChatListContextMenu::kReadChatListKey));
  EXPECT_EQ(edit->editMode(), EditChatListViewController::kEditModeRead);
  EXPECT_EQ(edit->dataSource().size(), 1);
}

}  // namespace
