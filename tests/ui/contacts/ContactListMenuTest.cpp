// The contact list's right-click menu: which rows get one, the items of each kind of row, opening
// a chat in its own window (the one-to-one room made when missing), the settings and edit items,
// and the list's one-at-a-time alerts, on a real account database with the emulator behind it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

#include "ContactListMenuTestSupport.h"
#include "NetworkDrain.h"
#include "core/foundation/NotificationNames.h"
#include "ui/contacts/ContactListActions.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {

using contactlist::Item;
using menutest::text;
using namespace contactlistmenu;

// Adds to the shared menu fixture what is needed to use the table as a user does: pressing at a
// point, finding a row and closing the popup.
class ContactListMenuView : public menutest::ContactListMenuTest {
 protected:
  // A right press on the table at a point of its viewport, as the window system delivers it.
  void rightClickAt(const QPoint& at) {
    // A table takes its mouse input on the viewport, so the point is in viewport coordinates and
    // the global position is worked out from it. sendEvent returns after the press has been
    // handled, so a caller can look for the popup at once.
    QWidget* viewport = list->tableView()->viewport();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(viewport->mapToGlobal(at)), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &press);
  }
  // The rectangle is in viewport coordinates, which is what rightClickAt expects.
  QRect rowRect(int row) { return list->tableView()->visualRect(list->tableView()->model()->index(row, 0)); }
  // Gives the first item row of that contact among the rows now laid out, passing over headers,
  // groups and empty contacts. It is -1 while the contact's section is closed, since a closed
  // section has no item rows.
  int rowOf(const QString& accountName) {
    for (int i = 0; i < list->rows().size(); ++i) {
      const auto* c = std::get_if<ContactPtr>(&list->rows()[i].item);
      if (!list->rows()[i].header && c && *c && (*c)->accountName == accountName) return i;
    }
    return -1;
  }
  // Does nothing if no popup is up. The turn of the event loop afterwards lets work that the
  // closing put off take place.
  static void closePopup() {
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    testsupport::spinFor(0);
  }
};

// Builds the menu for each kind of row and compares all titles in order, so an extra, missing or
// misplaced item fails the test.
TEST_F(ContactListMenuView, ItemsOfEachKindOfRow) {
  // Set before the list opens, so that the contact with this account name is taken for the
  // official account, which can be neither unfriended nor blocked.
  emulator->setDeployment({{"officialAccountName", "brisvane"}});
  addContact("bob", "Bob", QString(), 502);
  addContact("eve", "Eve", QString(), 503, false);
  addContact("brisvane", "Brisvane", QString(), 504);
  addBot("@helper", 77);
  addGroup(70, "Team", {member("alice", 0, 501)});
  addGroup(71, "Secret", {member("alice", 0, 501)}, 1, 1, "fox");
  open();
  const ContactPtr bob = contactNamed("bob");
  const ContactPtr bot = contactNamed("@helper");
  const ContactPtr official = contactNamed("brisvane");
  const GroupInfoPtr team = groupWithId(70);
  const GroupInfoPtr secret = groupWithId(71);
  ASSERT_TRUE(bob && bot && official && team && secret);
  // Suggested friends are strangers: read as the suggestion list hands them over.
  const ContactPtr eve = Contact::readByAccountName(QStringLiteral("eve"));
  ASSERT_TRUE(eve);

  const QString openKey = text(kOpenInWindowKey), settings = text(kChatroomSettingsKey), add = text(kAddFavoriteKey),
                edit = text(kEditContactKey), unfriend = text(kUnfriendKey), block = text(kBlockKey),
                groupSettings = text(kGroupSettingsKey), leave = text(kLeaveKey);
  // The expected titles are localized texts looked up by the same keys as the menu's, so the test
  // does not depend on the language.
  struct Case {
    const char* what;
    Item item;
    QStringList expected;
  };
  const Case cases[] = {
      {"friend", bob, {openKey, settings, add, edit, unfriend, block}},
      {"suggested friend: no favourite", eve, {openKey, settings, edit, unfriend, block}},
      {"official account: no unfriend, no block", official, {openKey, settings, add, edit}},
      {"bot", bot, {openKey, settings, add, edit, unfriend, block}},
      {"group", team, {openKey, groupSettings, add, leave}},
      {"secret chat", secret, {openKey, groupSettings, add, leave}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<QMenu> menu(createMenu(*list, c.item));
    ASSERT_TRUE(menu);
    EXPECT_EQ(menutest::titles(menu.get()), c.expected);
  }
  // Changed in memory alone, without a reload: the menu reads the record it is given and not the
  // database. The favourite item is the third in both menus, hence index 2.
  bob->favorite = true;
  team->favorite = true;
  std::unique_ptr<QMenu> favourite(createMenu(*list, Item(bob)));
  EXPECT_EQ(menutest::titles(favourite.get())[2], text(kRemoveFavoriteKey));
  std::unique_ptr<QMenu> favouriteGroup(createMenu(*list, Item(team)));
  EXPECT_EQ(menutest::titles(favouriteGroup.get())[2], text(kRemoveFavoriteKey));

  // A group with relation 0 gets none.
  team->relation = 0;
  EXPECT_EQ(createMenu(*list, Item(team)), nullptr);
  // An item can hold a null contact; it gets no menu.
  EXPECT_EQ(createMenu(*list, Item(ContactPtr())), nullptr);
}

// Goes through the real mouse path: a header and the empty area give no popup, a contact row does.
// Then it triggers an item for that row and checks the lookup that decides which rows have a menu
// at all.
TEST_F(ContactListMenuView, RightClickShowsTheRowMenuOnlyOverAnItem) {
  addContact("bob", "Bob", QString(), 502);
  addContact("carol", "Carol", QString(), 503);
  addGroup(72, "Invited", {member("alice", 0, 501)}, 0);
  open();
  // The sections start closed: their headers are the only rows.
  ASSERT_FALSE(list->rows().isEmpty());
  ASSERT_TRUE(list->rows()[0].header);
  rightClickAt(rowRect(0).center());
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  // Below the last row.
  const QRect last = rowRect(list->rows().size() - 1);
  // 40 pixels under the bottom edge of the last row, where the table has no row.
  rightClickAt(QPoint(last.center().x(), last.bottom() + 40));
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

  // A header opens its section; a right click on a contact there shows its menu.
  int contactsHeader = -1;
  for (int i = 0; i < list->rows().size(); ++i)
    if (list->rows()[i].header && list->rows()[i].sectionKey == contactlist::kContactKey) contactsHeader = i;
  ASSERT_GE(contactsHeader, 0);
  // Opening the section lays the rows out anew, so bob's row is looked up after this click and not
  // before.
  QTest::mouseClick(list->tableView()->viewport(), Qt::LeftButton, {}, rowRect(contactsHeader).center());
  const int bobRow = rowOf("bob");
  ASSERT_GE(bobRow, 0);
  rightClickAt(rowRect(bobRow).center());
  // The cast gives null both when no popup is up and when it is something other than a menu; the
  // assertion then stops the test before the pointer is used.
  auto* shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(menutest::titles(shown).first(), text(kOpenInWindowKey));
  EXPECT_TRUE(menutest::titles(shown).contains(text(kUnfriendKey)));

  // The list with the menu open over bob's row, for a look at the whole.
  const QPoint menuAt = list->mapFromGlobal(shown->pos());
  // The menu may reach past the edges of the list, so the picture covers both rectangles in the
  // list's coordinates. If the menu starts at x = -10, the list is painted at 10 and the menu at
  // 0.
  const QRect whole = list->rect().united(QRect(menuAt, shown->size()));
  QImage image(whole.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  {
    // The inner block ends the painter before the image is turned into a pixmap; painting has to
    // be finished by then.
    QPainter painter(&image);
    painter.drawPixmap(-whole.topLeft(), list->grab());
    painter.drawPixmap(menuAt - whole.topLeft(), shown->grab());
  }
  QLabel composed;
  composed.setPixmap(QPixmap::fromImage(image));
  composed.resize(image.size());
  EXPECT_FALSE(testsupport::saveSnapshot(&composed, QStringLiteral("ContactListMenu-over-list")).isNull());
  // An open popup would remain the active one for the rest of the test.
  closePopup();

  // The row's items act on it.
  std::unique_ptr<QMenu> menu(createMenu(*list, list->rows()[bobRow].item));
  for (QAction* action : menu->actions())
    if (action->text() == text(kOpenInWindowKey)) action->trigger();
  // The chat opens some time after the click, because the room may first have to be found or made.
  ASSERT_TRUE(testsupport::spinUntil([&] { return !opened.isEmpty(); }));
  EXPECT_EQ(chatlist::rowRoom(opened[0])->ownContact->accountName, QStringLiteral("bob"));

  // No object for headers, rows beyond the data, or a group the account has no relation to.
  EXPECT_FALSE(menuObjectAtRow(list->rows(), -1));
  // A header, like an index of -1 or one equal to the number of rows, gives an empty result
  // instead of reading outside the list.
  EXPECT_FALSE(menuObjectAtRow(list->rows(), contactsHeader));
  EXPECT_FALSE(menuObjectAtRow(list->rows(), list->rows().size()));
  const QList<contactlist::Row> unjoined{{contactlist::kUnjoinKey, false, Item(GroupInfo::readByGroupID(72))}};
  ASSERT_TRUE(std::get<GroupInfoPtr>(unjoined[0].item));
  EXPECT_FALSE(menuObjectAtRow(unjoined, 0));
}

// Opening a contact finds its one-to-one room or makes it, and the type follows the contact: a
// person or a business room for a bot. Groups need no such step.
TEST_F(ContactListMenuView, OpenInWindowMakesTheMissingRoomOnceWithTheBotsType) {
  const qint64 bobId = addContact("bob", "Bob", QString(), 502);
  const qint64 botId = addBot("@helper", 77);
  addGroup(70, "Team", {member("alice", 0, 501)});
  open();
  // Counts by the local contact row id, the same id the new room carries in contactId.
  const auto roomsOf = [&](qint64 contactId) {
    return value("SELECT COUNT(*) FROM ChatRoom WHERE contact_id = ?", {contactId}).toInt();
  };
  // No room may exist beforehand, or the count of 1 at the end would not show that opening made
  // it.
  ASSERT_EQ(roomsOf(bobId), 0);

  ASSERT_TRUE(trigger(contactNamed("bob"), kOpenInWindowKey));
  ASSERT_TRUE(testsupport::spinUntil([&] { return opened.size() == 1; }));
  const ChatRoomPtr first = chatlist::rowRoom(opened[0]);
  ASSERT_TRUE(first && first->chatRoomId());
  EXPECT_EQ(first->type, ChatRoom::kTypePerson);
  EXPECT_EQ(first->contactId, bobId);
  EXPECT_FALSE(openedCheck[0]);
  // The second time finds it.
  ASSERT_TRUE(trigger(contactNamed("bob"), kOpenInWindowKey));
  ASSERT_TRUE(testsupport::spinUntil([&] { return opened.size() == 2; }));
  // The same room id and the count of 1 below show that the second opening did not add another
  // room.
  EXPECT_EQ(chatlist::rowRoom(opened[1])->chatRoomId(), first->chatRoomId());
  EXPECT_EQ(roomsOf(bobId), 1);

  ASSERT_TRUE(trigger(contactNamed("@helper"), kOpenInWindowKey));
  ASSERT_TRUE(testsupport::spinUntil([&] { return opened.size() == 3; }));
  EXPECT_EQ(chatlist::rowRoom(opened[2])->type, ChatRoom::kTypeBusiness);
  // The type is read from the table as well, so it is known to be stored and not merely set on the
  // object handed over.
  EXPECT_EQ(value("SELECT type FROM ChatRoom WHERE contact_id = ?", {botId}).toInt(), ChatRoom::kTypeBusiness);

  // A group opens as it is.
  ASSERT_TRUE(trigger(groupWithId(70), kOpenInWindowKey));
  // No wait here, unlike for the contacts: the group is handed over during the click itself.
  ASSERT_EQ(opened.size(), 4);
  EXPECT_EQ(chatlist::rowGroup(opened[3]), groupWithId(70));
}

// The settings items do no work of their own but post a notification with the row's record. The
// edit item calls a hook, and the window that the hook makes is kept by the list.
TEST_F(ContactListMenuView, SettingsAndEditItems) {
  addContact("bob", "Bob", QString(), 502);
  addGroup(70, "Team", {member("alice", 0, 501)});
  open();
  const ContactPtr bob = contactNamed("bob");
  menutest::Posted settings(foundation::kPopupAnonymousGroupAdminSettingNotification);
  ASSERT_TRUE(trigger(bob, kChatroomSettingsKey));
  ASSERT_TRUE(trigger(groupWithId(70), kGroupSettingsKey));
  // Checked without waiting, so both notifications have to be posted during the clicks.
  ASSERT_EQ(settings.userInfos.size(), 2);
  EXPECT_EQ(settings.userInfos[0].value("roomInfo").value<ContactPtr>(), bob);
  EXPECT_EQ(settings.userInfos[0].value("preIndex").toInt(), 1);
  EXPECT_EQ(settings.userInfos[1].value("roomInfo").value<GroupInfoPtr>(), groupWithId(70));
  EXPECT_EQ(settings.userInfos[1].value("preIndex").toInt(), 1);

  // Unset, the edit hook is only logged.
  ASSERT_TRUE(trigger(bob, kEditContactKey));
  EXPECT_EQ(list->editContactWindowController(), nullptr);
  // Set, it gets the row's contact each time; the list keeps the one window it makes until that
  // closes.
  QList<ContactPtr> edited;
  int made = 0;
  contactlistlater::Later later;
  later.editContact = [&](ContactListViewController& from, const ContactPtr& contact) {
    EXPECT_EQ(&from, list.get());
    edited.append(contact);
    // The list's slot decides whether a window is made: two clicks give two calls of the hook but
    // one window, which the second call shows again.
    if (!from.editContactWindowController()) {
      ++made;
      from.setEditContactWindowController(new CustomTittleWindowController(text(kEditContactKey), &from));
    }
    from.editContactWindowController()->show();
  };
  contactlistlater::setLater(later);
  ASSERT_TRUE(trigger(bob, kEditContactKey));
  ASSERT_TRUE(trigger(bob, kEditContactKey));
  EXPECT_EQ(edited, (QList<ContactPtr>{bob, bob}));
  EXPECT_EQ(made, 1);
  // A QPointer, because closing may delete the window; it then turns null and the delete at the
  // end does nothing.
  QPointer<CustomTittleWindowController> window = list->editContactWindowController();
  ASSERT_TRUE(window);
  window->closeWindow();
  // The slot has to be empty as soon as the window is closed, or the next click would show the old
  // window again.
  EXPECT_EQ(list->editContactWindowController(), nullptr);
  ASSERT_TRUE(trigger(bob, kEditContactKey));
  // The second window comes from the click after the closing. Its parent is the list, which
  // deletes it if it is still there at the end.
  EXPECT_EQ(made, 2);
  delete window.data();
}

// The list keeps the first alert and drops later ones, whether they come from showAlert or from
// another menu item. Nothing is queued, so the block question does not turn up after the first is
// answered.
TEST_F(ContactListMenuView, ASecondAlertWhileOneIsUpIsDropped) {
  addContact("bob", "Bob", QString(), 502);
  open();
  const ContactPtr bob = contactNamed("bob");
  ASSERT_TRUE(trigger(bob, kUnfriendKey));
  ASSERT_TRUE(alertUp());
  // Kept so that the check below can tell that the first question is still the one shown, and not
  // just that there is one alert.
  const QString question = testsupport::confirmText(list.get());
  list->showAlert(QStringLiteral("second"));
  // The item itself is found and triggered; it is the question that goes unshown.
  ASSERT_TRUE(trigger(bob, kBlockKey));
  EXPECT_EQ(testsupport::openAlerts().size(), 1);
  EXPECT_EQ(testsupport::confirmText(list.get()), question);
  // "No": nothing asked of the service, and the next alert shows again.
  answer(1);
  EXPECT_FALSE(alertUp());
  // Waits out the network, so that neither the declined unfriending nor the dropped block could
  // still send something after the checks.
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_TRUE(emulator->requests(QStringLiteral("/api/v4/contact/")).isEmpty());
  EXPECT_TRUE(emulator->requests(QStringLiteral("/brisvane/v1/user/")).isEmpty());
  list->showAlert(QStringLiteral("third"));
  // Shows that answering frees the place for the next alert.
  EXPECT_EQ(testsupport::confirmText(list.get()), QStringLiteral("third"));
}

}  // namespace
